/*
 * Runs one bar's auto-hide. Toggle flips the slot and FollowSlot turns the mode on or off from the
 * slot and the edge. One QTimer serves both the slide animation and the linger before hiding, and
 * frames_ tells the two apart. Pointer enter and leave start a slide out or a linger. A second
 * single-shot timer puts the stacking hint back once the left button is up.
 */
#include "ticker/bar_auto_hide.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <cmath>

#include "platform/user_prompt.h"
#include "ticker/bar_docking.h"
#include "ticker/bar_drag.h"
#include "ticker/bar_geometry.h"
#include "ticker/news_monitor.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

// A slide takes 6 frames of 15 ms, about 90 ms; a shown bar waits 600 ms with the pointer away
// before it collapses.
constexpr int kFrames = 6;
constexpr int kFrameMs = 15;
constexpr int kLingerMs = 600;

}  // namespace

// Both timers are children of the bar, and the bar is the context of each connection, so Qt
// deletes them and drops the lambdas along with the bar.
BarAutoHide::BarAutoHide(TNewsMonitor& bar) : bar_(bar) {
  timer_ = new QTimer(&bar);
  QObject::connect(timer_, &QTimer::timeout, &bar, [this] { Tick(); });
  stackingTimer_ = new QTimer(&bar);
  stackingTimer_->setSingleShot(true);
  // Interval 1 makes a start run the stacking tick on a later pass of the event loop, after the
  // relayout has been handled.
  stackingTimer_->setInterval(1);
  QObject::connect(stackingTimer_, &QTimer::timeout, &bar, [this] { StackingTick(); });
}

bool BarAutoHide::Toggle() {
  TickerBar& b = bar_.Bar();
  BarSlot& s = b.Slot();
  // An edge is claimed only when turning the mode on while docked; turning it off, or a floating
  // bar, just flips the slot.
  if (!s.AutoHide && b.Docked() && !autoHideEdges().Claim(bar_.Number(), b.Edge)) {
    platform::ShowMessage(kAutoHideTakenMessage, platform::PromptIcon::Error);
    return false;
  }
  s.AutoHide = !s.AutoHide;
  bar_.UpDateBarcl();
  return true;
}

void BarAutoHide::FollowSlot() {
  TickerBar& b = bar_.Bar();
  const bool wanted = b.Slot().AutoHide && b.Docked();
  if (wanted == on_) return;
  // The mode is on only if the claim succeeds; otherwise the bar gives its edge back.
  on_ = wanted && autoHideEdges().Claim(bar_.Number(), b.Edge);
  if (!on_) autoHideEdges().Release(bar_.Number());
  collapsed_ = false;
  bar_.Relayout();
  // A bar switched on without the pointer over it hides after the linger.
  if (on_ && !bar_.underMouse()) timer_->start(kLingerMs);
  stackingTimer_->start();
}

void BarAutoHide::Stop() {
  timer_->stop();
  stackingTimer_->stop();
}

void BarAutoHide::SetCollapsed(bool collapsed, bool animate) {
  if (!on_ || collapsed == collapsed_) return;
  collapsed_ = collapsed;
  const QRect placed = bar_.Docking().Placed();
  from_ = bar_.geometry();
  to_ = collapsed ? AutoHiddenRect(bar_.Edge(), placed) : placed;
  if (!animate) {
    bar_.setGeometry(to_);
    return;
  }
  frames_ = kFrames;
  timer_->start(kFrameMs);
}

void BarAutoHide::Tick() {
  if (frames_ > 0) {
    // Sliding in or out: geometry between the two rectangles.
    --frames_;
    // frames_ counts 5 down to 0, so p runs 1/6, 2/6 … 1, and the last frame lands exactly on to_.
    const double p = 1.0 - static_cast<double>(frames_) / kFrames;
    auto mix = [p](int a, int b) { return a + static_cast<int>(std::lround((b - a) * p)); };
    bar_.setGeometry(QRect(QPoint(mix(from_.left(), to_.left()), mix(from_.top(), to_.top())),
                           QPoint(mix(from_.right(), to_.right()), mix(from_.bottom(), to_.bottom()))));
    if (frames_ == 0) {
      timer_->stop();
      // Only a bar that slid out lingers; a collapsed one waits for PointerEntered.
      if (!collapsed_) timer_->start(kLingerMs);
    }
    return;
  }
  // Lingering while shown: hide again once the pointer has left.
  timer_->stop();
  if (!on_ || collapsed_) return;
  const bool busy =
      QApplication::activePopupWidget() || QGuiApplication::mouseButtons() != Qt::NoButton || bar_.Drag().Dragging();
  // Placed() is the full shown rectangle, so the pointer anywhere over where the bar stands keeps
  // it up.
  if (busy || bar_.Docking().Placed().contains(QCursor::pos())) {
    timer_->start(kLingerMs);
    return;
  }
  SetCollapsed(true, true);
}

void BarAutoHide::PointerEntered() {
  if (on_ && collapsed_) SetCollapsed(false, true);
}

void BarAutoHide::PointerLeft() {
  if (on_ && !collapsed_ && frames_ == 0) timer_->start(kLingerMs);
}

void BarAutoHide::StackingTick() {
  // While the left button is held, a move or resize may still be going on, so this checks again
  // every 50 ms.
  if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
    stackingTimer_->start(50);
    return;
  }
  bar_.Docking().ApplyStackingHint();
}

}  // namespace lumetra
