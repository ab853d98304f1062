/*
 * Runs two periodic checks on the Qt event loop: one tells every bar whether a screen saver is on,
 * the other closes small browser pop-up windows. DesktopWatcherTargets binds the checks to the
 * real bars and platform calls, while BackgroundWatchers owns the two timers and the desktop's
 * screen-saver listener. Apply has to be called after each settings change, since only it starts
 * or stops the timers and the listener. ScreenSaverCheck is entered both from its timer and from
 * the listener's change handler.
 */
#include "app/background_watchers.h"

#include "core/bar_table.h"
#include "core/settings.h"
#include "platform/screen_saver_state.h"
#include "platform/sjis_text.h"
#include "platform/top_windows_ui.h"
#include "ticker/bar_list.h"
#include "ticker/bar_screen_saver.h"
#include "ticker/news_monitor.h"

namespace lumetra {

WatcherTargets DesktopWatcherTargets() {
  WatcherTargets t;
  t.anyBar = [] {
    // Empty slots are skipped, so the answer is false only when no slot has a monitor.
    for (int n = 0; n < kBarCount; ++n)
      if (NewsMonitorOf(n)) return true;
    return false;
  };
  t.setSaverRunning = [](bool running) {
    for (int n = 0; n < kBarCount; ++n)
      if (TNewsMonitor* bar = NewsMonitorOf(n)) bar->ScreenSaver().SetSaverRunning(running);
  };
  t.screenSaverRunning = [] { return platform::ScreenSaverProcessRunning() || platform::X11ScreenSaverOn(); };
  t.closeBanner = [](int height) {
    platform::FindOrCloseWindows("Netscape", platform::WindowSearch::CloseBrowserBanner, height);
  };
  return t;
}

BackgroundWatchers::BackgroundWatchers(WatcherTargets targets, const std::string& desktopBus, int periodMs)
    : targets_(std::move(targets)), desktopBus_(desktopBus) {
  saver_.setInterval(periodMs);
  banner_.setInterval(periodMs);
  connect(&saver_, &QTimer::timeout, this, [this] { ScreenSaverCheck(); });
  connect(&banner_, &QTimer::timeout, this, [this] { BannerCheck(); });
}

BackgroundWatchers::~BackgroundWatchers() { Stop(); }

void BackgroundWatchers::Apply() {
  const Settings& s = settings();
  // The listener is created anew on each start, because stopping the watcher destroys it.
  if (s.ScrCheckGo2 && !saver_.isActive()) {
    if (!desktop_) {
      // The desktop tells when its screen saver starts: no need to wait for the next look.
      desktop_ = std::make_unique<platform::DesktopScreenSaver>(desktopBus_);
      desktop_->SetChangedHandler([this] { ScreenSaverCheck(); });
    }
    saver_.start();
    // An immediate look, so the bars learn the state without waiting a full period.
    ScreenSaverCheck();
  } else if (!s.ScrCheckGo2 && saver_.isActive()) {
    saver_.stop();
    // Dropping the listener also ends its change notifications.
    desktop_.reset();
    // The bars are not left standing still.
    if (targets_.setSaverRunning) targets_.setSaverRunning(false);
  }
  if (s.BunnerCloseGo_ && !banner_.isActive())
    banner_.start();
  else if (!s.BunnerCloseGo_ && banner_.isActive())
    banner_.stop();
}

// Also run by the destructor, so no timer or listener outlives the object.
void BackgroundWatchers::Stop() {
  saver_.stop();
  banner_.stop();
  desktop_.reset();
}

void BackgroundWatchers::ScreenSaverCheck() {
  // A call made while a check is in progress returns at once.
  if (checking_) return;
  // With no bar there is nothing to hold still, so the platform tests are skipped.
  if (!settings().ScrCheckGo2 || !targets_.anyBar || !targets_.anyBar()) return;
  checking_ = true;
  // The listener is asked first; the process and X tests run only when it is absent or reports no
  // screen saver.
  const bool running = (desktop_ && desktop_->Active()) || (targets_.screenSaverRunning && targets_.screenSaverRunning());
  if (targets_.setSaverRunning) targets_.setSaverRunning(running);
  checking_ = false;
}

void BackgroundWatchers::BannerCheck() {
  // The setting is read again on every look, so a direct call does nothing while it is off.
  if (!settings().BunnerCloseGo_ || !targets_.closeBanner) return;
  targets_.closeBanner(settings().BunnerCloseHeight);
}

}  // namespace lumetra
