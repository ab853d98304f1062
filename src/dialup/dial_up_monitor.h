#pragma once
// The connection monitor without its window: it keeps `LocalAddress`
// current for everyone, dials the phone-book entries (the remote-access
// service's connection profiles) when the mail check or the patrol needs
// the line, retries failed dials, hangs up after the set idle time, and
// holds what the window "メールモニター" shows. Everything is driven by
// events (the service's and the kernel's reports, the mail check, the
// patrol); its own timer runs only while a dial or a countdown is under way.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "dialup/protocol_trail.h"
#include "platform/remote_access.h"

namespace lumetra {

class LocalAddressKeeper;

// Time limits and the LAN test's host; tests shorten and change them.
struct DialUpLimits {
  // A well-known internet host: when it resolves without dialling, the
  // machine reaches the internet over its LAN. Empty: no LAN test.
  std::string lanTestHost = "www.google.com";
  int diallingTickMs = 100;  // the monitor's pace while a dial runs
  int shownTickMs = 500;     // while a countdown runs and the window shows
  int hiddenTickMs = 1500;   // while a countdown runs and the window is hidden
  int addressPollMs = 5000;  // only where the kernel's reports cannot be had
  int shutdownWaitMs = 3000; // how long the shutdown waits for the line to go
  int minuteMs = 60000;      // a minute of the mail interval
};

// What the monitor asks of the subsystems around it; each may be left empty.
struct DialUpHooks {
  // `LocalAddress` changed: the tray's picture, the patrol and the mail check follow.
  std::function<void()> addressChanged;
  // The mail check: its check timer runs (a check waits for the line) and is restarted.
  std::function<bool()> mailCheckWaiting;
  std::function<void(int ms)> restartMailCheck;
  std::function<bool()> mailCheckerOn;  // periodic checking is on and the checker exists
  std::function<void()> startMailCheck;
  std::function<bool()> mailSessionOpen;
  std::function<std::string()> checkingAccountName;
  // The patrol: a page fetch is under way.
  std::function<bool()> fetchRunning;
  // The daily clock synchronisation.
  std::function<void()> dailyClockSync;
};

// The window, as the monitor sees it.
class DialUpView {
 public:
  virtual ~DialUpView() = default;
  // Shown (in the mode "自動的に消える": meant to be seen).
  virtual bool IsShown() const = 0;
  virtual void ShowWindow() = 0;    // without taking the focus
  virtual void RaiseAndBack() = 0;  // to the top and back, without activation
  // Modes 0 and 4: to the back; in mode 4 it hides unless a countdown keeps it.
  virtual void SendBack() = 0;
  // LAN mode was found: to the corner, its place remembered as the LAN one.
  virtual void LanModeFound() = 0;
  // The texts or the buttons changed.
  virtual void Render() = 0;
  // For the protocol trail: the width of a text, the window's widths.
  virtual int TextPixelWidth(const std::string& text) const = 0;
  virtual int WindowWidth() const = 0;
  virtual int ClientWidth() const = 0;
};

// What the window shows (program text).
struct DialUpDisplay {
  std::string inf;   // the dial status
  std::string inf2;  // countdowns, the account being checked
  std::string inf3;  // the protocol trail
  bool buttonsVisible = false;
  bool closeButtonVisible = true;  // hidden in LAN mode
  bool connectEnabled = true;
  bool closeEnabled = false;
  bool autoCloseVisible = false;   // "自動切断"
  bool autoCloseChecked = false;
  bool autoDialVisible = false;    // "自動接続" / "リトライ"
  bool autoDialChecked = true;
  std::string autoDialCaption;
};

class DialUpMonitor : public QObject {
 public:
  // `access` may be null (no remote-access service at all).
  explicit DialUpMonitor(std::unique_ptr<platform::RemoteAccess> access, QObject* parent = nullptr);
  ~DialUpMonitor() override;

  void SetHooks(DialUpHooks hooks) { hooks_ = std::move(hooks); }
  DialUpHooks& Hooks() { return hooks_; }
  void SetLimits(const DialUpLimits& limits) { limits_ = limits; }
  // Makes the window when the monitor first needs it; null until then.
  void SetViewFactory(std::function<DialUpView*()> factory) { viewFactory_ = std::move(factory); }
  DialUpView* View() const { return view_; }
  DialUpView* EnsureView();
  // The window was made (or is gone: null).
  void AttachView(DialUpView* view) {
    view_ = view;
    Render();
  }

  // Starts watching: loads the remote-access service when "DialUpConnect"
  // is on (telling the user once when it is missing) and reads the address.
  void Start();
  // Shutdown: the state is read once more; a line the program dialled is
  // hung up when "自動切断" is checked, and the monitor waits a moment for it.
  void Shutdown();

  // Re-reads the connection and the address; a change of the address is
  // told to everyone. Also the mail check calls it before a check.
  void RefreshConnection();
  // The mail check wants the line: true when a dial was started (or is
  // under way) and the check must wait.
  bool DialForMailCheck(bool retry);
  // A mail check (`afterMail`) or the patrol's round ended: the idle
  // hang-up is armed when it applies.
  void ArmHangUpAfterCheck(bool afterMail);
  // The patrol's gate: may the network be used now? Starts a dial when
  // the line is needed and may be dialled (then: not yet).
  bool ConnectionUsable();
  // Dials the phone book's entries, the default one first; with `ask` each
  // is offered in a question first. False when no dial started.
  bool Dial(bool ask);
  // Start-up with "DialUpConnect": no line is open, the default entry is
  // offered. True when a dial started.
  bool StartupDial();

  // The window's controls.
  void ConnectButtonClick();
  void CloseButtonClick();
  void CheckBox1Click(bool checked);  // "自動切断"
  void CheckBox2Click(bool checked);  // "自動接続"

  // The mail check's lines: "<server>を探しています", the protocol trail, and
  // the end of a session.
  void ShowStatus(const std::string& text);
  void ShowProtocolLine(const std::string& line);
  void ClearStatus();

  // The options changed the dial-up settings: a change of "DialUpConnect"
  // loads the service (or leaves it), "AutoDialOpen" rearms the auto dial.
  void SettingsChanged();

  // State, for the mail check, the window and the tests.
  bool RemoteLoaded() const { return loaded_; }
  bool DialUpInUse() const { return dialUpInUse_; }
  bool DialUpUp() const { return dialUpUp_; }
  bool LanMode() const { return lanMode_; }
  bool Dialling() const { return dialling_; }
  bool DialFailed() const { return dialFailed_; }
  bool MadeByProgram() const { return madeByProgram_; }
  platform::RemoteHandle ConnectionHandle() const { return handle_; }
  int RetriesLeft() const { return retriesLeft_; }
  int RedialCountdownMs() const { return redialCountdownMs_; }
  bool AutoCloseArmed() const { return autoCloseArmed_; }
  int CloseCountdownMs() const { return closeCountdownMs_; }
  bool AutoDialPending() const { return autoDialPending_; }
  // A mail check that is due would dial the line now.
  bool WouldDialForCheck() const;
  bool LanCheckPending() const { return lanCheckPending_; }
  // In the mode "自動的に消える" the window stays while a countdown runs.
  bool KeepShown() const { return redialCountdownMs_ > 0 || (autoCloseArmed_ && handle_ != 0); }
  const DialUpDisplay& Display() const { return display_; }
  const ProtocolTrail& Trail() const { return trail_; }
  platform::RemoteAccess* Access() const { return access_.get(); }

  // The timer's tick (public for tests that step it).
  void Tick();

 private:
  void DialStatus();
  void LineFailed();
  void DialAction();
  void HangUpAction(bool clearStatus);
  void LanTest();
  void UpdateTimer();
  void UpdateControls();
  void Render();
  void ShowAsMailCheckWants();
  void ConnectedNow();
  void DayChanged();
  void ScheduleDayChange();
  bool Online() const;
  int Seconds(int ms) const { return (ms + 999) / 1000; }

  std::unique_ptr<platform::RemoteAccess> access_;
  std::unique_ptr<LocalAddressKeeper> keeper_;
  DialUpHooks hooks_;
  DialUpLimits limits_;
  std::function<DialUpView*()> viewFactory_;
  DialUpView* view_ = nullptr;
  QTimer timer_;
  QElapsedTimer sinceTick_;
  QTimer dayChange_;
  QTimer rearm_;  // the automatic dial after a failed one

  bool started_ = false;
  bool loaded_ = false;
  bool loadReported_ = false;
  bool dialUpInUse_ = false;
  bool dialUpUp_ = false;
  bool lanMode_ = false;
  bool dialling_ = false;
  bool dialFailed_ = false;
  bool madeByProgram_ = false;
  platform::RemoteHandle handle_ = 0;
  std::string entryName_;  // of the line being dialled
  int retriesLeft_ = 0;
  int redialCountdownMs_ = 0;
  bool autoCloseArmed_ = false;
  int closeCountdownMs_ = 0;
  bool autoDialPending_ = false;
  bool lanCheckPending_ = true;
  int lanLookup_ = 0;
  std::string lastStatusText_;
  std::string lookingFor_;  // "<server>を探しています" over the status
  bool refreshing_ = false;
  bool inTick_ = false;
  DialUpDisplay display_;
  ProtocolTrail trail_;
};

}  // namespace lumetra
