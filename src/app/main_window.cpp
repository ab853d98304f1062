#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "core/shipped_files.h"
#include "core/app_state.h"
#include "core/bar_table.h"
#include "core/browser_launcher.h"
#include "core/data_files.h"
#include "core/data_folder.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "core/settings.h"
#include "app/background_watchers.h"
#include "app/board_list_duty.h"
#include "app/shell_hub.h"
#include "app/tray_pictures_ui.h"
#include "definitions/default_set.h"
#include "definitions/text_lists.h"
#include "dialogs/information_form_ui.h"
#include "dialogs/definition_menu_ui.h"
#include "dialup/dial_up_monitor.h"
#include "dialup/dial_up_window_ui.h"
#include "dialogs/dialog_windows_ui.h"
#include "interaction/bar_menu_ui.h"
#include "interaction/read_ahead_ui.h"
#include "mail/mail_files.h"
#include "mail/mail_window_ui.h"
#include "platform/bell_ui.h"
#include "platform/memory_trim.h"
#include "platform/x11_events_ui.h"
#include "platform/file_io.h"
#include "platform/file_types.h"
#include "platform/process_launcher.h"
#include "platform/remote_access.h"
#include "platform/runtime_folder.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"
#include "platform/system_info.h"
#include "platform/user_prompt.h"
#include "retrieval/announcement_file.h"
#include "retrieval/definition_set_check.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "ticker/bar_attachments.h"
#include "ticker/bar_list.h"
#include "ticker/news_monitor.h"
#include "voice/event_sounds.h"
#include "voice/read_aloud.h"
#include "utilities/plugin_runner.h"
#include "watch/watch_windows_ui.h"
#include "utilities/clock_sync.h"

namespace lumetra {

using platform::CopyData;
using platform::JoinPath;
using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {
// The definition and colour-set lists as the main window's hub reads them.
class DefinitionLists final : public ListsPort {
 public:
  int DefinitionCount() const override { return NewsList().Count; }
  bool IsBoardDefinition(int index) const override {
    return index >= 0 && index < NewsList().Count && NewsList().Item(index).BoardMode != 0;
  }
  int ColourSetCount() const override { return ColourList().Count; }
  std::string ColourSetName(int index) const override {
    return index >= 0 && index < ColourList().Count ? FieldText(ColourList().Item(index).Name) : std::string();
  }
};
}  // namespace

TChirpels::TChirpels(StartOptions options) : options_(std::move(options)) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, WParam w, LParam l) { return WndProc(msg, w, l); }, this);
  sender_ = std::make_unique<StartArgumentSender>(options_.arguments, [this](platform::WindowHandle target,
                                                                             const std::string& payload) {
    CopyData data{0, static_cast<uint32_t>(payload.size()), payload.data()};
    platform::SendMessage(target, platform::WM_COPYDATA, Handle(), reinterpret_cast<LParam>(&data));
  });
  sender_->SetMainWindow(Handle());
  ports_ = std::make_unique<SubsystemPorts>();
  // Plug-in definitions get their headlines from the helper process.
  plugins_ = std::make_unique<HostedPluginRunner>();
  SetPluginRunner(plugins_.get());
  ports_->lists = std::make_unique<DefinitionLists>();
  ports_->news = MakeBarsNewsPort();
  DialogWindowsContext dialogs;
  dialogs.ports = ports_.get();
  dialogs.version = LUMETRA_VERSION;
  dialogs.builtInPicture = [](int image) { return BuiltInTrayImage(image); };
  dialogs.pictureFile = [](const std::string& path) { return LoadIconFile(platform::SjisToUtf8(path)); };
  ports_->dialogs = MakeDialogWindows(std::move(dialogs));
  ports_->mail = MakeMailWindowPort();
  CreateDialUpMonitor();
  ports_->clock = MakeClockPort();
  watchers_ = std::make_unique<BackgroundWatchers>(DesktopWatcherTargets());
  // The bars' menus, and the bars as the definition editor and the imports see them.
  BarMenuServices services;
  services.optionsAvailable = [this] { return ports_->dialogs->OptionsAvailable(); };
  services.colourEditorAvailable = [this] { return ports_->dialogs->ColourEditorAvailable(); };
  services.definitionEditor = [this](int bar) { ports_->dialogs->OpenDefinitionEditor(bar); };
  services.exportDefinitions = [this](int bar) { ports_->dialogs->OpenDefinitionExport(bar); };
  services.importDefinitions = [this](int bar) { ports_->dialogs->ImportDefinitionFile(bar); };
  // "ニュース定義ファイルの更新": the distribution page, whatever its date.
  services.definitionUpdate = [this](int bar) {
    if (pageCheck_) pageCheck_->DefinitionSets().CheckOnRequest(bar);
  };
  // "読み上げする"; the character's window items have nothing to act on here.
  services.readAloud = [](int, int item) {
    if (item == 0) readAloud().Toggle();
  };
  services.opacity = [this](int bar) { ports_->dialogs->OpenBarOpacity(bar); };
  services.maintenanceWalk = [this](int) {
    if (testWalk_ && pageCheck_) StartDefinitionTestWalk(*testWalk_, *pageCheck_);
  };
  services.maintenanceWalkRunning = [this] { return testWalk_ && testWalk_->Running(); };
  services.boardListUpdate = [this](int) {
    if (boardRefresh_ && pageCheck_) RequestBoardListRebuild(*boardRefresh_, *pageCheck_);
  };
  // The keyword watch, the found-URL list (with the keyword-hit sound) and
  // the article list.
  watch_ = std::make_unique<WatchWindows>([] { SoundKeywordFound(false); });
  watch_->AddMenuServices(services);
  ports_->foundList = watch_->MakeFoundListPort();
  barInteraction_ = std::make_unique<BarInteraction>(std::move(services));
  readAhead_ = std::make_unique<ReadAhead>();
  AttachVoiceToBars();
  SetDroppedFilesHandler(HandleDroppedFiles);
  shell_ = std::make_unique<ShellHub>(this, Handle(), *ports_);
  shell_->SetExitHandler([this] { RequestExit(); });
  shell_->SetSettingsHandlers([this] { watchers_->Apply(); },
                              [this] {
                                dialUp_->SettingsChanged();
                                if (settings().DialUpConnect) dialUp_->EnsureView();
                              });
  FormCreate();
}

TChirpels::~TChirpels() {
  ClearMailHookFillers();
  if (watchers_) watchers_->Stop();
  readAloud().SetHooks({});
  readAhead_.reset();
  barInteraction_.reset();
  SetPluginRunner(nullptr);
  // The tray no longer sees a found-URL list that is about to go.
  ports_->foundList = std::move(SubsystemPorts().foundList);
  watch_.reset();
  SetPageCheck(nullptr);
  if (pageCheck_) pageCheck_->Patrol().SetHooks({});
  testWalk_.reset();
  boardRefresh_.reset();
  SetDroppedFilesHandler(nullptr);
}

void TChirpels::FormCreate() {
  AppState& st = app();
  std::srand(static_cast<unsigned>(::time(nullptr)) ^ static_cast<unsigned>(::getpid()));
  ResolveDataFolder(st, CurrentDataFolderInputs(options_.dataFolderOverride));
  // Saves of the start (a first default set, the colour presets) that fail
  // are told together at the end of the creation.
  platform::SavePoint startSaves(platform::SaveMoment::Start);
  settings() = Settings(st.ProgramFolder);
  bars() = DefaultBarTable();

  LoadTextLists(st.DataFolder, settings().Itaget);

  settings().DialUpConnect = ReadDialUpConnectEarly(settings().DialUpConnect);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    st.ColourCount = platform::ColourCountForDepth(screen->depth());
    st.ScreenHeight = screen->geometry().height();
  }
  setWindowTitle(platform::kApplicationTitle);

  st.LocalAddress = platform::FirstIPv4Address();
  detectedMailPrograms() = DetectMailPrograms();

  RegisterFileTypes();
  WriteHandleFile();
  QDir::setCurrent(QString::fromStdString(st.DataFolder));
  CleanTemporaryFiles();

  LoadAccountsAtStart(st.DataFolder);
  LoadDefinitionsAtStart(st.DataFolder, st.ProgramFolder);
  LoadMailListAtStart(st.DataFolder);

  OptionsReadWrite(0);
  // The monitor keeps the address from now on (and loads the remote-access
  // service when dial-up is on); the watchers that are switched on start.
  dialUp_->Start();
  watchers_->Apply();
  shell_->LoadIcons(false);
  shell_->ApplyMenuVisibility();

  // The opening splash stays at least three seconds. Scripted starts
  // (LUMETRA_QUIET_START) skip it and the set-up wizard.
  quietStart_ = qEnvironmentVariableIsSet("LUMETRA_QUIET_START");
  if (settings().OpeningDsp_ && !quietStart_) {
    splashEnd_.setRemainingTime(kSplashMs);
    ports_->dialogs->ShowSplash();
  }
  // The start-up sound plays with the opening splash.
  SetSystemBeep(platform::SystemBeep);
  SoundStartUp(settings().OpeningDsp_);

  // The manual is an HTML page of the shipped data, opened with the desktop's viewer.
  st.HelpFile = JoinPath(ShippedDataFolder(st.ProgramFolder), "manual/index.html");
  shell_->RegisterMainHotKeys();
  resize(0, 0);
  const QColor face = QApplication::palette().color(QPalette::Button);
  LoadColourSetsAtStart(st.DataFolder, st.ProgramFolder, Rgb(face.red(), face.green(), face.blue()));
  platform::PostMessage(Handle(), to_main::kStartUp, 0, 0);
}

void TChirpels::AttachVoiceToBars() {
  BarAttachments attached = barAttachments();
  attached.headlineStarted = [](const HeadlineStarted& h) { readAloud().SpeakHeadline(h.bar, h.definition, h.text); };
  attached.headlinesUpdated = [](int, bool hidden) { SoundHeadlinesShown(hidden); };
  attached.screenSaverStarted = [] { readAloud().UnloadCharacter(); };
  InstallBarAttachments(std::move(attached));
}

void TChirpels::RegisterFileTypes() {
  // An installed program's package has made the types known already; only a
  // build run from its folder offers them itself.
  if (InstalledLayout(app().ProgramFolder)) return;
  std::string exe = platform::ExecutablePath();
  std::string icon = JoinPath(ShippedDataFolder(app().ProgramFolder), "icons/hicolor/48x48/apps/lumetra.png");
  platform::RegisterFileTypes({{".NUD", "application/x-lumetra-nud", "Lumetra  File"},
                               {".NCD", "application/x-lumetra-ncd", "Lumetra color File"}},
                              exe, platform::FileExists(icon) ? icon : std::string());
}

void TChirpels::WriteHandleFile() {
  // Exactly 4 bytes, little-endian, written from offset 0 at every start.
  std::string path = JoinPath(app().DataFolder, "Handle");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "lumetra: cannot write %s\n", path.c_str());
    return;
  }
  uint32_t h = Handle();
  unsigned char bytes[4] = {static_cast<unsigned char>(h), static_cast<unsigned char>(h >> 8),
                            static_cast<unsigned char>(h >> 16), static_cast<unsigned char>(h >> 24)};
  if (::pwrite(fd, bytes, 4, 0) != 4) std::fprintf(stderr, "lumetra: cannot write %s\n", path.c_str());
  ::close(fd);
  handoff_ = std::make_unique<platform::HandoffServer>(platform::RuntimeFolder(), Handle(), this);
}

void TChirpels::CleanTemporaryFiles() {
  // Only our own temporary folder: other programs' "~*.tmp" are not ours.
  QDir temp(QString::fromStdString(platform::TempFolder()));
  for (const QString& name : temp.entryList({"~*.tmp"}, QDir::Files | QDir::Hidden))
    if (!temp.remove(name)) break;
}

void TChirpels::WaitProcessing(const QDeadlineTimer& until) {
  // Messages go on meanwhile; a shutdown ends the wait (it leaves every loop).
  if (until.hasExpired() || app().QuitAllowed) return;
  QEventLoop loop;
  QTimer::singleShot(std::max<qint64>(0, until.remainingTime()), &loop, &QEventLoop::quit);
  loop.exec();
}

void TChirpels::OnStartup() {
  AppState& st = app();
  hide();
  // Files that were there but did not load are kept as they are; the user
  // learns which backup can restore them before the bars come up.
  const std::vector<std::string> warnings = DataFileWarnings();
  if (!warnings.empty()) {
    PrintDataFileWarnings();
    std::string text;
    for (const std::string& w : warnings) text += (text.empty() ? "" : "\n\n") + w;
    platform::ShowMessage(text, platform::PromptIcon::Warning);
    if (st.QuitAllowed) return;
  }
  // The set-up wizard until it has once been completed; the splash gives way to it.
  if (!settings().SetupQ && !quietStart_) {
    ports_->dialogs->CloseSplash();
    ports_->dialogs->RunSetupWizard();
    if (st.QuitAllowed) return;
  }
  // Dial-up, then the mail window, the page-check window and the bars.
  if (settings().DialUpConnect && dialUp_->RemoteLoaded()) {
    // No line open: the default entry is offered. The address follows by
    // itself when the line comes up; the start does not wait for it.
    dialUp_->StartupDial();
    PostAppButton(0, -1);
  }
  if (settings().MailCheckGo && !ports_->mail->WindowExists()) ports_->mail->CreateWindow();
  CreatePageCheck();
  pageCheckCreated_ = true;
  for (int n = 0; n < kBarCount; ++n) {
    // Bar 0 always, the others when set visible; each takes its patrol over.
    if (!settings().NewsMonitorVisible[n] && n != 0) continue;
    if (NewsMonitorOf(n) == nullptr) CreateNewsMonitor(n);
    if (st.QuitAllowed) return;
  }
  if (ports_->dialogs->SplashShowing()) {
    WaitProcessing(splashEnd_);
    ports_->dialogs->CloseSplash();
    if (st.QuitAllowed) return;
  }
  shell_->AddTrayIcon();
  if (st.QuitAllowed) return;
  // Definition and colour files given on the command line (or handed over
  // meanwhile) are imported once bar 0 exists.
  for (const std::string& argument : options_.arguments)
    if (IsImportFileArgument(argument)) pendingImports_.push_back(argument);
  std::vector<std::string> files = std::move(pendingImports_);
  pendingImports_.clear();
  for (const std::string& path : files) ImportStartFile(path);
}

void TChirpels::ImportStartFile(const std::string& path) {
  if (!pageCheckCreated_ || NewsMonitorOf(0) == nullptr || NewsList().Count == 0) {
    pendingImports_.push_back(path);
    return;
  }
  HandleDroppedFiles(0, {path});
}

void TChirpels::CreatePageCheck() {
  if (pageCheck_ || app().QuitAllowed) return;
  pageCheck_ = std::make_unique<THttpCheck>();
  FetchHooks hooks;
  // A redirection straight back to where it came from: the definition is the
  // user's to correct.
  hooks.editDefinition = [this](int, int index) {
    if (ports_->dialogs->DefinitionEditorOpen()) return;
    ports_->dialogs->EditDefinition(index);
  };
  hooks.stepFinished = [](const StepReport&) { Timer2Check(); };
  hooks.definitionSetReceived = [this] { OnDefinitionSetReceived(); };
  hooks.statusLine = [this](const std::string& text) { dialUp_->ShowStatus(text); };
  hooks.playSound = [](int index, bool fallbackBeep) { PlayEventSound(index, fallbackBeep); };
  hooks.shiftHeld = [] { return platform::ShiftKeyDown(); };
  pageCheck_->SetHooks(std::move(hooks));
  // The connection monitor is the patrol's gate and may hang up after a
  // round; each fetch may be the day's first use of the network.
  PatrolHooks patrol;
  patrol.connectionUsable = [this] { return dialUp_->ConnectionUsable(); };
  patrol.roundEnded = [this] {
    dialUp_->ArmHangUpAfterCheck(false);
    // A round's pages and parses are freed by now.
    platform::ReturnFreedMemory();
  };
  patrol.beforeFetch = [] { clockSync().DailyClockSync(); };
  pageCheck_->Patrol().SetHooks(std::move(patrol));
  boardRefresh_ = AttachBoardListRefresh(*pageCheck_, *ports_);
  testWalk_ = AttachDefinitionTestWalk(*pageCheck_, *ports_);
  // Read-aloud says "being updated" instead of headlines while a bar's news
  // is fetched: bar 0 for its whole round, the others for their step.
  THttpCheck* check = pageCheck_.get();
  readAloud().SetHooks({[check](int bar) {
                          if (bar == 0 && check->Patrol().RoundRunning()) return true;
                          return check->Busy() && check->StepBar() == bar;
                        },
                        {}});
  // The bars take their patrol models over as they are created.
  SetPageCheck(pageCheck_.get());
}

void TChirpels::OnDefinitionSetReceived() {
  if (!pageCheck_) return;
  const platform::WindowHandle bar0 = pageCheck_->Patrol().Bar(0).exists ? pageCheck_->Patrol().Bar(0).window : 0;
  const AnnouncementResult result = ProcessAnnouncementFile(app().DataFolder, pageCheck_->LatestDate());
  switch (result.outcome) {
    case AnnouncementOutcome::Busy: return;
    case AnnouncementOutcome::NothingUpdated:
      if (bar0) platform::PostMessage(bar0, to_bar::kNoUpdate, 0, 0);
      return;
    case AnnouncementOutcome::Installed: break;
  }
  // When the announcement closes, bar 0 shows its news lines.
  OpenInformationForm(app().DataFolder, [] {
    if (TNewsMonitor* bar = NewsMonitorOf(0)) bar->ParseDefinition(-1, false);
  });
  if (bar0) {
    platform::PostMessage(bar0, to_bar::kRecollectAll, 0, 0);
    platform::PostMessage(bar0, to_bar::kRefreshAll, 0, 0);
  }
}

void TChirpels::CreateDialUpMonitor() {
  dialUp_ = std::make_unique<DialUpMonitor>(platform::MakeNetworkManagerAccess());
  DialUpHooks h;
  h.addressChanged = [this] { OnAddressChanged(); };
  h.mailCheckWaiting = [this] { return ports_->mail->CheckTimerRunning() && !ports_->mail->CheckRunning(); };
  h.restartMailCheck = [this](int ms) { ports_->mail->RestartCheckTimer(ms); };
  h.mailCheckerOn = [this] { return settings().MailCheckGo && ports_->mail->WindowExists(); };
  h.startMailCheck = [this] { ports_->mail->RestartCheckTimer(1); };
  h.mailSessionOpen = [this] { return ports_->mail->SessionOpen(); };
  h.checkingAccountName = [this] {
    const std::string name = ports_->mail->CheckingAccountName();
    return name.empty() ? ports_->mail->CheckingAccountServer() : name;
  };
  h.fetchRunning = [this] { return pageCheck_ && pageCheck_->Busy(); };
  h.dailyClockSync = [] { clockSync().DailyClockSync(); };
  dialUp_->SetHooks(std::move(h));

  DialUpWindowCalls calls;
  calls.checkMail = [this] {
    if (!ports_->mail->CheckRunning()) ports_->mail->StartCheck();
  };
  calls.startMailer = [](int mailer) { StartMailProgram(mailer == 1 ? settings().Mailer : settings().Mailer2); };
  calls.serverCheck = [this] {
    if (pageCheck_) pageCheck_->Patrol().RefreshAll();
  };
  ports_->dialUp = MakeDialUpPort(*dialUp_, std::move(calls));

  // The mail check asks the monitor for the line and shows its progress there.
  DialUpMonitor* d = dialUp_.get();
  AddMailHookFiller([d](MailHooks& m) {
    m.refreshConnection = [d] { d->RefreshConnection(); };
    m.dialForMailCheck = [d](bool retry) { return d->DialForMailCheck(retry); };
    m.dialling = [d] { return d->Dialling() || d->RedialCountdownMs() > 0; };
    m.dialUpUp = [d] { return d->DialUpUp(); };
    m.connectionHandle = [d] { return d->ConnectionHandle() != 0; };
    m.redialCountdown = [d] { return d->RedialCountdownMs() > 0; };
    m.redialsLeft = [d] { return d->RetriesLeft() > 0; };
    m.mayDialForCheck = [d] { return d->WouldDialForCheck(); };
    m.armHangUp = [d] { d->ArmHangUpAfterCheck(true); };
    m.statusLine = [d](const std::string& text) { d->ShowStatus(text); };
    m.protocolLine = [d](std::string_view line) { d->ShowProtocolLine(std::string(line)); };
    m.clearStatus = [d] { d->ClearStatus(); };
    m.dailyClockSync = [] { clockSync().DailyClockSync(); };
  });
}

void TChirpels::OnAddressChanged() {
  shell_->Timer2Check();
  if (pageCheck_) pageCheck_->Patrol().LineChanged();
  ports_->mail->LineChanged();
}

void TChirpels::OnHandoff() {
  if (!app().BrowserFree) StartCompanionHidden();
  sender_->Run(1);
}

void TChirpels::StartCompanionHidden() { StartCompanion(" -noshow", true); }

void TChirpels::CloseCompanion() {
  if (!app().CompanionStarted) return;
  platform::StartProgram(CompanionCommandLine(" -close"), true);
  app().CompanionStarted = false;
}

void TChirpels::OnCopyData(const CopyData* data) {
  if (!data) return;
  std::string text = ReceiveHandoffText(data->lpData, data->cbData);
  if (text.empty() || text[0] != '\t') return;
  const std::string argument = text.substr(1);
  // A second start's definition or colour file (one that is gone is
  // dropped); anything else is an address to open.
  if (IsImportFileArgument(argument)) {
    if (platform::FileExists(argument)) ImportStartFile(argument);
    return;
  }
  OpenHandedAddress(argument);
}

void TChirpels::OpenHandedAddress(const std::string& address) {
  // Handed over whole: a blank is part of the address here.
  OpenUrl(address, false, -1);
}

void TChirpels::RequestExit() {
  if (!pageCheckCreated_) return;
  app().QuitAllowed = true;
  close();
}

void TChirpels::EndSession() {
  sessionEnding_ = true;
  if (!app().QuitAllowed) {
    app().QuitAllowed = true;
    platform::PostMessage(Handle(), platform::WM_CLOSE, 0, 0);
  }
}

bool TChirpels::FormCloseQuery() const { return app().QuitAllowed; }

void TChirpels::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  QCoreApplication::quit();
}

void TChirpels::FormClose(bool userMayAnswer) {
  AppState& st = app();
  if (st.Closing) return;
  // Dialogs still open close first, taking nothing (an open wizard is cancelled).
  ports_->dialogs->CloseAll();
  readAloud().CloseSpeechPrograms();
  CloseCompanion();
  st.Closing = true;
  st.QuitAllowed = true;
  // The connection's state as it is now.
  dialUp_->RefreshConnection();
  // A running mail session ends first: its state goes into the files saved
  // now. A check the user started is left to end as the program does.
  if (ports_->mail->WindowExists() && !ports_->mail->CheckStartedByUser() && st.LocalAddress != kOfflineAddress)
    ports_->mail->EndSession();
  bool mailSaved = false;
  {
    // What fails here is saved again, and told, with the last saves below
    // (the settings store stays changed until it is written).
    platform::QuietSaves untold;
    mailSaved = SaveMailFilesAtShutdown(st.DataFolder);
    // The mail window, then the bars, 0 to 5, each saving its own settings;
    // then fetching stops, a half-received page left uncommitted.
    ports_->mail->CloseWindow();
    ports_->dialogs->CloseColourEditor();
    CloseAllBars();
    if (pageCheck_) {
      for (int bar = 0; bar < kBarCount; ++bar) pageCheck_->Patrol().StopBar(bar);
      pageCheck_->Stop();
    }
    // A line the program dialled goes down when "自動切断" says so.
    dialUp_->Shutdown();
  }
  // The user may make the folder writable and try again rather than lose
  // what has not been saved.
  platform::SaveAtExit([&] {
    if (!mailSaved) mailSaved = SaveMailFilesAtShutdown(st.DataFolder);
    SaveDefinitionsAtShutdown(st.DataFolder);
    RefreshBackup(JoinPath(st.DataFolder, "NewsUrl.USR"), JoinPath(st.DataFolder, "NewsBak.NU2"), 0);
    SaveColourSetsAtShutdown(st.DataFolder);
    RefreshBackup(JoinPath(st.DataFolder, "NewsCol.USR"), JoinPath(st.DataFolder, "NewsCol.NC2"), 1);
    OptionsReadWrite(1);
  }, userMayAnswer && !sessionEnding_);
  shell_->RemoveTrayIcon();
  handoff_.reset();
  watchers_->Stop();
  ports_->dialUp->CloseWindow();
  shell_->Stop();
  closed_ = true;
}

LResult TChirpels::WndProc(uint32_t msg, WParam wParam, LParam lParam) {
  switch (msg) {
    case to_main::kStartUp: OnStartup(); return 0;
    case to_main::kHandOff: OnHandoff(); return 0;
    case platform::WM_COPYDATA: OnCopyData(reinterpret_cast<const CopyData*>(lParam)); return 1;
    case platform::WM_CLOSE: close(); return 0;
    case platform::WM_QUERYENDSESSION:
      app().QuitAllowed = true;
      platform::PostMessage(Handle(), platform::WM_CLOSE, 0, 0);
      return 1;
    case platform::WM_ENDSESSION: EndSession(); return 1;
    default: break;
  }
  if (auto answer = shell_->HandleMessage(msg, wParam, lParam)) return *answer;
  if (msg >= to_main::kIgnoredFirst && msg <= to_main::kIgnoredLast) return 0;
  return 0;
}

}  // namespace lumetra
