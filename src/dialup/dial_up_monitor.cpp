/*
 * Tracks whether a dialled line or the LAN gives the machine its address, keeps that address in
 * app().LocalAddress, and dials or hangs up through platform::RemoteAccess. RefreshConnection is
 * the hub: the service's change reports, the address keeper and the actions all call it, and it
 * recomputes the address, updates the status through DialStatus, fires hooks only on a change,
 * renders and resets the countdown timer. The mail-check side calls DialForMailCheck,
 * ConnectionUsable and ArmHangUpAfterCheck. Start must run before refreshes do anything, and
 * Shutdown stops the timers and the keeper.
 */
#include "dialup/dial_up_monitor.h"

#include <QDateTime>
#include <QEventLoop>
#include <algorithm>

#include "core/app_state.h"
#include "core/settings.h"
#include "dialup/address_keeper.h"
#include "dialup/dial_status.h"
#include "platform/host_lookup.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra {

using platform::RemoteHandle;
using platform::RemoteState;

namespace {

// A hook that is not set counts as false.
bool Ask(const std::function<bool()>& f) { return f && f(); }

// The modes in which the window lives behind the others.
bool BehindMode(int mode) { return mode == 0 || mode == 4; }

}  // namespace

DialUpMonitor::DialUpMonitor(std::unique_ptr<platform::RemoteAccess> access, QObject* parent)
    : QObject(parent), access_(std::move(access)) {
  // timer_ drives both the redial countdown and the auto-close countdown, one step at a time.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  dayChange_.setSingleShot(true);
  connect(&dayChange_, &QTimer::timeout, this, [this] { DayChanged(); });
  rearm_.setSingleShot(true);
  // When the re-arm delay ends, a dial is made pending only if auto-dial is still wanted and still
  // possible.
  connect(&rearm_, &QTimer::timeout, this, [this] {
    if (settings().AutoDialOpen && dialUpInUse_ && display_.autoDialChecked) autoDialPending_ = true;
  });
  // The service's reports are the dial's progress and the line's state.
  if (access_) access_->SetChangedHandler([this] { RefreshConnection(); });
}

DialUpMonitor::~DialUpMonitor() {
  // Both the pending lookup and the change handler capture this, so both are let go here.
  if (lanLookup_) platform::AbortHostLookup(lanLookup_);
  if (access_) access_->SetChangedHandler({});
}

DialUpView* DialUpMonitor::EnsureView() {
  // The view is made on first need by viewFactory_. Without a factory it stays null, and callers
  // check for that.
  if (!view_ && viewFactory_) AttachView(viewFactory_());
  return view_;
}

void DialUpMonitor::Start() {
  // A second Start does nothing.
  if (started_) return;
  started_ = true;
  const Settings& s = settings();
  // The keeper is made only here, so address reports reach RefreshConnection only after Start.
  keeper_ = std::make_unique<LocalAddressKeeper>([this] { RefreshConnection(); }, limits_.addressPollMs, this);
  autoDialPending_ = s.AutoDialOpen;
  // This counts the first dial too. With DialRetryTimes 3 the value is 4: the first dial takes it
  // to 3, and LineFailed allows three retries.
  retriesLeft_ = s.DialRetryTimes + 1;
  display_.autoCloseChecked = s.AutoDialClose;
  SettingsChanged();
  ScheduleDayChange();
}

void DialUpMonitor::SettingsChanged() {
  const Settings& s = settings();
  if (s.DialUpConnect && !loaded_) {
    std::string failure = SJ("NetworkManager が見つかりません");
    // With no access object loaded_ stays false, and the message keeps the default text unless
    // Load replaces it.
    loaded_ = access_ && access_->Load(failure);
    // Told once; dialling then stays off, never an error at every look.
    if (!loaded_ && !loadReported_) {
      loadReported_ = true;
      platform::ShowMessage(failure, platform::PromptIcon::Warning);
    }
  }
  const bool wasInUse = dialUpInUse_;
  // LAN mode switches dialling off even when the setting asks for it.
  dialUpInUse_ = s.DialUpConnect && loaded_ && !lanMode_;
  // A pending auto-dial is reset only as dialling becomes possible, and follows the setting and
  // the checkbox.
  if (dialUpInUse_ && !wasInUse) autoDialPending_ = s.AutoDialOpen && display_.autoDialChecked;
  if (!s.AutoDialOpen) autoDialPending_ = false;
  UpdateControls();
  RefreshConnection();
}

bool DialUpMonitor::Online() const {
  return !app().LocalAddress.empty() && app().LocalAddress != kOfflineAddress && app().LocalAddress != "0.0.0.0";
}

// ---- The connection and the address ---------------------------------------------

void DialUpMonitor::RefreshConnection() {
  // Hooks and lookups reached from here can call back in; such nested calls are dropped.
  if (refreshing_ || !started_) return;
  refreshing_ = true;
  const std::string before = app().LocalAddress;
  const bool wasOnline = Online();
  const bool wasLan = lanMode_;
  std::string address;
  if (loaded_ && settings().DialUpConnect) {
    // The line's own address when one is up: the program dialled it, or the
    // service calls it the first (primary) connection.
    std::string lineAddress = handle_ ? access_->Address(handle_) : std::string();
    if (lineAddress.empty()) {
      const RemoteHandle first = access_->FirstConnection();
      if (first) lineAddress = access_->Address(first);
    }
    if (!lineAddress.empty()) {
      dialUpUp_ = true;
      address = lineAddress;
    } else {
      dialUpUp_ = false;
    }
  } else {
    dialUpUp_ = false;
  }
  // A dialled line that comes up ends LAN mode.
  if (dialUpUp_ && lanMode_) {
    lanMode_ = false;
    dialUpInUse_ = settings().DialUpConnect && loaded_;
  }
  if (!dialUpUp_) address = LocalAddressKeeper::MachineAddress();
  if (address.empty()) address = kOfflineAddress;
  app().LocalAddress = address;
  DialStatus();
  UpdateControls();
  // Hooks run only when the address or LAN mode actually changed.
  if (address != before || lanMode_ != wasLan) {
    if (hooks_.addressChanged) hooks_.addressChanged();
    // Coming on line is using the network for the first time today, maybe.
    if (!wasOnline && Online() && hooks_.dailyClockSync) hooks_.dailyClockSync();
  }
  Render();
  UpdateTimer();
  refreshing_ = false;
}

void DialUpMonitor::DialStatus() {
  if (!loaded_) return;
  // With no handle yet, a connection the service already reports is adopted, even one not dialled
  // by the program.
  if (handle_ == 0) {
    const RemoteHandle first = access_->FirstConnection();
    if (first == 0) {
      // When no connection exists and a LAN test is pending, the test runs now.
      if (!dialling_ && lanCheckPending_ && dialUpInUse_) LanTest();
      if (!dialling_) {
        display_.connectEnabled = true;
        display_.closeEnabled = false;
      }
      return;
    }
    handle_ = first;
    entryName_ = access_->EntryName(first);
  }
  const platform::RemoteStatus status = access_->Status(handle_);
  if (entryName_.empty()) entryName_ = access_->EntryName(handle_);
  const std::string line = DialStatusLine(static_cast<int>(status.state), entryName_);
  // Only a changed status line is taken. While a search text from ShowStatus is shown, the new
  // line is only remembered.
  if (line != lastStatusText_) {
    lastStatusText_ = line;
    if (lookingFor_.empty()) display_.inf = line;
  }
  switch (status.state) {
    case RemoteState::Idle:
      // An error while idle means the handle is stale, so it is dropped.
      if (status.error) {
        // The handle names nothing any more.
        handle_ = 0;
        entryName_.clear();
        dialling_ = false;
      }
      if (!dialling_) {
        display_.connectEnabled = true;
        display_.closeEnabled = false;
      }
      break;
    case RemoteState::Connected:
      display_.connectEnabled = false;
      display_.closeEnabled = true;
      // Only a dial the program started counts as newly connected; an adopted line does not.
      if (dialling_) ConnectedNow();
      break;
    case RemoteState::Disconnected: LineFailed(); break;
    default: break;  // a dial's progress
  }
}

void DialUpMonitor::ConnectedNow() {
  dialling_ = false;
  dialFailed_ = false;
  madeByProgram_ = true;
  // A later failure starts its retries afresh.
  retriesLeft_ = settings().DialRetryTimes + 1;
  if (Ask(hooks_.mailCheckWaiting) && hooks_.restartMailCheck) hooks_.restartMailCheck(3000);
  if (hooks_.dailyClockSync) hooks_.dailyClockSync();
}

void DialUpMonitor::LineFailed() {
  const Settings& s = settings();
  const bool wasDialling = dialling_;
  // Only the program's own dial is marked failed.
  if (wasDialling) {
    dialFailed_ = true;
    dialling_ = false;
  }
  if (wasDialling && s.DialRetry && retriesLeft_ > 0) {
    if (lanCheckPending_) LanTest();
    // The retry waits DialRetryTime seconds, at least 1: a setting of 0 gives 1000 ms. Tick counts
    // it down and dials again.
    if (display_.autoDialChecked && dialUpInUse_) redialCountdownMs_ = std::max(1, s.DialRetryTime) * 1000;
  }
  // The failure stays on the status line; the line itself is let go.
  HangUpAction(false);
}

// ---- Dialling and hanging up -------------------------------------------------------

bool DialUpMonitor::Dial(bool ask) {
  // Without loaded access nothing is dialled, and dialling_ is never set.
  if (!loaded_ || !access_) return false;
  dialling_ = true;
  const std::vector<std::string> entries = access_->Entries();
  // Entries beyond kMaxRemoteEntries are ignored.
  const int count = std::min(static_cast<int>(entries.size()), platform::kMaxRemoteEntries);
  Settings& s = settings();
  std::vector<int> order;
  // Defualtrasno is 1-based. With 3 entries and Defualtrasno 2 the order is 1, 0, 2; when it is
  // out of range the order is 0, 1, 2.
  const int first = s.Defualtrasno - 1;
  if (first >= 0 && first < count) order.push_back(first);
  for (int i = 0; i < count; ++i)
    if (i != first) order.push_back(i);
  for (int index : order) {
    const std::string& name = entries[static_cast<size_t>(index)];
    if (ask) {
      const platform::PromptAnswer answer =
          platform::ShowPrompt({name + SJ("へ接続しますか？"), platform::PromptButtons::YesNoCancel,
                                platform::PromptIcon::Question, platform::PromptAnswer::Yes, SJ("インターネット接続")});
      // When asking, "No" moves on to the next entry and anything but "Yes" stops.
      if (answer == platform::PromptAnswer::No) continue;
      if (answer != platform::PromptAnswer::Yes) break;
    }
    // The entry being dialled becomes the remembered default.
    s.Defualtrasno = index + 1;
    if (handle_) access_->HangUp(handle_);
    handle_ = 0;
    RemoteHandle handle = 0;
    // A failed start stops the loop without trying the other entries.
    if (!access_->Dial(index, handle)) break;
    handle_ = handle;
    entryName_ = name;
    if (DialUpView* view = EnsureView()) view->ShowWindow();
    DialStatus();
    Render();
    UpdateTimer();
    // True means the dial has started, not that the line is connected.
    return true;
  }
  dialling_ = false;
  Render();
  return false;
}

void DialUpMonitor::DialAction() {
  const Settings& s = settings();
  display_.closeEnabled = true;
  display_.connectEnabled = false;
  lastStatusText_.clear();
  // Each dial uses up one of the remaining tries.
  if (retriesLeft_ > 0) --retriesLeft_;
  if (Ask(hooks_.mailCheckWaiting) && hooks_.restartMailCheck) hooks_.restartMailCheck(3000);
  display_.inf2.clear();
  display_.inf3.clear();
  dialFailed_ = false;
  // The setting is in seconds.
  closeCountdownMs_ = s.AutoDailCloseTime * 1000;
  // Auto-close stays off until a check ends or the box is clicked.
  autoCloseArmed_ = false;
  if (!Dial(false)) {
    // Nothing could be dialled: the buttons come back, the failure shows.
    HangUpAction(true);
    // The Disconnected state's line is shown with no entry name.
    display_.inf = lastStatusText_ = DialStatusLine(static_cast<int>(RemoteState::Disconnected), {});
  }
  Render();
}

void DialUpMonitor::HangUpAction(bool clearStatus) {
  const Settings& s = settings();
  display_.closeEnabled = false;
  display_.connectEnabled = true;
  if (clearStatus) {
    display_.inf.clear();
    lastStatusText_.clear();
    lookingFor_.clear();
  }
  display_.inf2.clear();
  display_.inf3.clear();
  dialFailed_ = false;
  // Read before madeByProgram_ is cleared below.
  const bool wasUp = madeByProgram_;
  if (handle_ && access_) access_->HangUp(handle_);
  handle_ = 0;
  entryName_.clear();
  dialling_ = false;
  madeByProgram_ = false;
  autoCloseArmed_ = false;
  // With "自動接続" checked a later check that needs the line dials again:
  // the next one after a line that was up, and after a failed dial only
  // once a mail interval has passed (never a dial after every tick).
  if (s.AutoDialOpen && dialUpInUse_ && display_.autoDialChecked && redialCountdownMs_ == 0) {
    if (wasUp)
      autoDialPending_ = true;
    else
      rearm_.start(std::max(1, s.MailInterval) * limits_.minuteMs);
  }
  Render();
  UpdateTimer();
}

void DialUpMonitor::ConnectButtonClick() {
  // A manual connect cancels any countdown and restores the full set of tries.
  redialCountdownMs_ = 0;
  retriesLeft_ = settings().DialRetryTimes + 1;
  DialAction();
}

void DialUpMonitor::CloseButtonClick() {
  redialCountdownMs_ = 0;
  // With no tries left, the hang-up is not followed by a retry. The refresh then picks up the
  // machine's own address.
  retriesLeft_ = 0;
  HangUpAction(true);
  RefreshConnection();
}

void DialUpMonitor::CheckBox1Click(bool checked) {
  display_.autoCloseChecked = checked;
  // The countdown restarts from the full time whenever the box changes.
  autoCloseArmed_ = checked;
  closeCountdownMs_ = settings().AutoDailCloseTime * 1000;
  display_.inf2.clear();
  Render();
  UpdateTimer();
}

void DialUpMonitor::CheckBox2Click(bool checked) {
  display_.autoDialChecked = checked;
  // Any waiting re-arm is dropped, and the checkbox decides directly.
  rearm_.stop();
  if (settings().AutoDialOpen && dialUpInUse_) autoDialPending_ = checked;
  Render();
}

bool DialUpMonitor::StartupDial() {
  if (!loaded_ || !settings().DialUpConnect) return false;
  // When a line is already up, nothing is dialled at start-up.
  if (access_->FirstConnection() != 0) return false;
  retriesLeft_ = settings().DialRetryTimes + 1;
  // Uses one try, as DialAction does for other dials.
  if (retriesLeft_ > 0) --retriesLeft_;
  // Each entry is offered in a prompt before it is dialled.
  return Dial(true);
}

// ---- The mail check and the patrol -------------------------------------------------

void DialUpMonitor::ShowAsMailCheckWants() {
  DialUpView* view = EnsureView();
  // Needs a view and the visible setting.
  if (!view || !settings().DialUpMonitorVisible_2) return;
  view->ShowWindow();
  // In modes 0 and 4 the window is raised and then put back behind the others.
  if (BehindMode(settings().DialUpMonitorZoder_)) view->RaiseAndBack();
}

bool DialUpMonitor::DialForMailCheck(bool retry) {
  if (!IsPrivateAddress(app().LocalAddress) && app().LocalAddress != "0.0.0.0") return false;
  ShowAsMailCheckWants();
  const Settings& s = settings();
  if (!dialUpInUse_ || !s.AutoDialOpen) return false;
  // A dial or its retry is under way already: the check waits for it.
  if (dialling_ || redialCountdownMs_ > 0) return true;
  autoCloseArmed_ = false;
  closeCountdownMs_ = s.AutoDailCloseTime * 1000;
  // Without the retry flag, only a pending auto-dial leads to a dial.
  if (!retry && !autoDialPending_) return false;
  if (DialUpView* view = EnsureView()) view->ShowWindow();
  // The program's own line is already up.
  if (handle_ && dialUpUp_) return false;
  DialAction();
  autoDialPending_ = false;
  // True while the dial just started is still in progress.
  return dialling_;
}

void DialUpMonitor::ArmHangUpAfterCheck(bool afterMail) {
  // afterMail picks the hook that tells whether the work is still running.
  if ((afterMail && Ask(hooks_.mailSessionOpen)) || (!afterMail && Ask(hooks_.fetchRunning))) {
    // Still busy: nothing is armed, the search text goes.
    if (!lookingFor_.empty()) {
      lookingFor_.clear();
      display_.inf = lastStatusText_;
    }
    Render();
    return;
  }
  ShowAsMailCheckWants();
  const Settings& s = settings();
  if (dialUpInUse_ && s.AutoDialClose && dialUpUp_) {
    // Arming follows the checkbox when it is shown, and the setting otherwise.
    autoCloseArmed_ = display_.autoCloseVisible ? display_.autoCloseChecked : s.AutoDialClose;
    closeCountdownMs_ = s.AutoDailCloseTime * 1000;
    if (DialUpView* view = EnsureView()) view->ShowWindow();
  }
  display_.inf3.clear();
  if (view_ && BehindMode(s.DialUpMonitorZoder_)) view_->SendBack();
  if (dialFailed_) display_.inf2.clear();
  Render();
  UpdateTimer();
}

bool DialUpMonitor::WouldDialForCheck() const {
  return dialUpInUse_ && settings().AutoDialOpen && autoDialPending_ && !dialUpUp_ && !dialling_;
}

// This can start a dial through DialForMailCheck. The connection counts as usable only when that
// call neither dials nor waits.
bool DialUpMonitor::ConnectionUsable() {
  if (dialling_ || redialCountdownMs_ > 0) return false;
  if (dialUpInUse_ && !dialUpUp_ && IsPrivateAddress(app().LocalAddress)) return !DialForMailCheck(false);
  return true;
}

void DialUpMonitor::ShowStatus(const std::string& text) {
  // Status texts are dropped while the window is hidden.
  if (!view_ || !view_->IsShown()) return;
  lookingFor_ = text;
  display_.inf = text;
  Render();
}

void DialUpMonitor::ShowProtocolLine(const std::string& line) {
  if (!view_ || !view_->IsShown()) return;
  // Without the hook, the account name is empty.
  const std::string account = hooks_.checkingAccountName ? hooks_.checkingAccountName() : std::string();
  display_.inf2 = account + SJ("のメールチェック中");
  trail_.Add(line, view_->WindowWidth() / 8, [this](const std::string& t) { return view_->TextPixelWidth(t); },
             view_->ClientWidth() - 16);
  display_.inf3 = trail_.Text();
  Render();
}

void DialUpMonitor::ClearStatus() {
  lookingFor_.clear();
  trail_.Clear();
  display_.inf = lastStatusText_;
  display_.inf2.clear();
  display_.inf3.clear();
  Render();
}

// ---- The LAN test ---------------------------------------------------------------------

void DialUpMonitor::LanTest() {
  // The flag is cleared at once, so each pending request runs one lookup.
  lanCheckPending_ = false;
  if (limits_.lanTestHost.empty()) return;
  lanLookup_ = platform::LookUpHost(limits_.lanTestHost, this, [this](const platform::HostLookupResult& found) {
    lanLookup_ = 0;
    // When the host does not resolve, nothing changes.
    if (found.ipv4.empty() && found.addresses.empty()) return;
    redialCountdownMs_ = 0;
    RefreshConnection();
    // If the refresh finds a dialled line, LAN mode is not entered.
    if (dialUpUp_) return;
    // The internet answers without dialling: no more dialling for it.
    lanMode_ = true;
    dialUpInUse_ = false;
    autoDialPending_ = false;
    UpdateControls();
    if (view_) view_->LanModeFound();
    if (hooks_.dailyClockSync) hooks_.dailyClockSync();
    if (Ask(hooks_.mailCheckerOn) && hooks_.startMailCheck) hooks_.startMailCheck();
    Render();
    UpdateTimer();
  });
}

// ---- Countdowns ---------------------------------------------------------------------------

void DialUpMonitor::Tick() {
  // Guards against a nested tick started by an action below.
  if (inTick_) return;
  inTick_ = true;
  const Settings& s = settings();
  // The real time since the last tick is used, because the tick pace varies. The first tick after
  // the stopwatch is reset counts 0.
  const int elapsed = sinceTick_.isValid() ? static_cast<int>(sinceTick_.restart()) : 0;
  if (redialCountdownMs_ > 0) {
    redialCountdownMs_ -= elapsed;
    if (redialCountdownMs_ <= 0) {
      redialCountdownMs_ = 0;
      display_.inf2.clear();
      DialAction();
    } else {
      // The retry number shown: with DialRetryTimes 3 and retriesLeft_ 3 after the first dial, it
      // reads 1/3.
      const int retry = std::max(1, s.DialRetryTimes - retriesLeft_ + 1);
      display_.inf2 = SJ("リトライ(") + std::to_string(retry) + "/" + std::to_string(s.DialRetryTimes) +
                      SJ(")まであと・・") + std::to_string(Seconds(redialCountdownMs_)) + SJ("秒");
    }
  } else if (autoCloseArmed_ && handle_) {
    // Never goes below 0.
    closeCountdownMs_ = std::max(0, closeCountdownMs_ - elapsed);
    if (closeCountdownMs_ > 0) {
      display_.inf2 = SJ("自動切断まであと・・") + std::to_string(Seconds(closeCountdownMs_)) + SJ("秒");
    } else if (!Ask(hooks_.mailSessionOpen) && !Ask(hooks_.fetchRunning)) {
      // Idle for the set time: the line goes. A check or a fetch that
      // started meanwhile is let finish first.
      retriesLeft_ = 0;
      HangUpAction(true);
      RefreshConnection();
    }
  }
  Render();
  UpdateTimer();
  inTick_ = false;
}

void DialUpMonitor::UpdateTimer() {
  int remaining = 0;
  // The redial countdown takes precedence over auto-close.
  if (redialCountdownMs_ > 0)
    remaining = redialCountdownMs_;
  else if (autoCloseArmed_ && handle_)
    remaining = std::max(closeCountdownMs_, 1);
  // Nothing is counting, so the stopwatch is reset and the next countdown starts from 0 elapsed.
  if (remaining <= 0) {
    timer_.stop();
    sinceTick_.invalidate();
    return;
  }
  if (!sinceTick_.isValid()) sinceTick_.start();
  // A running single-shot timer is left alone; Tick calls UpdateTimer again.
  if (timer_.isActive()) return;
  const int pace = view_ && view_->IsShown() ? limits_.shownTickMs : limits_.hiddenTickMs;
  // The step never passes the remaining time: 400 ms left at a 1000 ms pace gives a 400 ms step.
  timer_.start(std::max(1, std::min(pace, remaining)));
}

// ---- The day change --------------------------------------------------------------------------

void DialUpMonitor::ScheduleDayChange() {
  const QDateTime now = QDateTime::currentDateTime();
  // One second after the next midnight.
  const QDateTime midnight(now.date().addDays(1), QTime(0, 0, 1));
  // The wait is clamped to between 1 second and 24 hours.
  dayChange_.start(static_cast<int>(std::clamp<qint64>(now.msecsTo(midnight), 1000, 86400000)));
}

void DialUpMonitor::DayChanged() {
  // With neither the mail check nor bar 0 using the network, a new day's
  // synchronisation would wait for them forever: the monitor asks for it.
  const Settings& s = settings();
  // The sync is asked for only when on line and when clock sync is enabled.
  if (Online() && s.NtpServerCheck && !s.MailCheckGo && !s.NewsMonitorVisible[0] && hooks_.dailyClockSync)
    hooks_.dailyClockSync();
  // The next day's change is scheduled in turn.
  ScheduleDayChange();
}

// ---- What the window shows ----------------------------------------------------------------------

void DialUpMonitor::UpdateControls() {
  const Settings& s = settings();
  display_.autoCloseVisible = s.AutoDialClose && dialUpInUse_;
  // The box shows when either auto-dial or retry is set, and its caption says which.
  display_.autoDialVisible = (s.AutoDialOpen || s.DialRetry) && dialUpInUse_;
  display_.autoDialCaption = s.AutoDialOpen ? SJ("自動接続") : SJ("リトライ");
  // The buttons disappear in LAN mode or when no remote access is loaded.
  display_.buttonsVisible = loaded_ && !lanMode_ && s.DialUpConnect;
  display_.closeButtonVisible = !lanMode_;
}

void DialUpMonitor::Render() {
  if (view_) view_->Render();
}

void DialUpMonitor::Shutdown() {
  RefreshConnection();
  // A line is hung up here only when the program dialled it, it is still up and auto-close is
  // checked.
  if (madeByProgram_ && handle_ && dialUpUp_ && display_.autoCloseChecked) {
    // The program brought the line up and is to take it down: at once, and
    // a short wait for the service to confirm (never an endless one).
    HangUpAction(true);
    QEventLoop loop;
    QTimer poll, limit;
    // Polls every 50 ms and quits as soon as the line is down; the limit timer bounds the wait to
    // shutdownWaitMs.
    connect(&poll, &QTimer::timeout, &loop, [&] {
      RefreshConnection();
      if (!dialUpUp_) loop.quit();
    });
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(50);
    limit.setSingleShot(true);
    limit.start(limits_.shutdownWaitMs);
    loop.exec();
  }
  timer_.stop();
  dayChange_.stop();
  rearm_.stop();
  // Releasing the keeper stops its address reports.
  keeper_.reset();
}

}  // namespace lumetra
