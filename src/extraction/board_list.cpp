/*
 * Builds the board definitions of the news list from a board menu page. ReadBoardMenu turns the
 * page into heading and link lines, WalkBoardMenu groups those lines into categories and board
 * definitions and carries user settings over from the boards they replace. ReplaceBoards swaps the
 * generated boards in the list for the new ones, remaps the current index and bar assignments, and
 * removes page caches of boards that went away. PrepareBoardListDefinition keeps the one
 * definition that fetches the menu itself, and BoardListDue decides when the rebuild runs.
 */
#include "extraction/board_list.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "core/bar_table.h"
#include "extraction/addresses.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::FieldText;
using platform::SetFieldText;

namespace {

// Room the list keeps below its largest index for the definitions to come.
constexpr int kListRoom = 1000;

// Matches the fields PrepareBoardListDefinition writes, so the menu definition is found again
// after each preparation.
bool IsBoardListDefinition(const NewsDefinition& d) {
  return d.BoardMode != 0 && d.GroupId == kBoardGroupId && FieldText(d.Title) == BoardListTitle();
}

// category is the 1-based number of the heading the board sits under, since WalkBoardMenu passes
// categories.size() after the heading was added; that number in GroupId is what IsGeneratedBoard
// recognises.
NewsDefinition NewBoard(int index, const BoardMenuLine& line, int category) {
  NewsDefinition d = DefaultDefinition(index);
  SetFieldText(d.Url, line.address);
  SetFieldText(d.Title, line.text);
  d.BoardMode = 1;
  d.Category = kCategoryBoard;
  d.GroupId = category;
  d.Patrol = 0;
  d.ShowInMenu = 1;
  d.LastModified = 0;
  d.HasNew = 0;
  d.Seen = 0;
  // Boards whose title holds "2NN+" get markers and settings for that page; every other board gets
  // markers with two " or " alternatives.
  if (line.text.find("2NN+") != std::string::npos) {
    SetFieldText(d.StartMarker, SJ("新着ニュース"));
    SetFieldText(d.EndMarker, SJ("<!--// HOTTEST_NEWS -->"));
    d.StartTag = 10;  // "<br>"
    d.EndTag = 0;
    d.Encoding = 3;   // UTF-8
  } else {
    SetFieldText(d.StartMarker, SJ("<a name=\"menu\"> or 広告出稿のお問い合わせ"));
    SetFieldText(d.EndMarker, SJ("スレッド一覧はこちら or <a target=\"_blank\""));
    d.StartTag = 0;
    d.EndTag = 0;
    d.Encoding = 0;
  }
  return d;
}

// The alternatives of a marker ("a or b").
std::vector<std::string> Alternatives(const std::string& marker) {
  // Pieces are trimmed and empty ones dropped, so "a or  or b" gives "a" and "b", and an empty
  // marker gives no alternative.
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= marker.size()) {
    size_t at = marker.find(" or ", from);
    std::string part(platform::TrimBlanks(std::string_view(marker).substr(from, at == std::string::npos ? std::string::npos : at - from)));
    if (!part.empty()) out.push_back(part);
    if (at == std::string::npos) break;
    from = at + 4;
  }
  return out;
}

// The text between `from` and the closing tag `close` (lower case), tags
// dropped, blanks folded, a few entities read; `end` is set after the close.
std::string InnerText(std::string_view page, std::string_view lower, size_t from, std::string_view close, size_t& end) {
  size_t stop = lower.find(close, from);
  // Without a closing tag at most 400 bytes are read; end is still set close.size() bytes past
  // that stop.
  if (stop == std::string_view::npos) stop = std::min(page.size(), from + 400);
  end = std::min(page.size(), stop + close.size());
  std::string text;
  bool inTag = false;
  for (size_t i = from; i < stop; ++i) {
    const char c = page[i];
    if (inTag) {
      if (c == '>') inTag = false;
      continue;
    }
    if (c == '<') {
      inTag = true;
      continue;
    }
    // A Shift_JIS lead byte is copied with the byte after it, so a trail byte is never taken for
    // an ASCII character.
    if (platform::IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < stop) {
      text += c;
      text += page[++i];
      continue;
    }
    // Breaks and tabs become one space, none at the start or right after a space; spaces in the
    // text are copied as they are.
    if (c == '\r' || c == '\n' || c == '\t') {
      if (!text.empty() && text.back() != ' ') text += ' ';
      continue;
    }
    text += c;
  }
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
  for (const auto& [entity, plain] : kEntities) {
    // The search resumes one past the replacement start, so the replaced text is not rescanned for
    // the same entity: "&amp;amp;" gives "&amp;".
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::strlen(entity), plain);
  }
  return std::string(platform::TrimBlanks(text));
}

// The value of attribute `name` (lower case) in the tag text `tag`.
std::string AttributeValue(std::string_view tag, std::string_view lowerTag, std::string_view name) {
  size_t at = 0;
  while ((at = lowerTag.find(name, at)) != std::string_view::npos) {
    // The name counts only after a blank, so "data-href" does not match "href".
    const bool starts = at > 0 && (lowerTag[at - 1] == ' ' || lowerTag[at - 1] == '\t' || lowerTag[at - 1] == '\n');
    size_t i = at + name.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (!starts || i >= tag.size() || tag[i] != '=') {
      at += name.size();
      continue;
    }
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    // A quoted value runs to the matching quote, or to the end of the tag text, ">" included, when
    // unclosed; an unquoted one ends at a blank, tab or ">". So <a href = "x"> and <a href=x> both
    // give "x".
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char quote = tag[i];
      const size_t close = tag.find(quote, i + 1);
      return std::string(tag.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    }
    size_t end = i;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '\t') ++end;
    return std::string(tag.substr(i, end - i));
  }
  return {};
}

}  // namespace

std::vector<BoardMenuLine> ReadBoardMenu(std::string_view page, const std::string& menuUrl,
                                         const std::string& startMarker, const std::string& endMarker) {
  // Offsets found in lower are used on page, so the lower-case copy must keep every byte at its
  // position.
  const std::string lower = platform::SjisAsciiLower(page);
  const std::vector<std::string> ends = Alternatives(endMarker);
  size_t pos = 0;
  // The first alternative found in the page sets the start; when none is found, reading starts at
  // the top of the page.
  for (const std::string& marker : Alternatives(startMarker)) {
    const size_t at = lower.find(platform::SjisAsciiLower(marker));
    if (at != std::string::npos) {
      pos = at + marker.size();
      break;
    }
  }
  const PageBase base = MakePageBase(menuUrl);
  std::vector<BoardMenuLine> lines;
  while (pos < page.size() && static_cast<int>(lines.size()) < kMaxMenuLines) {
    const size_t open = lower.find('<', pos);
    if (open == std::string::npos) break;
    const size_t close = lower.find('>', open);
    if (close == std::string::npos) break;
    const std::string_view tag = page.substr(open, close - open + 1);
    const std::string_view lowerTag = std::string_view(lower).substr(open, close - open + 1);
    pos = close + 1;
    // Only b and a tags make lines; every other tag is passed over.
    const bool heading = lowerTag == "<b>" || lowerTag.starts_with("<b ");
    const bool link = lowerTag.starts_with("<a ") || lowerTag.starts_with("<a\t") || lowerTag.starts_with("<a\n");
    if (heading) {
      size_t end = pos;
      std::string text = InnerText(page, lower, pos, "</b>", end);
      pos = end;
      if (text.empty()) continue;
      lines.push_back({text, {}});
      // A heading equal to an end alternative is kept as the last line.
      if (std::find(ends.begin(), ends.end(), text) != ends.end()) break;
    } else if (link) {
      const std::string href = AttributeValue(tag, lowerTag, "href");
      size_t end = pos;
      std::string text = InnerText(page, lower, pos, "</a>", end);
      pos = end;
      // Links to fragments, or without an address or text, are no boards.
      if (href.empty() || href[0] == '#' || text.empty()) continue;
      std::string address = ResolveLink(base, href);
      // Only web addresses, after resolving against the menu page, are kept.
      if (!address.starts_with("http://") && !address.starts_with("https://")) continue;
      lines.push_back({text, address});
    }
  }
  return lines;
}

std::string BoardListTitle() { return SJ("２ちゃんねる板一覧"); }

bool IsGeneratedBoard(const NewsDefinition& d) {
  // Generated boards carry a category number as GroupId; the menu definition's kBoardGroupId and
  // non-positive ids are excluded.
  return d.Category == kCategoryBoard && d.GroupId != kBoardGroupId && d.GroupId > 0;
}

// The first match wins; -1 when none is in the list.
int FindBoardListDefinition(TIPlist5& list) {
  for (int i = 0; i < list.Count; ++i)
    if (IsBoardListDefinition(list.Item(i))) return i;
  return -1;
}

int PrepareBoardListDefinition(TIPlist5& list, const std::string& menuUrl) {
  int index = FindBoardListDefinition(list);
  if (index < 0) {
    // No new definition once the list reaches its largest index; -1 tells the caller nothing was
    // prepared.
    if (list.Count >= platform::RecordList<NewsDefinition>::kMaxSpareIndex) return -1;
    index = list.Append(DefaultDefinition(list.Count));
  }
  NewsDefinition& d = list.Item(index);
  // Every field IsBoardListDefinition checks is set here, so a reused or new definition is found
  // next time; it stays out of the menu and is patrolled.
  SetFieldText(d.Url, menuUrl);
  SetFieldText(d.Title, BoardListTitle());
  d.BoardMode = 1;
  d.GroupId = kBoardGroupId;
  d.StartTag = 9;  // "<b>"
  d.EndTag = 12;   // "</b>,<br>"
  SetFieldText(d.StartMarker, "");
  SetFieldText(d.EndMarker, SJ("チャット"));
  d.ShowInMenu = 0;
  d.Patrol = 1;
  d.Category = kCategoryBoard;
  d.LastModified = 0;
  d.Rss = 0;
  d.TableMode = 0;
  return index;
}

BoardMenu WalkBoardMenu(const std::vector<BoardMenuLine>& lines, const std::vector<NewsDefinition>& carried,
                        const std::vector<NewsDefinition>& existing) {
  const std::string recommended = SJ("おすすめ"), special = SJ("特別企画"), business = SJ("ビジネスnews+"),
                    search = SJ("2ch検索"), chat = SJ("チャット");
  BoardMenu menu;
  bool boardSinceHeading = true;  // the first heading is always kept
  std::unordered_map<std::string, const NewsDefinition*> byAddress, byTitle;
  // When several carried boards share an address or title, emplace keeps the first.
  for (const NewsDefinition& d : carried) {
    byAddress.emplace(FieldText(d.Url), &d);
    byTitle.emplace(FieldText(d.Title), &d);
  }
  // Definitions a board must not repeat: the same address and title.
  std::unordered_set<std::string> taken;
  auto key = [](const NewsDefinition& d) { return FieldText(d.Url) + '\t' + FieldText(d.Title); };
  // Seeding with the kept definitions and inserting each accepted board drops a board equal to a
  // kept definition or to an earlier board.
  for (const NewsDefinition& d : existing) taken.insert(key(d));
  for (const BoardMenuLine& line : lines) {
    if (!line.address.empty()) {
      boardSinceHeading = true;
      if (menu.categories.empty()) continue;  // a link above the first heading is no board
      const std::string& last = menu.categories.back();
      // Links under these two headings give no board, but boardSinceHeading is still set, so the
      // heading stays until the next heading removes it.
      if (last == recommended || last == special) continue;
      if (static_cast<int>(menu.boards.size()) >= kMaxBoards) continue;
      NewsDefinition board = NewBoard(0, line, static_cast<int>(menu.categories.size()));
      if (FieldText(board.Title).empty() || !taken.insert(key(board)).second) continue;
      auto found = byAddress.find(FieldText(board.Url));
      // Settings come from the replaced board with the same address, or failing that the same
      // title, so a board that moved or was renamed keeps its patrol, menu and favourite settings.
      const NewsDefinition* before = found != byAddress.end() ? found->second : nullptr;
      if (!before) {
        auto named = byTitle.find(FieldText(board.Title));
        if (named != byTitle.end()) before = named->second;
      }
      if (before) {
        board.Patrol = before->Patrol;
        board.ShowInMenu = before->ShowInMenu;
        board.Favourite = before->Favourite;
      }
      menu.boards.push_back(board);
      continue;
    }
    if (!menu.categories.empty()) {
      const std::string& last = menu.categories.back();
      // Each new heading first removes the previous heading when it is one of these four.
      if (last == recommended || last == special || last == business || last == search) menu.categories.pop_back();
    }
    // The chat heading ends the walk and is not added.
    if (line.text == chat) break;
    if (line.text.empty()) continue;
    // A heading that follows another with no link between them is skipped, so the links after it
    // count under the earlier heading.
    if (boardSinceHeading || menu.categories.empty()) {
      menu.categories.push_back(line.text);
      boardSinceHeading = false;
    }
  }
  // A last heading that brought no board is no category.
  if (!boardSinceHeading && !menu.categories.empty()) menu.categories.pop_back();
  return menu;
}

bool ReplaceBoards(TIPlist5& list, const std::vector<BoardMenuLine>& lines, std::vector<std::string>& categories) {
  std::vector<NewsDefinition> kept, replaced;
  // oldToNew holds each kept definition's new index and -1 for generated boards; max guards a
  // negative Count.
  std::vector<int> oldToNew(static_cast<size_t>(std::max(list.Count, 0)), -1);
  for (int i = 0; i < list.Count; ++i) {
    const NewsDefinition& d = list.Item(i);
    if (IsGeneratedBoard(d)) {
      replaced.push_back(d);
    } else {
      oldToNew[static_cast<size_t>(i)] = static_cast<int>(kept.size());
      kept.push_back(d);
    }
  }
  // Nothing in the list has changed yet, so a false return leaves it as it was.
  BoardMenu menu = WalkBoardMenu(lines, replaced, kept);
  if (menu.boards.empty()) return false;
  // kListRoom slots below the largest index stay free; boards past the room are cut from the end.
  const int room = platform::RecordList<NewsDefinition>::kMaxSpareIndex - kListRoom - static_cast<int>(kept.size());
  if (room <= 0) return false;
  if (static_cast<int>(menu.boards.size()) > room) menu.boards.resize(static_cast<size_t>(room));

  // Where each old index lands: kept definitions move up, a board that comes
  // back is found by its address.
  std::unordered_map<std::string, int> newBoardAt;
  for (size_t j = 0; j < menu.boards.size(); ++j)
    newBoardAt.emplace(FieldText(menu.boards[j].Url), static_cast<int>(kept.size() + j));
  const int newCount = static_cast<int>(kept.size() + menu.boards.size());
  // newCount is at least 1 because boards is not empty, so the clamp range is valid. Example: 5
  // kept and 3 boards give newCount 8, and old index 12 of a board that does not return becomes 7.
  auto follow = [&](int old) {
    if (old < 0 || old >= list.Count) return std::clamp(old, 0, newCount - 1);
    if (oldToNew[static_cast<size_t>(old)] >= 0) return oldToNew[static_cast<size_t>(old)];
    auto back = newBoardAt.find(FieldText(list.Item(old).Url));
    if (back != newBoardAt.end()) return back->second;
    return std::clamp(old, 0, newCount - 1);
  };
  // The remap reads list items, so it runs before the list is cleared below.
  const int current = follow(list.CurrentIndex);
  std::vector<int> barDefinitions;
  // Bar 0 keeps its definition; bars 1 to kBarCount-1 are remapped.
  if (list.TracksBars)
    for (int bar = 1; bar < kBarCount; ++bar) barDefinitions.push_back(follow(bars()[bar].Definition));

  // Page caches of boards that do not come back go with them; a cache name
  // still used by a remaining definition stays.
  std::vector<std::string> stale;
  for (size_t j = 0; j < replaced.size(); ++j) {
    // A board that comes back by address keeps its cache.
    if (newBoardAt.count(FieldText(replaced[j].Url))) continue;
    stale.push_back(FieldText(replaced[j].Title));
  }

  // Kept definitions first, in their old order, then the boards, matching the indexes oldToNew and
  // newBoardAt gave.
  list.Count = 0;
  for (const NewsDefinition& d : kept) list.Append(d);
  for (const NewsDefinition& d : menu.boards) list.Append(d);
  list.CurrentIndex = current;
  if (list.TracksBars)
    for (int bar = 1; bar < kBarCount; ++bar) bars()[bar].Definition = barDefinitions[static_cast<size_t>(bar - 1)];

  for (const std::string& title : stale) {
    bool used = false;
    // A remaining definition with the same title still uses that cache name, so the file stays.
    for (int i = 0; i < list.Count && !used; ++i) used = FieldText(list.Item(i).Title) == title;
    if (used) continue;
    // CachePath takes an index, so a probe with the title is appended past the end to get the
    // path, then removed by lowering Count.
    NewsDefinition probe = DefaultDefinition(0);
    SetFieldText(probe.Title, title);
    const int at = list.Append(probe);
    platform::RemoveFile(list.CachePath(at));
    --list.Count;
  }
  // categories is written only when the boards were replaced.
  categories = std::move(menu.categories);
  return true;
}

bool BoardListDue(bool itaget, int intervalDays, double lastRebuild, double now, size_t categories,
                  bool listFileExists) {
  // Never due without itaget; otherwise due when the list file is missing, fewer than 10
  // categories were found, or more than intervalDays days (a negative value taken as 0) have
  // passed since the last rebuild.
  if (!itaget) return false;
  return !listFileExists || categories < 10 || now - lastRebuild > std::max(intervalDays, 0);
}

}  // namespace lumetra
