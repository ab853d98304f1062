/*
 * Moves and resizes a bar with the pointer. Begin records the start and pauses the scroll thread's
 * layout, Continue previews the rectangle on each move, and End stores the result in the slot,
 * then lays out, reapplies the docking and restarts the ticker. A caption hit moves the bar and
 * may dock it at the edge under the pointer; any other hit resizes it.
 */
#include "ticker/bar_drag.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "ticker/bar_docking.h"
#include "ticker/light_str.h"
#include "ticker/news_monitor.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

void PauseForDrag(TickerBar& bar, bool paused) {
  // A bar without a scroll thread has nothing to pause.
  if (bar.Thread) bar.Thread->Pause[kPauseLayout] = paused;
}

void StoreFloating(BarSlot& s, const QRect& now) {
  // Right and bottom are stored as left plus width: a rectangle at (10,20) sized 300×24 stores 310
  // and 44.
  s.FloatLeft = now.left(), s.FloatTop = now.top();
  s.FloatRight = now.left() + now.width(), s.FloatBottom = now.top() + now.height();
}

}  // namespace

int BarDrag::HitTest(QPoint local) const {
  const TickerBar& b = bar_.Bar();
  const int hit = BarHitTest(local, bar_.size(), b.Slot().Alpha, b.Glass, bar_.LightStr1->MarginX);
  // On a docked bar the raw hit is turned into the code that fits its edge.
  return b.Docked() ? DockedHitCode(hit, b.Edge) : hit;
}

void BarDrag::Begin(int hit, QPoint global) {
  // A closed or sliding bar takes no drag, so Continue and End do nothing.
  if (bar_.Closed() || bar_.Sliding()) return;
  dragging_ = true;
  moved_ = false;
  hit_ = hit;
  edge_ = bar_.Edge();
  startGlobal_ = global;
  startRect_ = bar_.geometry();
  grabOffset_ = global - startRect_.topLeft();
  PauseForDrag(bar_.Bar(), true);
}

void BarDrag::Continue(QPoint global) {
  if (!dragging_) return;
  // Until the pointer travels the platform's drag distance nothing moves, and End then stores
  // nothing, so a click stays a click.
  if (!moved_ && (global - startGlobal_).manhattanLength() < QApplication::startDragDistance()) return;
  moved_ = true;
  TickerBar& b = bar_.Bar();
  const BarSlot& s = b.Slot();
  const int a = LineFactor(s.LineMode, bar_.SkinLook());
  if (hit_ != kHitCaption) {
    if (bar_.FixedSkin()) return;  // a fixed-size skin keeps its picture's size
    // A resize keeps at least 12 × the line factor each way.
    bar_.setGeometry(SizedRect(startRect_, hit_, global - startGlobal_, QSize(12 * a, 12 * a)));
    return;
  }
  QScreen* screen = QGuiApplication::screenAt(global);
  if (!screen) screen = bar_.Docking().Screen();
  const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  edge_ = EdgeForDragPoint(global, monitor, s.Placement, bar_.FixedSkin(), b.WeeklyTable);
  if (edge_ != BarEdge::Float) {
    // The preview uses the thickness stored for that edge's orientation.
    const int thickness = IsSideEdge(edge_) ? s.VertDockSize : s.HorzDockSize;
    bar_.setGeometry(DockedRect(edge_, monitor, bar_.Docking().NeighboursFor(edge_, monitor), thickness));
    return;
  }
  const QSize floating = bar_.FixedSkin() ? b.SkinPicture.size()
                                          : QSize(std::max(1, s.FloatRight - s.FloatLeft), std::max(1, s.FloatBottom - s.FloatTop));
  // A docked bar lifted off its edge takes its floating size under the pointer.
  const QPoint offset =
      b.Docked() ? QPoint(std::min(grabOffset_.x(), floating.width() / 2), floating.height() / 2) : grabOffset_;
  bar_.setGeometry(DraggedFloatRect(global, offset, floating));
}

void BarDrag::End(QPoint global) {
  if (!dragging_) return;
  // One last Continue puts the bar at the release point before it is stored.
  Continue(global);
  dragging_ = false;
  TickerBar& b = bar_.Bar();
  // The pause ends before the no-move return, so a plain click also resumes the scroll.
  PauseForDrag(b, false);
  if (!moved_) return;
  BarSlot& s = b.Slot();
  const QRect now = bar_.geometry();
  if (hit_ != kHitCaption) {
    if (b.Docked())
      (IsSideEdge(b.Edge) ? s.VertDockSize : s.HorzDockSize) = IsSideEdge(b.Edge) ? now.width() : now.height();
    else
      StoreFloating(s, now);
  } else {
    if (edge_ == BarEdge::Float) StoreFloating(s, now);
    // Stored so Screen() picks the monitor the bar was dropped on.
    bar_.Docking().SetPlaced(now);  // the monitor the bar was dropped on
    s.Placement = PlacementAfterDrag(edge_, s.Placement);
    b.Edge = edge_;
    // A bar that floats now gives its auto-hide edge back.
    if (!b.Docked()) autoHideEdges().Release(bar_.Number());
  }
  bar_.Relayout();
  bar_.UpDateBarcl();
  bar_.RestartTicker();
}

}  // namespace lumetra
