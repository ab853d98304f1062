#pragma once
// Saves of the user's files that failed (a read-only folder, a full disk,
// permissions). The user is told once per file and cause, in a box naming
// the file and the reason; what was not saved stays in memory, and the next
// save point writes it. A file that saves again is told anew when it fails
// later. Everything here runs on the user-interface thread.
#include <functional>
#include <string>
#include <string_view>

namespace lumetra::platform {

// Why a write failed, for the user (program text), from an errno value.
std::string SaveFailureReason(int error);

// WriteFileAtomically / CopyFileAtomically for the user's own files: a
// failure is told (the old file stays whole), a success forgets an earlier one.
bool SaveUserFile(const std::string& path, std::string_view bytes);
bool CopyUserFile(const std::string& from, const std::string& to);
// The same for a save done some other way.
void NoteSaveResult(const std::string& path, bool saved, int error);

enum class SaveMoment {
  Ordinary,  // an editor's OK, an import, a list the program keeps up to date
  Start,     // the loads at start-up; the data-folder warning speaks for its folder
  Exit,      // the last save: every failure is told, the user may try again
};

// One save point: the failures inside it are told together when the
// outermost one ends, one box per cause naming every file it stopped.
// Failures outside any save point are told once the event loop is free, so
// a box never opens in the middle of a parse or a mail check.
class SavePoint {
 public:
  explicit SavePoint(SaveMoment moment = SaveMoment::Ordinary);
  ~SavePoint();
  SavePoint(const SavePoint&) = delete;
  SavePoint& operator=(const SavePoint&) = delete;
  // A save inside this save point failed.
  bool Failed() const;

 private:
  int failuresBefore_;
};

// Saves that only make a restore point for the program itself (an editor
// saves on opening so that Cancel can go back): their failures are not told,
// and the user's own save that follows is.
class QuietSaves {
 public:
  QuietSaves();
  ~QuietSaves();
  QuietSaves(const QuietSaves&) = delete;
  QuietSaves& operator=(const QuietSaves&) = delete;
};

// The start-up found `folder` unwritable for `error` and says so itself:
// the start's own saves there are not told again.
void NoteUnwritableFolder(const std::string& folder, int error);

// The saves at exit: runs `saves`; while any of them fails, the user is asked
// whether to try again (after making the folder writable) or to quit
// without them. The answer without a display is to quit. When the session
// or a signal ends the program nobody may be there to answer (`mayAsk`
// false): the failures then go to stderr and the program ends.
void SaveAtExit(const std::function<void()>& saves, bool mayAsk = true);

// Tells the failures that wait for the event loop now.
void ShowPendingSaveReports();
// A new run (tests).
void ForgetSaveReports();

}  // namespace lumetra::platform
