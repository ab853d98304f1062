/*
 * Turns a mail's raw lines into the fields of a MailRecord and feeds every decoded header and body
 * line to the spam judge. ParseRawLine takes one line at a time. Header lines are joined into
 * pending_ and passed to TakeHeader when the next header or a blank line starts. A blank line ends
 * a header, and StartBody picks how the following text is read. Body lines go through BodyContent,
 * which finds part boundaries and undoes base64 or quoted-printable. EmitBodyBytes converts the
 * charset and strips HTML, and BodyTextLine picks the first usable line. Per mail, call
 * ResetMailScratch, the lines, Finish, then FillRecord.
 */
#include "mail/mail_header.h"

#include <QDateTime>
#include <array>
#include <cstdlib>

#include "encodings/encodings.h"
#include "encodings/mime_words.h"
#include "mail/mail_files.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::SetFieldText;
using platform::SjisAsciiLower;
using platform::TrimBlanks;

namespace {

// The initial BoundaryText, kept when no boundary= parameter is seen; FillRecord stores it in the
// Boundary field either way.
constexpr char kNoBoundary[] = "==tarvopopup-file-tarvopopup-file==";

// lowerPrefix must already be lower case. Only A–Z in text are folded, so bytes above 0x7F compare
// as they are: "Subject:" matches "subject:".
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lowerPrefix[i]) return false;
  }
  return true;
}

// Text with bytes above 0x7F that is valid UTF-8 throughout (raw UTF-8 in a
// header, or a body without a declared charset).
bool LooksLikeUtf8(std::string_view text) {
  bool high = false;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    high = true;
    // Lead bytes C2–DF take one continuation byte, E0–EF two, F0–F4 three. Any other high byte, or
    // a sequence running past the end, fails; pure ASCII returns false.
    const size_t n = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (n == 0 || i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return high;
}

// A header as the mail list shows it: raw UTF-8 read as such, then encoded
// words and ISO-2022-JP decoded.
std::string DecodeHeaderText(std::string_view raw) {
  // Raw UTF-8 becomes CP932 before encoded words are decoded, so a header mixing both comes out
  // whole.
  if (LooksLikeUtf8(raw)) return std::string(TrimBlanks(DecodeLine(Utf8ToCp932(raw))));
  return std::string(TrimBlanks(DecodeLine(raw)));
}

// The name is searched in the lower-cased copy, but the value is cut from the original line at the
// same offset, so it keeps its case. Example: `boundary="AbC"; x` gives AbC; unquoted values end
// at ';', space or tab, and a missing name gives "".
std::string ParameterOf(std::string_view lowerLine, std::string_view line, std::string_view name) {
  const size_t at = lowerLine.find(name);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at + name.size());
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  const size_t end = rest.find_first_of("; \t");
  return std::string(TrimBlanks(rest.substr(0, end)));
}

// A line holding any of these rule-like runs is never chosen as the body line.
bool HasDecoration(std::string_view text) {
  static const std::array<std::string, 6> kRuns = {SJ("………………"), SJ("━━━━━"), SJ("──────"),
                                                   "==========",   "------------", SJ("‥∵‥∴‥∵")};
  for (const std::string& run : kRuns)
    if (text.find(run) != std::string_view::npos) return true;
  return false;
}

// Day number with 0 at 1970-01-01. Months are shifted so the year starts in March and the leap day
// falls last, and 400-year eras of 146097 days keep negative years exact.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// month must be 1–12; ParseMailDate clamps it before calling.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Digits at the start of `token`; -1 when there are none.
int LeadingNumber(std::string_view token) {
  // "12:30" gives 12 and "x5" gives -1. Past 100000 the result is -1, so long digit runs cannot
  // overflow.
  int value = -1;
  for (const char c : token) {
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value) * 10 + (c - '0');
    if (value > 100000) return -1;
  }
  return value;
}

// Only the first three letters count, without regard to case, so "September" is 9; anything
// unknown or shorter than three is 0.
int MonthNumber(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (token.size() >= 3 && StartsWithNoCase(token, kMonths[i])) return static_cast<int>(i) + 1;
  return 0;
}

// The whole trimmed text must parse: "45000.5x" gives 0, which FillRecord treats as absent.
double ReadNumber(std::string_view text) {
  const std::string value(TrimBlanks(text));
  if (value.empty()) return 0;
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  return end && *end == '\0' ? number : 0;
}

// inTag carries an open tag across calls, so a tag split over lines is still skipped. Entities are
// replaced after tag removal, and each search resumes past the replacement: "&amp;lt;" ends as
// "&lt;", not "<".
std::string StripTags(std::string_view text, bool& inTag) {
  std::string out;
  for (const char c : text) {
    if (inTag) {
      if (c == '>') inTag = false;
    } else if (c == '<') {
      inTag = true;
    } else {
      out.push_back(c);
    }
  }
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, replacement] : kEntities)
    for (size_t at = out.find(entity); at != std::string::npos; at = out.find(entity, at + replacement.size()))
      out.replace(at, entity.size(), replacement);
  return out;
}

}  // namespace

LocalMoment LocalMoment::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  return {now.date().year(), now.date().month(), now.date().day(),
          now.time().hour(), now.time().minute(), now.time().second()};
}

// Days relative to DaysFromCivil(1899, 12, 30), so the day after it is 1 and earlier days are
// negative.
double DayCountOf(int year, int month, int day) {
  return static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30));
}

// Fraction of a day: 12:00:00 gives 0.5.
double TimeFractionOf(int hour, int minute, int second) { return (hour * 3600 + minute * 60 + second) / 86400.0; }

// Tokens are read as day, month, year, clock; later tokens such as the zone are ignored. Example:
// "Tue, 3 Feb 98 14:05" gives day 3, month 2, year 1998, 14:05:00.
MailDate ParseMailDate(std::string_view text, const LocalMoment& now) {
  // The weekday is optional.
  if (const size_t comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
  std::vector<std::string_view> tokens;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  auto token = [&](size_t i) { return i < tokens.size() ? tokens[i] : std::string_view(); };

  int day = LeadingNumber(token(0));
  int month = MonthNumber(token(1));
  int year = LeadingNumber(token(2));
  int hour = -1, minute = -1, second = -1;
  if (std::string_view clock = token(3); !clock.empty()) {
    // A clock with no colon is invalid, and one without seconds gets 0: "1405" falls back to now.
    hour = LeadingNumber(clock);
    const size_t c1 = clock.find(':');
    if (c1 != std::string_view::npos) {
      minute = LeadingNumber(clock.substr(c1 + 1));
      const size_t c2 = clock.find(':', c1 + 1);
      second = c2 == std::string_view::npos ? 0 : LeadingNumber(clock.substr(c2 + 1));
    } else {
      hour = -1;
    }
  }

  // Two-digit years: 0–49 are 2000s, 50–99 are 1900s.
  if (year >= 0 && year < 50)
    year += 2000;
  else if (year >= 50 && year < 100)
    year += 1900;
  // Any value out of range is taken from now. The year must lie between 1996 and the current year,
  // and the day is cut to the month's length, so 31 Feb 2023 becomes 28 Feb.
  if (year < 1996 || year > now.year) year = now.year;
  if (month < 1 || month > 12) month = now.month;
  if (day < 1 || day > 31) day = now.day;
  day = std::min(day, DaysInMonth(year, month));
  // Any bad clock part replaces all three parts with the current time.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    hour = now.hour;
    minute = now.minute;
    second = now.second;
  }
  return {DayCountOf(year, month, day), TimeFractionOf(hour, minute, second)};
}

MailHeaderDecoder::MailHeaderDecoder(SpamJudge* judge) : judge_(judge) { ResetMailScratch(); }

// Must run before each mail. It also resets the judge, and sets the boundary placeholder that
// BodyTextLine and FillRecord rely on.
void MailHeaderDecoder::ResetMailScratch() {
  s_ = MailScratch{};
  s_.BoundaryText = kNoBoundary;
  inHeader_ = true;
  inPartHeader_ = false;
  pending_.clear();
  top_ = part_ = body_ = Section{};
  bodyActive_ = false;
  boundaries_.clear();
  base64Pending_.clear();
  qpPending_.clear();
  inTag_ = false;
  if (judge_) judge_->Reset();
}

void MailHeaderDecoder::ParseRawLine(std::string_view raw) {
  if (!inHeader_ && !inPartHeader_) {
    BodyContent(raw);
    return;
  }
  if (TrimBlanks(raw).empty()) {
    if (!pending_.empty()) TakeHeader(pending_, inHeader_);
    pending_.clear();
    // At the end of the top header, "-" marks that no body line is chosen yet; BodyTextLine picks
    // one only while it is "-".
    if (inHeader_) {
      inHeader_ = false;
      if (s_.BodyLineText.empty()) s_.BodyLineText = "-";
      StartBody(top_);
    } else {
      inPartHeader_ = false;
      StartBody(part_);
    }
    return;
  }
  // A folded line goes on the header before it; a line without a colon is
  // taken as one too (broken folding).
  const bool fold = !pending_.empty() && (raw.front() == ' ' || raw.front() == '\t' ||
                                          raw.find(':') == std::string_view::npos);
  if (fold) {
    // A logical header is cut at kMaxHeaderBytes; the excess is dropped.
    if (pending_.size() < kMaxHeaderBytes) pending_.append(raw.substr(0, kMaxHeaderBytes - pending_.size()));
    return;
  }
  // The previous header is complete only now, when a new one starts.
  if (!pending_.empty()) TakeHeader(pending_, inHeader_);
  pending_.assign(raw.substr(0, kMaxHeaderBytes));
}

void MailHeaderDecoder::TakeHeader(std::string_view logical, bool topLevel) {
  const std::string line = DecodeHeaderText(logical);
  const std::string lower = SjisAsciiLower(line);

  // From, Reply-To, To and Subject are matched on the raw line and only their values are decoded;
  // the other fields are read from the decoded line.
  if (topLevel) {
    const std::pair<std::string_view, std::string*> kFields[] = {
        {"from:", &s_.FromText}, {"reply-to:", &s_.ReplyToText}, {"to:", &s_.ToText}, {"subject:", &s_.SubjectText}};
    for (const auto& [name, field] : kFields)
      if (StartsWithNoCase(logical, name)) *field = DecodeHeaderText(logical.substr(name.size()));
    auto rest = [&](std::string_view name) { return std::string(TrimBlanks(std::string_view(line).substr(name.size()))); };
    if (StartsWithNoCase(line, "message-id:")) s_.MessageIdText = rest("message-id:");
    if (StartsWithNoCase(line, "date:")) s_.DateLine = rest("date:");
    if (StartsWithNoCase(line, "x-mailer:")) s_.MailerText = rest("x-mailer:");
    if (StartsWithNoCase(line, "x-date:")) s_.XDate = ReadNumber(rest("x-date:"));
    if (StartsWithNoCase(line, "x-time:")) s_.XTime = ReadNumber(rest("x-time:"));
  }

  // The judge sees every header, of the top level and of parts alike, in lower case.
  if (judge_) judge_->EvaluateSpamLine(lower);

  // The body kind, as the mail list records it.
  if (lower.find("multipart/related") != std::string::npos || StartsWithNoCase(lower, "content-type: multipart/mixed;") ||
      lower.find("image/jpeg") != std::string::npos)
    s_.BodyKind = kBodyOther;
  else if (lower.find("multipart/alternative") != std::string::npos)
    s_.BodyKind = kBodyAlternative;
  // An id=" parameter anywhere forces kBodyOther, even after multipart/alternative.
  if (lower.find("id=\"") != std::string::npos) s_.BodyKind = kBodyOther;
  // Sets the kind only while it compares below kBodyAlternative; 26 is the length of
  // "content-transfer-encoding:". The first letter decides, so "8bit" gives kBodyOther.
  if (StartsWithNoCase(lower, "content-transfer-encoding:") && s_.BodyKind < kBodyAlternative) {
    const std::string_view value = TrimBlanks(std::string_view(lower).substr(26));
    const char c = value.empty() ? ' ' : value.front();
    s_.BodyKind = c == '7' ? kBodyPlain : c == 'q' ? kBodyQuotedPrintable : c == 'b' ? kBodyBase64 : kBodyOther;
  }

  // The last boundary seen becomes BoundaryText. At most 16 are kept for IsBoundaryLine; later
  // ones are not recognised as part separators.
  if (lower.find("boundary=") != std::string::npos) {
    const std::string boundary = ParameterOf(lower, line, "boundary=");
    if (!boundary.empty()) {
      s_.BoundaryText = boundary;
      if (boundaries_.size() < 16) boundaries_.push_back(boundary);
    }
  }

  // How the text of this header's section is to be read.
  Section& section = topLevel ? top_ : part_;
  // 13 is the length of "content-type:". An empty type counts as text, and "us-ascii" or no
  // charset leaves the charset Unknown, to be guessed line by line.
  if (StartsWithNoCase(lower, "content-type:")) {
    const std::string_view type = TrimBlanks(std::string_view(lower).substr(13));
    section.text = type.empty() || StartsWithNoCase(type, "text/");
    section.html = StartsWithNoCase(type, "text/html");
    const std::string charset = SjisAsciiLower(ParameterOf(lower, line, "charset="));
    if (charset.empty())
      section.charset = Charset::Unknown;
    else if (charset == "iso-2022-jp" || charset == "csiso2022jp")
      section.charset = Charset::Iso2022Jp;
    else if (charset == "utf-8" || charset == "utf8")
      section.charset = Charset::Utf8;
    else if (charset == "shift_jis" || charset == "shift-jis" || charset == "sjis" || charset == "cp932" ||
             charset == "windows-31j" || charset == "x-sjis")
      section.charset = Charset::ShiftJis;
    else if (charset == "euc-jp" || charset == "x-euc-jp")
      section.charset = Charset::EucJp;
    else if (charset == "us-ascii")
      section.charset = Charset::Unknown;
    else
      section.charset = Charset::Other;
  }
  // 7bit, 8bit or anything else counts as Plain.
  if (StartsWithNoCase(lower, "content-transfer-encoding:")) {
    const std::string_view value = TrimBlanks(std::string_view(lower).substr(26));
    section.transfer = StartsWithNoCase(value, "base64")             ? Transfer::Base64
                       : StartsWithNoCase(value, "quoted-printable") ? Transfer::QuotedPrintable
                                                                     : Transfer::Plain;
  }
}

// Non-text sections such as a multipart container or an image receive no body lines; unfinished
// decoding state from the last section is dropped.
void MailHeaderDecoder::StartBody(const Section& section) {
  body_ = section;
  // A multipart body's own text (preamble, epilogue) is nobody's message.
  bodyActive_ = section.text;
  base64Pending_.clear();
  qpPending_.clear();
  inTag_ = false;
}

// Matches "--" followed by any known boundary as a prefix. With boundary "xyz", "--xyz" opens a
// part and "--xyz--" closes.
bool MailHeaderDecoder::IsBoundaryLine(std::string_view trimmed, bool& closing) const {
  if (trimmed.size() < 3 || trimmed[0] != '-' || trimmed[1] != '-') return false;
  for (const std::string& b : boundaries_) {
    if (trimmed.compare(2, b.size(), b) != 0) continue;
    closing = trimmed.substr(2 + b.size()).substr(0, 2) == "--";
    return true;
  }
  return false;
}

void MailHeaderDecoder::BodyContent(std::string_view raw) {
  bool closing = false;
  // At a boundary, leftover base64 is flushed and unfinished quoted-printable dropped. After a
  // closing boundary the text stays ignored until the next opening one.
  if (IsBoundaryLine(TrimBlanks(raw), closing)) {
    FlushBase64();
    qpPending_.clear();
    bodyActive_ = false;
    if (!closing) {
      inPartHeader_ = true;
      part_ = Section{};
      pending_.clear();
    }
    return;
  }
  if (!bodyActive_) return;
  switch (body_.transfer) {
    case Transfer::Base64: {
      // Each encoded line is decoded and the bytes are split at LF, so a text line spread over
      // encoded lines comes out whole. A remainder over kMaxBodyBytes is emitted at once to bound
      // memory.
      base64Pending_ += DecodeBase64(raw);
      size_t start = 0;
      for (size_t lf = base64Pending_.find('\n'); lf != std::string::npos; lf = base64Pending_.find('\n', start)) {
        EmitBodyBytes(std::string_view(base64Pending_).substr(start, lf - start), true);
        start = lf + 1;
      }
      base64Pending_.erase(0, start);
      if (base64Pending_.size() > kMaxBodyBytes) FlushBase64();
      break;
    }
    case Transfer::QuotedPrintable: {
      const std::string_view line = raw.substr(0, kMaxBodyBytes);
      // A trailing '=' joins the line with the next. Once qpPending_ reaches kMaxBodyBytes, lines
      // are decoded on their own.
      if (!line.empty() && line.back() == '=' && qpPending_.size() < kMaxBodyBytes) {
        qpPending_.append(line.substr(0, line.size() - 1));  // a soft line break
        break;
      }
      qpPending_.append(line);
      EmitBodyBytes(DecodeQuotedPrintable(qpPending_), true);
      qpPending_.clear();
      break;
    }
    case Transfer::Plain: EmitBodyBytes(raw.substr(0, kMaxBodyBytes), true); break;
  }
}

// The bytes after the last LF, emitted when a part or the mail ends.
void MailHeaderDecoder::FlushBase64() {
  if (!base64Pending_.empty()) EmitBodyBytes(base64Pending_, false);
  base64Pending_.clear();
}

void MailHeaderDecoder::EmitBodyBytes(std::string_view bytes, bool) {
  // A trailing CR is cut before conversion. Unknown text is guessed: valid UTF-8 with high bytes
  // is read as UTF-8, anything else goes through the ISO-2022-JP conversion.
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  std::string text;
  switch (body_.charset) {
    case Charset::Utf8: text = Utf8ToCp932(bytes); break;
    case Charset::ShiftJis:
    case Charset::Other: text = std::string(bytes); break;
    case Charset::EucJp: text = EucToSjis(bytes); break;
    case Charset::Iso2022Jp: text = Iso2022ToSjis(bytes); break;
    case Charset::Unknown: text = LooksLikeUtf8(bytes) ? Utf8ToCp932(bytes) : Iso2022ToSjis(bytes); break;
  }
  if (body_.html) text = StripTags(text, inTag_);
  BodyTextLine(text);
}

// Every non-blank line reaches the judge. Only the first line over two bytes becomes the body
// line, and only if it holds no boundary text, no "content", "charset" or "mime" in any case, and
// no decoration.
void MailHeaderDecoder::BodyTextLine(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  if (t.empty()) return;
  const std::string lower = SjisAsciiLower(t);
  if (judge_) judge_->EvaluateSpamLine(lower);
  if (s_.BodyLineText != "-" || t.size() <= 2) return;
  if (t.find(s_.BoundaryText) != std::string_view::npos) return;
  for (const char* word : {"content", "charset", "mime"})
    if (lower.find(word) != std::string::npos) return;
  if (HasDecoration(t)) return;
  s_.BodyLineText = std::string(t);
}

// A header still pending (the mail ended without a blank line) is taken here. Call this after the
// last line and before FillRecord, since it also settles the spam verdict.
void MailHeaderDecoder::Finish() {
  if ((inHeader_ || inPartHeader_) && !pending_.empty()) TakeHeader(pending_, inHeader_);
  pending_.clear();
  if (!inHeader_ && !inPartHeader_) FlushBase64();
  if (judge_) judge_->FinishSpamVerdict();
}

void MailHeaderDecoder::FillRecord(MailRecord& r, const LocalMoment& now) const {
  const std::string from(TrimBlanks(s_.FromText));
  const std::string replyTo(TrimBlanks(s_.ReplyToText));
  // An empty From falls back to Reply-To.
  SetFieldText(r.From, from.empty() ? replyTo : from);
  SetFieldText(r.ReplyTo, replyTo);
  SetFieldText(r.To, TrimBlanks(s_.ToText));
  SetFieldText(r.Subject, TrimBlanks(s_.SubjectText));
  // A body line containing ':' is stored empty.
  SetFieldText(r.BodyLine, s_.BodyLineText.find(':') == std::string::npos ? s_.BodyLineText : std::string());
  SetFieldText(r.MessageId, s_.MessageIdText);
  SetFieldText(r.DateText, s_.DateLine);
  SetFieldText(r.Mailer, s_.MailerText);
  SetFieldText(r.Boundary, s_.BoundaryText);
  r.BodyEncoding = static_cast<uint8_t>(s_.BodyKind);
  MailDate when;
  // X-Date and X-Time win only when both are non-zero; otherwise the Date line is parsed, and any
  // zero part is then taken from now.
  if (s_.XDate != 0 && s_.XTime != 0)
    when = {s_.XDate, s_.XTime};
  else
    when = ParseMailDate(s_.DateLine, now);
  if (when.date == 0) when.date = DayCountOf(now.year, now.month, now.day);
  if (when.time == 0) when.time = TimeFractionOf(now.hour, now.minute, now.second);
  r.ReceivedDate = when.date;
  r.ReceivedTime = when.time;
}

}  // namespace lumetra
