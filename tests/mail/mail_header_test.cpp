// Reading a mail from the lines of a TOP reply: header fields, encoded words
// in every charset, folding, body text by transfer encoding and charset,
// dates, and what the record receives.
#include "mail/mail_header.h"

#include <gtest/gtest.h>

#include <sstream>

#include "mail/mail_files.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using platform::FieldText;

// Splitting on LF and dropping a trailing CR lets CRLF replies and plain LF text feed the decoder
// the same lines. Finish must follow the last line before the scratch is read.
MailScratch Read(const std::string& reply) {
  MailHeaderDecoder decoder;
  std::istringstream in(reply);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    decoder.ParseRawLine(line);
  }
  decoder.Finish();
  return decoder.Scratch();
}

struct HeaderCase {
  const char* what;
  std::string header;  // lines of the reply, LF-separated
  std::string subject;  // UTF-8
  std::string from;     // UTF-8
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.what; }


class HeaderDecoding : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDecoding, GivesProgramText) {
  const HeaderCase& c = GetParam();
  // The blank line ends the header, so every header field is complete before Finish.
  const MailScratch s = Read(c.header + "\n\nbody\n");
  // The decoder's texts are Shift_JIS, so they are converted to UTF-8 to compare with the cases.
  EXPECT_EQ(platform::SjisToUtf8(s.SubjectText), c.subject);
  EXPECT_EQ(platform::SjisToUtf8(s.FromText), c.from);
}

// In the split-character case, the first word ends with the first byte of 本 and the second word
// carries the rest. The decoded bytes must therefore be joined before charset conversion. Folding
// with leading whitespace joins with a space, a colon-less line joins with none, and unclosed or
// unknown-charset words are kept as written.
INSTANTIATE_TEST_SUITE_P(
    Words, HeaderDecoding,
    testing::Values(
        HeaderCase{"iso-2022-jp B", "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", "テスト", ""},
        HeaderCase{"lower case", "subject: =?iso-2022-jp?b?GyRCJUYlOSVIGyhC?=", "テスト", ""},
        HeaderCase{"utf-8 B", "Subject: =?UTF-8?B?5pel5pys6Kqe?=", "日本語", ""},
        HeaderCase{"Q with underscore as a space", "Subject: =?UTF-8?Q?=E6=97=A5_=E6=9C=AC?=", "日 本", ""},
        HeaderCase{"shift_jis B", "Subject: =?Shift_JIS?B?g2WDWINn?=", "テスト", ""},
        HeaderCase{"raw utf-8", "Subject: \xe7\x94\x9f\xe3\x81\xae UTF-8", "生の UTF-8", ""},
        HeaderCase{"folded words split inside a character",
                   "Subject: =?UTF-8?B?5pel5g==?=\n\t=?UTF-8?B?nKzoqp4=?=", "日本語", ""},
        HeaderCase{"folded plain text", "Subject: first\n second", "first second", ""},
        HeaderCase{"a line without colon continues", "Subject: one\ntwo", "onetwo", ""},
        HeaderCase{"a new header is not joined", "Subject: one\nX-Note: two", "one", ""},
        HeaderCase{"unclosed word stays", "Subject: =?ISO-2022-JP?B?GyRCJUY", "=?ISO-2022-JP?B?GyRCJUY", ""},
        HeaderCase{"unknown charset stays", "Subject: =?KOI8-R?B?8NLJ?=", "=?KOI8-R?B?8NLJ?=", ""},
        HeaderCase{"sender with address", "From: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?= <t@example.com>", "",
                   "テスト <t@example.com>"},
        HeaderCase{"raw iso-2022-jp", "Subject: \x1b$B%F%9%H\x1b(B", "テスト", ""}),
    [](const testing::TestParamInfo<HeaderCase>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so every other character of the
      // description becomes '_'.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

struct BodyCase {
  const char* what;
  std::string reply;
  std::string bodyLine;  // UTF-8
  int kind;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.what; }


class BodyLine : public testing::TestWithParam<BodyCase> {};

TEST_P(BodyLine, IsTheFirstMeaningfulLine) {
  const MailScratch s = Read(GetParam().reply);
  EXPECT_EQ(platform::SjisToUtf8(s.BodyLineText), GetParam().bodyLine);
  // The kinds expected are 2 for the base64 body, 5 for quoted-printable and 3 for the multipart
  // mail. Every other case expects 1.
  EXPECT_EQ(s.BodyKind, GetParam().kind);
}

// A soft break "=\n" joins the halves of a split character, and "_" stays literal in a body,
// unlike in Q words. The multipart preamble is skipped and the first text/plain part is read. HTML
// tags and entities are dropped, short or decorative lines are skipped, an empty body gives "-",
// and an unfinished header gives "".
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyLine,
    testing::Values(
        BodyCase{"jis text", "Subject: a\nContent-Type: text/plain; charset=ISO-2022-JP\n\n\x1b$BK\\J8\x1b(B\n",
                 "本文", 1},
        BodyCase{"base64 utf-8",
                 "Content-Type: text/plain; charset=\"utf-8\"\nContent-Transfer-Encoding: base64\n\n"
                 "44GT44KT44Gr44Gh44Gv44CB5LiW55WMDQrkuozooYznm64NCg==\n",
                 "こんにちは、世界", 2},
        BodyCase{"quoted-printable with a soft break",
                 "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                 "=E6=97=A5=E6=9C=\n=AC=E8=AA=9E_ok\n",
                 "日本語_ok", 5},
        BodyCase{"multipart text part",
                 "Content-Type: multipart/alternative; boundary=\"b1\"\n\nThis is a MIME message.\n--b1\n"
                 "Content-Type: text/plain; charset=iso-2022-jp\nContent-Transfer-Encoding: base64\n\n"
                 "GyRCS1xKOCRHJDkbKEINCg==\n--b1\nContent-Type: text/html\n\n<p>html</p>\n--b1--\n",
                 "本文です", 3},
        BodyCase{"html only", "Content-Type: text/html; charset=utf-8\n\n<html><body>\n<p>Hello &amp; bye</p>\n",
                 "Hello & bye", 1},
        BodyCase{"decorations and short lines skipped", "Subject: a\n\nok\n==========\nreal line\n", "real line",
                 1},
        BodyCase{"no body", "Subject: a\n\n", "-", 1},
        BodyCase{"no header end", "Subject: a\n", "", 1}),
    [](const testing::TestParamInfo<BodyCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The 200-character sender is cut to 120 bytes. The subject is 4 bytes of 件名 plus 119 x's (123
// bytes), which keeps 4 + 116 = 120. The boundary loses its quotes.
TEST(MailHeader, FieldsReachTheRecordCutToTheirArrays) {
  MailHeaderDecoder decoder;
  for (const std::string line :
       {std::string("From: ") + std::string(200, 'f'), std::string("Reply-To: r@example.com"),
        std::string("Message-Id: <id@example.com>"), std::string("Date: Mon, 1 Jan 2024 00:12:31 +0900"),
        std::string("X-Mailer: Tester 1.0"), std::string("Subject: ") + SJ("件名") + std::string(119, 'x'),
        std::string("Content-Type: multipart/mixed; boundary=\"==abc==\""), std::string(""),
        std::string("--==abc=="), std::string(""), std::string("Dear: someone")})
    decoder.ParseRawLine(line);
  decoder.Finish();
  MailRecord r{};
  // The moment passed in is used only for date parts the header lacks. Here the header's 1 Jan
  // 2024 gives the day count 45292, not 15 June.
  decoder.FillRecord(r, {2024, 6, 15, 12, 30, 45});
  EXPECT_EQ(FieldText(r.From), std::string(120, 'f'));
  EXPECT_EQ(FieldText(r.ReplyTo), "r@example.com");
  EXPECT_EQ(FieldText(r.MessageId), "<id@example.com>");
  EXPECT_EQ(FieldText(r.Mailer), "Tester 1.0");
  EXPECT_EQ(FieldText(r.Boundary), "==abc==");
  // 120 bytes never end in half a character.
  EXPECT_EQ(FieldText(r.Subject), SJ("件名") + std::string(116, 'x'));
  EXPECT_EQ(FieldText(r.BodyLine), "");  // a line with ":" is not shown
  EXPECT_EQ(r.BodyEncoding, 4);
  // Midnight stays midnight; the zone is not applied.
  EXPECT_DOUBLE_EQ(r.ReceivedDate, 45292);
  EXPECT_DOUBLE_EQ(r.ReceivedTime, TimeFractionOf(0, 12, 31));
}

TEST(MailHeader, ReplyToStandsInForAMissingSender) {
  MailHeaderDecoder decoder;
  decoder.ParseRawLine("Reply-To: =?UTF-8?B?5pel5pys6Kqe?= <r@example.com>");
  // X-Date and X-Time give the day count and day fraction directly, and they win over the moment
  // passed in.
  decoder.ParseRawLine("X-Date: 45000");
  decoder.ParseRawLine("X-Time: 0.5");
  decoder.Finish();
  MailRecord r{};
  decoder.FillRecord(r, {2024, 6, 15, 12, 30, 45});
  // With no From field, the decoded Reply-To fills the sender.
  EXPECT_EQ(FieldText(r.From), SJ("日本語 <r@example.com>"));
  EXPECT_DOUBLE_EQ(r.ReceivedDate, 45000);
  EXPECT_DOUBLE_EQ(r.ReceivedTime, 0.5);
}

// Two-digit years map 99 to 1999 and 05 to 2005, and missing seconds read 0. A day past the
// month's end is clamped, so 30 Feb 2023 becomes the 28th while leap-year 29 Feb 2024 is kept. A
// year that is too old or in the future becomes the current year, and unreadable text takes every
// part from now.
TEST(MailDates, PartsOutOfRangeComeFromNow) {
  const LocalMoment now{2024, 6, 15, 12, 30, 45};
  struct Case {
    const char* text;
    int year, month, day, hour, minute, second;
  } cases[] = {
      {"Tue, 2 Jan 2024 10:20:30 +0900", 2024, 1, 2, 10, 20, 30},
      {"2 Jan 2024 10:20:30", 2024, 1, 2, 10, 20, 30},  // no weekday
      {"Fri, 5 Mar 99 01:02:03 GMT", 1999, 3, 5, 1, 2, 3},
      {"Fri, 5 Mar 05 01:02 GMT", 2005, 3, 5, 1, 2, 0},
      {"Mon, 30 Feb 2023 10:00:00", 2023, 2, 28, 10, 0, 0},
      {"Mon, 29 Feb 2024 10:00:00", 2024, 2, 29, 10, 0, 0},
      {"Mon, 1 Jan 1990 10:00:00", 2024, 1, 1, 10, 0, 0},  // too old: this year
      {"Mon, 1 Jan 2030 10:00:00", 2024, 1, 1, 10, 0, 0},  // the future: this year
      {"Mon, 0 Foo 2024 25:61:00", 2024, 6, 15, 12, 30, 45},
      {"garbage", 2024, 6, 15, 12, 30, 45},
      {"", 2024, 6, 15, 12, 30, 45},
  };
  for (const Case& c : cases) {
    const MailDate d = ParseMailDate(c.text, now);
    EXPECT_DOUBLE_EQ(d.date, DayCountOf(c.year, c.month, c.day)) << c.text;
    EXPECT_DOUBLE_EQ(d.time, TimeFractionOf(c.hour, c.minute, c.second)) << c.text;
  }
}

// The folded subject would reach about 8 MB, and so would the body lines; both must stay within
// the decoder's limits.
TEST(MailHeader, EndlessFoldingAndHugeLinesStayBounded) {
  MailHeaderDecoder decoder;
  decoder.ParseRawLine("Subject: start");
  const std::string piece(4096, 'x');
  for (int i = 0; i < 2000; ++i) decoder.ParseRawLine(" " + piece);
  decoder.ParseRawLine("");
  for (int i = 0; i < 2000; ++i) decoder.ParseRawLine(std::string(1, '\x01') + piece);
  decoder.Finish();
  EXPECT_LE(decoder.Scratch().SubjectText.size(), MailHeaderDecoder::kMaxHeaderBytes);
  EXPECT_LE(decoder.Scratch().BodyLineText.size(), MailHeaderDecoder::kMaxBodyBytes);
}

}  // namespace
}  // namespace lumetra
