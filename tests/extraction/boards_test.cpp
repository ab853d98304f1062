// Bulletin boards: the board menu becoming one definition per board under
// its category, a rebuild that adds, moves and removes boards while the
// user's own definitions, choices and page caches stay, pages that are no
// menu, and a board's thread list as headlines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/bar_table.h"
#include "extraction/board_list.h"
#include "extraction_fixture.h"

namespace lumetra::test {
namespace {

// Reads a fixture whole and in binary, so Shift_JIS bytes and CR LF pass unchanged. A missing file
// gives an empty string rather than an error.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(LUMETRA_SOURCE_DIR) + "/tests/extraction/boards/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Also the URL that the board-list definition receives, as the later test checks.
const char kMenuUrl[] = "http://127.0.0.1/bbsmenu.html";

// Every menu is read against kMenuUrl. Reading stops at the heading チャット, as the first test's
// categories show.
std::vector<BoardMenuLine> MenuLines(const std::string& page) {
  return ReadBoardMenu(page, kMenuUrl, "", SJ("チャット"));
}

// A generated board as the tests compare it: its title in UTF-8 and the group it was placed under.
struct Board {
  std::string title;  // UTF-8
  int group;
  bool operator==(const Board& o) const { return title == o.title && group == o.group; }
};
// Lets gtest print a board as title/group in failure messages.
std::ostream& operator<<(std::ostream& os, const Board& b) { return os << b.title << "/" << b.group; }

class BoardsTest : public ExtractionTest {
 protected:
  // Lists boards in list order, keeping only definitions that IsGeneratedBoard accepts. The user's
  // own board in kBoardGroupId is therefore left out.
  std::vector<Board> Boards() {
    std::vector<Board> out;
    for (int i = 0; i < NewsList().Count; ++i)
      if (IsGeneratedBoard(Def(i))) out.push_back({platform::SjisToUtf8(FieldText(Def(i).Title)), Def(i).GroupId});
    return out;
  }
  // Returns the index of the first definition whose title matches, or -1. It serves both to locate
  // boards and to check where definitions ended up.
  int Find(const std::string& title) {
    for (int i = 0; i < NewsList().Count; ++i)
      if (FieldText(Def(i).Title) == SJ(title)) return i;
    return -1;
  }
  // Turns category names back into UTF-8 so the expected lists can be written as literals.
  std::vector<std::string> Utf8(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts) out.push_back(platform::SjisToUtf8(t));
    return out;
  }
  // A user's site and a user's own board (GroupId 9999) around the boards.
  void AddUserDefinitions() {
    // These are added before any board and so hold indexes 0 and 1. The tests find them as
    // 自分のニュース0 and 自分の板1.
    AddDefinition("http://127.0.0.1/news/", {}, "自分のニュース");
    // BoardMode, the board category and the board group make this look like a generated board, yet
    // every rebuild must keep it in place.
    AddDefinition("http://127.0.0.1/myboard/", [](NewsDefinition& d) {
      d.BoardMode = 1;
      d.Category = kCategoryBoard;
      d.GroupId = kBoardGroupId;
    }, "自分の板");
  }
};

TEST_F(BoardsTest, TheMenuBecomesOneDefinitionPerBoardUnderItsCategory) {
  AddUserDefinitions();
  std::vector<std::string> categories;
  // The categories are filled with the headings that kept at least one board.
  ASSERT_TRUE(ReplaceBoards(NewsList(), MenuLines(Fixture("menu.html")), categories));

  // "おすすめ" and "特別企画" bring no boards and leave the list; the walk
  // ends at "チャット"; the link above the first heading is no board.
  EXPECT_EQ(Utf8(categories), (std::vector<std::string>{"地震", "ニュース", "学問・理系"}));
  // Group numbers follow the categories in order from 1, and boards keep their menu order within
  // each group.
  EXPECT_EQ(Boards(), (std::vector<Board>{{"地震headline", 1},
                                          {"地震速報", 1},
                                          {"ニュース速報+", 2},
                                          {"ニュース速報", 2},
                                          {"2NN+ニュース", 2},
                                          {"数学", 3},
                                          {"理系全般", 3}}));
  const NewsDefinition& plus = Def(Find("ニュース速報+"));
  EXPECT_EQ(FieldText(plus.Url), "http://127.0.0.1/newsplus/");
  // A generated board shows in the menu but is not patrolled until the user turns patrol on.
  EXPECT_TRUE(plus.BoardMode && plus.ShowInMenu && !plus.Patrol);
  EXPECT_EQ(plus.Category, kCategoryBoard);
  EXPECT_EQ(FieldText(plus.StartMarker), SJ("<a name=\"menu\"> or 広告出稿のお問い合わせ"));
  EXPECT_EQ(plus.Encoding, 0);
  // Markers, start tag and encoding are set per board, so a second board with its own values is
  // checked too.
  const NewsDefinition& hot = Def(Find("2NN+ニュース"));
  EXPECT_EQ(FieldText(hot.StartMarker), SJ("新着ニュース"));
  EXPECT_EQ(FieldText(hot.EndMarker), "<!--// HOTTEST_NEWS -->");
  EXPECT_EQ(hot.StartTag, 10);
  EXPECT_EQ(hot.Encoding, 3);
  // The user's definitions keep their places.
  EXPECT_EQ(Find("自分のニュース0"), 0);
  EXPECT_EQ(Find("自分の板1"), 1);
  EXPECT_EQ(int{Def(1).GroupId}, kBoardGroupId);
}

TEST_F(BoardsTest, ARebuildAddsMovesAndRemovesBoardsAndKeepsTheUsersChoicesAndCaches) {
  AddUserDefinitions();
  std::vector<std::string> categories;
  ASSERT_TRUE(ReplaceBoards(NewsList(), MenuLines(Fixture("menu.html")), categories));
  // These choices on 数学 must travel with the board to wherever it lands after the rebuild.
  const int math = Find("数学");
  Def(math).Patrol = 1;
  Def(math).ShowInMenu = 0;
  Def(math).Favourite = 1;
  WriteCache(0, "user page");
  WriteCache(math, "math threads");
  // 地震速報 is missing from menu2.html, so its cache path is taken now, while its index still exists.
  const std::string gonePath = NewsList().CachePath(Find("地震速報"));
  WriteCache(Find("地震速報"), "gone threads");
  // The current index and the bar definitions must be remapped. Bar 2 points at 理系全般, which
  // menu2.html drops.
  NewsList().CurrentIndex = math;
  bars()[1].Definition = 0;
  bars()[2].Definition = Find("理系全般");  // goes away

  ASSERT_TRUE(ReplaceBoards(NewsList(), MenuLines(Fixture("menu2.html")), categories));
  // The heading 学問・理系 becomes 理系, and 数学 stays in group 3.
  EXPECT_EQ(Utf8(categories), (std::vector<std::string>{"地震", "ニュース", "理系"}));
  EXPECT_EQ(Boards(), (std::vector<Board>{{"地震headline", 1},
                                          {"ニュース速報+", 2},
                                          {"ニュース速報", 2},
                                          {"数学", 3},
                                          {"天文・&宇宙", 3}}));
  const int movedMath = Find("数学");
  EXPECT_TRUE(Def(movedMath).Patrol && !Def(movedMath).ShowInMenu && Def(movedMath).Favourite);
  EXPECT_TRUE(Def(Find("天文・&宇宙")).ShowInMenu);
  // The current index follows 数学 to its new place.
  EXPECT_EQ(NewsList().CurrentIndex, movedMath);
  EXPECT_EQ(bars()[1].Definition, 0);
  // Bar 2's board vanished, so only a valid index is required of it.
  EXPECT_GE(bars()[2].Definition, 0);
  EXPECT_LT(bars()[2].Definition, NewsList().Count);
  // Caches: the user's and the returning board's stay, the vanished board's go.
  EXPECT_EQ(ReadFile(NewsList().CachePath(0)), "user page");
  EXPECT_EQ(ReadFile(NewsList().CachePath(movedMath)), "math threads");
  EXPECT_FALSE(platform::FileExists(gonePath));
  EXPECT_EQ(Find("自分の板1"), 1);
}

// A page that is not a menu makes the rebuild report failure. The count and the boards are
// compared after each case.
TEST_F(BoardsTest, APageThatIsNoMenuLeavesTheBoardsAsTheyWere) {
  AddUserDefinitions();
  std::vector<std::string> categories;
  ASSERT_TRUE(ReplaceBoards(NewsList(), MenuLines(Fixture("menu.html")), categories));
  const int count = NewsList().Count;
  const std::vector<Board> before = Boards();
  struct Case {
    const char* name;
    std::string page;
  };
  // None of these pages has links under headings: one is empty, one has links without headings,
  // one has headings without links, and one is binary noise holding a NUL byte.
  const Case cases[] = {
      {"empty", ""},
      {"a news page", SJ("<html><body><h1>ニュース</h1><a href=\"/a.html\">記事</a></body></html>")},
      {"headings only", SJ("<b>地震</b><br><b>ニュース</b><br>")},
      {"random bytes", std::string("\x81<b\x00>\xff<a href=\n", 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReplaceBoards(NewsList(), MenuLines(c.page), categories));
    EXPECT_EQ(NewsList().Count, count);
    EXPECT_EQ(Boards(), before);
  }
}

// 10000 links under one heading are cut to kMaxBoards. With no user definitions, the whole list is
// boards.
TEST_F(BoardsTest, AMenuOfTenThousandBoardsIsCut) {
  std::string page = "<b>A</b><br>\n";
  for (int i = 0; i < 10000; ++i)
    page += "<a href=http://127.0.0.1/b" + std::to_string(i) + "/>board " + std::to_string(i) + "</a><br>\n";
  std::vector<std::string> categories;
  ASSERT_TRUE(ReplaceBoards(NewsList(), MenuLines(page), categories));
  EXPECT_EQ(NewsList().Count, kMaxBoards);
  EXPECT_EQ(categories.size(), 1u);
}

TEST_F(BoardsTest, TheRebuildIsDueByDaysCategoriesAndTheListFile) {
  struct Case {
    bool itaget;
    double age;  // days since the last rebuild
    size_t categories;
    bool file;
    bool due;
  };
  // More than five days since the last rebuild is due, but exactly five is not. Nine categories
  // count as too few, while forty are enough. A missing list file makes it due. With itaget off
  // nothing is due, even after nine days.
  const Case cases[] = {
      {true, 1, 40, true, false},  {true, 6, 40, true, true},  {true, 1, 9, true, true},
      {true, 1, 40, false, true},  {false, 9, 0, false, false}, {true, 5, 40, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.itaget << " " << c.age << " " << c.categories << " " << c.file);
    // The interval is 5 days and the last rebuild was on day 100, so "now" is day 100 plus the
    // age.
    EXPECT_EQ(BoardListDue(c.itaget, 5, 100, 100 + c.age, c.categories, c.file), c.due);
  }
}

// No definition counts as the board list before one is prepared, even with the user's board in
// kBoardGroupId.
TEST_F(BoardsTest, TheBoardListDefinitionIsFoundByItsTitleNotByTheUsersBoards) {
  AddUserDefinitions();
  EXPECT_EQ(FindBoardListDefinition(NewsList()), -1);
  // Preparing appends the definition after the two user definitions, and a second call finds it
  // again instead of adding another.
  const int index = PrepareBoardListDefinition(NewsList(), kMenuUrl);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(FieldText(Def(1).Url), "http://127.0.0.1/myboard/");
  EXPECT_EQ(FieldText(Def(index).Url), kMenuUrl);
  EXPECT_EQ(int{Def(index).GroupId}, kBoardGroupId);
  EXPECT_TRUE(Def(index).Patrol && !Def(index).ShowInMenu);
  EXPECT_EQ(PrepareBoardListDefinition(NewsList(), kMenuUrl), index);
}

TEST_F(BoardsTest, AThreadListBecomesThreadTitles) {
  std::vector<std::string> categories;
  ASSERT_TRUE(ReplaceBoards(NewsList(), MenuLines(Fixture("menu.html")), categories));
  const int plus = Find("ニュース速報+");
  WriteCache(plus, Fixture("board.html"));
  // Parsing the cached board page fills bar 0's headlines. A relative link such as "#2" resolves
  // under the board's URL.
  ParseDefinition(0, plus, false, false);
  EXPECT_EQ(Headlines(), (std::vector<Shown>{
                             {"1: 【速報】東京で初雪を観測 (123)", "http://127.0.0.1/test/read.cgi/newsplus/1765500001/l50"},
                             {"2: 【経済】円相場が大きく動く (45)", "http://127.0.0.1/newsplus/#2"},
                             {"3: 【社会】新しい駅が開業した (7)", "http://127.0.0.1/test/read.cgi/newsplus/1765500003/l50"},
                         }));
}

}  // namespace
}  // namespace lumetra::test
