/*
 * Runs the clock helper program: ClockSync locates it, starts it with the configured server once
 * per day or on request, and runs its search mode, waiting in a local event loop for the answer
 * file. lastDay_ remembers the day of the last daily call and searching_ blocks a second search.
 * clockSync() holds the single instance used by every caller, and HelperClock adapts it to the
 * tray's ClockPort.
 */
#include "utilities/clock_sync.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "core/app_state.h"
#include "core/settings.h"
#include "core/shipped_files.h"
#include "core/subsystem_ports.h"
#include "platform/file_io.h"
#include "platform/process_launcher.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

std::string Trimmed(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  // An all-blank text gives an empty string.
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// Defaults to the system date; SetToday replaces it.
ClockSync::ClockSync() : today_([] { return QDate::currentDate(); }) {}

std::string ClockSync::HelperPath() const { return HelperProgramPath(app().ProgramFolder, kClockHelper); }

bool ClockSync::HelperExists() const { return platform::FileExists(HelperPath()); }

bool ClockSync::StartHelper(const std::string& arguments, const std::string& folder) const {
  // The helper's path is a UTF-8 path; the command line is program text.
  const std::string commandLine = "\"" + platform::Utf8ToSjis(HelperPath()) + "\" " + arguments;
  return platform::StartProgram(commandLine, true, folder);
}

bool ClockSync::DailyClockSync() {
  const QDate today = today_();
  const bool newDay = !lastDay_.isValid() || lastDay_ != today;
  // Because the day is stored before the settings are checked, a day on which syncing was off or a
  // proxy was in use counts as done.
  lastDay_ = today;  // on every call, whatever the settings
  const Settings& s = settings();
  if (!s.NtpServerCheck || s.ProxyCheckGo || !newDay || !HelperExists()) return false;
  return SynchroniseNow();
}

bool ClockSync::SynchroniseNow() {
  const Settings& s = settings();
  const std::string server = Trimmed(s.NtpServerName);
  // A name with a double quote is no host name; it would break the command line.
  if (s.ProxyCheckGo || server.empty() || server.find('"') != std::string::npos || !HelperExists()) return false;
  // The server name is quoted, which is why a name containing a double quote is refused.
  return StartHelper("\"" + server + "\"", app().ProgramFolder);
}

std::optional<std::string> ClockSync::SearchBestServer(const std::function<bool()>& closeRequested) {
  if (searching_ || !HelperExists()) return std::nullopt;
  searching_ = true;
  const std::string file = platform::JoinPath(app().DataFolder, kQuickServerFile);
  // An old answer file is removed first, so it is not read as the new answer.
  platform::RemoveFile(file);
  StartHelper("-search", app().DataFolder);
  auto closing = [&] { return closeRequested && closeRequested(); };
  QElapsedTimer waited;
  waited.start();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // The wait ends when the file appears, the wait limit runs out, the dialog closes or the
    // application may quit.
    if (platform::FileExists(file) || waited.elapsed() >= limits_.waitMs || closing() || app().QuitAllowed) loop.quit();
  });
  poll.start(limits_.pollMs);
  loop.exec();
  // The settling wait is skipped when closing or quitting.
  if (!closing() && !app().QuitAllowed) {
    // The helper may still be finishing its line.
    QTimer::singleShot(limits_.settleMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  searching_ = false;
  // A file that appeared after the wait ran out is still read; only its trimmed first line counts,
  // and an empty one gives nullopt.
  if (!platform::FileExists(file)) return std::nullopt;
  const std::optional<std::string> text = platform::ReadWholeFile(file);
  if (!text) return std::nullopt;
  const std::string server = Trimmed(text->substr(0, text->find_first_of("\r\n")));
  if (server.empty()) return std::nullopt;
  return server;
}

ClockSync& clockSync() {
  // Built on the first call and shared by every later one.
  static ClockSync sync;
  return sync;
}

std::string ServerSearchRunningText() { return SJ("ＮＴＰサーバーを検索中です・・・・"); }

namespace {

class HelperClock final : public ClockPort {
 public:
  bool Available() const override { return clockSync().HelperExists(); }
  void Synchronise() override { clockSync().SynchroniseNow(); }
};

}  // namespace

std::unique_ptr<ClockPort> MakeClockPort() { return std::make_unique<HelperClock>(); }

}  // namespace lumetra
