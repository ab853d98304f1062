#pragma once
// The pointer over a bar beyond moving and sizing it. The bar window drags
// itself (its frame's business) and hands every mouse event, in bar
// coordinates, to the handler the interaction layer installs: headlines
// under the pointer, hints, opening, the menu, the auto-move dodge. Without a
// handler a bar only drags.
class QMouseEvent;

namespace lumetra {

class BarInputHandler {
 public:
  virtual ~BarInputHandler() = default;
  // A press; on a left press the bar has begun its drag already.
  virtual void Pressed(const QMouseEvent& event) = 0;
  // A move while the bar is not being dragged.
  virtual void Moved(const QMouseEvent& event) = 0;
  // A release; `dragged` tells that the press moved the bar or its size.
  virtual void Released(const QMouseEvent& event, bool dragged) = 0;
  virtual void DoubleClicked(const QMouseEvent& event) = 0;
  // Message 1232: the text holds still while the pointer rests on the bar.
  virtual void RestRequested() = 0;
  // The text moved on under the pointer, which is over the bar: what the
  // pointer shows (its hint) follows the headline now under it.
  virtual void StripMoved() {}
  // The bar is closing: anything that moved it puts it back first, so that
  // its place is saved as the user left it.
  virtual void Closing() = 0;
};

}  // namespace lumetra
