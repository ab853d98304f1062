#pragma once
// The mail check: the check timer counts down to the next check, the account
// timer visits the accounts one after another (and doubles as the watchdog of
// a running session), each session talks POP3 through a transport. At the
// end of a check the result lines go to the mail window, the seen-mail list
// is saved, and the tray is told.
//
// Messages of its window: to_mail::kSocket, the host look-up finished;
// to_mail::kSessionStep, received bytes that arrived while a line was being
// handled (a message box was open) are parsed now.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mail/mail_text.h"
#include "mail/mail_transport.h"
#include "mail/pop3_session.h"
#include "platform/message_port.h"

namespace lumetra {

struct MailLimits {
  int watchdogMs = 30000;         // silence allowed during a session
  int dialUpWatchdogMs = 60000;   // the same over a dial-up connection
  int sessionMaxMs = 10 * 60000;  // a session that drags on longer is ended
  int64_t maxSessionBytes = 64ll << 20;
  int offlineTickMs = 30000;      // the check timer while the machine is off line
  int dialUpOfflineTickMs = 60000;
  int idleTickMs = 1000;          // waiting for the line (dialling, a session)
};

// Event sounds of the mail check.
inline constexpr int kNewMailSound = 1;  // "SoundFileName2__"
inline constexpr int kNoMailSound = 4;   // "SoundFileName5__"

// What the mail window shows at the end of a check.
struct MailResultDisplay {
  std::vector<std::string> lines;
  bool manual = false;
  bool spamShown = false;
  int mailerToLaunch = 0;
  bool showAll = false;  // mode 1: every account with mails waiting
};

// Entry points of the subsystems around the mail check; each does nothing
// (or answers "no") until its subsystem fills it.
struct MailHooks {
  // Sounds: the event sound `index`, a beep when its file is missing and
  // `fallbackBeep` is set.
  std::function<void(int index, bool fallbackBeep)> playSound;
  // Dial-up monitor.
  std::function<void()> refreshConnection;
  std::function<bool(bool retry)> dialForMailCheck;  // true: dialling started, wait
  std::function<bool()> dialling;
  std::function<bool()> dialUpUp;           // a dial-up connection is up
  std::function<bool()> connectionHandle;   // a dial-up connection handle exists
  std::function<bool()> redialCountdown;    // a redial countdown runs
  std::function<bool()> redialsLeft;
  // The monitor would dial the line for a check that is due (dial-up in
  // use, "自動接続"): the countdown runs off line too.
  std::function<bool()> mayDialForCheck;
  std::function<void()> armHangUp;
  std::function<void(const std::string& text)> statusLine;    // "<server>を探しています"
  std::function<void(std::string_view line)> protocolLine;    // the protocol trail
  std::function<void()> clearStatus;
  // A check uses the network: the daily clock synchronisation when due.
  std::function<void()> dailyClockSync;
  // Mail window.
  std::function<std::optional<std::string>(const std::string& current)> askPassword;  // "パスワードの再設定"
  std::function<void(const MailResultDisplay& display)> showResult;
  std::function<bool()> windowVisible;
  std::function<MailTextOptions()> textOptions;  // font and screen metrics
};

class MailChecker : public QObject {
 public:
  explicit MailChecker(QObject* parent = nullptr);
  ~MailChecker() override;

  platform::WindowHandle Handle() const;
  void SetHooks(MailHooks hooks) { hooks_ = std::move(hooks); }
  MailHooks& Hooks() { return hooks_; }
  void SetLimits(const MailLimits& limits) { limits_ = limits; }
  void SetTransportFactory(MailTransportFactory factory) { factory_ = std::move(factory); }
  // The data folder of the log and of the saved lists; the process's by default.
  void SetDataFolder(const std::string& folder) { dataFolder_ = folder; }

  // The window was created: the check timer starts, with one tick at once.
  void Start();
  // The window closes for good: timers stop, a session is cut off.
  void Stop();
  // "メールチェック" and the spam deletion: the next tick checks at once.
  void CheckMailNow(bool manual);
  // Shutdown: a running session says QUIT and closes.
  void EndSession();
  // The dial-up monitor: a check waiting for the line follows soon.
  void RestartCheckTimer(int ms);
  // The machine's address changed: the check timer looks again now rather
  // than at its next off-line tick.
  void LineChanged();

  bool CheckRunning() const { return checkRunning_; }
  bool ManualCheck() const { return manualCheck_; }
  bool SessionOpen() const { return session_ != nullptr; }
  bool CheckTimerRunning() const { return timer1_.isActive(); }
  SessionState State() const;
  int CurrentAccount() const { return currentAccount_; }
  int64_t CountdownMs() const;
  const MailCheckResult& Result() const { return result_; }

  // The two timers' ticks (public for tests that step them).
  void Timer1Timer();
  void Timer2Timer();

  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);

 private:
  class SessionClient;

  void BeginCheck();
  void EndCheck();
  void OnLookedUp();
  void Connect(const std::string& address);
  void AccountFailed(const std::string& text);
  void OnData(std::string_view bytes);
  void ParseBacklog();
  void OnFailed(TransportFailure failure, int code, const std::string& detail);
  void CloseSession();
  void DropTransport();
  void OnLoginRefused(const std::string& reply);
  void AccountLines(int account);
  void SendCommand(const std::string& command, bool password);
  void RestartWatchdog();
  int WatchdogMs() const;
  void Log(std::string_view bytes);
  void CloseLog();
  MailTextOptions TextOptions() const;
  std::string DataFolder() const;

  std::unique_ptr<platform::MessagePort> port_;
  MailHooks hooks_;
  MailLimits limits_;
  MailTransportFactory factory_;
  std::string dataFolder_;
  QTimer timer1_, timer2_, deadline_;
  QElapsedTimer countdownClock_;
  int64_t countdownMs_ = 0;
  bool timer1Busy_ = false, timer2Busy_ = false;
  bool checkRunning_ = false, manualCheck_ = false;
  bool stopped_ = false;

  MailCheckResult result_;
  bool spamShown_ = false;
  bool newMailFound_ = false;
  int nextAccount_ = 0;
  int currentAccount_ = -1;
  std::string userName_, password_, serverName_, serverAddress_;
  int lookup_ = 0;
  bool lookupDone_ = false;

  std::unique_ptr<SessionClient> client_;
  std::unique_ptr<Pop3Session> session_;
  std::unique_ptr<Pop3Session> finished_;  // closed; deleted when the next one starts
  std::unique_ptr<SessionClient> finishedClient_;
  std::unique_ptr<MailTransport> transport_;
  std::vector<std::unique_ptr<MailTransport>> retired_;  // closed, deleted later
  bool parsing_ = false;
  std::string backlog_;
  std::FILE* log_ = nullptr;
};

}  // namespace lumetra
