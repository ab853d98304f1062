#pragma once
// Reading one mail from the lines of a "TOP" reply: the header fields the
// mail list shows (sender, reply address, recipient, subject), the message
// id, date, mailer and MIME boundary, the body kind, and the first
// meaningful line of the body. Header values are unfolded and their encoded
// words decoded; body text is decoded by its part's transfer encoding
// (Base64, quoted-printable) and charset (ISO-2022-JP, UTF-8, Shift_JIS,
// EUC-JP). Every header line and body line is offered to the spam rules.
#include <string>
#include <string_view>
#include <vector>

#include "mail/spam_rules.h"

namespace lumetra {

struct MailRecord;

// A moment of local time, the fallback for the parts of a date a mail does
// not give.
struct LocalMoment {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  static LocalMoment Now();
};

// Day count since 30 December 1899 (date part) and fraction of a day (time).
struct MailDate {
  double date = 0;
  double time = 0;
};

// The "Date:" value: "[Day,] D Mon YYYY HH:MM[:SS] [zone]"; the zone is
// ignored. Parts missing or out of range are taken from `now`; a year before
// 1996 or after now's is now's.
MailDate ParseMailDate(std::string_view text, const LocalMoment& now);
double DayCountOf(int year, int month, int day);
double TimeFractionOf(int hour, int minute, int second);

// Body kinds, as stored in a mail's BodyEncoding.
inline constexpr int kBodyPlain = 1;
inline constexpr int kBodyBase64 = 2;
inline constexpr int kBodyAlternative = 3;
inline constexpr int kBodyOther = 4;
inline constexpr int kBodyQuotedPrintable = 5;

// What one mail's header and first body lines gave (program text).
struct MailScratch {
  std::string FromText, ReplyToText, ToText, SubjectText;
  // "" until the header ends, then "-" until a meaningful body line is found.
  std::string BodyLineText;
  std::string BoundaryText;
  std::string MessageIdText, DateLine, MailerText;
  int BodyKind = kBodyPlain;
  double XDate = 0, XTime = 0;
};

class MailHeaderDecoder {
 public:
  // Raw bytes kept of one header (all its folded lines), and of a body line.
  static constexpr size_t kMaxHeaderBytes = 8192;
  static constexpr size_t kMaxBodyBytes = 8192;

  // `judge` may be null (no rules).
  explicit MailHeaderDecoder(SpamJudge* judge = nullptr);

  // Before each mail.
  void ResetMailScratch();
  // One line of the reply as received: line end removed, a leading "." of
  // a dot-stuffed line removed.
  void ParseRawLine(std::string_view raw);
  // The reply ended (the line "."): the last header is taken, the spam
  // verdict made.
  void Finish();

  const MailScratch& Scratch() const { return s_; }
  SpamVerdict Verdict() const { return judge_ ? judge_->Verdict() : SpamVerdict::Mail; }

  // Copies the fields into a mail record (cut to their arrays) with the date
  // from X-Date/X-Time or "Date:", parts still 0 taken from `now`.
  void FillRecord(MailRecord& record, const LocalMoment& now) const;

 private:
  enum class Transfer { Plain, Base64, QuotedPrintable };
  enum class Charset { Unknown, Iso2022Jp, Utf8, ShiftJis, EucJp, Other };
  struct Section {
    Transfer transfer = Transfer::Plain;
    Charset charset = Charset::Unknown;
    bool text = true;   // text/* (or no type at all)
    bool html = false;  // text/html: tags are left out
  };

  void TakeHeader(std::string_view logical, bool topLevel);
  void StartBody(const Section& section);
  void BodyContent(std::string_view raw);
  void EmitBodyBytes(std::string_view bytes, bool complete);
  void BodyTextLine(std::string_view text);
  bool IsBoundaryLine(std::string_view trimmed, bool& closing) const;
  void FlushBase64();

  SpamJudge* judge_;
  MailScratch s_;
  bool inHeader_ = true;
  bool inPartHeader_ = false;
  std::string pending_;  // the header being unfolded
  Section top_, part_, body_;
  bool bodyActive_ = false;  // lines are text of a section (not preamble or epilogue)
  std::vector<std::string> boundaries_;
  std::string base64Pending_;  // decoded bytes not yet ended by a line feed
  std::string qpPending_;      // a quoted-printable line ended by a soft break
  bool inTag_ = false;
};

}  // namespace lumetra
