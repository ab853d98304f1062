// The keyword watch without windows: which headlines a keyword matches, how a
// find enters the found-URL list (once, newest first, at most 101), that it
// is written at once, and which headlines are never tested.
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "definitions/news_definition.h"
#include "definitions/text_lists.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "support/test_support.h"
#include "watch/found_list.h"
#include "watch/keyword_match.h"
#include "watch/keyword_watcher.h"

namespace lumetra {
namespace {

TEST(KeywordMatch, KeywordsAreExpressionsAndAndGroups) {
  const struct {
    const char* keyword;
    const char* headline;
    bool matches;
  } cases[] = {
      {"地震", "北海道で地震、震度４", true},
      {"地震", "北海道で大雪", false},
      {"^速報", "速報：円が急騰", true},
      {"^速報", "【速報】円が急騰", false},
      {"円(高|安)", "東京市場で円安進む", true},
      {"[0-9]+円", "ガソリン170円台に", true},
      {"Apple", "apple新製品", false},  // as AWK: letters keep their case
      // AND groups: every part somewhere in the text.
      {"台風&上陸", "台風１０号が九州に上陸", true},
      {"台風&上陸", "台風１０号が北上", false},
      {"台風&上陸", "九州に上陸した観光客", false},
      {"a&b&c&d&e&f&g&h&i&j&z", "abcdefghij", true},  // only the first ten parts count
      {"台風&", "台風１０号", true},
      // A double-byte character whose second byte is a backslash or a bracket
      // is one letter, and no keyword matches half of a character.
      {"ソフト", "新しいソフトウェア", true},
      {"表示", "画面表示の変更", true},
      {"A", "ＡＢＣ", false},
      // Not a valid expression: matches nothing.
      {"(未完", "(未完の記事", false},
      {"[", "[ 記号", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeywordMatches(SJ(c.keyword), SJ(c.headline)), c.matches) << c.keyword << " / " << c.headline;

  KeywordMatcher matcher({SJ("円"), SJ("株&円"), SJ("金")});
  EXPECT_EQ(matcher.Matches(SJ("株高と円安")), (std::vector<std::string>{SJ("円"), SJ("株&円")}));
  EXPECT_TRUE(matcher.Matches(SJ("晴れ")).empty());
}

TEST(FoundList, FindsEnterOnceNewestFirstAndAtMost101) {
  TextList list;
  const std::string today = "2024/12/13";
  EXPECT_TRUE(RecordFind(list, -1, SJ("地震の速報"), "http://127.0.0.1/a", SJ("地震"), today));
  EXPECT_EQ(list[0], SJ("☆\t2024/12/13\t地震の速報\thttp://127.0.0.1/a\t地震\r"));
  // The same headline and link again (case aside): not again.
  EXPECT_FALSE(RecordFind(list, -1, SJ("地震の速報"), "HTTP://127.0.0.1/A", SJ("速報"), today));
  // The same text with another link is another find, at the top.
  EXPECT_TRUE(RecordFind(list, -1, SJ("地震の速報"), "http://127.0.0.1/b", SJ("地震"), today));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(ParseFoundEntry(list[0]).link, "http://127.0.0.1/b");

  // Opening marks the entry in place and dates it.
  EXPECT_FALSE(RecordFind(list, 1, SJ("地震の速報"), "http://127.0.0.1/a", SJ("地震"), "2024/12/14"));
  const FoundEntry opened = ParseFoundEntry(list[1]);
  EXPECT_TRUE(opened.Opened());
  EXPECT_EQ(opened.mark, SJ("　"));
  EXPECT_EQ(opened.date, "2024/12/14");
  EXPECT_EQ(opened.headline, SJ("地震の速報"));

  // The 102nd find pushes the oldest out.
  for (int i = 0; i < 120; ++i)
    RecordFind(list, -1, "headline " + std::to_string(i), "http://127.0.0.1/" + std::to_string(i), "h", today);
  EXPECT_EQ(list.size(), kMaxFoundEntries);
  EXPECT_EQ(ParseFoundEntry(list.front()).headline, "headline 119");
  EXPECT_EQ(ParseFoundEntry(list.back()).headline, "headline 19");
  // A list that grew past the limit in its file is cut to it by the next find.
  TextList grown(150, FormatFoundEntry({SJ("☆"), today, "old", "http://127.0.0.1/old", "o"}));
  EXPECT_TRUE(RecordFind(grown, -1, "new", "http://127.0.0.1/new", "n", today));
  EXPECT_EQ(grown.size(), kMaxFoundEntries);
}

class KeywordWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app().DataFolder = folder.path();
    textLists() = TextLists{};
    TIPlist5 list;
    for (int category : {0, kCategoryWeather, 0}) {
      NewsDefinition d = DefaultDefinition(0);
      d.Category = static_cast<uint8_t>(category);
      list.Append(d);
    }
    list[2].Sponsor = 1;
    NewsList() = list;
  }
  std::string FoundFile() const { return platform::JoinPath(folder.path(), kFoundListFile); }

  test::TempFolder folder;
  std::vector<int> told;
  KeywordWatcher watcher{[this](int bar) { told.push_back(bar); }};
};

TEST_F(KeywordWatcherTest, AFindIsWrittenAtOnceAndToldToItsBar) {
  textLists().KeywordList = {SJ("台風&上陸"), SJ("上陸")};
  EXPECT_TRUE(watcher.MatchHeadline(2, SJ("  台風が上陸  "), "http://127.0.0.1/1", 0));
  // Both keywords match; the second finds the headline listed already.
  ASSERT_EQ(textLists().FoundList.size(), 1u);
  EXPECT_EQ(ParseFoundEntry(textLists().FoundList[0]).keyword, SJ("台風&上陸"));
  EXPECT_EQ(told, std::vector<int>{2});
  TextList saved;
  ASSERT_TRUE(LoadTextList(FoundFile(), saved, true));
  EXPECT_EQ(saved, textLists().FoundList);
  // The file's entries end in CR CR LF and read back the same.
  EXPECT_NE(platform::ReadWholeFile(FoundFile()).value_or("").find("\r\r\n"), std::string::npos);

  // Found again: no new entry, nothing told, but it still matched.
  EXPECT_TRUE(watcher.MatchHeadline(0, SJ("台風が上陸"), "http://127.0.0.1/1", 0));
  EXPECT_EQ(told.size(), 1u);

  // A changed keyword list is compiled anew.
  textLists().KeywordList = {SJ("大雪")};
  EXPECT_FALSE(watcher.MatchHeadline(0, SJ("台風が上陸"), "http://127.0.0.1/2", 0));
  EXPECT_TRUE(watcher.MatchHeadline(0, SJ("大雪の予報"), "http://127.0.0.1/3", 0));
  EXPECT_EQ(textLists().FoundList.size(), 2u);
}

TEST_F(KeywordWatcherTest, SomeHeadlinesAreNeverTested) {
  textLists().KeywordList = {SJ("台風")};
  EXPECT_FALSE(watcher.MatchHeadline(0, SJ("台風情報"), "http://127.0.0.1/w", 1)) << "weather";
  EXPECT_FALSE(watcher.MatchHeadline(0, SJ("台風情報"), "http://127.0.0.1/s", 2)) << "sponsored";
  EXPECT_FALSE(watcher.MatchHeadline(0, SJ("台風情報"), "", 0)) << "no link";
  EXPECT_FALSE(watcher.MatchHeadline(0, "   ", "http://127.0.0.1/e", 0)) << "no text";
  textLists().KeywordList.clear();
  EXPECT_FALSE(watcher.MatchHeadline(0, SJ("台風情報"), "http://127.0.0.1/k", 0)) << "no keywords";
  EXPECT_TRUE(textLists().FoundList.empty());
  EXPECT_FALSE(platform::FileExists(FoundFile()));
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace lumetra
