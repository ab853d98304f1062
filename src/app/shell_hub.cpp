/*
 * Connects the desktop-facing side of the main window to Qt: a tray icon whose picture and tip are
 * recomputed from the mail, news and found-list ports, a menu whose entries are refreshed from
 * TrayMenu each time it opens, the global hot keys, and the taskbar-button rule. The constructor
 * installs this object's callbacks as the browser launcher and the main-window calls, and the
 * destructor removes them before stopping the timer and hot keys. The main window passes its
 * private messages to HandleMessage, which answers the ones it knows and returns nullopt for the
 * rest. An 800 ms timer drives the icon's animation and tip, but only while the icon is in the
 * tray. The pictures array holds empty icons until LoadIcons fills it.
 */
#include "app/shell_hub.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "core/hotkey_table.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "core/settings.h"
#include "app/tray_pictures_ui.h"
#include "platform/file_io.h"
#include "platform/foreground_ui.h"
#include "platform/hotkeys.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "voice/read_aloud.h"

namespace lumetra {

using platform::LParam;
using platform::LResult;
using platform::PostMessage;
using platform::WindowHandle;
using platform::WParam;

// The keyboard state the browser launcher reads; a source set through SetModifierSource replaces
// the live query of Ctrl and Shift.
class ShellHub::Modifiers : public KeyboardState {
 public:
  bool CtrlOrShiftHeld() const override {
    if (source) return source();
    return QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  }
  std::function<bool()> source;
};

namespace {
// Bars 0 to 5 are taken as given; any larger wParam falls back to bar 0, so 3 gives 3 and 9 gives
// 0.
int BarNumber(WParam w) { return w <= 5 ? static_cast<int>(w) : 0; }
}  // namespace

// Members are built in declaration order, so modifiers_ exists before launcher_ takes a reference
// to it; tray_ and timer2_ are parented to this hub, so Qt deletes them together with it.
ShellHub::ShellHub(QWidget* mainWindow, WindowHandle mainHandle, SubsystemPorts& ports)
    : QObject(nullptr),
      main_(mainWindow),
      handle_(mainHandle),
      ports_(ports),
      modifiers_(std::make_unique<Modifiers>()),
      launcher_(std::make_unique<BrowserLauncher>(*modifiers_, ports)),
      tray_(new QSystemTrayIcon(this)),
      timer2_(new QTimer(this)),
      pictures_(std::make_unique<std::array<QIcon, kTrayPictureCount>>()) {
  // Cleared again in the destructor, so nothing calls through the launcher after the hub is gone.
  InstallBrowserLauncher(launcher_.get());
  // Applying options renews what closing the dialog does: hot keys, pictures, menu.
  InstallMainWindowCalls({mainHandle, [this] { Timer2Check(); }, [this](int kind) { DisableBars(kind); },
                          [this] { OptionsDialogClosed(); },
                          [this] {
                            // Checked on every call because SetSettingsHandlers may run after this
                            // point or not at all.
                            if (watcherSettings_) watcherSettings_();
                          },
                          [this] {
                            if (dialUpSettings_) dialUpSettings_();
                          },
                          [this] { OptionsDialogClosed(); }});
  // The window in front at construction is kept for the taskbar-button rule to restore later.
  appButton_.RememberRestoreWindow(platform::ForegroundWindow());
  // The first tip holds only today's date; UpdateTip replaces it once the checks' states are
  // known.
  tip_ = CutTipText(ShortDateToday());
  tray_->setToolTip(platform::SjisToQString(tip_));
  // The X11 tray host asks for the tip as the pointer rests on the icon.
  tray_->installEventFilter(this);
  // Qt's activation reasons are mapped to the mouse codes that kTrayIcon messages carry, so clicks
  // from Qt and posted messages both go through OnTrayMouse; other reasons, such as a middle
  // click, are ignored.
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger: OnTrayMouse(WM_LBUTTONDOWN); break;
      case QSystemTrayIcon::DoubleClick: OnTrayMouse(WM_LBUTTONDBLCLK); break;
      case QSystemTrayIcon::Context: OnTrayMouse(WM_RBUTTONDOWN); break;
      default: break;
    }
  });
  // Each timeout passes tick 1 to the animator; direct state changes pass 0.
  timer2_->setInterval(800);
  connect(timer2_, &QTimer::timeout, this, [this] {
    NotifyIconSet(1);
    // Trays that never ask for the tip (StatusNotifierItem) still get a current one.
    UpdateTip();
  });
  BuildMenu();
}

// The global hooks go first, so no callback reaches the hub while it is being torn down; then the
// timer and the main window's hot keys are stopped.
ShellHub::~ShellHub() {
  InstallBrowserLauncher(nullptr);
  InstallMainWindowCalls({});
  Stop();
}

void ShellHub::SetModifierSource(std::function<bool()> source) { modifiers_->source = std::move(source); }

// Reloads all pictures; with refresh the shown picture is set again from the new set and the
// animator gets a chance to change it.
void ShellHub::LoadIcons(bool refresh) {
  *pictures_ = LoadTrayPictures(settings());
  // Without refresh the tray is left alone; TryAddTrayIcon sets the picture when the icon is
  // added.
  if (!refresh) return;
  tray_->setIcon((*pictures_)[static_cast<size_t>(animator_.Shown())]);
  NotifyIconSet(0);
}

// ---- Tray icon --------------------------------------------------------------

bool ShellHub::TryAddTrayIcon() {
  // Without a tray host nothing changes and false is returned, so the caller can try again later.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  tray_->setIcon((*pictures_)[static_cast<size_t>(animator_.Shown())]);
  tray_->setToolTip(platform::SjisToQString(tip_));
  tray_->show();
  animator_.Given(animator_.Shown());
  trayAdded_ = true;
  NotifyIconSet(0);  // the picture of the present state at once, not after the first tick
  // The icon's tick (wink and blinking) runs only while there is an icon.
  timer2_->start();
  return true;
}

void ShellHub::AddTrayIcon() {
  // A failed first try posts kTrayRetry with kTrayAddTries (100) to the main window, whose message
  // handling comes back to HandleMessage and schedules the further tries.
  if (!TryAddTrayIcon()) PostMessage(handle_, to_main::kTrayRetry, kTrayAddTries, 0);
}

// Stopping timer2_ keeps the animation from setting pictures on an icon that is no longer shown.
void ShellHub::RemoveTrayIcon() {
  tray_->hide();
  trayAdded_ = false;
  timer2_->stop();
}

// Only the main window's hot-key ids are released here; the dial-up monitor's and bar 0's stay
// with their windows.
void ShellHub::Stop() {
  timer2_->stop();
  UnregisterHotKeys(handle_, kMainWindowHotKeyIds);
}

// The news check counts as running only when the page-check window exists, bar 0 is set visible
// and bar 0's fetch timer is enabled.
bool ShellHub::NewsCheckRunning() const {
  return ports_.news->PageCheckExists() && settings().NewsMonitorVisible[0] && ports_.news->Bar0FetchTimerEnabled();
}

// A hit waits when the found-URL list has a window but keeps it hidden; a left click on the tray
// then shows it.
bool ShellHub::KeywordHitWaiting() const {
  return ports_.foundList->Window() != 0 && !ports_.foundList->Visible();
}

// One snapshot of every state the animator weighs, taken afresh for each decision.
TrayInputs ShellHub::Inputs() const {
  TrayInputs in;
  in.mailCheckRunning = ports_.mail->CheckRunning();
  in.newsCheckRunning = NewsCheckRunning();
  in.unreadNewMail = unreadNewMail_;
  in.keywordHitWaiting = KeywordHitWaiting();
  in.popUpMode = app().PopUpMode;
  in.offline = app().LocalAddress == kOfflineAddress;
  in.animationOff = settings().IconAnimation;
  return in;
}

// The tray icon is touched only when the animator reports a change, so a tick that keeps the
// picture sets nothing.
void ShellHub::NotifyIconSet(int tick) {
  TrayUpdate update = animator_.NotifyIconSet(tick, Inputs());
  if (update.modify) tray_->setIcon((*pictures_)[static_cast<size_t>(update.picture)]);
}

void ShellHub::Timer2Check() {
  // The busy flag makes a nested call return at once instead of reading the ports a second time.
  if (timer2CheckBusy_) return;
  timer2CheckBusy_ = true;
  // The unread flag is refreshed only while the mail window exists; otherwise it keeps its last
  // value.
  if (ports_.mail->WindowExists()) unreadNewMail_ = ports_.mail->AnyUnreadNewMail();
  // Only when every activity has ended is tick 0 sent to settle the picture; while something runs,
  // the 800 ms timer keeps animating.
  if (!unreadNewMail_ && !KeywordHitWaiting() && !ports_.mail->CheckRunning() && !NewsCheckRunning())
    NotifyIconSet(0);
  timer2CheckBusy_ = false;
}

void ShellHub::UpdateTip() {
  TrayTipInputs in;
  in.mailCheckRunning = ports_.mail->CheckRunning();
  // The account's name and server are asked for only while the mail check runs.
  if (in.mailCheckRunning) {
    in.accountName = ports_.mail->CheckingAccountName();
    in.accountServer = ports_.mail->CheckingAccountServer();
  }
  in.newsCheckRunning = NewsCheckRunning();
  if (in.newsCheckRunning) in.singleDefinition = ports_.news->SingleCheckDefinition();
  // A site problem is shown only when neither check runs.
  if (!in.mailCheckRunning && !in.newsCheckRunning) in.siteProblem = ports_.news->SiteProblem();
  in.date = ShortDateToday();
  std::string tip = TrayTipText(in);
  // An unchanged text is not set again, so the 800 ms tick does not keep renewing the tooltip.
  if (tip == tip_) return;
  tip_ = tip;
  tray_->setToolTip(platform::SjisToQString(tip_));
}

bool ShellHub::eventFilter(QObject* watched, QEvent* event) {
  // A tooltip request on the tray icon is handled as a mouse move so the tip is current; the event
  // still goes on to the default handling.
  if (watched == tray_ && event->type() == QEvent::ToolTip) OnTrayMouse(WM_MOUSEMOVE);
  return QObject::eventFilter(watched, event);
}

void ShellHub::OnTrayMouse(LParam mouse) {
  switch (mouse) {
    case WM_MOUSEMOVE: UpdateTip(); break;
    case WM_LBUTTONDOWN: {
      // A click arriving while the previous one is still being handled is ignored.
      if (leftClickBusy_) break;
      leftClickBusy_ = true;
      // Unread new mail wins over a waiting keyword hit; with neither, a left click does nothing.
      if (unreadNewMail_)
        ports_.mail->ShowNewMails();
      else if (KeywordHitWaiting())
        PostMessage(ports_.foundList->Window(), to_found_list::kShow, 0, 1);
      leftClickBusy_ = false;
      break;
    }
    case WM_LBUTTONDBLCLK: ports_.news->ToggleBarsOffScreen(); break;
    case WM_RBUTTONDOWN:
      // The popup takes the keyboard and closes on a click elsewhere by itself;
      // the hidden main window need not come to the front first.
      menu_->popup(QCursor::pos());
      break;
    default: break;
  }
}

// ---- Menu -------------------------------------------------------------------

void ShellHub::BuildMenu() {
  // ApplyMenuVisibility pairs model_[i] with actions_[i] by position, stopping at the shorter of
  // the two lists, so the entries TrayMenu returns are matched by their order.
  menu_ = std::make_unique<QMenu>();
  // Subsystems come and go (a proxy is set, a window is made): the entries are
  // brought up to date whenever the menu opens.
  connect(menu_.get(), &QMenu::aboutToShow, this, [this] { ApplyMenuVisibility(); });
  actions_.clear();
  for (const TrayMenuEntry& entry : TrayMenu({})) {
    QAction* action = entry.command == TrayCommand::Separator ? menu_->addSeparator() : menu_->addAction(QString());
    if (entry.command != TrayCommand::Separator) {
      TrayCommand command = entry.command;
      // The command is captured by value, so each action runs its own entry.
      connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    }
    actions_.emplace_back(entry, action);
  }
  ApplyMenuVisibility();
}

// Availability, settings and the presence of the help and companion files are read anew on each
// call, so the menu follows subsystems that appeared or went away.
void ShellHub::ApplyMenuVisibility() {
  const Settings& s = settings();
  TrayMenuInputs in;
  in.mailCheckGo = s.MailCheckGo;
  in.mailer1 = s.Mailer;
  in.mailer1Title = s.Mailer1Title;
  in.mailer2 = s.Mailer2;
  in.mailer2Title = s.Mailer2Title;
  in.proxyInUse = s.ProxyCheckGo;
  in.helpFilePresent = platform::FileExists(app().HelpFile);
  in.companionPresent = platform::FileExists(CompanionPath());
  in.aboutAvailable = ports_.dialogs->AboutAvailable();
  in.clockAvailable = ports_.clock->Available();
  in.mailAvailable = ports_.mail->Available();
  in.dialUpAvailable = ports_.dialUp->Available();
  in.barsAvailable = ports_.news->Available();
  in.optionsAvailable = ports_.dialogs->OptionsAvailable();
  model_ = TrayMenu(in);
  for (size_t i = 0; i < model_.size() && i < actions_.size(); ++i) {
    QAction* action = actions_[i].second;
    action->setVisible(model_[i].visible);
    action->setEnabled(model_[i].enabled);
    // Separators keep no caption.
    if (model_[i].command != TrayCommand::Separator) action->setText(platform::SjisToQString(model_[i].caption));
  }
}

void ShellHub::Run(TrayCommand command) {
  Settings& s = settings();
  switch (command) {
    case TrayCommand::About: ports_.dialogs->ShowAbout(); break;
    case TrayCommand::Help: OpenHelpFile(); break;
    case TrayCommand::ClockSync:
      // The clock is not synchronised while the proxy is in use.
      if (!s.ProxyCheckGo) ports_.clock->Synchronise();
      break;
    case TrayCommand::SpamList: ports_.mail->OpenSpamList(false); break;
    case TrayCommand::SpamExceptions: ports_.mail->OpenSpamList(true); break;
    case TrayCommand::MailList: ports_.mail->ShowMailList(); break;
    case TrayCommand::Mailer2: StartMailProgram(s.Mailer2); break;
    case TrayCommand::Mailer1: StartMailProgram(s.Mailer); break;
    case TrayCommand::AccessMonitor:
      ports_.dialUp->ShowMonitor();
      PostAppButton(0, -1);
      break;
    case TrayCommand::MailCheck:
      if (!ports_.mail->CheckRunning()) ports_.mail->StartCheck();
      break;
    case TrayCommand::AddHeadline:
      // Opens the first bar not yet shown, with its definition reset to -1; with bars 0 and 1
      // shown, bar 2 opens. When every bar is shown, nothing happens.
      for (int n = 0; n < kBarCount; ++n) {
        if (s.NewsMonitorVisible[n]) continue;
        s.NewsMonitorVisible[n] = true;
        bars()[n].Definition = -1;
        ports_.news->OpenBar(n);
        break;
      }
      break;
    case TrayCommand::Headline:
      s.NewsMonitorVisible[0] = true;
      // The definition is reset only when bar 0 has no window; an open bar keeps its definition.
      if (ports_.news->Bar(0) == 0) bars()[0].Definition = -1;
      ports_.news->OpenBar(0);
      break;
    // Posted as hot key 6 so the item goes through OnHotKey, including the warning when the
    // browser cannot be started.
    case TrayCommand::CompanionBrowser: PostMessage(handle_, platform::WM_HOTKEY, 6, 0); break;
    case TrayCommand::InternetSearch: StartCompanion(" -search"); break;
    case TrayCommand::Options: OpenOptionsDialog(0); break;
    case TrayCommand::Exit:
      // With no handler set, the exit item does nothing.
      if (exitHandler_) exitHandler_();
      break;
    case TrayCommand::Separator: break;
  }
}

void ShellHub::OpenOptionsDialog(int bar) {
  DialogsPort& dialogs = *ports_.dialogs;
  // An options dialog that is already open only gets the focus; the bar argument is then ignored.
  if (dialogs.OptionsOpen()) {
    dialogs.FocusOptions();
    return;
  }
  if (!dialogs.OptionsAvailable()) return;
  dialogs.OpenOptions(bar);
  // After opening, the companion viewer, if it has a window, is told the main window's handle.
  if (WindowHandle viewer = ports_.news->CompanionViewerWindow())
    PostMessage(viewer, to_viewer::kMainWindow, static_cast<WParam>(handle_), 0);
}

// ---- Hot keys -----------------------------------------------------------------

void ShellHub::RegisterMainHotKeys() { RegisterHotKeys(handle_, MainWindowHotKeys(settings())); }

void ShellHub::OptionsDialogClosed() {
  const Settings& s = settings();
  // The old registrations are released before new ones are made from the current settings; the
  // dial-up monitor's and bar 0's keys are renewed only when those windows exist.
  UnregisterHotKeys(handle_, kMainWindowHotKeyIds);
  RegisterHotKeys(handle_, MainWindowHotKeys(s));
  if (WindowHandle monitor = ports_.dialUp->Window()) {
    UnregisterHotKeys(monitor, kDialUpMonitorHotKeyIds);
    RegisterHotKeys(monitor, DialUpMonitorHotKeys(s));
  }
  if (WindowHandle bar0 = ports_.news->Bar(0)) {
    UnregisterHotKeys(bar0, kBar0HotKeyIds);
    RegisterHotKeys(bar0, Bar0HotKeys(s));
  }
  LoadIcons(true);
  ApplyMenuVisibility();
  // Read-aloud may have been switched or given another back-end.
  if (settings().VoiceCharactor) {
    readAloud().LoadCharacter();
  } else {
    readAloud().UnloadCharacter();
  }
  // The watchers follow their settings, also when the dialog did not say so.
  if (watcherSettings_) watcherSettings_();
}

// Ids 5 and 6 start the companion with search or show, id 1 flips the pop-up mode, and any other
// id toggles the bars off screen.
void ShellHub::OnHotKey(int id) {
  switch (id) {
    case 5:
    case 6:
      // A key has no item to grey out: say why nothing opens.
      if (!StartCompanion(id == 5 ? " -search" : " -show"))
        platform::ShowMessage(SJ("Veskaブラウザが見つからないため開けません（") + platform::Utf8ToSjis(CompanionPath()) +
                                  SJ("）。"),
                              platform::PromptIcon::Warning);
      break;
    case 1:
      // The pop-up key switches the run-time flag only; the stored choice stays.
      app().PopUpMode = !app().PopUpMode;
      NotifyIconSet(0);
      break;
    default: ports_.news->ToggleBarsOffScreen(); break;
  }
}

// ---- Taskbar button and bars ----------------------------------------------------

void ShellHub::OnAppButton(int kind, int restoreFlag) {
  // The window states are gathered here; appButton_ decides what happens and this method applies
  // its effects in order: enabling windows, giving the foreground, raising the dial-up monitor.
  AppButtonWorld w;
  w.somethingVisible = main_->isVisible() || ports_.mail->WindowVisible() ||
                       (ports_.foundList->Window() != 0 && ports_.foundList->Visible());
  w.foreground = platform::ForegroundWindow();
  w.mailWindowExists = ports_.mail->WindowExists();
  w.mailBusy = ports_.mail->CheckRunning() || ports_.mail->WindowsPopUp();
  w.dialUpExists = ports_.dialUp->Window() != 0;
  w.dialUpStacking = ports_.dialUp->StackingMode();
  AppButtonEffects fx = appButton_.Handle(kind, restoreFlag, w);
  if (fx.enableWindows) {
    ports_.dialUp->SetEnabled(true);
    ports_.news->SetBarsEnabled(true);
  }
  // The taskbar button needs no action of its own here: every dialog is a
  // top-level window that carries its own taskbar entry while it is shown.
  if (fx.giveForeground) platform::GiveForeground(fx.giveForeground);
  if (fx.raiseDialUp) ports_.dialUp->RaiseAndBack();
}

// DisableBarsApplies decides from the kind and which windows are visible whether the bars are
// disabled.
void ShellHub::DisableBars(int kind) {
  bool foundVisible = ports_.foundList->Window() != 0 && ports_.foundList->Visible();
  if (DisableBarsApplies(kind, main_->isVisible(), ports_.mail->WindowVisible(), foundVisible))
    ports_.news->SetBarsEnabled(false);
}

// ---- Messages -----------------------------------------------------------------

WindowHandle ShellHub::FirstBar() const {
  // The lowest-numbered open bar, or 0 when no bar has a window.
  for (int n = 0; n < kBarCount; ++n)
    if (WindowHandle bar = ports_.news->Bar(n)) return bar;
  return 0;
}

std::optional<LResult> ShellHub::HandleMessage(uint32_t msg, WParam wParam, LParam lParam) {
  switch (msg) {
    case to_main::kTrayIcon: OnTrayMouse(lParam); return 0;
    // The kind goes through intptr_t so a negative value keeps its sign.
    case to_main::kAppButton: OnAppButton(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam)); return 0;
    case to_main::kColourEditor: ports_.dialogs->OpenColourEditor(BarNumber(wParam)); return 0;
    case to_main::kOptionsDialog: OpenOptionsDialog(BarNumber(wParam)); return 0;
    case to_main::kOpenBar: {
      const int bar = BarNumber(wParam);
      // An out-of-range colour index falls back to set 0; with four sets, lParam 9 gives 0 and 2
      // gives 2.
      const int colour = lParam >= 0 && lParam < ports_.lists->ColourSetCount() ? static_cast<int>(lParam) : 0;
      bars()[bar].ColourSet = colour;
      bars()[bar].ColourSetName = ports_.lists->ColourSetName(colour);
      const bool existed = ports_.news->Bar(bar) != 0;
      ports_.news->OpenBar(bar);
      // A bar that was open already takes the set now; a new one starts with it.
      if (existed) ports_.news->ReapplyColourSet(bar);
      return 0;
    }
    case to_main::kTrayRetry: {
      const int triesLeft = static_cast<int>(wParam);
      // Each retry runs 100 ms later and reposts with one try fewer; it stops when the count
      // reaches 0, when the icon is already there, or when a try succeeds. From 100, tries run
      // with counts 100 down to 1 and the message carrying 0 does nothing.
      QTimer::singleShot(100, this, [this, triesLeft] {
        if (triesLeft > 0 && !trayAdded_ && !TryAddTrayIcon())
          PostMessage(handle_, to_main::kTrayRetry, static_cast<WParam>(triesLeft - 1), 0);
      });
      return 0;
    }
    // Forwarded unchanged to the first open bar; 1 means forwarded, 0 means there was no bar.
    case to_main::kViewerRequest:
    case to_main::kViewerWindow: {
      WindowHandle bar = FirstBar();
      if (bar == 0) return 0;
      PostMessage(bar, msg, wParam, lParam);
      return 1;
    }
    case to_main::kForwardNavigate: {
      WindowHandle bar = FirstBar();
      if (bar == 0) return 0;
      PostMessage(bar, to_bar::kNavigate, wParam, 2);
      return 1;
    }
    case to_main::kEditDefinition: {
      // Another program names the definition; only a valid one is opened.
      if (wParam >= static_cast<WParam>(std::max(0, ports_.lists->DefinitionCount()))) return 0;
      if (ports_.dialogs->DefinitionEditorOpen()) return 0;
      return ports_.dialogs->EditDefinition(static_cast<int>(wParam)) ? 1 : 0;
    }
    case platform::WM_HOTKEY: OnHotKey(static_cast<int>(wParam)); return 1;
    default: break;
  }
  // Messages in the ignored range are answered with 0 here; everything else is left to the main
  // window with nullopt.
  if (msg >= to_main::kIgnoredFirst && msg <= to_main::kIgnoredLast) return 0;
  return std::nullopt;
}

}  // namespace lumetra
