#pragma once
// The companion viewer (another program) asks a bar for one definition's
// headlines: the bar waits until neither the fetcher nor the patrol is busy,
// fetches that definition for the viewer, parses it, and tells the viewer's
// window that it is ready.
#include "platform/message_port.h"

class QTimer;

namespace lumetra {

class TNewsMonitor;

class BarViewerLink {
 public:
  explicit BarViewerLink(TNewsMonitor& bar);

  // The viewer's window as the bar last heard of it; 0: none.
  platform::WindowHandle Window() const { return window_; }
  // Message 1435.
  void RememberWindow(platform::WindowHandle window) { window_ = window; }
  // Message 1424: definition in the low word of wParam, the viewer's own
  // value in the high word, its window in lParam.
  void Request(platform::WParam wParam, platform::LParam lParam);
  void Stop();

 private:
  bool Busy() const;
  void WaitTick();
  void DoneTick();

  TNewsMonitor& bar_;
  platform::WindowHandle window_ = 0;
  int definition_ = -1;
  int value_ = 0;
  QTimer* waitTimer_;  // until the fetcher is free
  QTimer* doneTimer_;  // until the fetch has ended
};

}  // namespace lumetra
