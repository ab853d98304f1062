#pragma once
// Moving and sizing a bar by the pointer: the hit test of its frame band, a
// drag that docks the bar at the edge the pointer comes near or floats it
// under the pointer, and sizing from the band (a docked bar only from its
// inner edge). The layout runs once the drag ends.
#include <QPoint>
#include <QRect>

#include "core/bar_placement.h"
#include "ticker/bar_geometry.h"

namespace lumetra {

class TNewsMonitor;

class BarDrag {
 public:
  explicit BarDrag(TNewsMonitor& bar) : bar_(bar) {}

  // WM_NCHITTEST for a point in bar coordinates.
  int HitTest(QPoint local) const;
  // The frame was grabbed with hit code `hit` at the screen point; the drag
  // runs until Continue/End say otherwise.
  void Begin(int hit, QPoint global);
  void Continue(QPoint global);
  void End(QPoint global);
  bool Dragging() const { return dragging_; }
  // The pointer has moved far enough for the press to count as a drag.
  bool Moved() const { return moved_; }

 private:
  TNewsMonitor& bar_;
  bool dragging_ = false;
  bool moved_ = false;
  int hit_ = kHitCaption;
  BarEdge edge_ = BarEdge::Float;
  QPoint startGlobal_;
  QRect startRect_;
  QPoint grabOffset_;
};

}  // namespace lumetra
