#pragma once
// Where a bar is: the edge its Placement slot asks for, the rectangle it
// takes there (beside other programs' panels and the program's other bars on
// that edge) or floating, the edge it reserves on the desktop while docked,
// and its stacking among other windows.
#include <QRect>
#include <optional>

#include "core/bar_placement.h"
#include "ticker/bar_geometry.h"

class QScreen;

namespace lumetra {

class TNewsMonitor;

class BarDocking {
 public:
  explicit BarDocking(TNewsMonitor& bar) : bar_(bar) {}

  // TaskBarModeToEdge: applies the Placement slot to the edge; the floating
  // rectangle stays in the slot meanwhile.
  void ApplyPlacement();
  // "自動配置" ... "右側に配置": the four edge items do nothing while the skin
  // is fixed-size; the bar is laid out and its ticker rebuilt.
  void ChoosePlacement(BarPlacement placement);
  // UpDateBarcl: auto-hide and the reserved edge follow the slot (not while
  // the bar is dragged).
  void Reapply();

  // Where the bar is when shown (docked: its place at the edge).
  QRect Placed() const { return placed_; }
  void SetPlaced(const QRect& rect) { placed_ = rect; }
  // The place for a bar `thickness` thick at its edge, or floating (the
  // floating rectangle follows the thickness, a fixed skin its picture).
  QRect PlaceFor(int thickness);
  // The program's and other programs' bars between a monitor's edge and this bar.
  DockNeighbours NeighboursFor(BarEdge edge, const QRect& monitor) const;
  // The screen the bar is on (its placed rectangle, else its floating one).
  QScreen* Screen() const;
  QRect WorkArea() const;
  // The dock window type and the reserved strip follow the bar's state.
  void ApplyReservation();

  // WindowZorderSet: applies the ZOrder slot.
  void ApplyStacking();
  // "常に手前", "常に奥", "通常".
  void ChooseStacking(BarStacking stacking);
  // The lasting part of the stacking (after an auto-hide change).
  void ApplyStackingHint();
  // Bar 0's hot key: a bar raised or lowered once goes to the other side.
  void ToggleFrontBack();

 private:
  TNewsMonitor& bar_;
  QRect placed_;
  QRect reserved_;                    // the strut set now
  std::optional<BarEdge> reservedAt_; // the edge reserved now
  bool dockTyped_ = false;
  bool inFront_ = true;
};

}  // namespace lumetra
