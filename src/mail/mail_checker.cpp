/*
 * Schedules and runs POP3 mail checks. timer1_ counts down the check interval, and from the
 * connection hooks it decides whether it may count, must dial or must wait; when the countdown
 * runs out, BeginCheck starts a pass over the accounts. timer2_ steps through the accounts one at
 * a time. For each usable account it starts a host lookup whose result arrives as a posted
 * message, after which Connect builds a Pop3Session fed by a transport; while a session runs,
 * timer2_ is its silence watchdog. The session answers through SessionClient, CloseSession
 * schedules the next account step, and EndCheck reports the result and rearms timer1_. parsing_
 * and backlog_ stop Feed from being re-entered, and finished_, finishedClient_ and retired_ keep
 * objects alive until a later Connect releases them.
 */
#include "mail/mail_checker.h"

#include <QTime>
#include <algorithm>
#include <cstring>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "core/settings.h"
#include "mail/mail_files.h"
#include "mail/spam_rules.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/host_lookup.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra {

using platform::FieldText;
using platform::LParam;
using platform::LResult;
using platform::TrimBlanks;
using platform::WParam;

namespace {

// A hook that is not set counts as false.
bool Ask(const std::function<bool()>& hook) { return hook && hook(); }

bool PrivateAddress(const std::string& a) {
  return a.rfind("10.", 0) == 0 || a.rfind("192.168.", 0) == 0 ||
         (a.rfind("172.", 0) == 0 && [&] {
           const int second = std::atoi(a.c_str() + 4);
           return second >= 16 && second <= 31;
         }());
}

}  // namespace

// Forwards the session's callbacks to MailChecker's private methods.
class MailChecker::SessionClient final : public Pop3Session::Client {
 public:
  explicit SessionClient(MailChecker& checker) : c_(checker) {}
  void SendCommand(const std::string& command, bool password) override { c_.SendCommand(command, password); }
  void CloseSession() override { c_.CloseSession(); }
  void LoginRefused(const std::string& reply) override { c_.OnLoginRefused(reply); }
  void AccountLines(int account) override { c_.AccountLines(account); }
  void ProtocolLine(std::string_view line) override {
    if (c_.hooks_.protocolLine) c_.hooks_.protocolLine(line);
  }

 private:
  MailChecker& c_;
};

MailChecker::MailChecker(QObject* parent) : QObject(parent) {
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, WParam w, LParam l) { return WndProc(msg, w, l); }, this);
  timer1_.setSingleShot(true);
  timer2_.setSingleShot(true);
  deadline_.setSingleShot(true);
  connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(&timer2_, &QTimer::timeout, this, [this] { Timer2Timer(); });
  // Fires after sessionMaxMs; when Watchdog returns true, it restarts with the watchdog interval.
  connect(&deadline_, &QTimer::timeout, this, [this] {
    // A session that trickles on for ever ends like a silent one.
    if (session_ && session_->Watchdog()) deadline_.start(WatchdogMs());
  });
  // Measures the time since the last restart, which CountdownMs subtracts from countdownMs_.
  countdownClock_.start();
}

MailChecker::~MailChecker() {
  Stop();
  CloseLog();
}

platform::WindowHandle MailChecker::Handle() const { return port_->Handle(); }

std::string MailChecker::DataFolder() const { return dataFolder_.empty() ? app().DataFolder : dataFolder_; }

SessionState MailChecker::State() const { return session_ ? session_->State() : SessionState::Closed; }

int64_t MailChecker::CountdownMs() const {
  // While timer1_ is stopped, the stored value is returned as it is; otherwise the remainder is
  // returned, never below 0.
  if (!timer1_.isActive()) return countdownMs_;
  return std::max<int64_t>(0, countdownMs_ - countdownClock_.elapsed());
}

void MailChecker::Start() {
  stopped_ = false;
  countdownMs_ = 0;
  countdownClock_.restart();
  // The countdown is 0, so this first call checks at once if the connection allows it.
  Timer1Timer();
}

void MailChecker::Stop() {
  stopped_ = true;
  timer1_.stop();
  timer2_.stop();
  deadline_.stop();
  if (lookup_) platform::AbortHostLookup(lookup_);
  lookup_ = 0;
  DropTransport();
  // While Feed is on the stack, the session and its client are kept rather than deleted under it.
  if (!parsing_) {
    session_.reset();
    client_.reset();
  }
  CloseLog();
}

void MailChecker::RestartCheckTimer(int ms) {
  if (stopped_ || checkRunning_) return;
  // Can only shorten the countdown: with 300000 ms left and a ms of 60000, it becomes 60000.
  countdownMs_ = std::min<int64_t>(countdownMs_, ms);
  countdownClock_.restart();
  timer1_.start(ms);
}

void MailChecker::LineChanged() {
  if (stopped_ || checkRunning_ || timer1Busy_) return;
  timer1_.start(0);
}

void MailChecker::CheckMailNow(bool manual) {
  if (stopped_ || checkRunning_) return;
  countdownMs_ = 0;
  manualCheck_ = manual;
  countdownClock_.restart();
  timer1_.stop();
  Timer1Timer();
  if (!checkRunning_) manualCheck_ = false;
}

void MailChecker::Timer1Timer() {
  // A call made while one is already running, or after Stop, is ignored.
  if (timer1Busy_ || stopped_) return;
  timer1Busy_ = true;
  const AppState& st = app();
  const Settings& s = settings();
  auto restart = [this](int64_t ms) {
    countdownClock_.restart();
    // The delay is clamped to between 1 ms and 24 hours.
    timer1_.start(static_cast<int>(std::clamp<int64_t>(ms, 1, 24 * 3600 * 1000)));
  };
  // A line the monitor dials for a due check lets the countdown run while
  // the machine is off line or only on its LAN.
  const bool mayDial = s.DialUpConnect && Ask(hooks_.mayDialForCheck);
  if (st.LocalAddress == kOfflineAddress && !mayDial) {
    // Off line: look again now and then.
    restart(Ask(hooks_.dialUpUp) ? limits_.dialUpOfflineTickMs : limits_.offlineTickMs);
    timer1Busy_ = false;
    return;
  }
  const bool canCount = !Ask(hooks_.dialling) &&
                        (!s.DialUpConnect || Ask(hooks_.dialUpUp) || !PrivateAddress(st.LocalAddress) || mayDial) &&
                        !session_ && !(Ask(hooks_.redialCountdown) && Ask(hooks_.connectionHandle));
  if (canCount) {
    timer1_.stop();
    // The elapsed time plus 100 ms is subtracted: with 60000 left and 59950 elapsed, the result is
    // -50, so the check is due.
    countdownMs_ -= countdownClock_.elapsed() + 100;
    if (countdownMs_ > 0) {
      // No ticking while idle: the timer fires when the countdown runs out.
      restart(countdownMs_);
    } else if (!s.MailCheckGo) {
      // With checks switched off, the countdown is reloaded from MailInterval in minutes, so 10
      // gives 600000.
      countdownMs_ = int64_t{s.MailInterval} * 60000;
    } else if (!checkRunning_) {
      if (hooks_.refreshConnection) hooks_.refreshConnection();
      // If dialling has started, or the machine is off line, the check waits one idle tick instead
      // of starting.
      if ((hooks_.dialForMailCheck && hooks_.dialForMailCheck(false)) || app().LocalAddress == kOfflineAddress)
        restart(limits_.idleTickMs);
      else
        BeginCheck();
    }
    timer1Busy_ = false;
    return;
  }
  // Dial-up is set, the line is not up, no dial is in progress and a connection handle exists: a
  // redial may start the check.
  if (!Ask(hooks_.dialling) && s.DialUpConnect && !Ask(hooks_.dialUpUp) && Ask(hooks_.connectionHandle)) {
    if (hooks_.refreshConnection) hooks_.refreshConnection();
    if (Ask(hooks_.redialsLeft) && hooks_.dialForMailCheck && hooks_.dialForMailCheck(true)) {
      timer1Busy_ = false;
      return;
    }
  }
  // In every other case, timer1_ looks again after idleTickMs.
  restart(limits_.idleTickMs);
  timer1Busy_ = false;
}

void MailChecker::BeginCheck() {
  if (hooks_.dailyClockSync) hooks_.dailyClockSync();
  // The next countdown is loaded when the check starts, so the interval is measured from its
  // start.
  countdownMs_ = int64_t{settings().MailInterval} * 60000;
  result_.Clear();
  spamShown_ = false;
  nextAccount_ = 0;
  checkRunning_ = true;
  Timer2Check();
  CloseLog();
  timer1_.stop();
  // The first account step runs 1 ms later from the event loop.
  timer2_.start(1);
}

void MailChecker::Timer2Timer() {
  if (timer2Busy_ || stopped_) return;
  timer2Busy_ = true;
  timer2_.stop();
  // Resets timer2Busy_ on every return path.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{timer2Busy_};

  if (session_) {
    // The watchdog: the server went silent.
    if (session_->Watchdog()) timer2_.start(WatchdogMs());
    return;  // a closed session has asked for the next tick
  }
  // A lookup still pending when the tick comes counts as a failure for the current account.
  if (lookup_) {
    platform::AbortHostLookup(lookup_);
    lookup_ = 0;
    AccountFailed(MailAccounts().ShownName(currentAccount_) + SJ("に接続できませんでした"));
  }
  if (result_.retryAccount) {
    // After a password was re-entered, the pass steps back one account so the same account is
    // tried again.
    nextAccount_ = std::max(0, nextAccount_ - 1);
    result_.retryAccount = false;
  }
  TIPlist4& accounts = MailAccounts();
  int index = nextAccount_;
  // Skips paused accounts and accounts without a server, user name or password.
  for (; index < accounts.Count; ++index) {
    const MailAccount& a = accounts.Item(index);
    if (!a.Paused && !FieldText(a.Server).empty() && !FieldText(a.UserName).empty() && !FieldText(a.Password).empty())
      break;
  }
  if (index >= accounts.Count) {
    EndCheck();
    return;
  }
  currentAccount_ = index;
  nextAccount_ = index + 1;
  const MailAccount& a = accounts.Item(index);
  userName_ = FieldText(a.UserName);
  serverName_ = std::string(TrimBlanks(FieldText(a.Server)));
  password_ = ScramblePassword(FieldText(a.Password));
  if (hooks_.statusLine) hooks_.statusLine(serverName_ + SJ("を探しています"));
  serverAddress_.clear();
  lookup_ = platform::LookUpHost(serverName_, this, [this](const platform::HostLookupResult& found) {
    lookup_ = 0;
    // Prefers an IPv4 address, then the first address found; an empty result makes Connect fail
    // the account.
    serverAddress_ = !found.ipv4.empty() ? found.ipv4 : found.addresses.empty() ? "" : found.addresses.front();
    // Posted so that OnLookedUp runs from the message port rather than inside the lookup callback.
    platform::PostMessage(Handle(), to_mail::kSocket, 0, 0);
  });
  timer2_.start(WatchdogMs());
}

LResult MailChecker::WndProc(uint32_t msg, WParam, LParam) {
  switch (msg) {
    case to_mail::kSocket: OnLookedUp(); return 0;
    case to_mail::kSessionStep: ParseBacklog(); return 0;
    default: return 0;
  }
}

void MailChecker::OnLookedUp() {
  // Ignores stale results: after Stop, after the check ended, when a session already exists or
  // while another lookup runs.
  if (stopped_ || !checkRunning_ || session_ || lookup_) return;
  timer2_.stop();
  Connect(serverAddress_);
}

void MailChecker::AccountFailed(const std::string& text) {
  MailAccount& a = MailAccounts().Item(currentAccount_);
  // Every failure sets checkError, but the line is added only while the account's ErrorShown is 0.
  if (!a.ErrorShown) result_.lines.push_back(text);
  result_.checkError = true;
  a.ErrorShown = 1;
}

void MailChecker::Connect(const std::string& address) {
  const std::string name = MailAccounts().ShownName(currentAccount_);
  // An empty or broadcast address fails the account at once and moves to the next step after 1 ms.
  if (address.empty() || address == "255.255.255.255") {
    AccountFailed(name + SJ("に接続できませんでした"));
    timer2_.start(1);
    return;
  }
  // Transports and the session left from the previous account are released here, where none of
  // them is on the stack.
  retired_.clear();
  finished_.reset();
  finishedClient_.reset();
  const MailAccount& a = MailAccounts().Item(currentAccount_);
  const Settings& s = settings();
  // AuthType 2 selects TLS and MailSSLPort; any other value uses MailPort without TLS.
  const bool tls = a.AuthType == 2;
  client_ = std::make_unique<SessionClient>(*this);
  SessionOptions options;
  options.headRead = s.MailHeadRead;
  options.dataDisp = s.MailDataDisp;
  options.maxSessionBytes = limits_.maxSessionBytes;
  session_ = std::make_unique<Pop3Session>(currentAccount_, userName_, password_, *client_, result_, options,
                                           SpamListsInUse());
  TransportEvents events;
  events.data = [this](std::string_view bytes) { OnData(bytes); };
  events.closed = [this] {
    if (session_) session_->ConnectionLost();
  };
  events.failed = [this](TransportFailure failure, int code, const std::string& detail) {
    OnFailed(failure, code, detail);
  };
  // A supplied factory_ builds the transport; otherwise a socket transport is used.
  transport_ = factory_ ? factory_(std::move(events)) : MakeSocketTransport(std::move(events));
  timer1_.stop();
  backlog_.clear();
  transport_->Connect(address, tls ? s.MailSSLPort : s.MailPort, tls, serverName_);
  // The watchdog runs on timer2_, and deadline_ bounds the whole session.
  RestartWatchdog();
  deadline_.start(limits_.sessionMaxMs);
}

void MailChecker::OnFailed(TransportFailure failure, int, const std::string& detail) {
  // Failures that arrive after the session has closed are ignored.
  if (!session_) return;
  const std::string name = MailAccounts().ShownName(currentAccount_);
  switch (failure) {
    case TransportFailure::Connect:
      AccountFailed(name + SJ("に接続できませんでした"));
      CloseSession();
      break;
    case TransportFailure::Certificate:
      // Nothing was sent: the dialogue starts only on a verified connection.
      AccountFailed(SJ("POP : ") + name + SJ("のサーバー証明書を確認できないため、接続を中止しました（") +
                    platform::Utf8ToSjis(detail) + SJ("）"));
      CloseSession();
      break;
    case TransportFailure::Lost: session_->ConnectionLost(); break;
  }
}

int MailChecker::WatchdogMs() const { return Ask(hooks_.dialUpUp) ? limits_.dialUpWatchdogMs : limits_.watchdogMs; }

void MailChecker::RestartWatchdog() { timer2_.start(WatchdogMs()); }

void MailChecker::OnData(std::string_view bytes) {
  if (!session_) return;
  // Every chunk restarts the silence watchdog.
  RestartWatchdog();
  Log(bytes);
  if (parsing_) {
    // A line is being handled (a message box is open): parsed afterwards.
    if (backlog_.size() < static_cast<size_t>(limits_.maxSessionBytes)) backlog_.append(bytes);
    platform::PostMessage(Handle(), to_mail::kSessionStep, 0, 1);
    return;
  }
  parsing_ = true;
  Pop3Session* session = session_.get();
  session->Feed(bytes);
  parsing_ = false;
  // Data that arrived during Feed is parsed in a later posted step.
  if (!backlog_.empty()) platform::PostMessage(Handle(), to_mail::kSessionStep, 0, 1);
}

void MailChecker::ParseBacklog() {
  if (parsing_ || !session_ || backlog_.empty()) return;
  std::string bytes;
  // The swap leaves backlog_ empty, so data that arrives during this Feed collects afresh.
  bytes.swap(backlog_);
  parsing_ = true;
  session_->Feed(bytes);
  parsing_ = false;
}

void MailChecker::DropTransport() {
  if (!transport_) return;
  transport_->Close();
  // The closed transport stays alive in retired_ until the next Connect.
  retired_.push_back(std::move(transport_));
}

void MailChecker::CloseSession() {
  if (!session_) return;
  DropTransport();
  // The session may still be on the stack (this is its own call): it is
  // deleted later.
  finished_ = std::move(session_);
  finishedClient_ = std::move(client_);
  deadline_.stop();
  backlog_.clear();
  if (hooks_.clearStatus) hooks_.clearStatus();
  CloseLog();
  // The next account step follows after 1 ms unless the checker was stopped.
  if (!stopped_) timer2_.start(1);
}

void MailChecker::OnLoginRefused(const std::string& reply) {
  timer2_.stop();
  deadline_.stop();
  DropTransport();
  platform::ShowPrompt({reply, platform::PromptButtons::Ok, platform::PromptIcon::Error, platform::PromptAnswer::Ok,
                        SJ("メールチェック")});
  if (!hooks_.askPassword) return;
  std::optional<std::string> entered = hooks_.askPassword(password_);
  if (!entered) return;
  password_ = *entered;
  MailAccount& a = MailAccounts().Item(currentAccount_);
  const std::string scrambled = ScramblePassword(password_);
  // The field is zeroed and at most its size minus one bytes are copied, so it stays
  // null-terminated.
  std::memset(a.Password, 0, sizeof a.Password);
  std::memcpy(a.Password, scrambled.data(), std::min(scrambled.size(), sizeof a.Password - 1));
  SaveAccountsFile(DataFolder());
  // The next timer2_ step goes back to this account.
  result_.retryAccount = true;
}

void MailChecker::AccountLines(int account) {
  MailText text;
  // The lines are moved into MailText and back so that MailStrSetMainSub adds to them; spamShown_
  // collects across accounts.
  text.lines = std::move(result_.lines);
  text.mailerToLaunch = result_.mailerToLaunch;
  MailStrSetMainSub(text, account, 0, TextOptions());
  result_.lines = std::move(text.lines);
  result_.mailerToLaunch = text.mailerToLaunch;
  spamShown_ = spamShown_ || text.spamShown;
  newMailFound_ = true;
}

MailTextOptions MailChecker::TextOptions() const {
  MailTextOptions o = hooks_.textOptions ? hooks_.textOptions() : MailTextOptions{};
  const Settings& s = settings();
  o.oneLine = s.Mail1LineDisp;
  o.frame = s.MailWakuDisp;
  o.dataDisp = s.MailDataDisp;
  o.fromLen = s.MailFromLen;
  o.subjectLen = s.MailSubjectLen;
  o.dataLen = s.MailDataLen;
  // Keeps waiting when the close timer is on or pop-up mode is off.
  o.keepWaiting = s.MailCheckCloseTimerGo || !app().PopUpMode;
  o.mailer1 = s.Mailer;
  o.mailer2 = s.Mailer2;
  return o;
}

void MailChecker::SendCommand(const std::string& command, bool password) {
  if (!transport_) return;
  transport_->Send(command + "\r\n");
  // The password command is logged and reported only in masked form.
  const std::string shown = password ? std::string("PASS ******") : command;
  if (settings().MailLog) {
    // Log lines are prefixed with the time as HH:mm:ss.
    const std::string line = QTime::currentTime().toString("HH:mm:ss").toStdString() + " : " + shown + "\r\n";
    Log(line);
  }
  if (hooks_.protocolLine) hooks_.protocolLine(shown);
}

void MailChecker::EndCheck() {
  const Settings& s = settings();
  TMaillist& mails = MailList();
  bool waiting = false;
  // A mail is waiting when it is not hidden and its NewState is above 2.
  for (int i = 0; i < mails.Count && !waiting; ++i) waiting = !mails.Item(i).Hidden && mails.Item(i).NewState > 2;
  const bool visible = Ask(hooks_.windowVisible);
  MailResultDisplay display;
  display.manual = manualCheck_;
  // Applies to automatic checks, and to manual checks that produced lines.
  if (!manualCheck_ || !result_.lines.empty()) {
    if (!result_.lines.empty() && !result_.checkError && s.BeepGo && waiting) display.showAll = true;
    if (newMailFound_ && !visible && hooks_.playSound) hooks_.playSound(kNewMailSound, true);
  }
  // A manual check with no lines either shows all waiting mails or adds a no-mail line and sets
  // bit 1 of mailerToLaunch.
  if (manualCheck_ && result_.lines.empty()) {
    if (waiting) {
      display.showAll = true;
    } else {
      result_.mailerToLaunch |= 1;
      result_.lines.push_back(SJ("新着のメールはありません"));
      if (!result_.checkError && !visible && s.BeepGo && hooks_.playSound) hooks_.playSound(kNoMailSound, true);
    }
  }
  // showAll rebuilds the lines from the whole mail list instead of this check's lines.
  if (display.showAll) {
    MailText text;
    text.mailerToLaunch = result_.mailerToLaunch;
    MailStrSetMain(text, 1, TextOptions());
    display.lines = std::move(text.lines);
    display.spamShown = text.spamShown;
    display.mailerToLaunch = text.mailerToLaunch;
  } else {
    display.lines = result_.lines;
    display.spamShown = spamShown_;
    display.mailerToLaunch = result_.mailerToLaunch;
  }
  // The seen mails are kept at once: a crash must not announce them again.
  SaveMailListFile(DataFolder());
  checkRunning_ = false;
  manualCheck_ = false;
  newMailFound_ = false;
  currentAccount_ = -1;
  if (!display.lines.empty() && hooks_.showResult) hooks_.showResult(display);
  Timer2Check();
  if (hooks_.armHangUp) hooks_.armHangUp();
  CloseLog();
  if (!stopped_) {
    countdownClock_.restart();
    // Rearmed with the countdown that BeginCheck loaded, never less than 1 ms.
    timer1_.start(static_cast<int>(std::max<int64_t>(1, countdownMs_)));
  }
}

void MailChecker::EndSession() {
  timer1_.stop();
  timer2_.stop();
  deadline_.stop();
  if (session_) {
    const SessionState state = session_->State();
    // QUIT is sent only in states past the greeting that are not already ending.
    if (state != SessionState::Greeting && state != SessionState::Quitting && state != SessionState::Closed)
      SendCommand("QUIT", false);
  }
  DropTransport();
  // Setting stopped_ keeps the timer paths from restarting anything.
  stopped_ = true;
}

void MailChecker::Log(std::string_view bytes) {
  if (!settings().MailLog) return;
  if (!log_) {
    const std::string path = platform::JoinPath(DataFolder(), "Pop.Log");
    // Opens the log for update, and creates it when it does not exist.
    log_ = std::fopen(path.c_str(), "r+b");
    if (!log_) log_ = std::fopen(path.c_str(), "w+b");
    if (!log_) return;
    std::fseek(log_, 0, SEEK_END);
    // An end-of-file mark left by old editors is written over.
    if (std::ftell(log_) > 0) {
      std::fseek(log_, -1, SEEK_END);
      // A trailing byte 26 is written over by seeking back one byte before writing.
      if (std::fgetc(log_) == 26)
        std::fseek(log_, -1, SEEK_END);
      else
        std::fseek(log_, 0, SEEK_END);
    }
  }
  std::fwrite(bytes.data(), 1, bytes.size(), log_);
}

void MailChecker::CloseLog() {
  if (!log_) return;
  std::fclose(log_);
  log_ = nullptr;
}

}  // namespace lumetra
