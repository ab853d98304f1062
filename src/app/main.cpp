// Process entry: one copy per user; a second start hands its web addresses to
// the running copy and ends.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "app/command_line.h"
#include "app/console_ticker.h"
#include "core/data_folder.h"
#include "app/fetch_once_command.h"
#include "app/main_window.h"
#include "core/messages.h"
#include "core/start_arguments.h"
#include "platform/file_io.h"
#include "platform/start_milestones.h"
#include "platform/global_hotkeys_ui.h"
#include "platform/handoff_channel.h"
#include "platform/instance_lock.h"
#include "platform/message_box_ui.h"
#include "platform/qt_texts_ui.h"
#include "platform/runtime_folder.h"
#include "platform/sjis_text.h"
#include "platform/termination_signals.h"
#include "platform/x11_events_ui.h"

using namespace lumetra;

namespace {

platform::WindowHandle ReadHandleFile(const std::string& dataFolder) {
  auto bytes = platform::ReadWholeFile(platform::JoinPath(dataFolder, "Handle"));
  if (!bytes || bytes->size() < 4) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Docking with struts, global key grabs and shaped windows are X11
// facilities: on a Wayland session the bars go through XWayland. A session
// without any X server (Wayland without XWayland, or none) gets the console.
bool ChooseDisplay() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::NoteStartMilestone("main");
  CommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) {
    std::fprintf(stderr, "lumetra: %s\n%s", cl.error.c_str(), UsageText().c_str());
    return 2;
  }
  // Each run changes into its data folder; a relative one must not be
  // taken again from there.
  MakeDataFolderArgumentsAbsolute(cl.dataFolder);
  if (cl.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  // The shell gives UTF-8; addresses become program text here and then
  // travel unchanged. Files stay paths (UTF-8), made absolute: a running copy
  // that imports them works in another folder.
  for (std::string& argument : cl.arguments)
    argument = IsAddressArgument(argument)
                   ? platform::Utf8ToSjis(argument)
                   : QFileInfo(QString::fromUtf8(argument.c_str())).absoluteFilePath().toStdString();
  if (cl.fetchOnce) return RunFetchOnce(argc, argv, cl.dataFolder, *cl.fetchOnce);

  platform::InstanceLock lock;
  lock.Acquire(platform::RuntimeFolder());
  const bool otherCopy = lock.OtherCopyRunning();

  if (!cl.arguments.empty()) {
    std::string runtime = platform::RuntimeFolder();
    StartArgumentSender sender(cl.arguments, [&runtime](platform::WindowHandle target, const std::string& payload) {
      platform::SendToRunningCopy(runtime, target, platform::WM_COPYDATA, 0, 0, payload);
    });
    if (otherCopy) {
      sender.SetSendFiles(true);
      AppState probe;
      ResolveDataFolder(probe, CurrentDataFolderInputs(cl.dataFolder));
      sender.SetOtherInstance(ReadHandleFile(probe.DataFolder));
      sender.Run(0);
      sender.Run(1);
    }
  }
  if (otherCopy) {
    if (cl.console) std::fprintf(stderr, "lumetra: Lumetra is already running for this user\n");
    return cl.console ? 1 : 0;
  }

  const bool display = ChooseDisplay();
  if (cl.console || !display) {
    if (!cl.console)
      std::fprintf(stderr, qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                               ? "lumetra: no display; the headlines follow here\n"
                               : "lumetra: this Wayland session offers no X display (XWayland); "
                                 "the headlines follow here\n");
    return RunConsoleTicker({cl.dataFolder}, argc, argv);
  }

  platform::PrepareX11Connection();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Lumetra");
  QApplication::setOrganizationName("TARVO");
  QApplication::setQuitOnLastWindowClosed(false);
  if (!platform::InstallQtJapanese())
    std::fprintf(stderr, "lumetra: Qt's Japanese texts (qt6-translations-l10n) are missing; "
                         "standard dialogs and buttons stay in English\n");
  platform::InstallMessageBoxPrompts();
  platform::X11HotKeys hotKeys;
  platform::SetHotKeyRegistrar(&hotKeys);

  // Installed before the main window exists: a signal that arrives while it
  // is being made waits in the pipe and ends the session once the loop runs.
  TChirpels* window = nullptr;
  platform::OnTerminationSignal([&window](int) {
    if (window)
      window->EndSession();
    else
      QCoreApplication::quit();
  });
  TChirpels mainWindow({cl.dataFolder, cl.arguments});
  platform::NoteStartMilestone("main window");
  window = &mainWindow;
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &mainWindow,
                   [&mainWindow](QSessionManager&) { mainWindow.WndProc(platform::WM_QUERYENDSESSION, 0, 0); });
  // Whatever ends the loop, the data and settings are saved once.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &mainWindow, [&mainWindow] {
    app().QuitAllowed = true;
    mainWindow.FormClose();
  });
  platform::PostMessage(mainWindow.Handle(), to_main::kHandOff, 0, 0);
  return application.exec();
}
