#pragma once
// The bar's re-layout: the colour set and speed applied, the colours, the
// thickness across the bar, the ticker's place and text height, the bar put
// back onto a monitor, then shape, opacity and the reserved edge. Every look
// operation of the menu ends here. After a drag or a resize by the window
// manager a timer waits for the bounds to rest and the button to be up.
#include <QRect>
#include <QSize>

class QTimer;

namespace lumetra {

class TNewsMonitor;

class BarLayout {
 public:
  explicit BarLayout(TNewsMonitor& bar);

  // `force` skips the "nothing changed" shortcut of resizes.
  void Relayout(bool force = true);
  bool LayingOut() const { return layingOut_; }
  // The window manager resized or moved the bar.
  void Resized();
  void Moved();

  // "外枠".
  void ToggleOutline();
  // One (1), two (0) or three (2) lines: the dock sizes scale, the settings
  // are saved and the definition is drawn again.
  void SetLineMode(int lineMode);
  // The slot's colour set (chosen, edited or imported) is applied anew: the
  // dock sizes follow a switch into or out of the LED board, a fixed-size
  // skin floats, and the ticker is rebuilt.
  void ReapplyColourSet();
  void Stop();

 private:
  struct Memo {
    QSize size;
    bool tickerVisible = false;
    int style = -1;
    int fontH = -1;
    bool operator==(const Memo&) const = default;
  };
  void SettleTick();

  TNewsMonitor& bar_;
  QTimer* settleTimer_;  // Timer1
  QRect settleLast_;
  bool layingOut_ = false;
  Memo memo_;
};

}  // namespace lumetra
