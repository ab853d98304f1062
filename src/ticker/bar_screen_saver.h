#pragma once
// The news screen saver hand-off: when it starts, the first bar writes bar
// 0's headlines where the screen saver reads them and the bars hide and hold
// their text; when it ends, each bar waits for the desktop's work area to
// come back, shows itself again, and resumes (from the headline the screen
// saver reached). The screen-saver watcher also tells each bar while any
// screen saver runs; the text then stands still.
#include <QElapsedTimer>
#include <QRect>

#include "platform/message_port.h"

class QTimer;

namespace lumetra {

class TNewsMonitor;

class BarScreenSaver {
 public:
  explicit BarScreenSaver(TNewsMonitor& bar);

  bool Hidden() const { return hidden_; }
  // Messages 1225 (every bar at once) and 1226 (this bar alone).
  void Started(bool thisBarOnly);
  // Message 1227; `showIndex` is the headline to go on from.
  void Ended(platform::WParam showIndex);
  void Stop();
  // The screen-saver watcher: a screen saver runs (or no longer does).
  void SetSaverRunning(bool running);
  bool SaverRunning() const { return saverRunning_; }

 private:
  void Hide();
  void Tick();
  void ApplyPause();

  TNewsMonitor& bar_;
  bool hidden_ = false;
  bool saverRunning_ = false;
  QRect before_;
  QTimer* timer_;
  QElapsedTimer waited_;
  platform::WParam showIndex_ = 0;
};

}  // namespace lumetra
