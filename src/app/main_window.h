#pragma once
// TChirpels: the hidden main window. It is never shown; it owns the tray icon,
// creates every other window, and runs the start-up and the shutdown in their
// fixed order.
#include <QDeadlineTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "core/start_arguments.h"
#include "core/subsystem_ports.h"
#include "platform/handoff_channel.h"
#include "platform/message_port.h"

namespace lumetra {

class BackgroundWatchers;
class BarInteraction;
class BoardListRefresh;
class DefinitionTestWalk;
class HostedPluginRunner;
class ReadAhead;
class DialUpMonitor;
class ShellHub;
class THttpCheck;
class WatchWindows;

class TChirpels : public QWidget {
 public:
  struct StartOptions {
    std::string dataFolderOverride;  // --data-dir
    std::vector<std::string> arguments;
  };

  explicit TChirpels(StartOptions options);
  ~TChirpels() override;

  platform::WindowHandle Handle() const { return port_->Handle(); }
  StartArgumentSender& Arguments() { return *sender_; }

  // Synchronous start-up (run by the constructor).
  void FormCreate();
  // The window may close only once QuitAllowed is set.
  bool FormCloseQuery() const;
  // The shutdown sequence; runs once.
  void FormClose();
  // The tray's "終了する": ignored until the page-check window exists.
  void RequestExit();
  // SIGTERM and friends: as the end of the desktop session.
  void EndSession();

  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);

  // The windows of the other subsystems as the main window sees them, and the
  // tray icon, hot keys and message hub (shell_hub.h).
  SubsystemPorts& Ports() { return *ports_; }
  ShellHub& Shell() { return *shell_; }
  // The page-check window; null until the deferred start-up made it.
  THttpCheck* PageCheck() const { return pageCheck_.get(); }
  // The connection monitor (it keeps LocalAddress) and the background watchers.
  DialUpMonitor& DialUp() { return *dialUp_; }
  BackgroundWatchers& Watchers() { return *watchers_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnStartup();   // to_main::kStartUp
  void OnHandoff();   // to_main::kHandOff
  void OnCopyData(const platform::CopyData* data);
  void OpenHandedAddress(const std::string& address);
  // A definition or colour file from the command line or a second start,
  // imported into bar 0 as a dropped file is; kept until bar 0 exists.
  void ImportStartFile(const std::string& path);
  void WriteHandleFile();
  void CleanTemporaryFiles();
  // Read-aloud and the bars' sounds hook into the bar windows.
  void AttachVoiceToBars();
  void RegisterFileTypes();
  void StartCompanionHidden();
  void CloseCompanion();
  void CreatePageCheck();
  // 1028: the distribution page arrived in "newsurl.dat".
  void OnDefinitionSetReceived();
  void CreateDialUpMonitor();
  // LocalAddress changed: the tray's picture, the patrol and the mail check follow.
  void OnAddressChanged();
  // Processes messages until `until` (or the shutdown).
  void WaitProcessing(const QDeadlineTimer& until);

  static constexpr int kSplashMs = 3000;

  StartOptions options_;
  std::unique_ptr<platform::MessagePort> port_;
  std::unique_ptr<platform::HandoffServer> handoff_;
  std::unique_ptr<StartArgumentSender> sender_;
  std::unique_ptr<DialUpMonitor> dialUp_;  // before ports_: its port uses it
  std::unique_ptr<SubsystemPorts> ports_;
  std::unique_ptr<ShellHub> shell_;  // after ports_: it uses them until it goes
  std::unique_ptr<THttpCheck> pageCheck_;
  std::unique_ptr<BoardListRefresh> boardRefresh_;  // uses pageCheck_
  std::unique_ptr<DefinitionTestWalk> testWalk_;     // uses pageCheck_
  bool pageCheckCreated_ = false;  // the deferred start-up has reached the bars
  std::vector<std::string> pendingImports_;
  bool closed_ = false;
  std::unique_ptr<WatchWindows> watch_;
  std::unique_ptr<BarInteraction> barInteraction_;
  std::unique_ptr<HostedPluginRunner> plugins_;
  std::unique_ptr<ReadAhead> readAhead_;
  QDeadlineTimer splashEnd_;
  bool quietStart_ = false;  // no splash, no set-up wizard
  std::unique_ptr<BackgroundWatchers> watchers_;
};

}  // namespace lumetra
