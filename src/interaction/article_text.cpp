/*
 * Turns a fetched article page into the text of a popup. ArticlePopupText picks the most plausible
 * reading of the bytes with ChooseReading and takes the title. LocateArticle then finds the part
 * of the body from the headline on. MarkupToBreaks turns line-breaking tags into line ends and
 * marks the end comments, and TextScan cuts the rest into lines until an end mark, a stop word, a
 * date line or the line limit. The popup's first line ends in a tab, which PopupLines reads back
 * as the title flag, and DecodePopupEntities replaces entities when the text is shown.
 */
#include "interaction/article_text.h"

#include <algorithm>

#include "encodings/encodings.h"
#include "extraction/page_line.h"
#include "interaction/preview_rules.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::IsSjisLeadByte;
using platform::SjisAsciiLower;

namespace {

unsigned char Byte(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// The length of the character at `i`: 2 for a double-byte one.
size_t CharLength(std::string_view s, size_t i) {
  // A lead byte at the very end stands alone, so no scan reads past the text.
  return IsSjisLeadByte(Byte(s, i)) && i + 1 < s.size() ? 2 : 1;
}

// Whether `lower` (an ASCII-lowered copy) holds `needle` (lower case ASCII) at `i`.
bool At(std::string_view lower, size_t i, std::string_view needle) {
  return lower.size() >= i + needle.size() && lower.compare(i, needle.size(), needle) == 0;
}

// Char-aligned search: the first place at or after `from` where `needle`
// begins on a character boundary of `text`.
size_t FindAligned(std::string_view text, std::string_view needle, size_t from = 0) {
  // An empty needle is found at `from` itself, while that lies within the text.
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  // Scanning starts at 0 even when `from` is later, so character boundaries are counted from the
  // text's start. The first-byte test only saves the full compare.
  for (size_t i = 0; i + needle.size() <= text.size();) {
    if (i >= from && text[i] == needle[0] && text.compare(i, needle.size(), needle) == 0) return i;
    i += CharLength(text, i);
  }
  return std::string_view::npos;
}

bool ContainsAligned(std::string_view text, std::string_view needle) {
  return FindAligned(text, needle) != std::string_view::npos;
}

// Strict UTF-8.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = Byte(s, i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned int min;
    // Lead bytes 0x80-0xC1 and 0xF5-0xFF are never valid, and the minimum for each length rejects
    // overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      min = 0x10000;
    } else {
      return false;
    }
    if (i + len > n) return false;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Example: E3 81 82 gives 0x3042, which is at least 0x800 and passes; E0 80 80 gives 0 and
    // fails.
    unsigned int code = c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
      const unsigned char t = Byte(s, i + k);
      if ((t & 0xC0) != 0x80) return false;
      code = code << 6 | (t & 0x3F);
    }
    // Surrogate halves and values past 0x10FFFF are refused as well.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// EUC-JP: ASCII, and pairs (or the two kinds of single shift) of its high bytes.
bool ValidEucJp(std::string_view s) {
  auto high = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = Byte(s, i);
    if (c < 0x80) {
      ++i;
    } else if (c == 0x8E) {
      if (i + 1 >= s.size() || Byte(s, i + 1) < 0xA1 || Byte(s, i + 1) > 0xDF) return false;
      i += 2;
    } else if (c == 0x8F) {
      if (i + 2 >= s.size() || !high(Byte(s, i + 1)) || !high(Byte(s, i + 2))) return false;
      i += 3;
    } else if (high(c)) {
      if (i + 1 >= s.size() || !high(Byte(s, i + 1))) return false;
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view s) { return platform::TrimBlanks(s); }

// The program texts the scan looks for, converted once.
struct Words {
  std::string untitled = SJ("タイトル無し");
  std::string ellipsis = SJ("…");
  std::string lenticularEnd = SJ("】");
  std::string bracketEnd = SJ("］");
  std::string wideSpace = SJ("　");
  // Lowered because MarkupToBreaks compares them against the lowered page.
  std::string endA = platform::SjisAsciiLower(SJ("<!--記事本文ここまで-->"));
  std::string endB = platform::SjisAsciiLower(SJ("<!-- 本文終了 -->"));
  std::string joke = SJ("これは嘘ニュースです");
  std::string month = SJ("月");
  std::string day = SJ("日");
  std::string acute = SJ("´");
  std::vector<std::string> stops;
  Words() {
    for (const char* stop : {"トップへ", "トップページへ", "Ｔｏｐへ", "Topへ", "関連リンク", "関連サイト", "関連情報",
                             "掲示板にあなた"})
      stops.push_back(SJ(stop));
  }
};

const Words& W() {
  static const Words words;
  return words;
}

}  // namespace

// ---- Readings -----------------------------------------------------------------

int GarbageCount(std::string_view sjis) {
  int count = 0;
  for (size_t i = 0; i < sjis.size();) {
    const unsigned char c = Byte(sjis, i);
    // A lead byte takes its trail with it, so only single bytes are counted; a trail byte in the
    // counted range is not.
    if (IsSjisLeadByte(c) && i + 1 < sjis.size()) {
      i += 2;
      continue;
    }
    if (c == 0x00 || c == 0xA5 || (c >= 0xB1 && c <= 0xDD)) ++count;
    ++i;
  }
  return count;
}

ChosenReading ChooseReading(std::string_view bytes) {
  struct Reading {
    std::string text;
    ArticleReading kind;
  };
  Reading a{ConvertToSjis(bytes), ArticleReading::Automatic};
  ChosenReading chosen;
  // Only the automatic reading is measured against the size limit, and a page that is too long
  // gets no popup at all.
  if (a.text.size() > kMaxPreviewTextBytes) {
    chosen.tooLong = true;
    return chosen;
  }
  // A reading exists only for bytes that are valid in its encoding: read as
  // EUC-JP or UTF-8, a Shift_JIS page would come out garbled and shorter.
  Reading b{ValidEucJp(bytes) ? EucToSjis(bytes) : std::string(), ArticleReading::Euc};
  Reading c{ValidUtf8(bytes) ? Utf8ToCp932(bytes) : std::string(), ArticleReading::Utf8};
  const size_t la = a.text.size(), lb = b.text.size(), lc = c.text.size();
  const Reading* use;
  // Of the readings shorter than the automatic one, the shortest is taken. Example: la 1200, lb
  // 900 and lc 800 choose UTF-8. If lb is 0 (not EUC-JP) and lc equals la, the automatic reading
  // is kept.
  if (lb > 0 && lb < la)
    use = lc > 0 && lc < lb ? &c : &b;
  else
    use = lc > 0 && lc < la ? &c : &a;
  // A garbled choice is replaced by the others in the order EUC-JP, UTF-8, automatic. The first
  // one below the limit is kept; if none is, the last one tried stays.
  if (GarbageCount(use->text) >= kGarbageLimit) {
    for (const Reading* other : {&b, &c, &a}) {
      // A reading the bytes do not have (not UTF-8) is no choice.
      if (other == use || other->text.empty()) continue;
      use = other;
      if (GarbageCount(use->text) < kGarbageLimit) break;
    }
  }
  chosen.text = use->text;
  chosen.reading = use->kind;
  return chosen;
}

bool LooksBinary(std::string_view bytes) {
  // Only the first 8192 bytes are looked at, and a NUL among them marks the data as binary at
  // once.
  const size_t head = std::min<size_t>(bytes.size(), 8192);
  size_t controls = 0;
  for (size_t i = 0; i < head; ++i) {
    const unsigned char c = Byte(bytes, i);
    if (c == 0) return true;
    // Backspace, tab, line feed, vertical tab, form feed, carriage return and escape are not
    // counted.
    if (c < 0x08 || (c > 0x0D && c < 0x20 && c != 0x1B)) ++controls;
  }
  // More than one control byte in a hundred makes the data binary: of 8192 bytes, 82 controls do
  // and 81 do not.
  return controls * 100 > head;
}

// ---- The article ------------------------------------------------------------

std::string ArticleTitle(std::string_view page) {
  const std::string lower = SjisAsciiLower(page);
  std::string title;
  size_t open = lower.find("<title");
  // Passes over names that only begin with "title"; the tag name must be followed by ">" or a
  // blank.
  while (open != std::string::npos && open + 6 < lower.size() && lower[open + 6] != '>' && lower[open + 6] != ' ')
    open = lower.find("<title", open + 6);
  if (open != std::string::npos) {
    const size_t start = lower.find('>', open);
    const size_t end = start == std::string::npos ? std::string::npos : lower.find("</title>", start);
    // Offsets found in the lowered copy are used on `page`, so the lowering keeps each byte in its
    // place.
    if (end != std::string::npos) title = std::string(Trim(page.substr(start + 1, end - start - 1)));
  }
  return title.empty() ? W().untitled : title;
}

namespace {

// A hit of the headline at `at` is the link to the article, or the title,
// when the next tag after it closes an "a" or a "title".
bool LinkOrTitleAt(std::string_view body, size_t at) {
  const size_t tag = body.find('<', at);
  if (tag == std::string_view::npos) return false;
  const std::string next = SjisAsciiLower(body.substr(tag, 4));
  // Only the first four bytes of that tag are lowered and compared.
  return next.rfind("</a", 0) == 0 || next.rfind("</ti", 0) == 0;
}

// The article's start for one form of the headline; npos when it is not in
// the body at all.
size_t ArticleStart(std::string_view body, std::string_view headline, bool yahoo) {
  const size_t first = FindAligned(body, headline);
  if (first == std::string_view::npos) return first;
  // A hit inside a link or the title is no article start. The whole body is then used, unless a
  // later hit replaces it.
  size_t start = LinkOrTitleAt(body, first) ? 0 : first;
  if (!yahoo) {
    // The headline usually stands first in the site's lists and links; the
    // article repeats it above its text.
    const size_t second = FindAligned(body, headline, first + 1);
    // Example: in a body with the headline first in a link and then in the article's heading, the
    // start is the heading. With `yahoo` set, the first hit is kept.
    if (second != std::string_view::npos && !LinkOrTitleAt(body, second)) start = second;
  }
  return start;
}

// The part of a headline that follows its site's prefix ("…", a blank, "】", "］").
std::string_view ShortenedHeadline(std::string_view headline) {
  const Words& w = W();
  for (const std::string_view m : {std::string_view(w.ellipsis), std::string_view(" "),
                                   std::string_view(w.lenticularEnd), std::string_view(w.bracketEnd)}) {
    // The markers are tried in this order, and the first one present decides, even when it stands
    // at the headline's end and leaves nothing.
    const size_t at = FindAligned(headline, m);
    if (at != std::string_view::npos) return headline.substr(at + m.size());
  }
  return {};
}

}  // namespace

std::string_view LocateArticle(std::string_view body, std::string_view headline, bool yahoo) {
  if (headline.empty()) return body;
  size_t start = ArticleStart(body, headline, yahoo);
  if (start == std::string_view::npos) {
    const std::string_view shorter = ShortenedHeadline(headline);
    // A shortened form that is empty, or that is found nowhere, leaves the whole body.
    start = shorter.empty() ? std::string_view::npos : ArticleStart(body, shorter, yahoo);
  }
  return start == std::string_view::npos ? body : body.substr(start);
}

namespace {

// Stands for an end comment in the converted text, and TextScan stops where it meets it.
constexpr char kEndMark = '\x01';

// The length of the tag named `name` (lower case) at `i` when it is that tag
// ("<br>", "<br/>", "<br class=x>"), else 0.
size_t TagAt(std::string_view lower, size_t i, std::string_view name) {
  // Example: "<br/>" gives 5 and "<br class=x>" gives 12, while "<bra" and a "<br" at the text's
  // end give 0.
  if (!At(lower, i, name)) return 0;
  const size_t after = i + name.size();
  if (after >= lower.size()) return 0;
  const char c = lower[after];
  if (c == '>') return after + 1 - i;
  if (c != ' ' && c != '/' && c != '\t' && c != '\r') return 0;
  const size_t close = lower.find('>', after);
  return close == std::string_view::npos ? 0 : close + 1 - i;
}

}  // namespace

std::string MarkupToBreaks(std::string_view text) {
  const std::string lower = SjisAsciiLower(text);
  const Words& w = W();
  const std::string& wideSpace = w.wideSpace;
  const std::string& endA = w.endA;
  const std::string& endB = w.endB;
  const std::string& joke = w.joke;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '<') {
      // The end comments are checked before any other tag, so they are not left for TextScan to
      // skip as ordinary comments.
      if (At(lower, i, endA) || At(lower, i, endB)) {
        out += kEndMark;
        i += At(lower, i, endA) ? endA.size() : endB.size();
        continue;
      }
      size_t n = 0;
      for (std::string_view name : {"<br", "<dd", "<dt", "<tr", "</tr"})
        if ((n = TagAt(lower, i, name)) != 0) break;
      if (n) {
        out += "\r\n";
        i += n;
        continue;
      }
      // "<p" is tried after the others and gives an empty line. "<pre" does not match it, because
      // the name must end there.
      if ((n = TagAt(lower, i, "<p")) != 0) {
        out += "\r\n\r\n";
        i += n;
        continue;
      }
    }
    if (c == kEndMark) {  // the page's own control byte is not our mark
      ++i;
      continue;
    }
    if (At(text, i, wideSpace)) {
      out += ' ';
      i += wideSpace.size();
      continue;
    }
    if (At(text, i, joke)) {
      i += joke.size();
      continue;
    }
    // Copying whole characters keeps a trail byte from ever being read as "<" or as the start of a
    // match.
    const size_t len = CharLength(text, i);
    out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

namespace {

class TextScan {
 public:
  // The options are held by reference and must outlive the scan.
  TextScan(std::string_view text, const ArticleScanOptions& o) : s_(text), lower_(SjisAsciiLower(text)), o_(o) {
    lastContent_ = s_.size();
    while (lastContent_ > 0 && static_cast<unsigned char>(s_[lastContent_ - 1]) <= 0x20) --lastContent_;
  }

  std::vector<std::string> Run() {
    while (i_ < s_.size() && !ended_) Step();
    // The line still open ends the text (the cases that drop it cleared it).
    const std::string_view open = Trim(line_);
    if (!open.empty()) lines_.emplace_back(open);
    return std::move(lines_);
  }

 private:
  enum class Skip { None, Comment, Script, Style, Tag, TextElement, Advert };

  void Step() {
    switch (skip_) {
      // Each skip mode consumes text up to its end. Script, style and text elements then pass
      // through Skip::Tag to their ">".
      case Skip::Comment: return SkipTo("-->");
      case Skip::Script: return SkipTo("</sc", true);
      case Skip::Style: return SkipTo("</st", true);
      case Skip::TextElement: return SkipTo("</text", true);
      case Skip::Advert: return SkipTo("[pr]");
      case Skip::Tag:
        if (s_[i_] == '>') skip_ = Skip::None;
        i_ += CharLength(s_, i_);
        return;
      case Skip::None: break;
    }
    const char c = s_[i_];
    if (c == '<') return OpenTag();
    if (c == kEndMark) {
      ended_ = true;
      return;
    }
    if (c == '\r') return LineEnd();
    // A line ends only at a carriage return; line feed, tab and NUL bytes are dropped.
    if (c == '\n' || c == '\t' || c == '\0') {
      ++i_;
      return;
    }
    // On a board page, a line that begins with "[PR]" is skipped up to the next "[pr]" in any
    // case, both marks included.
    if (o_.boardPage && Trim(line_).empty() && At(s_, i_, "[PR]")) {
      skip_ = Skip::Advert;
      i_ += 4;
      return;
    }
    const size_t len = CharLength(s_, i_);
    const std::string_view ch = s_.substr(i_, len);
    // Counts each "/" before a digit, as in "5/12". Add uses this count to end the text.
    if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') ++dateMarks_;
    const int w = Width(ch);
    // A character that would overflow closes the line first. On an empty line it is added even
    // when it is wider than the limit.
    if (width_ + w > o_.maxLineWidth && !line_.empty()) {
      CloseLine();
      if (ended_) return;
    }
    line_.append(ch);
    width_ += w;
    i_ += len;
  }

  int Width(std::string_view ch) const {
    // Every character takes room, so a line cannot grow without end.
    if (o_.charWidth) return std::max(1, o_.charWidth(ch));
    return 6 * static_cast<int>(ch.size());
  }

  // Skips to just past `end` (found on a character boundary); an end tag
  // (`toTagEnd`) to past its ">".
  void SkipTo(std::string_view end, bool toTagEnd = false) {
    // When `end` never comes, the rest of the text is consumed.
    while (i_ < s_.size()) {
      if (At(lower_, i_, end)) {
        i_ += end.size();
        skip_ = toTagEnd ? Skip::Tag : Skip::None;
        return;
      }
      i_ += CharLength(s_, i_);
    }
  }

  void OpenTag() {
    if (At(lower_, i_, "<!--")) {
      skip_ = Skip::Comment;
      i_ += 4;
    } else if (At(lower_, i_, "<scr")) {
      skip_ = Skip::Script;
      i_ += 4;
    } else if (At(lower_, i_, "<style")) {
      skip_ = Skip::Style;
      i_ += 6;
    } else if (At(lower_, i_, "<text")) {
      skip_ = Skip::TextElement;
      i_ += 5;
    } else {
      // Any other tag is passed over up to its ">".
      skip_ = Skip::Tag;
      ++i_;
    }
  }

  void LineEnd() {
    ++i_;
    const std::string_view trimmed = Trim(line_);
    const bool atEnd = i_ >= lastContent_;
    // The count includes empty separator lines. A line at the text's last content never ends the
    // text this way.
    if (lines_.size() > 5 && !atEnd && ContainsAligned(line_, W().month) && ContainsAligned(line_, W().day)) {
      // The article's date or the list of other days' news: the text is over.
      line_.clear();
      ended_ = true;
      return;
    }
    // The limit counts bytes after trimming: three double-byte characters (6 bytes) close the
    // line, and two (4 bytes) do not.
    if (trimmed.size() >= 5) {
      CloseLine();
    } else if (trimmed.empty()) {
      line_.clear();
      width_ = 0;
      // One empty line between paragraphs, none at the top.
      if (!lines_.empty() && !lines_.back().empty()) Add({});
    }
    // A short piece (a word, a mark) stays open and continues on the next line.
  }

  void CloseLine() {
    // A line holding any stop word is dropped, along with everything after it.
    for (const std::string& stop : W().stops)
      if (ContainsAligned(line_, stop)) {
        // The site's navigation: the article ended above it.
        line_.clear();
        ended_ = true;
        return;
      }
    Add(std::string(Trim(line_)));
    line_.clear();
    width_ = 0;
  }

  void Add(std::string line) {
    lines_.push_back(std::move(line));
    // Past maxLines the text ends with a "..." line. With maxLines 30, the 31st line is kept and
    // "..." follows it.
    if (static_cast<int>(lines_.size()) > o_.maxLines) {
      lines_.emplace_back("...");
      ended_ = true;
    } else if (dateMarks_ >= 2 && lines_.size() > 9) {
      ended_ = true;
    }
  }

  std::string_view s_;
  const std::string lower_;
  const ArticleScanOptions& o_;
  size_t i_ = 0;
  Skip skip_ = Skip::None;
  std::string line_;
  int width_ = 0;
  int dateMarks_ = 0;
  size_t lastContent_ = 0;  // the end of the text without its trailing blanks
  bool ended_ = false;
  std::vector<std::string> lines_;
};

// `text` cut to fit `maxWidth` with "..." after it.
std::string FitTitle(std::string_view title, const ArticleScanOptions& o) {
  std::string clean;
  for (size_t i = 0; i < title.size();) {
    const size_t len = CharLength(title, i);
    // Control bytes below 0x20 are dropped, while double-byte characters are kept whole whatever
    // their bytes.
    if (len == 2 || Byte(title, i) >= 0x20) clean.append(title.substr(i, len));
    i += len;
  }
  auto width = [&o](std::string_view s) {
    int w = 0;
    for (size_t i = 0; i < s.size();) {
      const size_t len = CharLength(s, i);
      w += o.charWidth ? o.charWidth(s.substr(i, len)) : 6 * static_cast<int>(len);
      i += len;
    }
    return w;
  };
  if (width(clean) <= o.maxLineWidth) return clean;
  // Example with the default width of 6 per byte: maxLineWidth 60 and a 12-byte ASCII title (width
  // 72) leave room 42, so seven characters and "..." are kept.
  const int room = o.maxLineWidth - width("...");
  std::string cut;
  int w = 0;
  for (size_t i = 0; i < clean.size();) {
    const size_t len = CharLength(clean, i);
    const int cw = width(std::string_view(clean).substr(i, len));
    if (w + cw > room) break;
    cut.append(clean, i, len);
    w += cw;
    i += len;
  }
  return cut + "...";
}

}  // namespace

std::vector<std::string> ScanArticleText(std::string_view text, const ArticleScanOptions& options) {
  return TextScan(text, options).Run();
}

std::optional<std::string> ArticlePopupText(const ArticleAnswer& answer, const ArticleScanOptions& options) {
  // An error answer shows its address and status line instead of an article.
  if (answer.status != 200)
    return answer.url + "\r\n\r\n" + std::to_string(answer.status) + " " + answer.reason;
  // Binary data, and a page too long to read, show no popup.
  if (LooksBinary(answer.bytes)) return std::nullopt;
  ChosenReading reading = ChooseReading(answer.bytes);
  if (reading.tooLong) return std::nullopt;
  std::string page;
  page.reserve(reading.text.size());
  // Line feeds are removed, so a line ends only at a carriage return or at the breaks
  // MarkupToBreaks adds.
  for (char c : reading.text)
    if (c != '\n') page += c;
  const std::string title = ArticleTitle(page);
  const std::string lower = SjisAsciiLower(page);
  const size_t bodyAt = lower.find("<body");
  // Without "<body", the whole page is searched.
  const std::string_view body = std::string_view(page).substr(bodyAt == std::string::npos ? 0 : bodyAt);
  const std::string headline = HeadlineSearchText(answer.headline);
  const std::string_view article = LocateArticle(body, headline, answer.yahoo);
  const std::vector<std::string> lines = ScanArticleText(MarkupToBreaks(article), options);
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k) text += "\r\n";
    text += lines[k];
  }
  // Trailing line ends and blanks go; a few characters always stay.
  while (text.size() > 4 && static_cast<unsigned char>(text.back()) <= 0x20) text.pop_back();
  if (Trim(text).empty()) return std::nullopt;
  // A browser's "navigation aborted" page, not an article.
  if (SjisAsciiLower(text).find("abort") != std::string::npos) return std::nullopt;
  // The tab ends the title line, and PopupLines reads it back as the title flag.
  return FitTitle(title, options) + "\t\r\n\r\n" + text + "\r\n\r\n" + answer.url;
}

// ---- Showing ----------------------------------------------------------------

std::string DecodePopupEntities(std::string_view text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"<br>", "\r\n"},  {"&lt;", "<"},      {"&gt;", ">"},    {"&laquo;", "<"}, {"&raquo;", ">"},
      {"&lsaquo;", "<"}, {"&rsaquo;", ">"},  {"&quot;", "\""}, {"&amp;", "&"},   {"&nbsp;", " "},
      {"&acute;", "´"},  {"%20", " "},       {"%2f", "/"},
  };
  std::string out(text);
  // Each entity is replaced over the whole text, case-insensitively, before the next one is tried.
  // So "&amp;lt;" becomes "&lt;" and is not turned into "<" by these passes, since "&lt;" was
  // handled earlier.
  for (const auto& [entity, replacement] : kEntities) {
    // The acute entry is replaced by its converted program text.
    const std::string with = std::string_view(replacement) == "´" ? W().acute : std::string(replacement);
    const std::string name(entity);
    std::string next;
    next.reserve(out.size());
    // The lowered copy is made again on every pass, since replacements shift the offsets.
    const std::string lower = SjisAsciiLower(out);
    size_t i = 0;
    while (i < out.size()) {
      if (At(lower, i, name)) {
        next += with;
        i += name.size();
        continue;
      }
      const size_t len = CharLength(out, i);
      next.append(out, i, len);
      i += len;
    }
    out = std::move(next);
  }
  // Numeric references name Unicode characters, whatever the page's encoding.
  std::string next;
  const std::string lower = SjisAsciiLower(out);
  for (size_t i = 0; i < out.size();) {
    std::string replacement;
    if (out[i] == '&') {
      // A non-zero length means a reference was read and its replacement filled in.
      if (const size_t n = NumericReferenceAt(lower, i, replacement)) {
        next += replacement;
        i += n;
        continue;
      }
    }
    const size_t len = CharLength(out, i);
    next.append(out, i, len);
    i += len;
  }
  return next;
}

std::vector<PopupLine> PopupLines(std::string_view text) {
  std::vector<PopupLine> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // One carriage return before the line feed is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    PopupLine l;
    if (!line.empty() && line.back() == '\t') {
      line.remove_suffix(1);
      l.title = true;
    }
    l.text = std::string(line);
    lines.push_back(std::move(l));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (lines.size() > 1 && lines.back().text.empty() && !lines.back().title) lines.pop_back();
  return lines;
}

}  // namespace lumetra
