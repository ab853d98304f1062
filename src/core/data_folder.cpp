/*
 * Decides where this run's data files live and keeps two side jobs tied to registry values: backup
 * copies of files, and the auto-dial setting. The process entry first calls
 * MakeDataFolderArgumentsAbsolute, while the current folder still means what the user typed.
 * CurrentDataFolderInputs then gathers the executable folder, the override and the user data
 * folder, and ResolveDataFolder picks one of them and reports writability through probes that
 * create and delete "test.dat". RefreshBackup and CopyBackupNow share a per-number "FileDate"
 * value holding the modified time of the last source copied. SuppressAutoDial and RestoreAutoDial
 * share one process-wide guard, so a restore undoes only a change this process made.
 */
#include "core/data_folder.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/data_files.h"
#include "core/shipped_files.h"
#include "platform/date_time.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/save_reports.h"
#include "platform/system_info.h"

namespace lumetra {

using platform::JoinPath;

std::string AbsoluteFolder(const std::string& folder) {
  // An empty input comes back unchanged, so the empty string still means "no override" to the
  // callers.
  if (folder.empty()) return folder;
  // Relative input resolves against the current folder at call time and is then normalised: from
  // /home/u, "data/../x" gives /home/u/x.
  return QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(folder))).toStdString();
}

void MakeDataFolderArgumentsAbsolute(std::string& commandLineFolder) {
  commandLineFolder = AbsoluteFolder(commandLineFolder);
  // The variable is rewritten in place, so CurrentDataFolderInputs reads the absolute form even if
  // the current folder changes in between.
  const std::string fromEnvironment = qEnvironmentVariable("LUMETRA_DATA_DIR").toStdString();
  if (!fromEnvironment.empty())
    qputenv("LUMETRA_DATA_DIR", QByteArray::fromStdString(AbsoluteFolder(fromEnvironment)));
}

DataFolderInputs CurrentDataFolderInputs(const std::string& overrideFolder) {
  DataFolderInputs in;
  in.programFolder = platform::ExecutableFolder();
  in.overrideFolder = overrideFolder;
  // The command-line folder wins; the environment variable is read only when no folder was given.
  if (in.overrideFolder.empty()) in.overrideFolder = qEnvironmentVariable("LUMETRA_DATA_DIR").toStdString();
  in.overrideFolder = AbsoluteFolder(in.overrideFolder);
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  // An unset or empty XDG_DATA_HOME falls back to ~/.local/share.
  if (data.isEmpty()) data = QDir::homePath() + "/.local/share";
  in.userDataFolder = data.toStdString();
  return in;
}

int ProbeWriteError(const std::string& folder) {
  const std::string path = JoinPath(folder, "test.dat");
  // With O_CREAT and no O_EXCL, a leftover "test.dat" is reused rather than causing a failure; it
  // is removed below either way.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // A short write that leaves errno at 0 is reported as EIO, so a failed write never yields 0.
  int error = ::write(fd, "\0\0\0\0", 4) == 4 ? 0 : (errno ? errno : EIO);
  // Only the first failing step's errno is kept; close and unlink fill in the error only while
  // none is recorded.
  if (::close(fd) != 0 && !error) error = errno;
  // The unlink runs even after a failed write or close, so a probe file does not stay behind when
  // removal works.
  if (::unlink(path.c_str()) != 0 && !error) error = errno;
  return error;
}

bool ProbeWritable(const std::string& folder) { return ProbeWriteError(folder) == 0; }

namespace {
// The folder chosen must take the files of this run; when it cannot, the
// user is told at start (the program goes on with what it loaded).
void CheckDataFolderWritable(const std::string& folder) {
  int error = ProbeWriteError(folder);
  const std::string news = JoinPath(folder, "News");
  // "News" is probed only when the folder itself passed and the subfolder already exists; a
  // missing "News" is not an error here.
  if (!error && platform::DirectoryExists(news)) error = ProbeWriteError(news);
  NoteDataFolderWritable(folder, error);
  platform::NoteUnwritableFolder(error ? folder : std::string(), error);
}
}  // namespace

// An override is used as given, without the installed-layout test or the "News" checks that decide
// the default case.
void ResolveDataFolder(AppState& state, const DataFolderInputs& in) {
  state.IsAdministrator = platform::IsAdministrator();

  state.ProgramFolder = in.programFolder;
  state.DataFolder = in.programFolder;
  if (!in.overrideFolder.empty()) {
    state.DataFolder = QDir::cleanPath(QString::fromStdString(in.overrideFolder)).toStdString();
    // A folder that cannot be created is only logged; the writability check that follows still
    // runs and records the failure.
    if (!platform::MakeDirectories(state.DataFolder))
      std::fprintf(stderr, "lumetra: cannot create the data folder %s\n", state.DataFolder.c_str());
    CheckDataFolderWritable(state.DataFolder);
    return;
  }

  // An installed program never keeps data in its bin folder, writable or not
  // (a prefix in the user's home would otherwise get a "News" folder there).
  bool ok = !InstalledLayout(in.programFolder) && ProbeWritable(in.programFolder);
  // The executable folder is kept only if "News" can also be created there (when it is missing)
  // and then written.
  if (ok) {
    std::string news = JoinPath(in.programFolder, "News");
    // mkdir makes only the last level, and its parent, the executable folder, already passed the
    // probe.
    if (!platform::DirectoryExists(news)) ok = QDir().mkdir(QString::fromStdString(news));
    if (ok) ok = ProbeWritable(news);
  }
  // Any failed step above sends the data to the per-user folder.
  if (!ok) {
    state.DataFolder = JoinPath(in.userDataFolder, "TARVO/Chirpel");
    if (!platform::MakeDirectories(state.DataFolder))
      std::fprintf(stderr, "lumetra: cannot create the data folder %s\n", state.DataFolder.c_str());
  }
  // The chosen folder, the executable folder included, is checked again together with its "News"
  // subfolder.
  CheckDataFolderWritable(state.DataFolder);
}

// Returns true only when a copy was made. With a binary stamp of 100, a source time of 100 returns
// false, while a source time of 101 copies and stores 101.
bool RefreshBackup(const std::string& source, const std::string& backup, int number) {
  if (!platform::FileExists(source) || !BackupMayFollow(source)) return false;
  double fileTime = platform::FileModifiedDayCount(source);
  std::string key = "\\SOFTWARE\\TARVO\\Lumetra\\FileDate" + std::to_string(number);
  std::string name = std::to_string(number);
  platform::Registry reg;
  bool copy = false;
  if (reg.OpenKey(key, false)) {
    // A stamp of any other type counts as missing, so the backup is refreshed.
    bool stored = reg.GetDataType(name) == platform::RegType::Binary;
    if (stored) {
      double storedTime = 0;
      try {
        storedTime = reg.ReadDateTime(name);
      } catch (const platform::RegistryError&) {
        stored = false;  // unreadable stamp: treat the backup as out of date
      }
      if (stored && !(fileTime > storedTime)) return false;
    }
    // The key exists but has no usable stamp, so the copy is made.
    copy = true;
  } else {
    // First run: the key is created and stamped with the current time before any copy, and an
    // existing backup is left as it is. Only a source modified later than now is copied on a later
    // run.
    reg.OpenKey(key, true);
    reg.WriteDateTime(name, platform::NowDayCount());
    copy = !platform::FileExists(backup);
  }
  if (!copy) return false;
  // A failed copy leaves the previous stamp, so the next call tries again.
  if (!platform::CopyUserFile(source, backup)) return false;
  // The stamp is the source's modification time, not the time of the copy.
  reg.WriteDateTime(name, fileTime);
  return true;
}

// A stamp is written only after a successful copy; failing to open the key still counts as
// success.
bool CopyBackupNow(const std::string& source, const std::string& backup, int number) {
  if (!CopyToBackup(source, backup)) return false;
  platform::Registry reg;
  if (reg.OpenKey("\\SOFTWARE\\TARVO\\Lumetra\\FileDate" + std::to_string(number), true))
    reg.WriteDateTime(std::to_string(number), platform::FileModifiedDayCount(source));
  return true;
}

namespace {
// Records whether SuppressAutoDial changed the value, and in which registry type it found it.
struct AutoDialGuard {
  bool active = false;
  bool binary = false;
  std::string saved;
  uint32_t value = 0;
};
AutoDialGuard& Guard() {
  static AutoDialGuard guard;
  return guard;
}
constexpr const char* kInternetSettings = "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\INTERNET SETTINGS";
}  // namespace

// Only a nonzero value of the DWORD or 4-byte binary type is turned off. Any other case leaves the
// guard inactive, so RestoreAutoDial then writes nothing.
void SuppressAutoDial() {
  AutoDialGuard& g = Guard();
  // A second call while suppressed does nothing, so nesting does not lose the first saved state.
  if (g.active) return;
  platform::Registry reg;
  if (!reg.OpenKey(kInternetSettings, false)) return;
  auto type = reg.GetDataType("EnableAutoDial");
  if (type == platform::RegType::DWord) {
    if (reg.ReadInteger("EnableAutoDial") == 0) return;
    g.binary = false;
    g.value = 1;
    reg.WriteInteger("EnableAutoDial", 0);
  } else if (type == platform::RegType::Binary) {
    std::string bytes = reg.ReadBinaryData("EnableAutoDial");
    // Binary data that is not exactly 4 bytes, or is all zero, is left alone.
    if (bytes.size() != 4 || bytes == std::string(4, '\0')) return;
    g.binary = true;
    g.value = 1;
    reg.WriteBinaryData("EnableAutoDial", std::string("\0\0\0\0", 4));
  } else {
    return;
  }
  // Set only after a write, so the guard is active exactly when this process changed the value.
  g.active = true;
}

void RestoreAutoDial() {
  AutoDialGuard& g = Guard();
  if (!g.active) return;
  // The guard is cleared before the key is opened, so a failed open still ends the suppression
  // state.
  g.active = false;
  platform::Registry reg;
  if (!reg.OpenKey(kInternetSettings, false)) return;
  // The value is restored to 1 in the same type it was found in.
  if (g.binary)
    reg.WriteBinaryData("EnableAutoDial", std::string("\1\0\0\0", 4));
  else
    reg.WriteInteger("EnableAutoDial", 1);
}

}  // namespace lumetra
