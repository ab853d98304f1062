// The spam and exclusion rules judging mails line by line, and their files.
#include "mail/spam_rules.h"

#include <gtest/gtest.h>

#include "mail/mail_header.h"
#include "platform/sjis_text.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

struct SpamCase {
  const char* what;
  std::vector<std::string> spam;        // rule texts, UTF-8
  std::vector<std::string> exclusions;  // UTF-8
  std::vector<std::string> header;      // header lines, UTF-8
  SpamVerdict verdict;
};
void PrintTo(const SpamCase& c, std::ostream* os) { *os << c.what; }


class SpamJudgement : public testing::TestWithParam<SpamCase> {};

// Rules and header lines are written in UTF-8 here and converted to Shift_JIS, the text the judge
// and decoder work on.
TEST_P(SpamJudgement, GivesTheVerdict) {
  const SpamCase& c = GetParam();
  SpamLists lists;
  for (const std::string& r : c.spam) lists.spam.push_back(SJ(r));
  for (const std::string& r : c.exclusions) lists.exclusions.push_back(SJ(r));
  SpamJudge judge(lists);
  // Given the judge, the decoder passes it each header line it parses.
  MailHeaderDecoder decoder(&judge);
  for (const std::string& line : c.header) decoder.ParseRawLine(SJ(line));
  decoder.ParseRawLine("");
  decoder.ParseRawLine("body text");
  decoder.Finish();
  EXPECT_EQ(decoder.Verdict(), c.verdict);
  // The same judge serves the next mail from a clean state.
  decoder.ResetMailScratch();
  decoder.ParseRawLine("X-Nothing: at all");
  decoder.Finish();
  SpamJudge fresh(lists);
  fresh.EvaluateSpamLine("x-nothing: at all");
  fresh.FinishSpamVerdict();
  EXPECT_EQ(decoder.Verdict(), fresh.Verdict());
}

// A spam rule is tab-separated: header name, content, then two O/X flags and a trailing tab. In
// these cases, an X in the third field makes the rule fire when the content is absent. An X in the
// fourth field deletes the mail at once.
const std::vector<std::string> kAd = {"Subject\t広告\tO\tO\t"};

// An empty content matches only when the header is missing. "From&Subject" needs both lines
// matching in that order. 半角カタカナ matches half-width katakana and 半角のみ matches text that is
// single-byte only. The key must open the line, so "To" misses "Reply-To". An exclusion wins in
// either order, even over deletion.
INSTANTIATE_TEST_SUITE_P(
    Rules, SpamJudgement,
    testing::Values(
        SpamCase{"content marks spam", {"From\texample\tO\tO\t"}, {}, {"From: x@example.org"}, SpamVerdict::Spam},
        SpamCase{"delete X deletes at once", {"From\texample\tO\tX\t"}, {}, {"From: x@example.org"},
                 SpamVerdict::DeleteAtOnce},
        SpamCase{"no content, no match", {"From\texample\tO\tO\t"}, {}, {"From: x@other.org"}, SpamVerdict::Mail},
        SpamCase{"case does not matter", {"FROM\tEXAMPLE\tO\tO\t"}, {}, {"from: X@Example.Org"}, SpamVerdict::Spam},
        SpamCase{"encoded subject", kAd, {}, {"Subject: =?UTF-8?B?5bqD5ZGK?= sale"}, SpamVerdict::Spam},
        SpamCase{"empty content: header absent", {"X-Mailer\t\tO\tO\t"}, {}, {"From: a"}, SpamVerdict::Spam},
        SpamCase{"empty content: header present", {"X-Mailer\t\tO\tO\t"}, {}, {"X-Mailer: M"}, SpamVerdict::Mail},
        SpamCase{"exclusion after spam", kAd, {"From\tfriend\tO\t"}, {"Subject: 広告", "From: friend"},
                 SpamVerdict::Excluded},
        SpamCase{"exclusion before spam", kAd, {"From\tfriend\tO\t"}, {"From: friend", "Subject: 広告"},
                 SpamVerdict::Excluded},
        SpamCase{"exclusion beats deletion", {"Subject\t広告\tO\tX\t"}, {"From\tfriend\tO\t"},
                 {"Subject: 広告", "From: friend"}, SpamVerdict::Excluded},
        SpamCase{"two headers in order", {"From&Subject\tabc\tO\tO\t"}, {}, {"From: abc", "Subject: abc"},
                 SpamVerdict::Spam},
        SpamCase{"two headers, second alone", {"From&Subject\tabc\tO\tO\t"}, {}, {"From: x", "Subject: abc"},
                 SpamVerdict::Mail},
        SpamCase{"two headers out of order", {"From&Subject\tabc\tO\tO\t"}, {}, {"Subject: abc", "From: abc"},
                 SpamVerdict::Mail},
        SpamCase{"half-width katakana", {"Subject\t半角カタカナ\tO\tO\t"}, {}, {"Subject: ｱｲｳ"}, SpamVerdict::Spam},
        SpamCase{"full-width is not half-width", {"Subject\t半角カタカナ\tO\tO\t"}, {}, {"Subject: アイウ"},
                 SpamVerdict::Mail},
        SpamCase{"single-byte only", {"Subject\t半角のみ\tO\tO\t"}, {}, {"Subject: cheap pills"}, SpamVerdict::Spam},
        SpamCase{"double-byte present", {"Subject\t半角のみ\tO\tO\t"}, {}, {"Subject: 会議の件"}, SpamVerdict::Mail},
        SpamCase{"absence fires", {"From\texample.com\tX\tO\t"}, {}, {"From: a@spam.test"}, SpamVerdict::Spam},
        SpamCase{"absence kept quiet", {"From\texample.com\tX\tO\t"}, {}, {"From: a@example.com"},
                 SpamVerdict::Mail},
        SpamCase{"key must open the line", {"To\texample\tO\tO\t"}, {}, {"Reply-To: example"}, SpamVerdict::Mail}),
    [](const testing::TestParamInfo<SpamCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(SpamFiles, LinesTrimmedEmptyOnesSkippedAndWrittenBack) {
  test::TempFolder folder;
  // Line ends, trailing tabs and spaces are trimmed, and empty or blank lines are skipped. So
  // "From\tex\tO\tO\t\r\n" loads as "From\tex\tO\tO".
  test::WriteFile(folder / kSpamListFile, SJ("From\tex\tO\tO\t\r\n\r\n   \r\nSubject\t広告\tO\tX\t\n"));
  SpamLists lists;
  lists.LoadSpamLists(folder.path());
  ASSERT_EQ(lists.spam.size(), 2u);
  EXPECT_EQ(lists.spam[0], "From\tex\tO\tO");
  EXPECT_TRUE(lists.exclusions.empty());  // no file: no rules
  lists.exclusions.push_back("From\tfriend\tO\t");
  // Saving and loading again gives back the trimmed rules of both lists.
  ASSERT_TRUE(lists.SaveSpamList(folder.path(), true));
  SpamLists again;
  again.LoadSpamLists(folder.path());
  EXPECT_EQ(again.spam, lists.spam);
  EXPECT_EQ(again.exclusions, std::vector<std::string>{"From\tfriend\tO"});
}

// Only the first kEvaluated rules are judged. The matching rule placed after them is kept in the
// list but ignored, so the mail stays Mail.
TEST(SpamFiles, RulesBeyondTheLimitAreKeptButNotJudged) {
  SpamLists lists;
  for (size_t i = 0; i < SpamLists::kEvaluated; ++i) lists.spam.push_back("X-Never\tz\tO\tO\t");
  lists.spam.push_back("From\texample\tO\tO\t");
  SpamJudge judge(lists);
  judge.EvaluateSpamLine("from: example");
  judge.FinishSpamVerdict();
  EXPECT_EQ(judge.Verdict(), SpamVerdict::Mail);
}

}  // namespace
}  // namespace lumetra
