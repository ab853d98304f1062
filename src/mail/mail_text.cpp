/*
 * Builds the mail window's lines from the global mail list and moves each shown record's NewState
 * along. MailStrSetMain first resets states across the list, then calls MailStrSetMainSub once per
 * account that has a visible record in state 1 or 3, in list order. Each call appends a count line
 * and, when there are mails to show, a table whose column widths come from the options, the widest
 * values and the screen width. WakuMakeStr draws the frame lines, and the window later reads the
 * spam mark and record number prefix written here back when a mark is clicked.
 */
#include "mail/mail_text.h"

#include <algorithm>
#include <set>

#include "mail/mail_files.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::FieldText;
using platform::IsSjisLeadByte;
using platform::TrimBlanks;

namespace {

// Gives an empty string when times is 0 or less.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Cut to `width` bytes (never half a double-byte character: a blank takes
// its place) and padded with blanks to it. Width 0 leaves the text alone.
std::string Column(std::string_view text, int width, bool rightAlign = false) {
  if (width <= 0) return std::string(text);
  const size_t w = static_cast<size_t>(width);
  // Example: width 6 with "abc" gives "abc   ", or "   abc" right-aligned; a longer text is cut to
  // the prefix SjisPrefixLength allows and then padded back to 6 bytes.
  std::string out(text.substr(0, platform::SjisPrefixLength(text, w)));
  if (out.size() < w) {
    const std::string pad(w - out.size(), ' ');
    out = rightAlign ? pad + out : out + pad;
  }
  return out;
}

// Rounds up to even so a framed column holds whole two-byte box characters: 5 gives 6, 4 stays 4.
int Even(int width) { return width + (width & 1); }

// Looks for either of two fixed strings in a mail's mailer field or in a mailer command line; this
// decides which program the button should launch.
bool PetMailer(std::string_view text) {
  return text.find("PostPet") != std::string_view::npos || text.find(SJ("かえペット")) != std::string_view::npos;
}

// Indices into the mail list of the account's records that are not hidden and whose NewState is 1
// or 3: the mails a block lists.
std::vector<int> ShownRecords(int account) {
  std::vector<int> shown;
  TMaillist& mails = MailList();
  for (int i = 0; i < mails.Count; ++i) {
    const MailRecord& r = mails.Item(i);
    if (r.AccountIndex == account && !r.Hidden && (r.NewState == 1 || r.NewState == 3)) shown.push_back(i);
  }
  return shown;
}

}  // namespace

std::string WakuMakeStr(int kind, int mark, int number, int subject, int sender, int body, bool oneLine,
                        bool dataDisp) {
  // Widths are in bytes and each box character spans two, so a width w draws w/2 line pieces; a
  // zero mark or number width leaves out that column and its crossing. Example: kind 0, subject
  // 10, one-line off gives the corner, five line pieces and the closing corner.
  static const std::string kLine = SJ("─");
  static const std::string kLeft[] = {SJ("┌"), SJ("├"), SJ("└")};
  static const std::string kCross[] = {SJ("┬"), SJ("┼"), SJ("┴")};
  static const std::string kRight[] = {SJ("┐"), SJ("┤"), SJ("┘")};
  // Kinds outside 0..2 are drawn as the nearest one.
  kind = std::clamp(kind, 0, 2);
  std::string out = kLeft[kind];
  if (mark > 0) out += Repeat(kLine, mark / 2) + kCross[kind];
  if (number > 0) out += Repeat(kLine, number / 2) + kCross[kind];
  out += Repeat(kLine, subject / 2);
  // Sender and body columns exist only in the one-line layout; the multi-line layout passes zeros
  // for them.
  if (oneLine) {
    out += kCross[kind] + Repeat(kLine, sender / 2);
    if (dataDisp) out += kCross[kind] + Repeat(kLine, body / 2);
  }
  return out + kRight[kind];
}

bool AccountHasSpamShown(int account) {
  for (int i : ShownRecords(account))
    if (MailList().Item(i).SpamVerdict == 1) return true;
  return false;
}

void MailStrSetMainSub(MailText& text, int account, int mode, const MailTextOptions& o) {
  TMaillist& mails = MailList();
  // Mode 0: the account's states 2 and 4 become 3, so mails shown before are listed again with the
  // new ones; that is why the shown list is computed again below.
  if (mode == 0) {
    if (ShownRecords(account).empty()) return;
    for (int i = 0; i < mails.Count; ++i) {
      MailRecord& r = mails.Item(i);
      if (r.AccountIndex == account && (r.NewState == 2 || r.NewState == 4)) r.NewState = 3;
    }
  }
  const std::vector<int> shown = ShownRecords(account);
  const MailAccount& a = MailAccounts().Item(account);
  // Bit 1 and bit 2 each name one mail program; the window's Button1Click runs the second program
  // for bit 2 and the first for bit 1.
  const int ownBit = a.MailerNo != 0 ? 2 : 1;

  // Which mail program the window's button opens.
  bool pet = false, other = false;
  // If any shown mail matched, the first configured command that also matches gets its bit; when
  // neither does, when any mail came from another program, or when no bit is set yet, the
  // account's own bit is added. Bits accumulate over all accounts of one text.
  for (int i : shown) (PetMailer(FieldText(mails.Item(i).Mailer)) ? pet : other) = true;
  if (pet) {
    if (PetMailer(o.mailer1))
      text.mailerToLaunch |= 1;
    else if (PetMailer(o.mailer2))
      text.mailerToLaunch |= 2;
    else
      other = true;
  }
  if (other || text.mailerToLaunch == 0) text.mailerToLaunch |= ownBit;

  const int newCount = static_cast<int>(shown.size());
  int all = 0;
  for (int i = 0; i < mails.Count; ++i) {
    const MailRecord& r = mails.Item(i);
    // The total counts every visible record of the account when UIDL is usable, otherwise only
    // those with NewState above 0; the total is written only when it exceeds the shown count, e.g.
    // 2 shown of 5.
    if (r.AccountIndex == account && !r.Hidden && (a.UidlUsable == 1 || r.NewState > 0)) ++all;
  }
  // A 41-character rule separates account blocks when unframed; the first block gets none.
  if (!o.frame && !text.lines.empty()) text.lines.push_back(std::string(41, '='));
  std::string count = MailAccounts().ShownName(account) + SJ("に ") + std::to_string(newCount);
  if (newCount < all) count += SJ("通、全部で ") + std::to_string(all);
  text.lines.push_back(count + SJ("通きてます"));
  if (shown.empty()) return;

  // Column widths.
  const bool spam = AccountHasSpamShown(account);
  text.spamShown = text.spamShown || spam;
  const std::string hSubject = SJ("件名"), hSender = SJ("送信者"), hBody = SJ("内容"), hNumber = SJ("番号");
  int mark = spam ? 2 : 0;
  int number = 0;
  // The number column fits the highest record number shown, but is at least 4 wide: last shown
  // index 12345 prints 12346, width 5.
  if (spam) number = std::max<int>(4, static_cast<int>(std::to_string(shown.back() + 1).size()));
  auto widest = [&](auto field) {
    size_t w = 0;
    for (int i : shown) w = std::max(w, TrimBlanks(field(mails.Item(i))).size());
    return static_cast<int>(w);
  };
  // A length option of 0 takes the widest trimmed value, in bytes, among the shown mails.
  int subject = o.subjectLen > 0 ? o.subjectLen : widest([](const MailRecord& r) { return FieldText(r.Subject); });
  int sender = o.fromLen > 0 ? o.fromLen : widest([](const MailRecord& r) { return FieldText(r.From); });
  int body = o.dataLen > 0 ? o.dataLen : widest([](const MailRecord& r) { return FieldText(r.BodyLine); });
  const int extra = o.frame ? 1 : 0;
  // One-line minimums: the heading's bytes plus 2, plus 1 more when framed.
  const int minSubject = static_cast<int>(hSubject.size()) + 2 + extra;
  const int minSender = static_cast<int>(hSender.size()) + 2 + extra;
  const int minBody = static_cast<int>(hBody.size()) + 2 + extra;
  if (o.oneLine) {
    subject = std::max(subject, minSubject);
    sender = std::max(sender, minSender);
    body = std::max(body, minBody);
    if (spam) number = std::max(number, static_cast<int>(hNumber.size()));
  } else {
    // Multi-line layout: each width grows by the "label: " prefix its field line carries.
    subject += static_cast<int>(hSubject.size()) + 4;
    body += static_cast<int>(hBody.size()) + 4;
    sender += static_cast<int>(hSender.size()) + 3;
  }
  if (o.frame) {
    mark = Even(mark), number = Even(number), subject = Even(subject), sender = Even(sender), body = Even(body);
  }
  const int w = std::max(1, o.charWidth);
  if (o.oneLine) {
    // Estimated row width in pixels: every column, a further 4 bytes when spam is shown and 3
    // more, times the width of one half-width character.
    auto total = [&] {
      return w * (number + mark + subject + sender + (o.dataDisp ? body : 0) + 4 * (spam ? 1 : 0) + 3);
    };
    auto halve = [](int& width, int minimum) {
      const int half = std::max(width / 2 + 1, minimum);
      if (half >= width) return false;
      width = half;
      return true;
    };
    // Shrinks the body column first, then the sender, then the subject, each to half plus one but
    // not below its minimum; continue restarts from the body. Example: body 40 with minimum 7 goes
    // to 21, 11, 7, then cannot shrink and the sender is tried. The loop stops when nothing
    // shrinks, even if still too wide.
    while (total() > o.screenWidth - 48) {
      if (o.dataDisp && halve(body, minBody)) continue;
      if (halve(sender, minSender)) continue;
      if (halve(subject, minSubject)) continue;
      break;
    }
  } else {
    // In the multi-line layout all three share the largest width needed, capped to the screen in
    // characters but never below 16: 1024 px at 8 px per character caps it at 120.
    int common = std::max(sender, o.dataDisp && body > subject ? body : subject);
    common = std::min(common, std::max(16, (o.screenWidth - 64) / w));
    subject = sender = body = common;
  }
  // Halving can leave odd widths, so framed widths are made even again.
  if (o.frame) subject = Even(subject), sender = Even(sender), body = Even(body);

  const std::string bar = o.frame ? SJ("│") : std::string("|");
  const std::string afterPrefix = o.frame ? SJ("│") : std::string(" ");
  auto markOf = [&](const MailRecord& r) {
    if (r.SpamVerdict != 1) return SJ("　");
    return r.DeleteMark == 3 ? SJ("○") : SJ("×");
  };
  // Spam prefix: the mark (○ when DeleteMark is 3, × for other spam, a blank otherwise) and the
  // record's 1-based position in the whole list, right-aligned. ToggleMarkOnLine parses this first
  // number back to find the record.
  auto prefix = [&](int index) {
    if (!spam) return std::string();
    return Column(markOf(mails.Item(index)), mark) + afterPrefix + Column(std::to_string(index + 1), number, true) +
           afterPrefix;
  };

  if (o.oneLine) {
    // Unframed, a blank line takes the top edge's place, so the heading and rule keep the same
    // line positions either way.
    text.lines.push_back(o.frame ? WakuMakeStr(0, mark, number, subject, sender, body, true, o.dataDisp) : "");
    std::string heading = o.frame ? SJ("│") : std::string();
    if (spam) heading += Column("", mark) + afterPrefix + Column(hNumber, number) + afterPrefix;
    heading += Column(hSubject, subject) + bar + Column(hSender, sender);
    if (o.dataDisp) heading += bar + Column(hBody, body);
    if (o.frame) heading += SJ("│");
    text.lines.push_back(heading);
    std::string rule = o.frame ? WakuMakeStr(1, mark, number, subject, sender, body, true, o.dataDisp)
                               : std::string(static_cast<size_t>(subject), '-') + "+" +
                                     std::string(static_cast<size_t>(sender), '-');
    if (!o.frame && o.dataDisp) rule += "+" + std::string(static_cast<size_t>(body), '-');
    text.lines.push_back(rule);
    for (size_t k = 0; k < shown.size(); ++k) {
      const MailRecord& r = mails.Item(shown[k]);
      // Framed rows are separated by middle lines; the first row follows the rule directly.
      if (k > 0 && o.frame) text.lines.push_back(WakuMakeStr(1, mark, number, subject, sender, body, true, o.dataDisp));
      std::string row = o.frame ? SJ("│") : std::string();
      row += prefix(shown[k]) + Column(TrimBlanks(FieldText(r.Subject)), subject) + bar +
             Column(TrimBlanks(FieldText(r.From)), sender);
      if (o.dataDisp) row += bar + Column(TrimBlanks(FieldText(r.BodyLine)), body);
      if (o.frame) row += SJ("│");
      text.lines.push_back(row);
    }
  } else {
    text.lines.push_back(o.frame ? WakuMakeStr(0, mark, number, subject, 0, 0, false, false)
                                 : std::string(static_cast<size_t>(subject), '-'));
    // Framed, each line's content is cut and padded to the subject width; unframed lines keep
    // their full length.
    auto framed = [&](int index, const std::string& content) {
      if (!o.frame) return prefix(index) + content;
      return SJ("│") + prefix(index) + Column(content, subject) + SJ("│");
    };
    for (size_t k = 0; k < shown.size(); ++k) {
      const MailRecord& r = mails.Item(shown[k]);
      if (k > 0 && o.frame) text.lines.push_back(WakuMakeStr(1, mark, number, subject, 0, 0, false, false));
      // label is the byte length of the subject line's prefix; the subject is cut to what the
      // column has left, so with column 40 and an 8-byte label at most 32 bytes of subject remain.
      const int label = static_cast<int>(SJ("　件名: ").size());
      text.lines.push_back(framed(shown[k], SJ("　") + hSubject + ": " +
                                                Column(TrimBlanks(FieldText(r.Subject)), 0).substr(
                                                    0, platform::SjisPrefixLength(TrimBlanks(FieldText(r.Subject)),
                                                                                  static_cast<size_t>(std::max(0, subject - label))))));
      text.lines.push_back(framed(shown[k], hSender + ": " + std::string(TrimBlanks(FieldText(r.From)))));
      if (o.dataDisp)
        text.lines.push_back(framed(shown[k], SJ("　") + hBody + ": " + std::string(TrimBlanks(FieldText(r.BodyLine)))));
    }
  }
  if (o.frame)
    text.lines.push_back(o.oneLine ? WakuMakeStr(2, mark, number, subject, sender, body, true, o.dataDisp)
                                   : WakuMakeStr(2, mark, number, subject, 0, 0, false, false));

  // Shown mails move on; a text nobody will acknowledge leaves them waiting.
  for (int i : shown) {
    MailRecord& r = mails.Item(i);
    // Otherwise state 1 becomes 2 and 3 becomes 4, marking what this text showed for the later
    // reset or close.
    if (o.keepWaiting)
      r.NewState = 3;
    else
      r.NewState = r.NewState == 1 ? 2 : 4;
  }
}

void MailStrSetMain(MailText& text, int mode, const MailTextOptions& options) {
  TMaillist& mails = MailList();
  for (int i = 0; i < mails.Count; ++i) {
    MailRecord& r = mails.Item(i);
    // Mode 3 brings records in state 0 back as well; then states 2 and 4 of every account become
    // 3, so every block lists them again.
    if (mode == 3 && r.NewState == 0) r.NewState = 3;
    if (r.NewState == 2 || r.NewState == 4) r.NewState = 3;
  }
  // Each account gets one block, placed where its first shown record stands in the list.
  std::set<int> done;
  for (int i = 0; i < mails.Count; ++i) {
    const MailRecord& r = mails.Item(i);
    if (r.Hidden || (r.NewState != 1 && r.NewState != 3) || done.count(r.AccountIndex)) continue;
    done.insert(r.AccountIndex);
    MailStrSetMainSub(text, r.AccountIndex, mode, options);
  }
  // Only mode 3 writes a line when no account had anything to show.
  if (mode == 3 && text.lines.empty()) text.lines.push_back(SJ("新着のメールはありません"));
}

}  // namespace lumetra
