#pragma once
// The pointer over a bar (installed on each bar as its BarInputHandler):
// the headline and address under the pointer, the hint and the pointer's
// shape, opening a headline by double click, single click or a press that
// rests, the list of what the bar opened, the menu on a right press, and the
// auto-move dodge of a floating bar. Popups that follow the pointer (the
// read-ahead popup, the picture popup) attach as HeadlinePointerListeners.
#include <QPoint>
#include <QRect>
#include <deque>
#include <optional>
#include <string>

#include "interaction/pointer_rules.h"
#include "ticker/bar_input.h"

class QTimer;

namespace lumetra {

class TNewsMonitor;

// Follows the pointer over every bar's headlines.
class HeadlinePointerListener {
 public:
  virtual ~HeadlinePointerListener() = default;
  // The pointer came to a headline whose address is neither the one it was
  // on before nor the one last opened (never on a weather definition).
  virtual void HeadlinePointed(TNewsMonitor& bar, const std::string& url, const std::string& headline) = 0;
  // Any press on the bar: what the pointer brought up goes.
  virtual void BarPressed(TNewsMonitor& bar) = 0;
};
// Listeners are not owned; each removes itself before it goes.
void AddHeadlinePointerListener(HeadlinePointerListener* listener);
void RemoveHeadlinePointerListener(HeadlinePointerListener* listener);

class BarPointer final : public BarInputHandler {
 public:
  explicit BarPointer(TNewsMonitor& bar);
  ~BarPointer() override;

  void Pressed(const QMouseEvent& event) override;
  void Moved(const QMouseEvent& event) override;
  void Released(const QMouseEvent& event, bool dragged) override;
  void DoubleClicked(const QMouseEvent& event) override;
  void RestRequested() override;
  void StripMoved() override;
  void Closing() override { EndDodge(); }

  // The headline and address under a screen point.
  UrlHit UrlAt(QPoint global) const;
  // The same for the point's coordinate along the strip alone (the across
  // coordinate taken from the ticker's middle).
  UrlHit UrlAlong(QPoint global) const;
  // Opens an address in the browser and remembers it with its headline.
  // `definition`: the definition it belongs to (default: the bar's own).
  void OpenHeadline(const std::string& url, const std::string& headline = {}, std::optional<int> definition = {});
  // What the bar opened, newest first.
  const std::deque<OpenedHeadline>& Opened() const { return opened_; }
  // The auto-move dodge is in effect (the bar left its place, or hid).
  bool Dodging() const;

 private:
  void PointerMove(QPoint local, QPoint global, Qt::KeyboardModifiers modifiers);
  // The hint and pointer shape for what lies under `global`; a hint on show
  // follows (or goes) when that changed.
  void ShowHint(QPoint global, const UrlHit& hit);
  void OpenUnderPointer(QPoint global);
  std::string LineText(int index) const;
  void Pressing();
  void RestTick();
  void DodgePointer();
  void ReturnTick();
  void EndDodge();

  TNewsMonitor& bar_;
  QTimer* restTimer_;    // Timer4: a press that rests opens its headline
  QTimer* returnTimer_;  // Timer2: the auto-move return
  AutoMoveCounter autoMove_;
  QRect beforeDodge_;
  bool dodgeHidden_ = false;
  SingleClickOpener singleClick_;
  HintFollower hint_;
  std::optional<QPoint> pointer_;  // where the pointer was last seen over the headlines
  std::string lastPointedUrl_;
  std::string lastClickedUrl_;
  std::deque<OpenedHeadline> opened_;
};

// The bar's pointer (installed when the bar has none of this kind yet).
BarPointer& PointerOf(TNewsMonitor& bar);

}  // namespace lumetra
