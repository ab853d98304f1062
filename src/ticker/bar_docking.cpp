/*
 * Works out and applies a bar's place. ApplyPlacement maps the Placement slot to an edge. PlaceFor
 * turns edge and thickness into a rectangle: docked beside other programs' reservations and the
 * program's own bars, or floating from the slot's rectangle. ApplyReservation keeps the window's
 * dock type and desktop strut in step with the placed rectangle and the auto-hide state, so
 * Reapply runs FollowSlot first. Stacking maps the ZOrder slot to a platform hint, plus a raise or
 * lower for some settings.
 */
#include "ticker/bar_docking.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "platform/app_bar_ui.h"
#include "ticker/bar_auto_hide.h"
#include "ticker/bar_drag.h"
#include "ticker/bar_list.h"
#include "ticker/bar_screen_saver.h"
#include "ticker/bar_slide.h"
#include "ticker/news_monitor.h"
#include "ticker/ticker_bar.h"

namespace lumetra {

void BarDocking::ApplyPlacement() {
  TickerBar& b = bar_.Bar();
  const BarEdge edge = EdgeForPlacement(b.Slot().Placement, b.WeeklyTable, bar_.FixedSkin());
  // Before the first show the edge is always written, even when unchanged; afterwards an unchanged
  // edge needs nothing.
  if (edge == b.Edge && bar_.ShownOnce()) return;
  b.Edge = edge;
  if (!b.Docked()) autoHideEdges().Release(bar_.Number());
}

void BarDocking::ChoosePlacement(BarPlacement placement) {
  BarSlot& s = bar_.Bar().Slot();
  const BarPlacement chosen = lumetra::ChoosePlacement(s.Placement, placement, bar_.FixedSkin());
  // The shared chooser returns something else when it refuses the request, and then the slot, the
  // layout and the ticker stay as they were.
  if (chosen != placement) return;  // a fixed-size skin floats
  s.Placement = chosen;
  // The edge is set first so Relayout sizes for it, Reapply then reserves the new rectangle, and
  // the ticker is rebuilt last for the new shape.
  ApplyPlacement();
  bar_.Relayout();
  Reapply();
  bar_.RestartTicker();
}

void BarDocking::Reapply() {
  // Skipped while dragging, because End calls UpDateBarcl once the drop is stored, and after
  // close.
  if (bar_.Drag().Dragging() || bar_.Closed()) return;
  bar_.AutoHide().FollowSlot();
  ApplyReservation();
}

QScreen* BarDocking::Screen() const {
  const BarSlot& s = bar_.Bar().Slot();
  // Before anything is placed, placed_ is invalid and the slot's floating rectangle picks the
  // screen; a centre on no screen falls back to the primary one.
  const QRect ref =
      placed_.isValid() ? placed_ : QRect(QPoint(s.FloatLeft, s.FloatTop), QPoint(s.FloatRight, s.FloatBottom));
  QScreen* screen = QGuiApplication::screenAt(ref.center());
  return screen ? screen : QGuiApplication::primaryScreen();
}

QRect BarDocking::WorkArea() const {
  QScreen* screen = Screen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

DockNeighbours BarDocking::NeighboursFor(BarEdge edge, const QRect& monitor) const {
  DockNeighbours n;
  // All of the program's bars are left out of the other windows' reservations, since the loop
  // below counts them itself.
  std::vector<QWidget*> own;
  for (int i = 0; i < kBarCount; ++i)
    if (TNewsMonitor* other = NewsMonitorOf(i)) own.push_back(other);
  QSize root = platform::DesktopRootSize();
  if (root.isEmpty() && QGuiApplication::primaryScreen())
    root = QGuiApplication::primaryScreen()->virtualGeometry().size();
  n.others = platform::ReachIntoMonitor(monitor, root, platform::OtherWindowsReservations(own));
  for (int i = 0; i < kBarCount; ++i) {
    TNewsMonitor* other = NewsMonitorOf(i);
    // Only bars really taking room at an edge count: hidden, auto-hiding or slid-away bars leave
    // it free.
    if (!other || other == &bar_ || !other->isVisible() || other->AutoHide().On() || other->Slide().Hidden()) continue;
    const BarEdge otherEdge = other->Edge();
    const QRect otherPlace = other->Docking().Placed();
    if (!IsDockedEdge(otherEdge) || !monitor.contains(otherPlace.center())) continue;
    const int thickness = IsSideEdge(otherEdge) ? otherPlace.width() : otherPlace.height();
    // Lower-numbered bars on the same edge sit between it and this bar: bar 0 30 px high at the
    // top puts bar 2 at the top 30 px down. Top and bottom bars shorten bars on the sides.
    if (otherEdge == edge && i < bar_.Number()) n.ownBefore += thickness;
    if (IsSideEdge(edge) && otherEdge == BarEdge::Top) n.ownTop += thickness;
    if (IsSideEdge(edge) && otherEdge == BarEdge::Bottom) n.ownBottom += thickness;
  }
  return n;
}

QRect BarDocking::PlaceFor(int thickness) {
  TickerBar& b = bar_.Bar();
  BarSlot& s = b.Slot();
  if (b.Docked()) {
    QScreen* screen = Screen();
    const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // An auto-hidden bar lies at the very edge, where the pointer finds it.
    const DockNeighbours n = bar_.AutoHide().On() ? DockNeighbours{} : NeighboursFor(b.Edge, monitor);
    return DockedRect(b.Edge, monitor, n, thickness);
  }
  if (bar_.FixedSkin()) {
    const QSize picture = b.SkinPicture.size();
    int left = s.FloatLeft, top = s.FloatTop;
    // Anchors apply only before the first show: AnchorRight 1000 with a picture 200 wide gives
    // left 800; after that the stored corner holds.
    if (!bar_.ShownOnce()) {
      if (s.RightFit && s.AnchorRight != kUnknownAnchor) left = s.AnchorRight - picture.width();
      if (s.BottomFit && s.AnchorBottom != kUnknownAnchor) top = s.AnchorBottom - picture.height();
    }
    // The slot is rewritten so its floating rectangle matches the picture exactly.
    s.FloatLeft = left, s.FloatTop = top;
    s.FloatRight = left + picture.width(), s.FloatBottom = top + picture.height();
    return QRect(QPoint(left, top), picture);
  }
  // A plain floating bar keeps its top, left and width; only its bottom follows the thickness, and
  // the width is at least 1.
  s.FloatBottom = s.FloatTop + thickness;
  return QRect(s.FloatLeft, s.FloatTop, std::max(1, s.FloatRight - s.FloatLeft), thickness);
}

void BarDocking::ApplyReservation() {
  const TickerBar& b = bar_.Bar();
  const bool docked = b.Docked() && !bar_.Slide().Hidden() && !bar_.Closed();
  // Not yet shown counts as visible, so the strip is reserved before the first show.
  const bool reserve = docked && !bar_.AutoHide().On() && !bar_.ScreenSaver().Hidden() &&
                       (bar_.isVisible() || !bar_.ShownOnce());
  // The window type is sent only when it changes, which limits the hide/show below to those
  // changes.
  if (docked != dockTyped_) {
    platform::SetDockWindowType(&bar_, docked);
    dockTyped_ = docked;
    // Window managers read the type when a window is mapped.
    if (bar_.isVisible() && !bar_.Closed() && platform::AppBarsAvailable()) {
      bar_.hide();
      bar_.show();
    }
  }
  if (reserve) {
    // The strut is sent again only when the rectangle or the edge moved.
    if (reserved_ != placed_ || reservedAt_ != b.Edge) {
      platform::SetDockReservation(&bar_, static_cast<platform::DockEdge>(b.Edge), placed_);
      reserved_ = placed_;
      reservedAt_ = b.Edge;
    }
  } else if (reservedAt_) {
    platform::ClearDockReservation(&bar_);
    reserved_ = QRect();
    reservedAt_.reset();
  }
}

void BarDocking::ApplyStacking() {
  switch (bar_.Bar().Slot().ZOrder) {
    // Front and back once use the normal hint with a single raise or lower; inFront_ records
    // which, for ToggleFrontBack.
    case BarStacking::FrontOnce:
      platform::SetStackingHint(&bar_, 0);
      bar_.raise();
      inFront_ = true;
      break;
    case BarStacking::BackOnce:
      platform::SetStackingHint(&bar_, 0);
      bar_.lower();
      inFront_ = false;
      break;
    case BarStacking::Topmost:
      platform::SetStackingHint(&bar_, 1);
      bar_.raise();
      break;
    case BarStacking::Bottom:
      platform::SetStackingHint(&bar_, 2);
      bar_.lower();
      break;
    // Normal only resets the hint and leaves the window where it is in the stack.
    case BarStacking::Normal: platform::SetStackingHint(&bar_, 0); break;
  }
}

void BarDocking::ChooseStacking(BarStacking stacking) {
  bar_.Bar().Slot().ZOrder = stacking;
  ApplyStacking();
}

// Uses the same mapping as ApplyStacking but never raises or lowers, so a bar raised or lowered
// once keeps its place.
void BarDocking::ApplyStackingHint() {
  const BarStacking z = bar_.Bar().Slot().ZOrder;
  platform::SetStackingHint(&bar_, z == BarStacking::Topmost ? 1 : (z == BarStacking::Bottom ? 2 : 0));
}

void BarDocking::ToggleFrontBack() {
  const BarStacking z = bar_.Bar().Slot().ZOrder;
  // Only the once settings toggle; the lasting ones would fight the hint.
  if (z != BarStacking::FrontOnce && z != BarStacking::BackOnce) return;
  if (inFront_)
    bar_.lower();
  else
    bar_.raise();
  inFront_ = !inFront_;
}

}  // namespace lumetra
