#pragma once
// The plain side of the colour-set editor "スキン・表示色のカスタマイズ": the
// category a set is listed under, the rules by which the form's fields are
// written into the sets, and the list bookkeeping of adding, duplicating,
// deleting and moving sets while every bar's colour-set slot keeps pointing
// at the set it uses. The dialog (new_color_set_form_ui.h) only calls these.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bar_table.h"
#include "definitions/colour_sets.h"

namespace lumetra {

// "分類": the look a set is listed under (program text). Metallic comes first.
std::string ColourSetCategory(const ColourSet& set);

// The style buttons. Metallic is the gradation style with a metallic background.
enum class LookButton { Led, Simple, Gradation, Skin, Metallic };
LookButton LookOf(const ColourSet& set);

enum class ColourField { NewsColour1, BackLit, BackUnlit, NewsColour2 };
enum class SkinRectField { Left, Top, Right, Bottom };
enum class OffsetField { Top, Bottom };

inline constexpr int kMaxSkinCoordinate = 1024;
inline constexpr int kMinTextOffset = 1;
inline constexpr int kMaxTextOffset = 10;
inline constexpr int kMaxColourSetNameBytes = 80;

// Whether the effect buttons apply to a set of this look.
bool EffectsApply(LookButton look);

// "追加↓": what the form shows, written into every selected set.
struct ColourFormContents {
  std::string name;      // program text
  std::string skinFile;  // program text
  LookButton look = LookButton::Gradation;
};

// One opening of the editor, from its creation to its close. The list is
// edited in place; the bars' slots follow the sets they point at.
class ColourEditSession {
 public:
  // Opening: the list and every bar's slot are kept for Cancel; an empty
  // list gets one new set. `bar` is the bar the editor works for.
  // `layeredWindows`: whether transparent sets can be shown.
  explicit ColourEditSession(int bar, TIPlist6& list = ColourList(), bool layeredWindows = true);
  ~ColourEditSession();
  ColourEditSession(const ColourEditSession&) = delete;
  ColourEditSession& operator=(const ColourEditSession&) = delete;

  TIPlist6& List() { return list_; }
  int Bar() const { return bar_; }
  int Rows() const { return list_.Count; }
  // The set the controls show and the single-set edits write into.
  int Editing() const { return editing_; }
  ColourSet& Edited() { return list_.Item(editing_); }
  // The bar's set when the editor opened (0 when it was outside the list).
  int InitialRow() const;

  // A row became the edited set; a transparent set where such sets cannot
  // be shown gives way to the nearest earlier one that is not. Returns the
  // row edited now.
  int Select(int row);

  // Edits of the edited set.
  void SetColour(ColourField field, uint32_t colour);
  void SetLook(LookButton look);
  void SetMetallicPercent(int percent);  // 1-100, others ignored
  void SetEffect(int effect);            // 0-3, others ignored
  // Only while the set is a skin; false when nothing was written.
  bool SetSkinLayout(int layout);
  // A skin picture (program text, empty for none): the set becomes a skin.
  void SetSkinFile(const std::string& path);

  // Edits of every selected row; each returns the rows written. Names are
  // cut to 80 bytes (never half a character). A number that is not taken
  // (not a whole number, out of range) writes nothing and gives nothing.
  std::vector<int> SetName(const std::vector<int>& rows, std::string_view name);
  std::optional<std::vector<int>> SetRectangle(const std::vector<int>& rows, SkinRectField field,
                                               std::string_view text);
  std::optional<std::vector<int>> SetOffset(const std::vector<int>& rows, OffsetField field, std::string_view text);
  std::vector<int> ApplyForm(const std::vector<int>& rows, const ColourFormContents& form);

  // "新規": a set with the defaults at the end, edited now; returns its row.
  int New();
  // "複製": a copy of `row` at the end, edited now; its row, -1 when no such row.
  int Duplicate(int row);
  // "削除": the rows go, the following sets move up; an emptied list gets
  // one new set. Returns the row to select: the same position, or the last.
  int Delete(const std::vector<int>& rows);
  // "↑" / "↓": each selected set changes places with its neighbour; returns
  // the rows they now hold (empty when the first / last row is selected).
  std::vector<int> MoveUp(const std::vector<int>& rows);
  std::vector<int> MoveDown(const std::vector<int>& rows);

  // "インポート": a ".ncd" (with pictures) or ".nc2" merged into the list.
  ColourImportResult Import(const std::string& path);
  // "エクスポート": the rows (with their pictures) written to `path`.
  bool Export(const std::string& path, const std::vector<int>& rows);

  // "更新(&A)": the edited set becomes the bar's set (index and name).
  void ApplyToBar();

  // The bars whose set differs from the one they were last drawn with
  // (their slot moved to another set, or the set's record changed), and the
  // note that a bar has been drawn with its slot's set now.
  std::vector<int> BarsToRedraw();
  void Drawn(int bar);

  // Closing, once. OK: the list saved to "NewsCol.USR" and copied to
  // "NewsCol.NC2" (false when it could not be saved). Otherwise the list
  // and every bar's slot return to the opening; the file was never written.
  bool Finish(bool accepted);
  bool Finished() const { return finished_; }

 private:
  bool Valid(int row) const { return row >= 0 && row < list_.Count; }
  std::vector<int> ValidRows(const std::vector<int>& rows) const;
  void Swap(int a, int b);
  std::optional<ColourSet> SlotSet(int bar);
  // Moves every bar's slot by `newIndex` (old index -> new index, -1: gone).
  void FollowSets(const std::vector<int>& newIndex);

  TIPlist6& list_;
  int bar_;
  bool layered_;
  int editing_ = 0;
  bool finished_ = false;
  TIPlist6 snapshot_;
  struct SlotChoice {
    int set = 0;
    std::string name;
  };
  std::array<SlotChoice, kBarCount> slotsAtOpening_{};
  // What each bar was last drawn with.
  std::array<std::optional<ColourSet>, kBarCount> drawn_{};
};

}  // namespace lumetra
