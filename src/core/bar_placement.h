#pragma once
// Where a bar sits and how it stacks, as named states. The numbers behind
// them are the ones the settings file stores ("NewsMonitorTaskBarMode",
// "NewsMonitorZoder_2") and the application-bar base uses for its edges;
// they are met only where those are read and written (FromStored / Stored).
#include <optional>

namespace lumetra {

// The edge a bar is docked to, or none.
enum class BarEdge { Left = 0, Top = 1, Right = 2, Bottom = 3, Unknown = 4, Float = 5 };

constexpr bool IsDockedEdge(BarEdge edge) {
  return edge == BarEdge::Left || edge == BarEdge::Top || edge == BarEdge::Right || edge == BarEdge::Bottom;
}
// Docked left or right: the text runs downwards.
constexpr bool IsSideEdge(BarEdge edge) { return edge == BarEdge::Left || edge == BarEdge::Right; }

// The Placement slot: the menu's "自動配置" ... "右側に配置".
enum class BarPlacement { Automatic = 0, Free = 1, Top = 2, Bottom = 3, Left = 4, Right = 5 };

// One of the four edge placements (not automatic, not free).
constexpr bool AtAnEdge(BarPlacement placement) {
  return placement != BarPlacement::Automatic && placement != BarPlacement::Free;
}

// The ZOrder slot: "常に手前" (Topmost), "常に奥" (Bottom), "通常" (Normal);
// FrontOnce and BackOnce raise or lower the bar once when it is shown.
enum class BarStacking { FrontOnce = 0, Topmost = 1, Bottom = 2, Normal = 3, BackOnce = 4 };

// The stored numbers. A number the program does not know keeps the slot as
// it was (nullopt), as a missing value does.
std::optional<BarPlacement> PlacementFromStored(int value);
std::optional<BarStacking> StackingFromStored(int value);
constexpr int Stored(BarPlacement placement) { return static_cast<int>(placement); }
constexpr int Stored(BarStacking stacking) { return static_cast<int>(stacking); }

}  // namespace lumetra
