/*
 * Tests where the data folder is resolved and how data files are backed up, set aside and tracked.
 * The folder tests build a temporary root holding writable program and user folders, change their
 * permissions and check where ResolveDataFolder puts the data. The permission-dependent cases
 * resolve in a forked child that drops root, so read-only folders really refuse writes. The backup
 * tests clear the current-user registry store, give files set modification times and check
 * RefreshBackup against the date stamp it keeps per backup index, and against the loaded, written
 * and refused history recorded by the Note functions. ForgetDataFiles resets that shared history
 * and its warnings between cases.
 */
#include "core/data_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <utime.h>

#include "core/data_files.h"
#include "platform/date_time.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/sjis_text.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Resolves the data folder in a child process that runs as an ordinary user
// (root may write anywhere, which would hide the read-only cases).
std::string ResolveAsOrdinaryUser(const DataFolderInputs& inputs) {
  // The pipe carries the resolved folder from child to parent: the child writes the bytes with no
  // terminator and the parent reads until end of file, so the result is exactly the folder string,
  // or empty if the child exited before writing.
  int fds[2];
  // This text can never equal a folder path, so the caller's comparison fails instead of the test
  // hanging.
  if (::pipe(fds) != 0) return "pipe failed";
  // The child gets its own copy of the process, so switching user there leaves the test process
  // running as before.
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // The group is switched before the user, because after setuid the process may no longer change
    // its group; if either call fails the child exits without writing, and the caller sees an
    // empty string.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    AppState state;
    ResolveDataFolder(state, inputs);
    [[maybe_unused]] ssize_t n = ::write(fds[1], state.DataFolder.data(), state.DataFolder.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent has already closed its copy of the write end, so read returns 0 once the child
  // exits rather than blocking forever.
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return out;
}

// Each test gets a fresh root opened to 0755, so the child running as another user can pass
// through it, with program and user folders under it.
class DataFolder : public ::testing::Test {
 protected:
  // mkdir is subject to the umask, so the following chmod calls set the exact 0777 the cases rely
  // on.
  void SetUp() override {
    ::chmod(root.path().c_str(), 0755);
    program = root / "program";
    user = root / "user";
    ::mkdir(program.c_str(), 0777);
    ::mkdir(user.c_str(), 0777);
    ::chmod(program.c_str(), 0777);
    ::chmod(user.c_str(), 0777);
  }
  TempFolder root;
  std::string program, user;
};

TEST_F(DataFolder, ChosenByTheWritabilityProbe) {
  struct Case {
    const char* name;
    mode_t programMode;
    int newsMode;  // -1: no "News" folder yet
    bool inProgramFolder;
  } cases[] = {
      {"writable program folder", 0777, -1, true},
      {"writable program folder and News", 0777, 0777, true},
      {"read-only program folder", 0555, -1, false},
      {"read-only News subfolder", 0777, 0555, false},
  };
  // Each pass removes the News folder left by the previous case and restores 0777 at the end, so
  // the cases do not depend on their order and the temporary folder can be deleted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string news = program + "/News";
    ::rmdir(news.c_str());
    if (c.newsMode >= 0) {
      ::mkdir(news.c_str(), 0777);
      ::chmod(news.c_str(), static_cast<mode_t>(c.newsMode));
    }
    ::chmod(program.c_str(), c.programMode);
    // The override folder is empty, so the writability probe alone decides between the program
    // folder and a subfolder of the user folder.
    std::string folder = ResolveAsOrdinaryUser({program, "", user});
    EXPECT_EQ(folder, c.inProgramFolder ? program : user + "/TARVO/Chirpel");
    if (c.inProgramFolder) {
      EXPECT_TRUE(platform::DirectoryExists(news));
    } else {
      EXPECT_TRUE(platform::DirectoryExists(user + "/TARVO/Chirpel"));
    }
    // The probe file must be removed after the check, whichever folder was chosen.
    EXPECT_FALSE(platform::FileExists(program + "/test.dat"));
    EXPECT_FALSE(platform::FileExists(news + "/test.dat"));
    ::chmod(program.c_str(), 0777);
    ::chmod(news.c_str(), 0777);
  }
}

// With an override folder the choice does not depend on permissions, so this runs in the test
// process; the folder is created and the program folder is still recorded.
TEST_F(DataFolder, ExplicitFolderOverridesTheProbe) {
  AppState state;
  ResolveDataFolder(state, {program, root / "portable/data", user});
  EXPECT_EQ(state.DataFolder, root / "portable/data");
  EXPECT_TRUE(platform::DirectoryExists(state.DataFolder));
  EXPECT_EQ(state.ProgramFolder, program);
}

TEST_F(DataFolder, AFolderThatCannotBeWrittenIsTheFirstWarningAtStart) {
  // Clearing the recorded history first makes warnings.front() come from this resolve, not from an
  // earlier test.
  ForgetDataFiles();
  const std::string chosen = root / "portable/data";
  ASSERT_TRUE(platform::MakeDirectories(chosen));
  test::UnwritableFolder block(chosen);
  block.Block();
  AppState state;
  ResolveDataFolder(state, {program, chosen, user});
  EXPECT_EQ(state.DataFolder, chosen) << "the user's choice stands";
  std::vector<std::string> warnings = DataFileWarnings();
  // The blocker's Method text is added to the failure message when no warning was raised.
  ASSERT_FALSE(warnings.empty()) << test::UnwritableFolder::Method();
  // Warnings are held in Shift-JIS, so they are converted before searching for the expected
  // phrases: the folder name, a reason, and that headlines will not be shown.
  const std::string text = platform::SjisToUtf8(warnings.front());
  EXPECT_NE(text.find("データフォルダ " + chosen + " に書き込めません"), std::string::npos) << text;
  EXPECT_NE(text.find("理由："), std::string::npos) << text;
  EXPECT_NE(text.find("ヘッドラインは表示されず"), std::string::npos) << text;

  // Resolving again once the folder is writable leaves no warning, so the earlier warning does not
  // persist, and the probe file is removed.
  block.Unblock();
  ResolveDataFolder(state, {program, chosen, user});
  EXPECT_TRUE(DataFileWarnings().empty());
  EXPECT_FALSE(platform::PathExists(chosen + "/test.dat"));
}

TEST_F(DataFolder, RelativeFolderArgumentsBecomeAbsoluteOnce) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(root.path())));
  const QByteArray savedVariable = qgetenv("LUMETRA_DATA_DIR");
  // The ".." in the variable must be resolved against the current folder, giving root/env-data.
  qputenv("LUMETRA_DATA_DIR", "env/../env-data");
  std::string argument = "./portable//data/";
  // The dot, the doubled slash and the trailing slash all go: "./portable//data/" becomes
  // root/portable/data.
  MakeDataFolderArgumentsAbsolute(argument);
  EXPECT_EQ(argument, root / "portable/data");
  EXPECT_EQ(qgetenv("LUMETRA_DATA_DIR").toStdString(), root / "env-data");
  std::string none;
  // An empty argument stays empty rather than becoming the current folder.
  MakeDataFolderArgumentsAbsolute(none);
  EXPECT_EQ(none, "");
  // Changing into the data folder afterwards changes nothing.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(program)));
  // With no argument the variable supplies the override; a given argument takes precedence over
  // it.
  EXPECT_EQ(CurrentDataFolderInputs("").overrideFolder, root / "env-data");
  EXPECT_EQ(CurrentDataFolderInputs(argument).overrideFolder, root / "portable/data");
  // The working folder and the variable are put back so later tests see the original environment.
  QDir::setCurrent(before);
  if (savedVariable.isNull())
    qunsetenv("LUMETRA_DATA_DIR");
  else
    qputenv("LUMETRA_DATA_DIR", savedVariable);
}

// Both access and modification times are set to the same value.
void SetModified(const std::string& path, time_t when) {
  utimbuf times{when, when};
  ::utime(path.c_str(), &times);
}

TEST(RefreshBackupTest, FirstRunKeepsAnExistingBackupThenNewerSourcesReplaceIt) {
  // An empty registry means no date stamp exists, which RefreshBackup treats as the first run.
  platform::RegistryStore::For(platform::RootKey::CurrentUser).Clear();
  TempFolder dir;
  std::string source = dir / "NewsUrl.USR", backup = dir / "NewsBak.NU2";
  NoteDataFileLoaded(source);
  EXPECT_FALSE(RefreshBackup(source, backup, 0));  // no source

  WriteFile(source, "version 1");
  WriteFile(backup, "older backup");
  SetModified(source, time(nullptr) - 3600);
  // On the first run an existing backup is kept; the next call shows a stamp was left that is
  // newer than the hour-old source.
  EXPECT_FALSE(RefreshBackup(source, backup, 0));  // first run: the backup stays
  EXPECT_EQ(ReadFile(backup), "older backup");
  EXPECT_FALSE(RefreshBackup(source, backup, 0));  // source older than the stamp
  EXPECT_EQ(ReadFile(backup), "older backup");

  WriteFile(source, "version 2");
  // A source dated 60 s in the future is newer than any stamp, so it is copied and the stamp
  // becomes its modified time as a day count, within 1e-6 day (under 0.1 s).
  SetModified(source, time(nullptr) + 60);
  EXPECT_TRUE(RefreshBackup(source, backup, 0));
  EXPECT_EQ(ReadFile(backup), "version 2");
  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\TARVO\\Lumetra\\FileDate0", false));
  EXPECT_NEAR(reg.ReadDateTime("0"), platform::FileModifiedDayCount(source), 1e-6);
  EXPECT_FALSE(RefreshBackup(source, backup, 0));  // unchanged since the copy

  // The two backups keep separate stamps.
  std::string colours = dir / "NewsCol.USR", colourBackup = dir / "NewsCol.NC2";
  WriteFile(colours, "colours");
  NoteDataFileWritten(colours);
  // Index 1 keeps its own stamp under FileDate1; with no stamp and no backup the first run copies.
  EXPECT_TRUE(RefreshBackup(colours, colourBackup, 1));  // first run, no backup yet
  EXPECT_EQ(ReadFile(colourBackup), "colours");
  EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\TARVO\\Lumetra\\FileDate1", false));
}

TEST(RefreshBackupTest, OnlyAFileThatLoadedCleanlyOrWasWrittenReplacesItsBackup) {
  platform::RegistryStore::For(platform::RootKey::CurrentUser).Clear();
  const struct {
    const char* what;
    std::function<void(const std::string&)> history;
    bool copied;
  } cases[] = {
      {"loaded cleanly", [](const std::string& f) { NoteDataFileLoaded(f); }, true},
      {"written by this run", [](const std::string& f) { NoteDataFileWritten(f); }, true},
      {"neither loaded nor written", [](const std::string&) {}, false},
      {"refused", [](const std::string& f) { NoteDataFileRefused({f, {}, false}); }, false},
      {"refused, then replaced by a save the user asked for",
       [](const std::string& f) {
         // A refused file stays blocked even after it is set aside and a save the user asked for
         // is recorded, so the good backup is not replaced.
         NoteDataFileRefused({f, {}, false});
         ASSERT_TRUE(SetAsideRefusedFile(f));
         WriteFile(f, "the user's new list");
         NoteDataFileWritten(f);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetDataFiles();
    TempFolder dir;
    const std::string source = dir / "NewsCol.USR", backup = dir / "NewsCol.NC2";
    WriteFile(source, "damaged or not");
    WriteFile(backup, "the good copy");
    // The backup is two hours old and the stamp one day old, while the source was just written, so
    // only the recorded history decides whether a copy is made.
    SetModified(backup, time(nullptr) - 7200);
    platform::Registry reg;
    reg.OpenKey("\\SOFTWARE\\TARVO\\Lumetra\\FileDate1", true);
    reg.WriteDateTime("1", platform::NowDayCount() - 1);
    c.history(source);
    EXPECT_EQ(RefreshBackup(source, backup, 1), c.copied);
    // CopyToBackup follows the same history rule as RefreshBackup.
    EXPECT_EQ(CopyToBackup(source, backup), c.copied);
    EXPECT_EQ(ReadFile(backup) == "the good copy", !c.copied);
  }
  ForgetDataFiles();
}

TEST(DataFiles, ARefusedFileIsMovedAsideNotSavedOver) {
  ForgetDataFiles();
  TempFolder dir;
  const std::string path = dir / "Maccount.USR";
  WriteFile(path, "damaged");
  // A file that was never refused is left in place, and the call still reports success.
  EXPECT_TRUE(SetAsideRefusedFile(path));  // not refused: nothing to do
  EXPECT_EQ(ReadFile(path), "damaged");
  NoteDataFileRefused({path, {}, false});
  EXPECT_TRUE(DataFileRefused(path));
  ASSERT_TRUE(SetAsideRefusedFile(path));
  EXPECT_FALSE(platform::PathExists(path));
  // The refused file is renamed to a name beginning "Maccount.USR.kept-"; exactly one such file
  // must exist, with the old content.
  const QStringList aside = QDir(QString::fromStdString(dir.path())).entryList({"Maccount.USR.kept-*"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(ReadFile(dir / aside[0].toStdString()), "damaged");
  // Setting the file aside also clears its refused state.
  EXPECT_FALSE(DataFileRefused(path));
  ForgetDataFiles();
}

TEST(AutoDialGuard, LeavesAnAbsentValueAloneAndRestoresAStoredOne) {
  platform::RegistryStore::For(platform::RootKey::CurrentUser).Clear();
  const char* key = "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\INTERNET SETTINGS";
  // With no stored value, the suppress and restore pair must not even create the key.
  SuppressAutoDial();
  RestoreAutoDial();
  EXPECT_FALSE(platform::Registry().KeyExists(key));
  platform::Registry reg;
  reg.OpenKey(key, true);
  reg.WriteBinaryData("EnableAutoDial", std::string("\x01\x00\x00\x00", 4));
  // Suppress overwrites the stored four bytes with zeros, and Restore writes the stored bytes back
  // exactly.
  SuppressAutoDial();
  EXPECT_EQ(reg.ReadBinaryData("EnableAutoDial"), std::string(4, '\0'));
  RestoreAutoDial();
  EXPECT_EQ(reg.ReadBinaryData("EnableAutoDial"), std::string("\x01\x00\x00\x00", 4));
}

}  // namespace
}  // namespace lumetra
