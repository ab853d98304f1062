/*
 * Edits the colour-set list in place for the editor of one bar, while the other bars keep pointing
 * at their sets. The constructor snapshots the list and each bar's set index and name.
 * Finish(false), which the destructor also calls if Finish has not run, restores that snapshot;
 * Finish(true) saves the colours file and renews its backup. Edits to several rows take their rows
 * through ValidRows. Deleting, moving and swapping rows renumber every bar's ColourSet so each bar
 * stays on its set. drawn_ holds each bar's set as last drawn, and BarsToRedraw reports the bars
 * whose set no longer matches it.
 */
#include "dialogs/colour_set_editing.h"

#include <algorithm>
#include <cstring>

#include "core/app_state.h"
#include "definitions/default_set.h"
#include "dialogs/definition_editing.h"
#include "platform/file_io.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

std::string DataFile(const char* name) { return platform::JoinPath(app().DataFolder, name); }

// Compares whole records byte by byte, so any change, including a name or skin file text, counts
// as a difference.
bool SameRecord(const ColourSet& a, const ColourSet& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

std::string ColourSetCategory(const ColourSet& set) {
  switch (LookOf(set)) {
    case LookButton::Metallic: return SJ("メタリック風表示");
    case LookButton::Simple: return SJ("シンプル表示");
    case LookButton::Gradation: return SJ("グラデーション表示");
    case LookButton::Led: return SJ("電光掲示板風表示");
    case LookButton::Skin: return SJ("スキン表示");
  }
  return {};
}

LookButton LookOf(const ColourSet& set) {
  // The metallic flag counts only together with style 2. Any style outside 0 to 3 reads as
  // gradation.
  if (set.Metallic != 0 && set.Style == 2) return LookButton::Metallic;
  switch (set.Style) {
    case 0: return LookButton::Led;
    case 1: return LookButton::Simple;
    case 3: return LookButton::Skin;
    default: return LookButton::Gradation;
  }
}

bool EffectsApply(LookButton look) {
  return look == LookButton::Metallic || look == LookButton::Gradation || look == LookButton::Skin;
}

// ---- The session ------------------------------------------------------------------

ColourEditSession::ColourEditSession(int bar, TIPlist6& list, bool layeredWindows)
    : list_(list), bar_(bar >= 0 && bar < kBarCount ? bar : 0), layered_(layeredWindows) {
  // A negative count is made zero before the snapshot, so cancelling restores a zero count rather
  // than the negative one.
  if (list_.Count < 0) list_.Count = 0;
  snapshot_ = list_;
  for (int b = 0; b < kBarCount; ++b) {
    slotsAtOpening_[b] = {bars()[b].ColourSet, bars()[b].ColourSetName};
    drawn_[b] = SlotSet(b);
  }
  // An empty list gets one new set so there is always a row to edit. Because the snapshot was
  // taken first, cancelling removes that set again.
  if (list_.Count == 0) {
    list_.NewColourSet(0);
    list_.Count = 1;
  }
  editing_ = Select(InitialRow());
}

ColourEditSession::~ColourEditSession() {
  if (!finished_) Finish(false);
}

int ColourEditSession::InitialRow() const {
  const int set = slotsAtOpening_[bar_].set;
  // The row to edit first is the bar's set at opening, or row 0 when that index is not valid.
  return Valid(set) ? set : 0;
}

std::optional<ColourSet> ColourEditSession::SlotSet(int bar) {
  const int set = bars()[bar].ColourSet;
  if (!Valid(set)) return std::nullopt;
  // Gives nullopt for a bar whose index is outside the list, so BarsToRedraw can tell "no set"
  // apart from a set.
  return list_.Item(set);
}

std::vector<int> ColourEditSession::ValidRows(const std::vector<int>& rows) const {
  std::vector<int> sorted;
  for (int row : rows)
    if (Valid(row)) sorted.push_back(row);
  // Sorting and removing duplicates is needed: Delete walks the rows in step with the list, and
  // MoveUp and MoveDown depend on ascending order.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

int ColourEditSession::Select(int row) {
  if (!Valid(row)) return editing_;
  if (!layered_)
    while (row > 0 && list_.Item(row).SkinLayout == kLayoutTransparent) --row;
  editing_ = row;
  return row;
}

// ---- Single-set edits ---------------------------------------------------------------

void ColourEditSession::SetColour(ColourField field, uint32_t colour) {
  ColourSet& s = Edited();
  // Only the 24-bit RGB part is kept; the top byte is cleared.
  colour &= 0x00FFFFFF;
  switch (field) {
    case ColourField::NewsColour1: s.NewsColour1 = colour; break;
    case ColourField::BackLit: s.BackLit = colour; break;
    case ColourField::BackUnlit: s.BackUnlit = colour; break;
    case ColourField::NewsColour2: s.NewsColour2 = colour; break;
  }
}

void ColourEditSession::SetLook(LookButton look) {
  ColourSet& s = Edited();
  // The metallic flag is cleared first, so only the Metallic button leaves it set.
  s.Metallic = 0;
  switch (look) {
    case LookButton::Led: s.Style = 0; break;
    case LookButton::Simple: s.Style = 1; break;
    case LookButton::Gradation: s.Style = 2; break;
    case LookButton::Skin: s.Style = 3; break;
    case LookButton::Metallic:
      s.Style = 2;
      s.Metallic = 1;
      break;
  }
}

void ColourEditSession::SetMetallicPercent(int percent) {
  // A percentage outside 1 to 100 is ignored and the old value stays.
  if (percent >= 1 && percent <= 100) Edited().MetallicPercent = percent;
}

void ColourEditSession::SetEffect(int effect) {
  if (effect >= 0 && effect <= 3) Edited().Effect = static_cast<uint8_t>(effect);
}

bool ColourEditSession::SetSkinLayout(int layout) {
  ColourSet& s = Edited();
  // A layout applies only to the skin style, and the transparent layout only when layered windows
  // are available.
  if (s.Style != 3 || layout < 0 || layout > kLayoutTransparent) return false;
  if (layout == kLayoutTransparent && !layered_) return false;
  s.SkinLayout = static_cast<uint8_t>(layout);
  return true;
}

void ColourEditSession::SetSkinFile(const std::string& path) {
  ColourSet& s = Edited();
  platform::SetFieldText(s.SkinFile, std::string(platform::TrimBlanks(path)));
  // Choosing a skin file also switches the set to the skin look.
  s.Style = 3;
  s.Metallic = 0;
}

// ---- Edits of the selected rows -------------------------------------------------------

std::vector<int> ColourEditSession::SetName(const std::vector<int>& rows, std::string_view name) {
  std::vector<int> written = ValidRows(rows);
  for (int row : written) {
    ColourSet& s = list_.Item(row);
    const std::string old = platform::FieldText(s.Name);
    // The bars take the name read back from the field, so they hold exactly the text that was
    // stored.
    platform::SetFieldText(s.Name, std::string(name));
    // A bar finds its set again by name when the indexes have moved: the
    // bars on a renamed set must know the new name.
    for (BarSlot& slot : bars())
      if (slot.ColourSet == row && (slot.ColourSetName == old || slot.ColourSetName.empty()))
        slot.ColourSetName = platform::FieldText(s.Name);
  }
  return written;
}

std::optional<std::vector<int>> ColourEditSession::SetRectangle(const std::vector<int>& rows, SkinRectField field,
                                                                std::string_view text) {
  const std::optional<int> value = ParseWholeNumber(text);
  // The text must be a whole number from 0 to kMaxSkinCoordinate; otherwise no row is written and
  // the result is nullopt.
  if (!value || *value < 0 || *value > kMaxSkinCoordinate) return std::nullopt;
  std::vector<int> written = ValidRows(rows);
  for (int row : written) {
    ColourSet& s = list_.Item(row);
    const auto v = static_cast<int16_t>(*value);
    switch (field) {
      case SkinRectField::Left: s.SkinLeft = v; break;
      case SkinRectField::Top: s.SkinTop = v; break;
      case SkinRectField::Right: s.SkinRight = v; break;
      case SkinRectField::Bottom: s.SkinBottom = v; break;
    }
    // An end of 0 stands for the picture's edge, which is never before the start.
    if (s.SkinRight != 0 && s.SkinRight < s.SkinLeft) std::swap(s.SkinLeft, s.SkinRight);
    // Example: with left 50, setting right to 20 swaps them to left 20 and right 50. A right of 0
    // is never swapped.
    if (s.SkinBottom != 0 && s.SkinBottom < s.SkinTop) std::swap(s.SkinTop, s.SkinBottom);
  }
  return written;
}

std::optional<std::vector<int>> ColourEditSession::SetOffset(const std::vector<int>& rows, OffsetField field,
                                                             std::string_view text) {
  const std::optional<int> value = ParseWholeNumber(text);
  // An offset outside kMinTextOffset to kMaxTextOffset writes nothing and gives nullopt.
  if (!value || *value < kMinTextOffset || *value > kMaxTextOffset) return std::nullopt;
  std::vector<int> written = ValidRows(rows);
  for (int row : written) {
    ColourSet& s = list_.Item(row);
    (field == OffsetField::Top ? s.TextTop : s.TextBottom) = static_cast<uint8_t>(*value);
  }
  return written;
}

std::vector<int> ColourEditSession::ApplyForm(const std::vector<int>& rows, const ColourFormContents& form) {
  std::vector<int> written = SetName(rows, form.name);
  // editing_ is pointed at each row in turn so that Edited() and SetLook reach it, then set back
  // to the row that was being edited.
  const int editing = editing_;
  for (int row : written) {
    editing_ = row;
    platform::SetFieldText(Edited().SkinFile, std::string(platform::TrimBlanks(form.skinFile)));
    SetLook(form.look);
  }
  editing_ = editing;
  return written;
}

// ---- The list -------------------------------------------------------------------------

void ColourEditSession::FollowSets(const std::vector<int>& newIndex) {
  for (BarSlot& slot : bars()) {
    const int old = slot.ColourSet;
    // A bar whose index lies outside the old list is left as it is.
    if (old < 0 || old >= static_cast<int>(newIndex.size())) continue;
    if (newIndex[old] >= 0) {
      slot.ColourSet = newIndex[old];
      continue;
    }
    // Its set is gone: the bar takes the one that moved up into its place.
    int place = 0;
    for (int i = 0; i < old; ++i)
      if (newIndex[i] >= 0) ++place;
    slot.ColourSet = std::min(place, list_.Count - 1);
    // The set under the bar has changed, so its stored name is refreshed to match.
    slot.ColourSetName = platform::FieldText(list_.Item(slot.ColourSet).Name);
  }
}

int ColourEditSession::New() {
  const int row = list_.Count;
  // A fresh set is created at the end of the list, and that new row becomes the one being edited.
  list_.NewColourSet(row);
  list_.Count = row + 1;
  editing_ = row;
  return row;
}

int ColourEditSession::Duplicate(int row) {
  if (!Valid(row)) return -1;
  const ColourSet copy = list_.Item(row);
  editing_ = list_.Append(copy);
  return editing_;
}

int ColourEditSession::Delete(const std::vector<int>& rows) {
  const std::vector<int> gone = ValidRows(rows);
  if (gone.empty()) return editing_;
  const int count = list_.Count;
  std::vector<int> newIndex(static_cast<size_t>(count), -1);
  int kept = 0;
  size_t g = 0;
  for (int i = 0; i < count; ++i) {
    // Because gone is sorted, a single index g walks through it alongside i.
    if (g < gone.size() && gone[g] == i) {
      ++g;
      continue;
    }
    list_.Item(kept) = list_.Item(i);
    newIndex[static_cast<size_t>(i)] = kept++;
  }
  list_.Count = kept;
  // The list is never left empty: deleting every set leaves one new set behind.
  if (kept == 0) {
    list_.NewColourSet(0);
    list_.Count = 1;
  }
  FollowSets(newIndex);
  // The selection goes to the place of the first deleted row, or to the last row if that place is
  // past the end.
  editing_ = std::min(gone.front(), list_.Count - 1);
  return editing_;
}

void ColourEditSession::Swap(int a, int b) {
  // The bars and the edited row follow the two sets, so nothing that pointed at a or b loses its
  // set.
  std::swap(list_.Item(a), list_.Item(b));
  for (BarSlot& slot : bars()) {
    if (slot.ColourSet == a)
      slot.ColourSet = b;
    else if (slot.ColourSet == b)
      slot.ColourSet = a;
  }
  if (editing_ == a)
    editing_ = b;
  else if (editing_ == b)
    editing_ = a;
}

std::vector<int> ColourEditSession::MoveUp(const std::vector<int>& rows) {
  std::vector<int> moved = ValidRows(rows);
  // If the first row is already at the top, the whole move is refused so the block keeps its
  // spacing. Example: rows {1,2} swap with 0 and then 1, ending as {0,1}.
  if (moved.empty() || moved.front() == 0) return {};
  for (int& row : moved) {
    Swap(row - 1, row);
    --row;
  }
  return moved;
}

std::vector<int> ColourEditSession::MoveDown(const std::vector<int>& rows) {
  std::vector<int> moved = ValidRows(rows);
  if (moved.empty() || moved.back() == Rows() - 1) return {};
  // Moving from the bottom row first keeps a moved row from being swapped with another selected
  // row.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    Swap(*it, *it + 1);
    ++*it;
  }
  return moved;
}

ColourImportResult ColourEditSession::Import(const std::string& path) {
  // Same-named sets are overwritten in place and others appended, so no
  // bar's index moves; the import takes the bars' names from their indexes.
  return list_.ImportColourSets(path);
}

bool ColourEditSession::Export(const std::string& path, const std::vector<int>& rows) {
  const std::vector<int> chosen = ValidRows(rows);
  // Exporting with no valid row writes nothing and returns false.
  if (chosen.empty()) return false;
  return list_.ExportColourSets(path, chosen);
}

void ColourEditSession::ApplyToBar() {
  BarSlot& slot = bars()[bar_];
  slot.ColourSet = editing_;
  // The bar takes the edited set's index and its name, so the set can be found again by name.
  slot.ColourSetName = platform::FieldText(Edited().Name);
}

std::vector<int> ColourEditSession::BarsToRedraw() {
  std::vector<int> stale;
  for (int b = 0; b < kBarCount; ++b) {
    const std::optional<ColourSet> now = SlotSet(b);
    // A bar is stale when it has gained or lost a set, or when its set's bytes differ from the
    // copy it was drawn with.
    if (now.has_value() != drawn_[b].has_value() || (now && !SameRecord(*now, *drawn_[b]))) stale.push_back(b);
  }
  return stale;
}

void ColourEditSession::Drawn(int bar) {
  // Records the bar's current set as drawn, so it is not reported again until the set changes.
  if (bar >= 0 && bar < kBarCount) drawn_[bar] = SlotSet(bar);
}

bool ColourEditSession::Finish(bool accepted) {
  // A second call does nothing; the destructor relies on this flag to roll back only a session
  // that was never finished.
  if (finished_) return true;
  finished_ = true;
  if (accepted) {
    const std::string path = DataFile(kColoursFile);
    platform::SavePoint point;
    if (!list_.SaveColourSets(path)) return false;
    // The backup is renewed from the file that was just saved, and only after the save succeeded.
    platform::CopyUserFile(path, DataFile(kColoursBackupFile));
    return true;
  }
  // Cancelling restores the whole list and each bar's index and name as they were at opening.
  list_ = snapshot_;
  for (int b = 0; b < kBarCount; ++b) {
    bars()[b].ColourSet = slotsAtOpening_[b].set;
    bars()[b].ColourSetName = slotsAtOpening_[b].name;
  }
  return true;
}

}  // namespace lumetra
