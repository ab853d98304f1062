#include "ticker/bar_slide.h"

#include "platform/app_bar_ui.h"
#include "ticker/bar_docking.h"
#include "ticker/news_monitor.h"
#include "ticker/ticker_bar.h"

namespace lumetra {

void BarSlide::Begin(bool outwards, QPoint away) {
  if (outwards) {
    home_ = bar_.geometry().topLeft();
    edge_ = bar_.Edge();
    away_ = away;
  } else {
    bar_.show();
  }
  state_ = StartSlide(outwards);
  sliding_ = true;
}

bool BarSlide::Step() {
  if (!sliding_) return true;
  SlideStep(state_);
  // Above everything while it moves, released again at once.
  platform::SetStackingHint(&bar_, 1);
  bar_.move(SlidePosition(home_, away_, state_));
  platform::SetStackingHint(&bar_, 0);
  return state_.done;
}

void BarSlide::Finish() {
  sliding_ = false;
  if (state_.outwards) {
    // Hidden: an invisible floating window until the way back.
    hidden_ = true;
    bar_.hide();
    bar_.Docking().ApplyReservation();
  } else {
    hidden_ = false;
    bar_.Bar().Edge = edge_;
    bar_.move(home_);
    bar_.Relayout();
    bar_.Docking().ApplyReservation();
    bar_.Docking().ApplyStacking();
  }
}

}  // namespace lumetra
