#pragma once
// Where the data files live, and the backups of the two main files.
#include <string>

#include "core/app_state.h"

namespace lumetra {

struct DataFolderInputs {
  std::string programFolder;   // the executable's folder
  std::string overrideFolder;  // --data-dir or LUMETRA_DATA_DIR; empty for none
  std::string userDataFolder;  // $XDG_DATA_HOME (default ~/.local/share)
};

// `folder` as a clean absolute path, taken against the current folder;
// empty stays empty.
std::string AbsoluteFolder(const std::string& folder);
// The process entry, before anything changes the current folder: the
// --data-dir argument and LUMETRA_DATA_DIR become absolute (the variable is
// rewritten, so later readers see the same folder).
void MakeDataFolderArgumentsAbsolute(std::string& commandLineFolder);

// The inputs of this process: executable folder, $LUMETRA_DATA_DIR (unless
// `overrideFolder` is given) and the XDG data folder.
DataFolderInputs CurrentDataFolderInputs(const std::string& overrideFolder);

// Sets ProgramFolder and DataFolder. The data stays beside the executable
// when that folder and its "News" subfolder are writable and the program is
// not installed (its shipped data lies beside it); otherwise it goes to
// <user data>/TARVO/Chirpel (created when missing). A data folder that
// cannot be written is noted for DataFileWarnings().
void ResolveDataFolder(AppState& state, const DataFolderInputs& inputs);

// Writes "test.dat" into the folder, then deletes it.
bool ProbeWritable(const std::string& folder);
// The same, giving the errno value of the step that failed (0: writable).
int ProbeWriteError(const std::string& folder);

// Copies `source` over `backup` when it is newer than the copy recorded under
// "FileDate<number>"; a first run never replaces an existing backup. Only a
// source that loaded cleanly in this run, or was written by it, is copied.
bool RefreshBackup(const std::string& source, const std::string& backup, int number);
// Copies `source` over `backup` now (when the backup may follow it) and
// records the copy under "FileDate<number>", so that a later save is again
// copied by RefreshBackup.
bool CopyBackupNow(const std::string& source, const std::string& backup, int number);

// Keep the system's automatic dialler quiet around a host-name look-up.
void SuppressAutoDial();
void RestoreAutoDial();

}  // namespace lumetra
