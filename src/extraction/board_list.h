#pragma once
// The bulletin-board menu. Its page lists boards under category headings; a
// rebuild turns it into one definition per board (category 27, BoardMode
// set, GroupId = the 1-based number of its category) and keeps the category
// names, in page order, in "BoardList.txt" for the bar menu's board
// sub-menus. The definition that fetches the menu itself is the board-list
// definition (GroupId 9999 and its own title); a user's own board
// definitions carry GroupId 9999 too and are never touched.
#include <string>
#include <string_view>
#include <vector>

#include "definitions/news_definition.h"

namespace lumetra {

// Program texts of the board list (Shift_JIS).
std::string BoardListTitle();  // "２ちゃんねる板一覧"

// Most boards one menu may bring; a page that lists more is cut there, so a
// hostile page cannot fill the definition list.
inline constexpr int kMaxBoards = 3000;
// The menu parse must bring more than this many lines to count as a menu.
inline constexpr int kMinMenuLines = 5;

// One line of the menu's parse: a board (with its address) or a category
// heading (no address).
struct BoardMenuLine {
  std::string text;
  std::string address;
};

// Reads the board menu page (program text): headings in "<b>" and boards as
// links, in page order, from the start marker on (when it is found) up to
// the heading equal to the end marker, which is the last line. Addresses are
// made absolute against `menuUrl`; tags inside a name are dropped. At most
// kMaxMenuLines lines.
inline constexpr int kMaxMenuLines = 20000;
std::vector<BoardMenuLine> ReadBoardMenu(std::string_view page, const std::string& menuUrl,
                                         const std::string& startMarker, const std::string& endMarker);

// A definition made by a rebuild (category 27, GroupId 1 and up).
bool IsGeneratedBoard(const NewsDefinition& d);

// The board-list definition of `list`, -1 when there is none.
int FindBoardListDefinition(TIPlist5& list);
// Finds or appends it and sets its fields for a rebuild: the menu address,
// title, tags, the end marker "チャット", not in the menu, patrolled while
// the rebuild runs. -1 when the list is full.
int PrepareBoardListDefinition(TIPlist5& list, const std::string& menuUrl);

// What the menu's lines make: the boards (in page order, each with its
// 1-based category number in `GroupId`) and the category names.
struct BoardMenu {
  std::vector<std::string> categories;
  std::vector<NewsDefinition> boards;
};
// Walks the lines: links above the first heading and boards under
// "おすすめ" or "特別企画" are left out; those categories and
// "ビジネスnews+" and "2ch検索" leave the category list when the next heading
// comes (their boards then count to the next one); a heading is taken only
// when a board came since the last one taken; "チャット" ends the walk. A board whose name contains "2NN+" reads
// as UTF-8 between its own markers. `carried` gives each new board the
// Patrol, ShowInMenu and Favourite of a board of the same address (or else
// the same title) found there.
// `existing` are definitions a board must not repeat (same address and title).
BoardMenu WalkBoardMenu(const std::vector<BoardMenuLine>& lines, const std::vector<NewsDefinition>& carried,
                         const std::vector<NewsDefinition>& existing = {});

// Replaces the generated boards of `list` by those of `menu`, carrying the
// user's choices over from the boards replaced. Other definitions keep their
// order and their page caches; a board that comes back keeps its page cache
// too. Bar 0's definition and those of bars 1-5 stay on the same
// definitions; a bar that showed a board that comes back shows it again.
// A menu without boards changes nothing (false).
bool ReplaceBoards(TIPlist5& list, const std::vector<BoardMenuLine>& lines, std::vector<std::string>& categories);

// Whether the round's end should rebuild the board list: "Itaget" on, and
// the last rebuild more than `intervalDays` ago, fewer than 10 categories
// known, or "BoardList.txt" missing.
bool BoardListDue(bool itaget, int intervalDays, double lastRebuild, double now, size_t categories,
                  bool listFileExists);

}  // namespace lumetra
