#pragma once
// The two optional watchers of the shell. The screen-saver watcher looks
// once a second whether a screen saver runs (a program whose file name ends
// in ".scr", the desktop's screen saver over D-Bus, the X server's own) and
// holds every bar's text still meanwhile; the desktop's word also takes
// effect at once. The banner closer looks once a second for a browser's
// small pop-up window and closes it. Each runs only while its setting is on;
// both do their work on the user-interface thread.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace lumetra {

namespace platform {
class DesktopScreenSaver;
}

// Where the watchers act; the main window fills them with the bars and the
// desktop's windows, tests with their own.
struct WatcherTargets {
  std::function<bool()> anyBar;
  std::function<void(bool running)> setSaverRunning;  // on every existing bar
  std::function<bool()> screenSaverRunning;            // the process and X tests
  std::function<void(int bannerHeight)> closeBanner;   // one look at the windows
};

// The targets of the real program: its bars, this machine's processes, the
// X server and its windows.
WatcherTargets DesktopWatcherTargets();

class BackgroundWatchers : public QObject {
 public:
  // `desktopBus`: the session bus's address for the desktop's screen saver
  // (empty: the session's own bus, when it has one).
  explicit BackgroundWatchers(WatcherTargets targets, const std::string& desktopBus = {}, int periodMs = 1000);
  ~BackgroundWatchers() override;

  // Starts or stops each watcher as its setting now says.
  void Apply();
  // Shutdown: both end.
  void Stop();
  bool ScreenSaverWatcherRunning() const { return saver_.isActive(); }
  bool BannerCloserRunning() const { return banner_.isActive(); }

  // One look of each (the timers' work).
  void ScreenSaverCheck();
  void BannerCheck();

 private:
  WatcherTargets targets_;
  std::string desktopBus_;
  std::unique_ptr<platform::DesktopScreenSaver> desktop_;
  QTimer saver_;
  QTimer banner_;
  bool checking_ = false;
};

}  // namespace lumetra
