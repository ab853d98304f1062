#include "app/console_ticker.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "core/app_state.h"
#include "core/data_files.h"
#include "core/data_folder.h"
#include "core/settings.h"
#include "definitions/default_set.h"
#include "dialup/address_keeper.h"
#include "extraction/page_line.h"
#include "extraction/parse_definition.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"
#include "platform/system_info.h"
#include "platform/termination_signals.h"
#include "retrieval/headline_store.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "utilities/plugin_runner.h"
#include "utilities/plugins.h"

namespace lumetra {
namespace {

constexpr int kConsoleBar = 0;

void PrintDefinition(const THttpCheck& check, int index) {
  if (!ParseDefinition(kConsoleBar, index, false, false, check.PartnerHost())) return;
  const std::string text = ConsolePageText(kConsoleBar);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Bar 0 as the patrol sees it: every page that changes is printed.
class ConsoleBar final : public PatrolBarClient {
 public:
  explicit ConsoleBar(const THttpCheck& check) : check_(check) {}
  void ParseDefinition(int index, bool) override { PrintDefinition(check_, index); }
  void ResetHeadlineCounters() override { barHeadlines(kConsoleBar).SponsorCounter = 0; }
  void RefreshNow() override { CollectSponsorHeadlines(kConsoleBar, check_.PartnerHost()); }
  void CloseForEmptyList() override {
    std::fprintf(stderr, "lumetra: there are no news definitions to patrol\n");
    QCoreApplication::exit(1);
  }

 private:
  const THttpCheck& check_;
};

}  // namespace

std::string ConsolePageText(int bar) {
  const BarHeadlines& b = barHeadlines(bar);
  std::string out;
  if (b.Lines.empty()) return out;
  out += "\xE2\x96\xA0 " + platform::SjisToUtf8(Trimmed(b.Lines[0]));  // "■ "
  if (!b.Links[0].empty()) out += "  " + platform::SjisToUtf8(b.Links[0]);
  out += '\n';
  // The last line only lets the strip run out.
  for (size_t i = 1; i + 1 < b.Lines.size(); ++i) {
    out += "  " + platform::SjisToUtf8(Trimmed(b.Lines[i])) + '\n';
    if (!b.Links[i].empty()) out += "    " + platform::SjisToUtf8(b.Links[i]) + '\n';
  }
  out += '\n';
  return out;
}

int RunConsoleTicker(const ConsoleOptions& options, int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName("Lumetra");
  QCoreApplication::setOrganizationName("TARVO");
  // A signal during the start is taken up as soon as the event loop runs.
  platform::OnTerminationSignal([](int) {
    app().QuitAllowed = true;
    QCoreApplication::quit();
  });

  AppState& st = app();
  ResolveDataFolder(st, CurrentDataFolderInputs(options.dataFolderOverride));
  settings() = Settings(st.ProgramFolder);
  bars() = DefaultBarTable();
  st.LocalAddress = platform::FirstIPv4Address();
  // The console only reads the settings: the bars' copy owns the file.
  platform::RegistryStore::For(platform::RootKey::CurrentUser).SetReadOnly(true);
  {
    // The warnings below speak for the start's own saves in the data folder.
    platform::SavePoint startSaves(platform::SaveMoment::Start);
    LoadDefinitionsAtStart(st.DataFolder, st.ProgramFolder);
    OptionsReadWrite(0);
    LoadColourSetsAtStart(st.DataFolder, st.ProgramFolder);
  }
  PrintDataFileWarnings();

  QDir::setCurrent(QString::fromStdString(st.DataFolder));
  // The console stands for bar 0: plug-ins are registered and run as there.
  HostedPluginRunner plugins;
  SetPluginRunner(&plugins);
  RegisterPlugins(NewsList(), PluginFolder());

  THttpCheck check;
  // A page that did not come is said so, with the reason, once per step.
  FetchHooks hooks;
  hooks.stepFinished = [](const StepReport& report) {
    const std::string why = StepProblemText(report);
    if (why.empty() || report.index < 0 || report.index >= NewsList().Count) return;
    std::fprintf(stderr, "lumetra: %s: %s (%s)\n", platform::SjisToUtf8(FieldText(NewsList().Item(report.index).Title)).c_str(),
                 platform::SjisToUtf8(why).c_str(), platform::SjisToUtf8(report.address).c_str());
    std::fflush(stderr);
  };
  check.SetHooks(std::move(hooks));
  PatrolScheduler& patrol = check.Patrol();
  CollectSponsorHeadlines(kConsoleBar, check.PartnerHost());
  for (int i = 0; i < NewsList().Count; ++i)
    if (patrol.IsPatrollable(i)) PrintDefinition(check, i);

  ConsoleBar client(check);
  PatrolBar& bar = patrol.Bar(kConsoleBar);
  bar.definition = NewsList().CurrentIndex;
  bar.intervalMinutes = bars()[kConsoleBar].PatrolInterval;
  bar.client = &client;
  patrol.StartBar(kConsoleBar);
  // The console has no connection monitor: the address is followed here, so
  // a ticker started before the network was up patrols once it is.
  LocalAddressKeeper keeper([&patrol] {
    if (UpdateLocalAddressFromInterfaces()) patrol.LineChanged();
  });

  const int code = application.exec();
  patrol.StopBar(kConsoleBar);
  check.Stop();
  SetPluginRunner(nullptr);

  st.Closing = true;
  st.QuitAllowed = true;
  {
    // A failed save is told on stderr before the program ends.
    platform::SavePoint point;
    SaveDefinitionsAtShutdown(st.DataFolder);
    RefreshBackup(platform::JoinPath(st.DataFolder, kDefinitionsFile), platform::JoinPath(st.DataFolder, kDefinitionsBackupFile), 0);
  }
  return code;
}

}  // namespace lumetra
