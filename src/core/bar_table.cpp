/*
 * Builds the six default bar slots, turns stored placement and stacking numbers back into enums,
 * and keeps the one live table that bars() returns.
 */
#include "core/bar_table.h"

#include "platform/sjis_text.h"

namespace lumetra {

BarTable DefaultBarTable() {
  using S = BarStacking;
  using P = BarPlacement;
  static const S kZOrder[kBarCount] = {S::FrontOnce, S::Bottom, S::Bottom, S::FrontOnce, S::FrontOnce, S::FrontOnce};
  static const P kPlacement[kBarCount] = {P::Bottom, P::Automatic, P::Automatic, P::Automatic, P::Right, P::Left};
  static const int kColourSet[kBarCount] = {14, 19, 18, 14, 14, 14};
  // Bar 1 starts with definition -1, so its definition is chosen when the bar is created.
  static const int kDefinition[kBarCount] = {0, -1, 0, 0, 0, 0};
  BarTable table;
  for (int i = 0; i < kBarCount; ++i) {
    BarSlot& s = table[i];
    s.FontName = SJ("ＭＳ ゴシック");
    s.VerticalFontName = SJ("@ＭＳ ゴシック");
    s.ZOrder = kZOrder[i];
    s.Placement = kPlacement[i];
    s.ColourSet = kColourSet[i];
    s.Definition = kDefinition[i];
    // Floating bars that start together do not cover one another.
    s.FloatTop += 32 * i;
    // Bar 3 thus floats at top 216 and bottom 237, which is 96 below bar 0.
    s.FloatBottom += 32 * i;
  }
  return table;
}

std::optional<BarPlacement> PlacementFromStored(int value) {
  // Values outside 0 to 5 give nullopt, so the caller keeps the slot's current placement; a stored
  // 7, for instance, changes nothing.
  if (value < Stored(BarPlacement::Automatic) || value > Stored(BarPlacement::Right)) return std::nullopt;
  return static_cast<BarPlacement>(value);
}

std::optional<BarStacking> StackingFromStored(int value) {
  if (value < Stored(BarStacking::FrontOnce) || value > Stored(BarStacking::BackOnce)) return std::nullopt;
  return static_cast<BarStacking>(value);
}

BarTable& bars() {
  static BarTable table = DefaultBarTable();
  return table;
}

}  // namespace lumetra
