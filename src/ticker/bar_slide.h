#pragma once
// The hide-all slide of one bar (the bar list steps every bar together): out
// to a point off the screen, where the bar becomes an invisible floating
// window, and back to the place and edge it had.
#include <QPoint>

#include "core/bar_placement.h"
#include "ticker/bar_geometry.h"

namespace lumetra {

class TNewsMonitor;

class BarSlide {
 public:
  explicit BarSlide(TNewsMonitor& bar) : bar_(bar) {}

  bool Sliding() const { return sliding_; }
  // Slid off the screen and hidden until the way back.
  bool Hidden() const { return hidden_; }
  // Where the bar was before it slid out.
  QPoint Home() const { return home_; }
  // Outwards towards `away`; back (away ignored) from where it went.
  void Begin(bool outwards, QPoint away);
  // One step; true when the bar arrived.
  bool Step();
  void Finish();

 private:
  TNewsMonitor& bar_;
  bool sliding_ = false;
  bool hidden_ = false;
  SlideState state_;
  QPoint home_, away_;
  BarEdge edge_ = BarEdge::Float;
};

}  // namespace lumetra
