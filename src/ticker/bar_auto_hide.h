#pragma once
// Auto-hide at a docked edge: only one bar per edge may hide itself; a hidden
// bar shrinks to a thin strip, slides out when the pointer comes onto the
// strip and back once the pointer has left it for a while. After every
// change the stacking is applied again once the button is up.
#include <QRect>

class QTimer;

namespace lumetra {

class TNewsMonitor;

class BarAutoHide {
 public:
  explicit BarAutoHide(TNewsMonitor& bar);

  // In effect: docked, asked for, and the edge was free.
  bool On() const { return on_; }
  // Only the strip shows.
  bool Collapsed() const { return collapsed_; }
  // Sliding in or out just now.
  bool Animating() const { return frames_ > 0; }
  // "自動的に隠す": false when another bar already hides at the edge (the
  // message has been shown and nothing changed).
  bool Toggle();
  // Follows the AutoHide slot and the edge: claims or gives back the edge
  // and lays the bar out afresh when that changed.
  void FollowSlot();
  void PointerEntered();
  void PointerLeft();
  void Stop();

 private:
  void SetCollapsed(bool collapsed, bool animate);
  void Tick();
  void StackingTick();

  TNewsMonitor& bar_;
  QTimer* timer_;          // the slide's frames, and the linger while shown
  QTimer* stackingTimer_;  // Timer11
  bool on_ = false;
  bool collapsed_ = false;
  int frames_ = 0;
  QRect from_, to_;
};

}  // namespace lumetra
