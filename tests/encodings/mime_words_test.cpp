// Base64, quoted-printable and encoded words.
#include <gtest/gtest.h>

#include <string>

#include "platform/sjis_text.h"
#include "encodings/encodings.h"
#include "encodings/mime_words.h"

namespace lumetra {
namespace {

// The cases pin how missing padding and stray characters are handled. "QUJDRA" without "==" still
// gives "ABCD". The lone "R" in "QUJDR" carries too few bits to make a byte and adds nothing. CR,
// LF, space and '*' yield no output.
TEST(MimeWords, Base64) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"QUJD", "ABC"},         {"QUI=", "AB"},     {"QQ==", "A"},
      {"QUJDRA", "ABCD"},      {"QUJDR", "ABC"},   {"QU\r\nJ D*", "ABC"},
      {"5pel5pys", "\xE6\x97\xA5\xE6\x9C\xAC"},  {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeBase64(c.input), c.expected) << c.input;
}

// Only "=" followed by two hex digits in either case is an escape. Any other "=" is dropped and
// the character after it is kept as it is, so "==41" gives "=41". Here "_" stays "_", unlike in Q
// encoded words.
TEST(MimeWords, QuotedPrintable) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"=41", "A"},                                 // an escape at the very end
      {"a=3db", "a=b"},                             // lower-case digits
      {"=E6=97=A5", "\xE6\x97\xA5"},                // escapes in a row
      {"=4142", "A42"},                             // digits after an escape are text
      {"=4g", "4g"},                                // not an escape: "=" dropped
      {"==41", "=41"},                              // the character after "=" as it is
      {"a=", "a"},                                  // soft line break
      {"a=4", "a4"},
      {"snake_case", "snake_case"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeQuotedPrintable(c.input), c.expected) << c.input;
}

// Words separated only by spaces or tabs are joined and that gap is dropped. This lets halves of
// an escape sequence or of a UTF-8 character in two words still combine. Other text between words
// is kept, and malformed words or unknown charsets pass through unchanged.
TEST(MimeWords, EncodedWords) {
  const std::string nihon = SJ("日本");
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"ISO-2022-JP B", "Subject: =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=", "Subject: " + nihon},
      {"lower-case charset and letter", "=?iso-2022-jp?b?GyRCRnxLXBsoQg==?=", nihon},
      {"ISO-2022-JP Q", "=?ISO-2022-JP?Q?=1B$BF|K\\=1B(B?=", nihon},
      {"UTF-8 B", "=?UTF-8?B?5pel5pys?=", nihon},
      {"UTF-8 Q with underscore", "=?utf-8?q?=E6=97=A5=E6=9C=AC_news?=", SJ("日本 news")},
      {"Shift_JIS", "=?Shift_JIS?B?k/qWew==?=", nihon},
      {"EUC-JP", "=?EUC-JP?B?xvzL3A==?=", nihon},
      {"language suffix", "=?ISO-2022-JP*ja?B?GyRCRnxLXBsoQg==?=", nihon},
      {"adjacent words joined", "=?ISO-2022-JP?B?GyRCRnxLXBsoQg==?= \t=?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=",
       nihon + nihon},
      {"escape sequence split across words", "=?ISO-2022-JP?B?GyRCRnw=?= =?ISO-2022-JP?B?S1wbKEI=?=", nihon},
      {"UTF-8 character split across words", "=?UTF-8?B?5pc=?= =?UTF-8?B?pQ==?=", SJ("日")},
      {"different charsets side by side", "=?UTF-8?B?5pel?= =?ISO-2022-JP?B?GyRCS1wbKEI=?=", SJ("日本")},
      {"text between words kept", "=?UTF-8?B?5pel?= and =?UTF-8?B?5pys?=", SJ("日 and 本")},
      {"UTF-8 word first, ISO-2022-JP after", "=?UTF-8?B?5pel?=: =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?=",
       SJ("日: 日本")},
      {"raw ISO-2022-JP around a word", "\x1B$BF|\x1B(B =?UTF-8?B?5pys?=", SJ("日 本")},
      {"unknown charset stays", "=?KOI8-R?B?8NLJ?=", "=?KOI8-R?B?8NLJ?="},
      {"unknown letter stays", "=?UTF-8?X?5pel?= =?UTF-8?B?5pys?=", "=?UTF-8?X?5pel?= " + SJ("本")},
      {"unclosed word stays", "a =?UTF-8?B?5pel", "a =?UTF-8?B?5pel"},
      {"no letter", "=?UTF-8?=", "=?UTF-8?="},
      {"lone opener", "x=?y", "x=?y"},
  };
  // The case name identifies the failing row, since the inputs hold escape bytes.
  for (const auto& c : cases) EXPECT_EQ(DecodeEncodedWords(c.input), c.expected) << c.name;
}

// One UTF-8 word makes the text around the words count as UTF-8 too;
// without one, 8-bit text passes as it is.
TEST(MimeWords, Utf8WordMakesLineUtf8) {
  // The UTF-8 bytes of 東京, raw and outside any encoded word.
  const std::string tokyoUtf8 = "\xE6\x9D\xB1\xE4\xBA\xAC";
  // Because a UTF-8 word is present, the raw bytes before it are read as UTF-8. In the next check
  // there is only an ISO-2022-JP word, so the raw bytes are left as they are.
  EXPECT_EQ(DecodeEncodedWords(tokyoUtf8 + " =?UTF-8?B?5pel?="), SJ("東京 日"));
  EXPECT_EQ(DecodeEncodedWords(SJ("東京") + " =?ISO-2022-JP?B?GyRCRnxLXBsoQg==?="), SJ("東京 日本"));
}

TEST(MimeWords, DecodeLineUnfoldsHeaderButPagesKeepTheirLines) {
  // The second word sits on a continuation line starting with a space. Unfolding removes the
  // break, and the words then join as adjacent words.
  const std::string folded = "=?ISO-2022-JP?B?GyRCRnw=?=\n =?ISO-2022-JP?B?S1wbKEI=?=";
  EXPECT_EQ(DecodeLine(folded), SJ("日本"));
  // Unfolding also applies to plain text: the newline and the tab both go, giving "ab".
  EXPECT_EQ(DecodeLine("Re: a\n\tb"), "Re: ab");
  // Page text decoded with DecodeToSjis keeps the same kind of break.
  EXPECT_EQ(DecodeToSjis("<pre>a\n b</pre>", kEncodingIso2022Jp), "<pre>a\n b</pre>");
}

}  // namespace
}  // namespace lumetra
