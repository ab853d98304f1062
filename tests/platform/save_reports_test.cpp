// Atomic writes that fail, and how failed saves of the user's files are told.
#include "platform/save_reports.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <csignal>

#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "support/test_support.h"

namespace lumetra::platform {
namespace {

QStringList FilesIn(const std::string& folder) {
  return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(AtomicWrite, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
  test::TempFolder folder;
  const std::string path = folder / "NewsUrl.USR";
  test::WriteFile(path, "the old file");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // A file size limit stops the write part way, as a full disk does.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteFileAtomically(path, std::string(3 * 4096, 'x'));
  const int error = LastFileError();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(test::ReadFile(path), "the old file");
  EXPECT_EQ(FilesIn(folder.path()), QStringList{"NewsUrl.USR"});

  // A write that succeeds keeps the file's permissions and clears the error.
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(LastFileError(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(folder.path()), QStringList{"NewsUrl.USR"});
}

class SaveReports : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetSaveReports();
    previous_ = SetPromptHandler([this](const PromptRequest& r) {
      prompts.push_back(r);
      if (onPrompt) onPrompt();
      return answer;
    });
    MakeDirectories(data);
  }
  void TearDown() override {
    SetPromptHandler(std::move(previous_));
    ForgetSaveReports();
  }
  std::string Text(size_t i) const { return i < prompts.size() ? SjisToUtf8(prompts[i].text) : std::string(); }

  test::TempFolder folder;
  const std::string data = folder / "user/data";
  test::UnwritableFolder block{data};
  std::vector<PromptRequest> prompts;
  PromptAnswer answer = PromptAnswer::No;
  std::function<void()> onPrompt;

 private:
  PromptHandler previous_;
};

TEST_F(SaveReports, ToldOncePerFileAndCauseAndAgainAfterItSaved) {
  const std::string file = JoinPath(data, "NewsUrl.USR");
  block.Block();
  {
    // Outside a save point the box waits for the event loop, so that it
    // never opens in the middle of a parse or a mail check.
    int argc = 0;
    QCoreApplication application(argc, nullptr);
    EXPECT_FALSE(SaveUserFile(file, "one"));
    EXPECT_TRUE(prompts.empty());
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(prompts.size(), 1u) << test::UnwritableFolder::Method();
  EXPECT_NE(Text(0).find(file), std::string::npos) << Text(0);
  EXPECT_NE(Text(0).find("理由：" + SjisToUtf8(SaveFailureReason(LastFileError()))), std::string::npos) << Text(0);
  EXPECT_EQ(prompts[0].icon, PromptIcon::Warning);

  // The same cause again is not told again, in a save point or outside.
  EXPECT_FALSE(SaveUserFile(file, "two"));
  { SavePoint point; EXPECT_FALSE(SaveUserFile(file, "three")); EXPECT_TRUE(point.Failed()); }
  ShowPendingSaveReports();
  EXPECT_EQ(prompts.size(), 1u);

  // Once it saved, a new failure is told again.
  block.Unblock();
  EXPECT_TRUE(SaveUserFile(file, "four"));
  EXPECT_EQ(test::ReadFile(file), "four");
  block.Block();
  { SavePoint point; SaveUserFile(file, "five"); }
  EXPECT_EQ(prompts.size(), 2u);
  block.Unblock();
  EXPECT_EQ(test::ReadFile(file), "four");
}

TEST_F(SaveReports, ASavePointTellsOneBoxPerCauseNamingEveryFile) {
  block.Block();
  {
    SavePoint point;
    SaveUserFile(JoinPath(data, "NewsUrl.USR"), "a");
    SaveUserFile(JoinPath(data, "NewsCol.USR"), "b");
    // Another cause: the folder itself is missing.
    SaveUserFile(folder / "gone/SearchList.txt", "c");
    { SavePoint inner; SaveUserFile(JoinPath(data, "Maccount.USR"), "d"); }
    EXPECT_TRUE(prompts.empty()) << "told when the outermost save point ends";
  }
  ASSERT_EQ(prompts.size(), 2u);
  for (const char* name : {"NewsUrl.USR", "NewsCol.USR", "Maccount.USR"})
    EXPECT_NE(Text(0).find(name), std::string::npos) << Text(0);
  EXPECT_NE(Text(1).find("SearchList.txt"), std::string::npos);
  EXPECT_NE(Text(1).find(SjisToUtf8(SaveFailureReason(ENOENT))), std::string::npos) << Text(1);
}

TEST_F(SaveReports, QuietSavesAndTheStartsOwnFolderAreNotTold) {
  block.Block();
  const std::string file = JoinPath(data, "NewsUrl.USR");
  {
    QuietSaves quiet;
    SaveUserFile(file, "restore point");
  }
  SaveUserFile(file, "probe");
  const int cause = LastFileError();
  ShowPendingSaveReports();
  ASSERT_EQ(prompts.size(), 1u) << "a quiet failure does not stop the next one being told";

  // At start the data-folder warning speaks for its own folder and cause;
  // other files are told as ever.
  ForgetSaveReports();
  prompts.clear();
  NoteUnwritableFolder(data, cause);
  {
    SavePoint start(SaveMoment::Start);
    SaveUserFile(file, "defaults");
    SaveUserFile(folder / "gone/Lumetra.reg", "settings");
  }
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(Text(0).find("Lumetra.reg"), std::string::npos);
  { SavePoint ok; SaveUserFile(file, "editor OK"); }
  EXPECT_EQ(prompts.size(), 2u) << "the user's own save is told";
}

TEST_F(SaveReports, ExitAsksToTryAgainAndSavesOnceTheFolderIsWritable) {
  const std::string file = JoinPath(data, "NewsUrl.USR");
  block.Block();
  { SavePoint earlier; SaveUserFile(file, "x"); }
  ASSERT_EQ(prompts.size(), 1u);

  // Told at exit although told before; "はい" after making the folder writable.
  answer = PromptAnswer::Yes;
  onPrompt = [&] { block.Unblock(); };
  int rounds = 0;
  SaveAtExit([&] {
    ++rounds;
    SaveUserFile(file, "kept");
  });
  EXPECT_EQ(rounds, 2);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[1].buttons, PromptButtons::YesNo);
  EXPECT_NE(Text(1).find(file), std::string::npos);
  EXPECT_EQ(test::ReadFile(file), "kept");

  // "いいえ" ends it after one question.
  block.Block();
  answer = PromptAnswer::No;
  onPrompt = nullptr;
  rounds = 0;
  SaveAtExit([&] {
    ++rounds;
    SaveUserFile(file, "lost");
  });
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(prompts.size(), 3u);
}

TEST_F(SaveReports, TheSettingsFileStaysChangedUntilItIsWritten) {
  RegistryStore store;
  const std::string path = JoinPath(data, "Lumetra.reg");
  ASSERT_TRUE(store.LoadFile(path));
  store.Set("\\Software\\TARVO\\Lumetra", "Speed", RegValue{RegType::DWord, 7, {}});
  block.Block();
  {
    SavePoint point;
    EXPECT_FALSE(store.Save());
  }
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(Text(0).find("Lumetra.reg"), std::string::npos);
  EXPECT_TRUE(store.Dirty());
  block.Unblock();
  EXPECT_TRUE(store.Save());
  RegistryStore again;
  ASSERT_TRUE(again.LoadFile(path));
  ASSERT_NE(again.Find("\\Software\\TARVO\\Lumetra", "Speed"), nullptr);
}

}  // namespace
}  // namespace lumetra::platform
