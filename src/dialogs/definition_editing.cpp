/*
 * Holds the definition editor's edit rules and its editing session. The rules decide which fields
 * may be written into sponsored or plugin definitions, which values and typed numbers are
 * accepted, and which writes clear LastModified. They also build the hint, refusal and question
 * texts. A DefinitionEditSession snapshots the list and every bar's slot, saves the file, then
 * lifts board-generated definitions into a holding list. New, Duplicate, Delete and the moves keep
 * each bar's slot on the definition it showed by going through AdjustBars. Finish either appends
 * the held definitions back and saves, or returns to the opening state; the destructor cancels a
 * session that was never finished.
 */
#include "dialogs/definition_editing.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "core/app_state.h"
#include "core/data_files.h"
#include "definitions/default_set.h"
#include "definitions/definition_exchange.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

// Checks a row against Count, the number of definitions in use.
bool ValidRow(const TIPlist5& list, int row) { return row >= 0 && row < list.Count; }

// Which definitions a field may be written into: sponsored means Sponsor != 0 and plugin means
// PluginDefinition != 0, as FieldWritesRecord tests.
enum class Who { NotSponsored, NotSponsoredNorPlugin, All, NotPlugin, PluginOnly };

// Address, marker and tag fields stay off both sponsored and plugin definitions. Any field not
// listed here, Title for one, falls to NotSponsored.
Who WhoTakes(EditField field) {
  switch (field) {
    case EditField::Url:
    case EditField::MainUrl:
    case EditField::StartMarker:
    case EditField::EndMarker:
    case EditField::StartTag:
    case EditField::EndTag: return Who::NotSponsoredNorPlugin;
    case EditField::Patrol:
    case EditField::AlwaysFetch:
    case EditField::TableCellsX:
    case EditField::TableCellsY: return Who::All;
    case EditField::FetchTitle:
    case EditField::Rss: return Who::NotPlugin;
    case EditField::PluginAnalysis: return Who::PluginOnly;
    default: return Who::NotSponsored;
  }
}

// The valid values of a choice or flag field.
bool ValueAllowed(EditField field, int value) {
  // Category must survive a round trip through its name, so only codes that have a name pass.
  // Region takes 0 or a listed code, GroupId takes any int, and every unlisted field is a 0/1
  // flag.
  switch (field) {
    case EditField::Category: return CategoryCode(CategoryName(value)) == value;
    case EditField::StartTag: return value >= 0 && value < kStartTagCount;
    case EditField::EndTag: return value >= 0 && value < kEndTagCount;
    case EditField::Region:
      return value == 0 || std::any_of(Regions().begin(), Regions().end(),
                                       [value](const RegionEntry& e) { return e.code == value; });
    case EditField::Channel: return value >= 0 && value < kChannelCount;
    case EditField::Encoding: return value >= 0 && value <= 4;
    case EditField::TableMode: return value >= 0 && value <= 2;
    case EditField::GroupId: return true;
    case EditField::MinChars: return value >= 0 && value <= 255;
    case EditField::TableCellsX: return value >= 0 && value <= 99;
    case EditField::TableCellsY: return value >= 1 && value <= 99;
    default: return value == 0 || value == 1;  // flags
  }
}

// Every field except GroupId is stored as one byte, and the cast truncates (256 would become 0),
// so ValueAllowed must pass first. Text fields fall to the default and write nothing.
void WriteValue(NewsDefinition& d, EditField field, int value) {
  const auto byte = static_cast<uint8_t>(value);
  switch (field) {
    case EditField::GroupId: d.GroupId = value; break;
    case EditField::MinChars: d.MinChars = byte; break;
    case EditField::TableCellsX: d.TableCellsX = byte; break;
    case EditField::TableCellsY: d.TableCellsY = byte; break;
    case EditField::Category: d.Category = byte; break;
    case EditField::StartTag: d.StartTag = byte; break;
    case EditField::EndTag: d.EndTag = byte; break;
    case EditField::Region: d.Region = byte; break;
    case EditField::Channel: d.Channel = byte; break;
    case EditField::ShowInMenu: d.ShowInMenu = byte; break;
    case EditField::Patrol: d.Patrol = byte; break;
    case EditField::AlwaysFetch: d.AlwaysFetch = byte; break;
    case EditField::Favourite: d.Favourite = byte; break;
    case EditField::UseCookie: d.UseCookie = byte; break;
    case EditField::BoardMode: d.BoardMode = byte; break;
    case EditField::FetchTitle: d.FetchTitle = byte; break;
    case EditField::Rss: d.Rss = byte; break;
    case EditField::PluginAnalysis: d.PluginAnalysis = byte; break;
    case EditField::Encoding: d.Encoding = byte; break;
    case EditField::TableMode: d.TableMode = byte; break;
    default: break;
  }
}

// Rows out of range or closed to the field are skipped. The result keeps the order of `rows`, so a
// row given twice is written and reported twice.
template <typename Write>
std::vector<int> WriteRows(TIPlist5& list, const std::vector<int>& rows, EditField field, Write write) {
  std::vector<int> written;
  for (int row : rows) {
    if (!ValidRow(list, row)) continue;
    NewsDefinition& d = list.Item(row);
    if (!FieldWritesRecord(field, d)) continue;
    write(d);
    if (FieldResetsLastModified(field)) d.LastModified = 0;
    written.push_back(row);
  }
  return written;
}

// Joins the file name onto the application's data folder.
std::string DataFile(const char* name) { return platform::JoinPath(app().DataFolder, name); }

}  // namespace

// One shared state, built on the first call.
DefinitionEditorState& definitionEditor() {
  static DefinitionEditorState state;
  return state;
}

// Bar 0, negative bars and bars past the table all fall back to the list's CurrentIndex. A
// reference is returned so callers can assign through it.
int& BarDefinition(int bar) {
  if (bar <= 0 || bar >= kBarCount) return NewsList().CurrentIndex;
  return bars()[bar].Definition;
}

// Leading spaces are skipped and the number ends at the next space, so "  42 x" gives 42.
// from_chars takes '-' but not '+', so a single '+' is stripped here and "+-5" or "++5" are
// refused. The rest must be consumed whole ("4x" fails) and fit in an int. Empty or all-space text
// gives nothing.
std::optional<int> ParseWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = text.find(' ', i);
  std::string_view number = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
  if (!number.empty() && number.front() == '+') {
    number.remove_prefix(1);
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) return std::nullopt;
  }
  if (number.empty()) return std::nullopt;
  long long value = 0;
  auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || rest != number.data() + number.size()) return std::nullopt;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// The final return is reached only by a value outside the enum.
bool FieldWritesRecord(EditField field, const NewsDefinition& d) {
  switch (WhoTakes(field)) {
    case Who::All: return true;
    case Who::NotSponsored: return d.Sponsor == 0;
    case Who::NotSponsoredNorPlugin: return d.Sponsor == 0 && d.PluginDefinition == 0;
    case Who::NotPlugin: return d.PluginDefinition == 0;
    case Who::PluginOnly: return d.PluginDefinition != 0;
  }
  return false;
}

// The count fields, GroupId, FetchTitle, Rss and PluginAnalysis leave LastModified alone; every
// other field clears it when written.
bool FieldResetsLastModified(EditField field) {
  switch (field) {
    case EditField::GroupId:
    case EditField::MinChars:
    case EditField::TableCellsX:
    case EditField::TableCellsY:
    case EditField::FetchTitle:
    case EditField::Rss:
    case EditField::PluginAnalysis: return false;
    default: return true;
  }
}

// Only the five text fields store the text. The row filter and the LastModified reset still come
// from WriteRows.
std::vector<int> ApplyText(TIPlist5& list, const std::vector<int>& rows, EditField field, std::string_view text) {
  return WriteRows(list, rows, field, [&](NewsDefinition& d) {
    switch (field) {
      case EditField::Url: SetFieldText(d.Url, text); break;
      case EditField::Title: SetFieldText(d.Title, text); break;
      case EditField::MainUrl: SetFieldText(d.MainUrl, text); break;
      case EditField::StartMarker: SetFieldText(d.StartMarker, text); break;
      case EditField::EndMarker: SetFieldText(d.EndMarker, text); break;
      default: break;
    }
  });
}

// A refused value writes to no row, so the result is empty even when rows were given.
std::vector<int> ApplyValue(TIPlist5& list, const std::vector<int>& rows, EditField field, int value) {
  if (!ValueAllowed(field, value)) return {};
  return WriteRows(list, rows, field, [&](NewsDefinition& d) { WriteValue(d, field, value); });
}

// nullopt means the text was refused, unlike an empty vector (accepted, but no row could take it).
// CheckNumber returning Taken guarantees the parse succeeds, so the dereference is sound.
std::optional<std::vector<int>> ApplyNumber(TIPlist5& list, const std::vector<int>& rows, EditField field,
                                            std::string_view text) {
  if (CheckNumber(field, text) != NumberVerdict::Taken) return std::nullopt;
  return ApplyValue(list, rows, field, *ParseWholeNumber(text));
}

// Only the three count fields have bounds, the same ones ValueAllowed enforces; GroupId takes any
// int.
std::optional<EditRange> RangeOf(EditField field) {
  switch (field) {
    case EditField::MinChars: return EditRange{0, 255};
    case EditField::TableCellsX: return EditRange{0, 99};
    case EditField::TableCellsY: return EditRange{1, 99};
    default: return std::nullopt;
  }
}

// For MinChars, "300" gives OutOfRange and "abc" gives NotANumber. A field without a range takes
// every int.
NumberVerdict CheckNumber(EditField field, std::string_view text) {
  const std::optional<int> value = ParseWholeNumber(text);
  if (!value) return NumberVerdict::NotANumber;
  const std::optional<EditRange> range = RangeOf(field);
  if (range && (*value < range->low || *value > range->high)) return NumberVerdict::OutOfRange;
  return NumberVerdict::Taken;
}

namespace {
std::string NumberFieldName(EditField field) {
  switch (field) {
    case EditField::GroupId: return SJ("ＩＤ");
    case EditField::MinChars: return SJ("最小取得文字数");
    case EditField::TableCellsX: return SJ("Ｘ升の数");
    case EditField::TableCellsY: return SJ("Ｙ升の数");
    default: return {};
  }
}
}  // namespace

// MinChars gives "0～255 の整数"; a field without a range gets plain "整数".
std::string NumberHint(EditField field) {
  const std::optional<EditRange> range = RangeOf(field);
  if (!range) return SJ("整数");
  return std::to_string(range->low) + SJ("～") + std::to_string(range->high) + SJ(" の整数");
}

// The field name is empty for any field other than the four numeric ones.
std::string NumberRefusalText(EditField field) {
  const std::optional<EditRange> range = RangeOf(field);
  if (!range) return NumberFieldName(field) + SJ("には整数を入力してください。");
  return NumberFieldName(field) + SJ("には ") + std::to_string(range->low) + SJ(" から ") +
         std::to_string(range->high) + SJ(" までの整数を入力してください。");
}

// Only rows whose Url the user may write count, so sponsored and plugin definitions with an empty
// address never stop the check. Returns -1 when every row has one.
int FirstRowWithoutAddress(TIPlist5& list) {
  for (int row = 0; row < list.Count; ++row) {
    const NewsDefinition& d = list.Item(row);
    if (FieldWritesRecord(EditField::Url, d) && FieldText(d.Url).empty()) return row;
  }
  return -1;
}

// A row outside the list leaves the quotes empty.
std::string MissingAddressText(TIPlist5& list, int row) {
  const std::string title = ValidRow(list, row) ? FieldText(list.Item(row).Title) : std::string();
  return SJ("「") + title + SJ("」のヘッドラインニュースＵＲＬが空です。ＵＲＬを入力するか、この定義を削除してください。");
}

// Counts only valid, non-sponsored, distinct rows, the same rows Delete would remove. The result
// is empty when none would go, a quoted title for one, and a count for several.
std::string DeleteQuestion(TIPlist5& list, const std::vector<int>& rows) {
  std::vector<int> going;
  for (int row : rows)
    if (ValidRow(list, row) && list.Item(row).Sponsor == 0 &&
        std::find(going.begin(), going.end(), row) == going.end())
      going.push_back(row);
  if (going.empty()) return {};
  if (going.size() == 1) return SJ("「") + FieldText(list.Item(going.front()).Title) + SJ("」を削除しますか？");
  return SJ("選択した ") + std::to_string(going.size()) + SJ(" 件のニュースを削除しますか？");
}

// The first ticked box wins in this order; none ticked gives 0. The codes 0-4 are the range
// ValueAllowed accepts for Encoding.
int EncodingFromBoxes(bool euc, bool jis, bool utf8, bool unicode) {
  if (euc) return 1;
  if (jis) return 2;
  if (utf8) return 3;
  if (unicode) return 4;
  return 0;
}

// Each field keeps its own rules, so a sponsored row takes only Patrol and AlwaysFetch. The
// optional choices are written only when the form holds one.
std::vector<int> ApplyForm(TIPlist5& list, const std::vector<int>& rows, const FormContents& form) {
  std::vector<int> written;
  auto collect = [&written](const std::vector<int>& some) { written.insert(written.end(), some.begin(), some.end()); };
  collect(ApplyText(list, rows, EditField::Url, form.url));
  collect(ApplyText(list, rows, EditField::Title, form.title));
  collect(ApplyText(list, rows, EditField::StartMarker, form.startMarker));
  collect(ApplyText(list, rows, EditField::EndMarker, form.endMarker));
  collect(ApplyValue(list, rows, EditField::ShowInMenu, form.showInMenu));
  collect(ApplyValue(list, rows, EditField::Patrol, form.patrol));
  collect(ApplyValue(list, rows, EditField::AlwaysFetch, form.alwaysFetch));
  collect(ApplyValue(list, rows, EditField::Encoding, form.encoding));
  collect(ApplyValue(list, rows, EditField::UseCookie, form.useCookie));
  collect(ApplyValue(list, rows, EditField::Favourite, form.favourite));
  collect(ApplyValue(list, rows, EditField::BoardMode, form.boardMode));
  if (form.category) collect(ApplyValue(list, rows, EditField::Category, *form.category));
  if (form.region) collect(ApplyValue(list, rows, EditField::Region, *form.region));
  if (form.channel) collect(ApplyValue(list, rows, EditField::Channel, *form.channel));
  if (form.endTag) collect(ApplyValue(list, rows, EditField::EndTag, *form.endTag));
  if (form.startTag) collect(ApplyValue(list, rows, EditField::StartTag, *form.startTag));
  // Every selected row counts as visited, sponsored ones included.
  for (int row : rows)
    if (ValidRow(list, row)) list.Item(row).LastModified = 0;
  // Every field reports its rows, so the same row arrives many times; sorting and unique leave
  // each once.
  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  return written;
}

// Moves the window only along an axis on which it lies wholly outside the monitor, keeping its
// size. For example, left 2000 on a monitor spanning 0-1919 moves it to left 0.
QRect KeepOnMonitor(const QRect& window, const QRect& monitor) {
  QRect placed = window;
  if (window.left() > monitor.right() || window.right() < monitor.left()) placed.moveLeft(monitor.left());
  if (window.top() > monitor.bottom() || window.bottom() < monitor.top()) placed.moveTop(monitor.top());
  return placed;
}

// ---- The session ----------------------------------------------------------------

DefinitionEditSession::DefinitionEditSession(int bar, TIPlist5& list, TIPlist5& holding)
    : list_(list), holding_(holding), bar_(bar >= 0 && bar < kBarCount ? bar : 0) {
  // The snapshot and bar slots are taken before the board definitions are lifted out, so Cancel
  // returns them at their opening indexes.
  definitionEditor().DefinitionsChanged = false;
  snapshot_ = list_;
  auto barSlots = BarSlots();
  for (int b = 0; b < kBarCount; ++b) barsAtOpening_[b] = barSlots[b] ? *barSlots[b] : 0;
  // The file is written before any edit, so Cancel can reload it.
  savedAtOpening_ = list_.SaveDefinitions(DataFile(kDefinitionsFile));
  HoldBoardDefinitions();
  definitionEditor().EditorOpen = true;
}

// Closing without Finish counts as Cancel.
DefinitionEditSession::~DefinitionEditSession() {
  if (!finished_) Finish(false);
}

// Slot 0 is always the list's CurrentIndex. The others are null unless the list tracks bars, so
// every caller skips null slots.
std::array<int*, kBarCount> DefinitionEditSession::BarSlots() {
  std::array<int*, kBarCount> barSlots{};
  barSlots[0] = &list_.CurrentIndex;
  if (list_.TracksBars)
    for (int b = 1; b < kBarCount; ++b) barSlots[b] = &bars()[b].Definition;
  return barSlots;
}

void DefinitionEditSession::AdjustBars(const Adjust& adjust) {
  for (int* slot : BarSlots())
    if (slot) *slot = adjust(*slot);
  for (HeldBar& held : heldBars_) held.meanwhile = adjust(held.meanwhile);
}

// Row 0 is never held, because the scan starts at 1. A bar on a held definition is recorded with
// its position in the holding list.
void DefinitionEditSession::HoldBoardDefinitions() {
  holding_ = TIPlist5();
  heldBars_.clear();
  // The board list generates these; the user never edits them. They keep
  // their order and their page caches, and return at the end of the list.
  std::vector<int> held;
  for (int i = 1; i < list_.Count; ++i) {
    const NewsDefinition& d = list_.Item(i);
    if (d.Category == kCategoryBoard && d.GroupId != kBoardGroupId) held.push_back(i);
  }
  for (int i : held) holding_.Append(list_.Item(i));
  auto barSlots = BarSlots();
  for (int b = 0; b < kBarCount; ++b) {
    if (!barSlots[b]) continue;
    auto it = std::find(held.begin(), held.end(), *barSlots[b]);
    if (it != held.end()) heldBars_.push_back({b, static_cast<int>(it - held.begin()), 0});
  }
  // Removing from the back keeps the lower held indexes valid. With held rows {3,5} and a bar on
  // 5, the bar goes to 4 and then to 3, the definition that stood just before it; the clamp keeps
  // it at 1 or above.
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    const int index = *it;
    for (int i = index; i + 1 < list_.Count; ++i) list_.Item(i) = list_.Item(i + 1);
    --list_.Count;
    for (int* slot : barSlots) {
      if (!slot) continue;
      // A bar on a held definition shows the one before it meanwhile.
      if (*slot >= index) *slot = std::max(*slot - 1, 1);
    }
  }
  for (HeldBar& h : heldBars_) h.meanwhile = *barSlots[h.bar];
  heldIndexes_ = std::move(held);
}

// Converts an index from before the holding to the current row. With held {3,5}, index 6 gives 4
// and index 5 gives -1.
int DefinitionEditSession::RowOfOpeningIndex(int index) const {
  if (index < 0) return -1;
  int row = index;
  for (int held : heldIndexes_) {
    if (held == index) return -1;
    if (held < index) --row;
  }
  return row;
}

// Bars for which BarExists is false give 0.
int DefinitionEditSession::BarCurrent() const {
  if (!BarExists(bar_)) return 0;
  return bar_ == 0 ? list_.CurrentIndex : bars()[bar_].Definition;
}

// `preselect` is in opening numbering. When it does not map to a current row, the bar's current
// definition is tried, then row 0.
int DefinitionEditSession::InitialRow(int preselect) const {
  const int row = RowOfOpeningIndex(preselect);
  if (row >= 0 && row < Rows()) return row;
  if (BarExists(bar_)) {
    const int current = BarCurrent();
    if (current >= 0 && current < Rows()) return current;
  }
  return 0;
}

void DefinitionEditSession::Selected(int row) {
  if (ValidRow(list_, row)) list_.Item(row).LastModified = 0;
}

// Init prepares slot n before Count grows. Bar slots need no change, because the new definition
// goes at the end.
int DefinitionEditSession::New() {
  const int n = std::max(list_.Count, 0);
  list_.Init(n);
  // A page cache left under the new name by an earlier definition is not
  // this one's, unless another definition still goes by that name.
  const std::string title = FieldText(list_.Item(n).Title);
  // A cache file under this title is removed only when no earlier definition shares the title.
  bool nameInUse = false;
  for (int i = 0; i < n && !nameInUse; ++i) nameInUse = FieldText(list_.Item(i).Title) == title;
  if (!nameInUse) platform::RemoveFile(list_.CachePath(n));
  list_.Count = n + 1;
  return n;
}

// Sponsored definitions cannot be copied. For row 2 of 5, items 3 and 4 move to 4 and 5, the copy
// lands at 3, and a bar on 4 moves to 5; every moved item gets LastModified cleared.
int DefinitionEditSession::Duplicate(int row) {
  if (!ValidRow(list_, row) || list_.Item(row).Sponsor != 0) return -1;
  const NewsDefinition copy = list_.Item(row);
  ++list_.Count;
  for (int i = list_.Count - 1; i > row + 1; --i) {
    NewsDefinition moved = list_.Item(i - 1);
    moved.LastModified = 0;
    list_.Item(i) = moved;
  }
  list_.Item(row + 1) = copy;
  list_.Item(row + 1).LastModified = 0;
  AdjustBars([row](int v) { return v > row ? v + 1 : v; });
  return row + 1;
}

// Rows are sorted, made unique and checked, then deleted from the highest down so lower indexes
// stay valid; sponsored rows are skipped without notice. Deleting {1,4} of 5 leaves 3 and returns
// 1; an emptied list returns -1.
int DefinitionEditSession::Delete(const std::vector<int>& rows) {
  std::vector<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [this](int r) { return !ValidRow(list_, r); }),
               sorted.end());
  if (sorted.empty()) return Rows() > 0 ? 0 : -1;
  const int first = sorted.front();
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    const int index = *it;
    if (list_.Item(index).Sponsor != 0) continue;
    list_.DeleteDefinition(index);  // moves CurrentIndex and the bars along
    for (HeldBar& held : heldBars_)
      if (held.meanwhile >= index) held.meanwhile = std::max(held.meanwhile - 1, 1);
  }
  if (Rows() == 0) return -1;
  return std::min(first, Rows() - 1);
}

// Both definitions get LastModified cleared, and the bars on a and b trade places with them.
void DefinitionEditSession::Swap(int a, int b) {
  NewsDefinition& x = list_.Item(a);
  NewsDefinition& y = list_.Item(b);
  std::swap(x, y);
  x.LastModified = 0;
  y.LastModified = 0;
  AdjustBars([a, b](int v) { return v == a ? b : v == b ? a : v; });
}

// Refused whole when row 0 or a row beyond the list is selected. Ascending order moves a block as
// one: {2,3} swaps 1-2, then 2-3, and returns {1,2}.
std::vector<int> DefinitionEditSession::MoveUp(const std::vector<int>& rows) {
  std::vector<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.empty() || sorted.front() <= 0 || sorted.back() >= Rows()) return {};
  for (int& i : sorted) {
    Swap(i - 1, i);
    --i;
  }
  return sorted;
}

// Descending order for the same reason: {2,3} of 5 swaps 3-4, then 2-3, and returns {3,4}.
// Selecting the last row refuses the whole move.
std::vector<int> DefinitionEditSession::MoveDown(const std::vector<int>& rows) {
  std::vector<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.empty() || sorted.front() < 0 || sorted.back() >= Rows() - 1) return {};
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    Swap(*it, *it + 1);
    ++*it;
  }
  return sorted;
}

// The snapshot still holds the board definitions. TracksBars is carried over because the
// assignment would replace it, and it must be set before BarSlots is read.
void DefinitionEditSession::RestoreOpeningState() {
  const bool tracks = list_.TracksBars;
  list_ = snapshot_;
  list_.TracksBars = tracks;
  auto barSlots = BarSlots();
  for (int b = 0; b < kBarCount; ++b)
    if (barSlots[b]) *barSlots[b] = barsAtOpening_[b];
}

void DefinitionEditSession::Finish(bool accepted) {
  if (finished_) return;
  finished_ = true;
  if (accepted) {
    definitionEditor().DefinitionsChanged = true;
    const int base = list_.Count;
    for (int i = 0; i < holding_.Count; ++i) list_.Append(holding_.Item(i));
    auto barSlots = BarSlots();
    for (const HeldBar& held : heldBars_)
      if (*barSlots[held.bar] == held.meanwhile) *barSlots[held.bar] = base + held.holdingIndex;
    for (int i = 0; i < list_.Count; ++i) list_.Item(i).MenuDirty = 1;
    const std::string path = DataFile(kDefinitionsFile);
    if (list_.SaveDefinitions(path)) CopyToBackup(path, DataFile(kDefinitionsBackupFile));
    NotifyMenusChanged();
    ShowDefinitionAgain(bar_);
  } else {
    const std::string path = DataFile(kDefinitionsFile);
    TIPlist5 check;
    // Loading into a throwaway list first means a failed load leaves list_ untouched.
    if (savedAtOpening_ && check.LoadDefinitions(path)) {
      auto barSlots = BarSlots();
      for (int b = 0; b < kBarCount; ++b)
        if (barSlots[b]) *barSlots[b] = barsAtOpening_[b];
      list_.LoadDefinitions(path);
    } else {
      // The file is not what the editor saved: the copy taken at opening
      // holds the same definitions.
      RestoreOpeningState();
    }
  }
  // Runs on both paths, so the holding list never outlives the session.
  holding_ = TIPlist5();
  heldBars_.clear();
  definitionEditor().EditorOpen = false;
}

}  // namespace lumetra
