#include "ticker/bar_screen_saver.h"

#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/runtime_folder.h"
#include "ticker/bar_attachments.h"
#include "ticker/bar_docking.h"
#include "ticker/bar_list.h"
#include "ticker/light_str.h"
#include "ticker/news_monitor.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

// Bar 0's headlines from its current one on, trimmed, one a line.
void WriteHeadlinesForTheSaver() {
  TNewsMonitor* bar0 = NewsMonitorOf(0);
  if (!bar0) return;
  const std::vector<std::string>& lines = bar0->LightStr1->ShowStrings();
  std::string text;
  for (int i = std::max(1, bar0->LightStr1->ShowIndex()); i + 1 < static_cast<int>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    const size_t b = line.find_first_not_of(' '), e = line.find_last_not_of(' ');
    text += (b == std::string::npos ? std::string() : line.substr(b, e - b + 1)) + "\r\n";
  }
  platform::WriteFileAtomically(platform::JoinPath(platform::SystemFolder(), "newssaver.txt"), text);
}

}  // namespace

BarScreenSaver::BarScreenSaver(TNewsMonitor& bar) : bar_(bar) {
  timer_ = new QTimer(&bar);
  timer_->setSingleShot(true);
  QObject::connect(timer_, &QTimer::timeout, &bar, [this] { Tick(); });
}

void BarScreenSaver::Started(bool thisBarOnly) {
  // The first existing bar hands bar 0's headlines to the news screen saver.
  int first = -1;
  for (int i = 0; i < kBarCount && first < 0; ++i)
    if (BarWindowExists(i)) first = i;
  if (first == bar_.Number()) WriteHeadlinesForTheSaver();
  if (thisBarOnly) {
    Hide();
    return;
  }
  for (int i = 0; i < kBarCount; ++i)
    if (TNewsMonitor* bar = NewsMonitorOf(i)) bar->ScreenSaver().Hide();
  if (NewsMonitorOf(0) && barAttachments().screenSaverStarted) barAttachments().screenSaverStarted();
}

void BarScreenSaver::Hide() {
  if (hidden_) return;
  before_ = bar_.geometry();
  hidden_ = true;
  ApplyPause();
  bar_.hide();
  bar_.Docking().ApplyReservation();
}

void BarScreenSaver::Ended(platform::WParam showIndex) {
  if (!hidden_) return;
  showIndex_ = showIndex;
  waited_.start();
  Tick();
}

void BarScreenSaver::Stop() { timer_->stop(); }

void BarScreenSaver::Tick() {
  if (!hidden_ || bar_.Closed()) return;
  // The work area comes back a moment after the screen saver ends.
  const QRect work = bar_.Docking().Screen() ? bar_.Docking().WorkArea() : QRect();
  const QRect was = before_;
  const bool back = was.right() <= work.right() + 100 && was.bottom() <= work.bottom() + 100;
  if (!back && waited_.elapsed() < 5000) {
    timer_->start(100);
    return;
  }
  hidden_ = false;
  bar_.show();
  bar_.Docking().ApplyReservation();
  TLightStr& t = *bar_.LightStr1;
  const int count = static_cast<int>(t.ShowStrings().size());
  if (showIndex_ > 1 && static_cast<int>(showIndex_) < count) t.SetShowIndex(static_cast<int>(showIndex_));
  ApplyPause();
}

void BarScreenSaver::SetSaverRunning(bool running) {
  // Applied every time: a scroll thread made anew since starts unpaused.
  saverRunning_ = running;
  ApplyPause();
}

void BarScreenSaver::ApplyPause() {
  // Hidden for the news screen saver, or any screen saver running: the text stands.
  if (TScrollThread* thread = bar_.Bar().Thread) thread->Pause[kPauseScreenSaver] = hidden_ || saverRunning_;
}

}  // namespace lumetra
