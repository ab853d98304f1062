// The user's data survives the real program: a data folder given as a
// relative path is the folder meant, for the bars, the console and
// --fetch-once; a definition file that does not load keeps its backup, and
// the user is told how to restore it; the runs that only read the settings
// never write them.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <sys/stat.h>

#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "program_on_display.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

using test::ReadFile;
using test::WriteFile;

constexpr char kHeadline[] = "ローカルの見出しがここに届きます";

// A data folder whose definition 0 is a local feed, as `data` under `home`.
void PrepareData(const test::TempFolder& home) {
  ::mkdir((home / "data").c_str(), 0700);
  WriteFile(home / "feed.rdf", std::string("<rdf>\n<item><title>") + kHeadline +
                                   "</title><link>http://127.0.0.1/a</link></item>\n</rdf>\n");
  TIPlist5 list;
  NewsDefinition d = DefaultDefinition(0);
  SetFieldText(d.Url, "file://" + home / "feed.rdf");
  SetFieldText(d.Title, "local");
  d.Rss = 1;
  d.Encoding = 3;
  list.Append(d);
  list.CurrentIndex = 0;
  ASSERT_TRUE(list.SaveDefinitions(home / "data/NewsUrl.USR"));
}

struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs the program without a display in `home`; with `until`, it is ended by
// SIGINT once its output holds that text.
Outcome RunProgram(const test::TempFolder& home, const QStringList& arguments, const QString& dataVariable = {},
               const std::string& until = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LUMETRA_DATA_DIR"}) env.remove(name);
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(home / "share"));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home / "run"));
  if (!dataVariable.isEmpty()) env.insert("LUMETRA_DATA_DIR", dataVariable);
  for (const char* sub : {"config", "share", "run"}) ::mkdir((home / sub).c_str(), 0700);
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(QString::fromStdString(home.path()));
  p.start(LUMETRA_BINARY, arguments);
  Outcome r;
  if (!p.waitForStarted(10000)) return r;
  QElapsedTimer t;
  t.start();
  while (!until.empty() && p.state() != QProcess::NotRunning && t.elapsed() < 30000) {
    p.waitForReadyRead(100);
    r.out += p.readAllStandardOutput().toStdString();
    if (r.out.find(until) != std::string::npos) {
      ::kill(static_cast<pid_t>(p.processId()), SIGINT);
      break;
    }
  }
  if (!p.waitForFinished(30000)) p.kill();
  r.out += p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  return r;
}

TEST(DataPromise, ARelativeDataFolderIsTheFolderMeantWithoutADisplay) {
  const struct {
    const char* what;
    QStringList arguments;
    QString variable;
    std::string until;  // the console runs until its output holds this
    int code;
    std::string out;
  } cases[] = {
      {"--fetch-once with --data-dir data", {"--data-dir", "data", "--fetch-once", "0"}, {}, {}, 1, "changed\n"},
      {"--fetch-once with LUMETRA_DATA_DIR=./data", {"--fetch-once", "0"}, "./data", {}, 0, "unchanged\n"},
      {"the console with --data-dir=data/", {"--console", "--data-dir=data/"}, {}, kHeadline, 0, ""},
      {"the console with LUMETRA_DATA_DIR=data", {"--console"}, "data", kHeadline, 0, ""},
  };
  test::TempFolder home;
  PrepareData(home);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = RunProgram(home, c.arguments, c.variable, c.until);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.until.empty())
      EXPECT_EQ(r.out, c.out) << r.err;
    else
      EXPECT_NE(r.out.find(std::string("\n  ") + kHeadline + "\n"), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(platform::PathExists(home / "data/data")) << "a nested data folder";
    EXPECT_EQ(ReadFile(home / "data/News/local.dat"), ReadFile(home / "feed.rdf"));
    TIPlist5 saved;
    ASSERT_TRUE(saved.LoadDefinitions(home / "data/NewsUrl.USR"));
    EXPECT_EQ(saved.Count, 1);
  }
}

TEST(DataPromise, ADamagedDefinitionFileAndItsBackupStayWithoutADisplay) {
  test::TempFolder home;
  PrepareData(home);
  const std::string good = ReadFile(home / "data/NewsUrl.USR");
  std::string damaged = good;
  damaged[damaged.size() - 3] ^= 0x20;
  WriteFile(home / "data/NewsUrl.USR", damaged);
  WriteFile(home / "data/NewsBak.NU2", good);
  const struct {
    const char* what;
    QStringList arguments;
    int code;
  } cases[] = {
      {"the console", {"--console"}, 1},  // nothing to patrol: it ends by itself
      {"--fetch-once", {"--fetch-once", "0"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = RunProgram(home, c.arguments, "data");
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(ReadFile(home / "data/NewsUrl.USR"), damaged);
    EXPECT_EQ(ReadFile(home / "data/NewsBak.NU2"), good);
    EXPECT_NE(r.err.find("「NewsUrl.USR」を読み込めませんでした"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("バックアップ「NewsBak.NU2」（"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("から元に戻せます"), std::string::npos) << r.err;
  }
}

TEST(DataPromise, TheConsoleAndFetchOnceNeverWriteTheSettings) {
  test::TempFolder home;
  PrepareData(home);
  ::mkdir((home / "config").c_str(), 0700);
  ::mkdir((home / "config/TARVO").c_str(), 0700);
  const std::string settingsFile = home / "config/TARVO/Lumetra.reg";
  // The user's settings, and a backup stamp older than the definition file,
  // so the run refreshes the backup (which stamps the settings in memory).
  const std::string settings =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\TARVO\\Lumetra\\FileDate0]\n\"0\"=hex:00,00,00,00,00,00,f0,3f\n\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\TARVO\\Lumetra\\Options]\n\"ProxyPort\"=dword:00000c38\n\n";
  WriteFile(settingsFile, settings);
  for (const QStringList& arguments : {QStringList{"--fetch-once", "0"}, QStringList{"--console"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Outcome r = RunProgram(home, arguments, "data", arguments[0] == "--console" ? kHeadline : "");
    EXPECT_LE(r.code, 1) << r.err;
    EXPECT_EQ(ReadFile(settingsFile), settings);
    EXPECT_EQ(QDir(QString::fromStdString(home / "config/TARVO")).entryList(QDir::Files).size(), 1);
  }
  EXPECT_EQ(ReadFile(home / "data/NewsBak.NU2"), ReadFile(home / "data/NewsUrl.USR"));
}

class DataPromiseOnDisplay : public test::ProgramOnDisplay {};

TEST_F(DataPromiseOnDisplay, BarsTakeARelativeDataFolderAndKeepADamagedDefinitionFile) {
  env.remove("LUMETRA_DATA_DIR");
  PrepareData(home);
  const QString cwd = QString::fromStdString(home.path());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Start({"--data-dir", "data"}, cwd);
    ASSERT_TRUE(test::WaitFor([&] { return !Window("NewsMonitor").isEmpty(); })) << "bar 0 not shown";
    ASSERT_TRUE(test::WaitFor([&] { return platform::FileExists(home / "data/News/local.dat"); }))
        << "the local page was not fetched";
    Stop();
    EXPECT_FALSE(platform::PathExists(home / "data/data")) << "a nested data folder";
    EXPECT_TRUE(platform::FileExists(home / "data/NewsCol.USR"));
    TIPlist5 saved;
    ASSERT_TRUE(saved.LoadDefinitions(home / "data/NewsUrl.USR"));
    EXPECT_EQ(saved.Count, 1);
  }
  const std::string good = ReadFile(home / "data/NewsUrl.USR");
  EXPECT_EQ(ReadFile(home / "data/NewsBak.NU2"), good);

  // A damaged definition file: the user is warned, and the shutdown keeps
  // both the file and its backup.
  std::string damaged = good;
  damaged[damaged.size() - 3] ^= 0x20;
  WriteFile(home / "data/NewsUrl.USR", damaged);
  Start({"--data-dir", "data"}, cwd);
  EXPECT_TRUE(test::WaitFor([&] {
    return !XDo({"search", "--onlyvisible", "--name", "^Tarvo Lumetra$"}).empty();
  })) << "no warning shown";
  Stop();
  EXPECT_EQ(ReadFile(home / "data/NewsUrl.USR"), damaged);
  EXPECT_EQ(ReadFile(home / "data/NewsBak.NU2"), good);
}

}  // namespace
}  // namespace lumetra
