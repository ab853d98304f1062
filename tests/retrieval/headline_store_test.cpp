// The history list of a definition: the line format, reading the file, and
// the merge rules per kind of definition.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/settings.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "retrieval/headline_store.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

using Lines = std::vector<std::string>;

// Takes the arguments in the order the tests find handy (day, text, address, then the optional
// kept note and keyword flag) and hands them to HistoryLine in its own order: day, kept, keyword,
// text, address.
std::string Line(int day, const std::string& text, const std::string& address, const std::string& kept = {},
                 bool keyword = false) {
  return HistoryLine(day, kept, keyword, text, address);
}

// The expected string shows the layout. There are five fields and each one ends with a tab, so the
// line itself ends in a tab. A true keyword flag is written as "1".
TEST(HistoryLine, FieldsAreTabTerminatedAndReadByPosition) {
  const std::string line = Line(19000, "Big news today", "http://a.jp/1", "note", true);
  EXPECT_EQ(line, "19000\tnote\t1\tBig news today\thttp://a.jp/1\t");
  EXPECT_EQ(FieldOf(line, 0), "19000");
  EXPECT_EQ(FieldOf(line, 1), "note");
  EXPECT_EQ(FieldOf(line, 2), "1");
  EXPECT_EQ(FieldOf(line, 3), "Big news today");
  EXPECT_EQ(FieldOf(line, 4), "http://a.jp/1");
  EXPECT_EQ(FieldOf(line, 5), "");  // absent
  // A field counts only when a tab closes it. The unterminated text here gives an empty result,
  // not the partial text.
  EXPECT_EQ(FieldOf("19000\t\t0\ttext without end", 3), "");  // no tab follows: absent
  // A negative position gives an empty field instead of failing.
  EXPECT_EQ(FieldOf(line, -1), "");
  // A tab or line break inside a headline cannot shift the fields.
  const std::string odd = Line(1, "a\tb\r\nc", "http://x\t/");
  // Each tab, CR and LF becomes one space. So "a\tb\r\nc" turns into "a b  c", with two spaces for
  // the CR LF pair. The address field gets the same treatment.
  EXPECT_EQ(FieldOf(odd, 3), "a b  c");
  EXPECT_EQ(FieldOf(odd, 4), "http://x /");
  // Day numbers count from the Unix epoch, so the day after it is day 1.
  EXPECT_EQ(DayNumber(QDate(1970, 1, 2)), 1);
}

// The file mixes leading and trailing spaces, CR LF and bare LF endings, and one blank line.
// Reading trims each line, but it must keep the tab that closes field 4.
TEST(HistoryList, ReadingKeepsTheLastTabSkipsEmptyLinesAndStopsAtTheLength) {
  test::TempFolder folder;
  const std::string path = folder / "h.lst";
  test::WriteFile(path, "  " + Line(5, "first headline", "u1") + "  \r\n\r\n" + Line(5, "second headline", "u2") +
                            "\n" + Line(5, "third headline", "u3") + "\r\n");
  Lines read = ReadHistoryList(path, 100);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(FieldOf(read[0], 4), "u1");  // trimmed, but its last field survives
  // The second argument caps how many lines are returned. With a cap of 2, the third headline is
  // never returned.
  EXPECT_EQ(ReadHistoryList(path, 2).size(), 2u);
  // A file that does not exist reads as an empty list, not as an error.
  EXPECT_TRUE(ReadHistoryList(folder / "missing.lst", 100).empty());

  // More than ten empty lines end the reading.
  test::WriteFile(path, Line(5, "before the gap", "u1") + "\r\n" + std::string(11, '\n') + Line(5, "after", "u2") + "\n");
  // Eleven blank lines in a row go past the allowed ten, so only the line before the gap comes
  // back.
  EXPECT_EQ(ReadHistoryList(path, 100).size(), 1u);
}

// One table row: a starting history, the lines collected from a page in page order, the rules for
// that kind of definition, and the history expected after merging in place.
struct MergeCase {
  const char* name;
  Lines history;
  Lines collected;  // page order
  HistoryRules rules;
  Lines expected;
};

TEST(MergeHistory, RulesPerKindOfDefinition) {
  // As the cases show, the first flag picks the weather comparison on the leading six bytes and
  // the second picks the board comparison by address alone. The 100 is passed alike to all three.
  const HistoryRules plain{false, false, 100}, board{false, true, 100}, weather{true, false, 100};
  const std::vector<MergeCase> cases = {
      {"same page, same day: unchanged",
       {Line(10, "Headline one", "u1"), Line(10, "Headline two", "u2")},
       {Line(10, "Headline one", "u1"), Line(10, "Headline two", "u2")},
       plain,
       {Line(10, "Headline one", "u1"), Line(10, "Headline two", "u2")}},
      {"a later day updates field 0 in place and keeps field 1",
       {Line(10, "Headline one", "u1", "kept"), Line(10, "Headline two", "u2")},
       {Line(11, "Headline two", "u2"), Line(11, "Headline one", "u1", {}, true)},
       plain,
       {Line(11, "Headline one", "u1", "kept", true), Line(11, "Headline two", "u2")}},
      {"new headlines go on top, the last collected first",
       {Line(10, "Old headline", "u0")},
       {Line(11, "New headline A", "ua"), Line(11, "New headline B", "ub")},
       plain,
       {Line(11, "New headline B", "ub"), Line(11, "New headline A", "ua"), Line(10, "Old headline", "u0")}},
      {"an empty history takes the new lines in that order",
       {},
       {Line(11, "New headline A", "ua"), Line(11, "New headline B", "ub")},
       plain,
       {Line(11, "New headline B", "ub"), Line(11, "New headline A", "ua")}},
      {"same text at a new address is a new headline",
       {Line(10, "Moved headline", "old")},
       {Line(10, "Moved headline", "new")},
       plain,
       {Line(10, "Moved headline", "new"), Line(10, "Moved headline", "old")}},
      {"boards: the address alone decides",
       {Line(10, "Thread title (100)", "t/1")},
       {Line(11, "Thread title (150)", "t/1"), Line(11, "Other thread (3)", "t/2")},
       board,
       {Line(11, "Other thread (3)", "t/2"), Line(11, "Thread title (150)", "t/1")}},
      {"weather: the first six bytes decide",
       {Line(10, " 12/3 rain 80% 10C", "w")},
       {Line(11, " 12/3 sun 10% 15C", "w")},
       weather,
       {Line(11, " 12/3 sun 10% 15C", "w")}},
      {"texts of five bytes or fewer are skipped; a headline twice on a page is taken once",
       {},
       {Line(11, "short", "s"), Line(11, "Twice on the page", "d"), Line(11, "Twice on the page", "d")},
       plain,
       {Line(11, "Twice on the page", "d")}},
  };
  // Each case merges into a copy, so the table rows stay as written. The case name is streamed
  // into every failure message to tell the rows apart.
  for (const MergeCase& c : cases) {
    Lines history = c.history;
    ASSERT_TRUE(MergeHistoryLines(history, c.collected, c.rules)) << c.name;
    EXPECT_EQ(history, c.expected) << c.name;
  }
}

// The fixture points the data folder at a fresh temporary folder. It resets the news list, the
// settings and bar 0's headline state, then appends one default definition titled "Site" whose
// index the tests use.
class MergeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    app().DataFolder = folder.path();
    // QuitAllowed is cleared because a merge refuses to run while the program is closing, as the
    // last test in this file shows.
    app().QuitAllowed = false;
    NewsList() = TIPlist5();
    settings() = Settings();
    barHeadlines(0) = BarHeadlines();
    NewsDefinition d = DefaultDefinition(0);
    SetFieldText(d.Title, "Site");
    index = NewsList().Append(d);
  }
  test::TempFolder folder;
  int index = 0;
};

TEST_F(MergeFile, AFullHistoryLosesItsOldestLines) {
  // Ten lines is the limit, so the ten preloaded lines fill the history and each new headline
  // pushes one old line out.
  settings().HistoryLength = 10;
  Lines history;
  for (int i = 0; i < 10; ++i) history.push_back(Line(10, "Old headline " + std::to_string(i), "o"));
  ASSERT_TRUE(WriteHistoryList(NewsList().ListPath(index), history, 10));
  Lines loaded;
  LoadHistory(index, loaded);
  ASSERT_EQ(loaded, history);

  // Two fresh headlines go on top, with B first because the last collected leads. The two oldest
  // lines, "Old headline 8" and "Old headline 9", fall off, which leaves "Old headline 7" at
  // position 9.
  ASSERT_TRUE(MergeHistory(0, index, loaded, {Line(11, "Fresh headline A", "a"), Line(11, "Fresh headline B", "b")}));
  Lines after = ReadHistoryList(NewsList().ListPath(index), 500);
  ASSERT_EQ(after.size(), 10u);
  EXPECT_EQ(FieldOf(after[0], 3), "Fresh headline B");
  EXPECT_EQ(FieldOf(after[1], 3), "Fresh headline A");
  EXPECT_EQ(FieldOf(after[9], 3), "Old headline 7");
  // The Merging flag must be cleared when the merge ends, or every later merge for bar 0 would be
  // refused.
  EXPECT_FALSE(barHeadlines(0).Merging);
}

TEST_F(MergeFile, AnUnchangedHistoryIsNotWrittenAgain) {
  const std::string path = NewsList().ListPath(index);
  Lines history;
  ASSERT_TRUE(MergeHistory(0, index, history, {Line(11, "Fresh headline A", "a")}));
  // The inode shows whether the file was replaced. Writing a new file in its place changes the
  // inode, while an untouched file keeps it. A missing file gives 0.
  auto inode = [&path] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto first = inode();
  // The first merge into an empty history must create the file.
  ASSERT_NE(first, 0u);
  // The same page parsed again: nothing new, the file stays as it was.
  ASSERT_TRUE(MergeHistory(0, index, history, {Line(11, "Fresh headline A", "a")}));
  EXPECT_EQ(inode(), first);
  // Something new is written (a new file takes the old one's place).
  ASSERT_TRUE(MergeHistory(0, index, history, {Line(11, "Fresh headline B", "b")}));
  EXPECT_NE(inode(), first);
  // The file now holds both headlines, B above A.
  EXPECT_EQ(ReadHistoryList(path, 500).size(), 2u);
}

TEST_F(MergeFile, NoMergeWhileOneRunsOrWhileClosing) {
  Lines history;
  // Setting Merging stands for a merge already running on bar 0.
  barHeadlines(0).Merging = true;
  EXPECT_FALSE(MergeHistory(0, index, history, {Line(11, "Fresh headline", "a")}));
  barHeadlines(0).Merging = false;
  app().QuitAllowed = true;
  EXPECT_FALSE(MergeHistory(0, index, history, {Line(11, "Fresh headline", "a")}));
  app().QuitAllowed = false;
  // Neither refused call may create the history file.
  EXPECT_FALSE(platform::FileExists(NewsList().ListPath(index)));
  EXPECT_TRUE(MergeHistory(0, index, history, {Line(11, "Fresh headline", "a")}));
  EXPECT_TRUE(platform::FileExists(NewsList().ListPath(index)));
}

}  // namespace
}  // namespace lumetra
