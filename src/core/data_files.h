#pragma once
// What became of the user's data files in this run. A file that was there
// but did not load is kept as it is: no save of this run replaces it unseen,
// and it is never copied over its backup. Backups are refreshed only from
// files that loaded cleanly or that this run wrote from a clean start, so
// the backup stays the good copy that can restore a damaged file.
#include <string>
#include <vector>

namespace lumetra {

enum class DataFileState {
  Untouched,  // neither loaded nor written in this run
  Loaded,     // loaded cleanly at start
  Refused,    // present but not loadable: kept as it is
  Written,    // written by this run
};

// A data file that did not load, and the backup that may restore it.
struct RefusedFile {
  std::string path;
  std::string backup;        // empty when the file has none
  bool backupLoads = false;  // the backup is there and loads cleanly
};

// The start-up loads note how each file came in (a new run for that file).
void NoteDataFileLoaded(const std::string& path);
void NoteDataFileAbsent(const std::string& path);
void NoteDataFileRefused(const RefusedFile& file);
void NoteDataFileWritten(const std::string& path);
DataFileState DataFileStateOf(const std::string& path);
// Refused in this run and not yet replaced by a save the user asked for.
bool DataFileRefused(const std::string& path);

// Before a save the user asked for replaces a refused file: the file is
// kept as "<name>.kept-<yyyyMMdd-hhmmss>" beside it. False when it could
// not be kept (the save must not go ahead). True for any other file.
bool SetAsideRefusedFile(const std::string& path);

// The backup may be refreshed from `path`: it loaded cleanly in this run or
// was written by it, and was never refused.
bool BackupMayFollow(const std::string& path);
// Copies `source` over `backup` when the backup may follow it.
bool CopyToBackup(const std::string& source, const std::string& backup);

// What the user is told about the files refused in this run: one paragraph
// (program text) per file, saying what was kept and how to restore it.
std::vector<std::string> DataFileWarnings();
// The same, each prefixed "lumetra: ", in UTF-8 on stderr.
void PrintDataFileWarnings();

// Whether the data folder took a test file at start (`error` an errno
// value, 0 when it did); a folder that did not is the first warning.
void NoteDataFolderWritable(const std::string& folder, int error);

// A new run (tests).
void ForgetDataFiles();

}  // namespace lumetra
