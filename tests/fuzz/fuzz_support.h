#pragma once
// Shared by the fuzz targets: a private data folder the program's code may
// write into (removed at exit), quiet prompts, and the checksum repair that
// lets mutated definition files get past their checksums to the records.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/user_prompt.h"

namespace lumetra::fuzz {

// A fresh folder in the system's temporary folder, made the program's data
// and program folder on first use; prompts answer with their default.
inline const std::string& DataFolder() {
  static const std::string folder = [] {
    // In memory where there is such a folder: the code under test saves
    // through fsync, which would otherwise set the pace.
    const QString base = QDir("/dev/shm").exists() ? QString("/dev/shm") : QDir::tempPath();
    std::string pattern = base.toStdString() + "/lumetra-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    app().DataFolder = pattern;
    app().ProgramFolder = pattern;
    platform::SetPromptHandler([](const platform::PromptRequest& r) { return r.defaultAnswer; });
    static const std::string removeAtExit = pattern;
    std::atexit([] { QDir(QString::fromStdString(removeAtExit)).removeRecursively(); });
    return pattern;
  }();
  return folder;
}

// Writes `bytes` as the file at `path` (plainly: the harness needs no
// crash safety).
inline void WriteInput(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Removes every file of the data folder (pictures an import installed,
// lists it saved), so that one input does not change the next.
inline void ClearDataFolder() {
  QDir dir(QString::fromStdString(DataFolder()));
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
}

// Recomputes the file checksum and the checksum of every whole record of a
// definition file in the layout of "NewsUrl.USR" (versions 10 to 14, also
// ".NU2"). Anything else is left as it is.
void RepairDefinitionChecksums(std::string& file);

}  // namespace lumetra::fuzz
