#include "app/fetch_once_command.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "core/data_files.h"
#include "core/data_folder.h"
#include "core/settings.h"
#include "definitions/default_set.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "platform/instance_lock.h"
#include "platform/registry.h"
#include "platform/runtime_folder.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"
#include "retrieval/fetch_once.h"
#include "retrieval/http_check.h"

namespace lumetra {
namespace {

// Whether a Lumetra with a window runs now; the lock is not kept, so that
// such a copy can still start while this one fetches.
bool WindowedCopyRunning() {
  platform::InstanceLock lock;
  lock.Acquire(platform::RuntimeFolder());
  return lock.OtherCopyRunning();
}

}  // namespace

int RunFetchOnce(int argc, char** argv, const std::string& dataFolderOverride, const std::string& number) {
  int index = -1;
  if (!number.empty() && number.size() <= 6 && number.find_first_not_of("0123456789") == std::string::npos)
    index = std::stoi(number);
  if (index < 0) {
    std::fprintf(stderr, "lumetra: --fetch-once needs a definition number (0, 1, 2, ...)\n");
    return 2;
  }
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName("Lumetra");
  AppState& st = app();
  ResolveDataFolder(st, CurrentDataFolderInputs(dataFolderOverride));
  settings() = Settings(st.ProgramFolder);
  bars() = DefaultBarTable();
  // Only read: proxy, log and interval as the program uses them.
  platform::RegistryStore::For(platform::RootKey::CurrentUser).SetReadOnly(true);
  OptionsReadWrite(0);
  QDir::setCurrent(QString::fromStdString(st.DataFolder));
  {
    // The warnings below speak for the start's own saves in the data folder.
    platform::SavePoint startSaves(platform::SaveMoment::Start);
    LoadDefinitionsAtStart(st.DataFolder, st.ProgramFolder);
  }
  PrintDataFileWarnings();

  TIPlist5& list = NewsList();
  if (index >= list.Count) {
    std::fprintf(stderr, "lumetra: there is no definition %d; %s holds %d (0 to %d)\n", index,
                 platform::JoinPath(st.DataFolder, kDefinitionsFile).c_str(), list.Count, list.Count - 1);
    return 2;
  }

  StepReport report;
  {
    THttpCheck check;
    // Its own work file, so a running copy's fetch in the same folder is not disturbed.
    check.SetWorkFileName("tempf.tmp");
    report = FetchDefinitionOnce(check, index);
    check.Stop();
  }

  const std::string title = platform::SjisToUtf8(FieldText(list.Item(index).Title));
  std::fprintf(stderr, "lumetra: %d %s: %s, %s%s%s\n", index, title.c_str(),
               platform::SjisToUtf8(report.address).c_str(), StepResultName(report.result),
               report.problem.empty() ? "" : ": ", report.problem.c_str());
  if (WindowedCopyRunning()) {
    std::fprintf(stderr, "lumetra: Lumetra is running and keeps its own definitions; they were not saved\n");
  } else {
    platform::SavePoint point;
    SaveDefinitionsAtShutdown(st.DataFolder);
    RefreshBackup(platform::JoinPath(st.DataFolder, kDefinitionsFile),
                  platform::JoinPath(st.DataFolder, kDefinitionsBackupFile), 0);
  }

  switch (report.result) {
    case StepResult::Changed:
      std::printf("changed\n");
      std::fprintf(stderr, "lumetra: page cache %s\n", list.CachePath(index).c_str());
      return 1;
    case StepResult::Unchanged:
    case StepResult::NotModified:
    case StepResult::FetchedRecently:
    case StepResult::UpToDate:
      std::printf("unchanged\n");
      return 0;
    default: {
      // Why, in the user's words; the technical detail went to stderr above.
      std::string why = platform::SjisToUtf8(StepProblemText(report));
      if (why.empty()) why = report.problem.empty() ? StepResultName(report.result) : report.problem;
      std::printf("error: %s\n", why.c_str());
      return 2;
    }
  }
}

}  // namespace lumetra
