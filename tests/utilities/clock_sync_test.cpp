// The program's use of the clock helper: once a day at the first use of the
// network, the tray's item, never through a proxy, and the options dialog's
// server search. A stand-in helper in the program folder records how it was
// started.
#include "utilities/clock_sync.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <string>

#include "core/app_state.h"
#include "core/settings.h"
#include "core/subsystem_ports.h"
#include "platform/file_io.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class ClockSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    app() = AppState{};
    app().ProgramFolder = program.path();
    app().DataFolder = data.path();
    settings() = Settings();
    settings().NtpServerCheck = true;
    settings().NtpServerName = "ntp.example.jp";
    settings().ProxyCheckGo = false;
    sync.SetToday([this] { return today; });
  }

  // The stand-in helper: one line per start, "<folder>|<arguments>";
  // with "-search" it answers as told.
  void InstallHelper(const std::string& searchAnswer = "ntp.fast.example\n") {
    WriteHelper("#!/bin/sh\necho \"$PWD|$*\" >> '" + calls() +
                "'\n"
                "if [ \"$1\" = -search ]; then printf '" +
                searchAnswer + "' > QuickServer.txt; fi\n");
  }
  void WriteHelper(const std::string& script) {
    test::WriteFile(program / kClockHelper, script);
    QFile::setPermissions(QString::fromStdString(program / kClockHelper),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  std::string calls() const { return record.path() + "/calls.txt"; }
  // The starts so far, after the detached helper had time to write them.
  int Starts(int expected) {
    test::WaitUntil([&] { return Lines() >= expected; }, 5000);
    test::RunEventsFor(expected == 0 ? 200 : 50);
    return Lines();
  }
  int Lines() const {
    if (!platform::FileExists(calls())) return 0;
    const std::string text = test::ReadFile(calls());
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  test::TempFolder program, data, record;
  ClockSync sync;
  QDate today{2026, 12, 13};
};

TEST_F(ClockSyncTest, TheFirstNetworkUseOfEachDaySynchronises) {
  InstallHelper();
  // Started at 23:59: the first fetch synchronises, the next ones that day do not.
  EXPECT_TRUE(sync.DailyClockSync());
  EXPECT_FALSE(sync.DailyClockSync());
  EXPECT_EQ(Starts(1), 1);
  EXPECT_EQ(test::ReadFile(calls()), program.path() + "|ntp.example.jp\n");
  // After midnight the first use synchronises again.
  today = today.addDays(1);
  EXPECT_TRUE(sync.DailyClockSync());
  EXPECT_FALSE(sync.DailyClockSync());
  EXPECT_EQ(Starts(2), 2);

  // Switched off, the day is still counted: turning it on later that day
  // does not make that day's use a first one.
  today = today.addDays(1);
  settings().NtpServerCheck = false;
  EXPECT_FALSE(sync.DailyClockSync());
  settings().NtpServerCheck = true;
  EXPECT_FALSE(sync.DailyClockSync());
  EXPECT_EQ(sync.LastDay(), today);
  EXPECT_EQ(Starts(2), 2);
}

TEST_F(ClockSyncTest, NothingRunsThroughAProxyOrWithoutTheHelper) {
  std::unique_ptr<ClockPort> tray = MakeClockPort();
  // No helper: the tray item is disabled, nothing starts.
  EXPECT_FALSE(tray->Available());
  EXPECT_FALSE(sync.DailyClockSync());
  EXPECT_FALSE(sync.SearchBestServer().has_value());

  InstallHelper();
  EXPECT_TRUE(tray->Available());
  settings().ProxyCheckGo = true;
  sync.Reset();
  EXPECT_FALSE(sync.DailyClockSync());
  EXPECT_FALSE(sync.SynchroniseNow());
  tray->Synchronise();
  EXPECT_EQ(Starts(0), 0);

  // Without the proxy the tray item runs whatever the day, and a server
  // name that would break the command line is never passed on.
  settings().ProxyCheckGo = false;
  EXPECT_TRUE(sync.SynchroniseNow());
  EXPECT_TRUE(sync.SynchroniseNow());
  settings().NtpServerName = "a\" ; rm -rf x";
  EXPECT_FALSE(sync.SynchroniseNow());
  EXPECT_EQ(Starts(2), 2);
}

TEST_F(ClockSyncTest, TheServerSearchTakesTheHelpersFirstLine) {
  InstallHelper("ntp.fast.example\\nsecond.example\\n");
  test::WriteFile(data / kQuickServerFile, "stale.example\n");  // from an earlier search
  ClockSearchLimits limits;
  limits.waitMs = 5000;
  limits.settleMs = 50;
  limits.pollMs = 20;
  sync.SetSearchLimits(limits);
  EXPECT_EQ(sync.SearchBestServer(), std::optional<std::string>("ntp.fast.example"));
  EXPECT_EQ(test::ReadFile(calls()), data.path() + "|-search\n");

  // A helper that writes nothing: after the wait the field keeps its text.
  WriteHelper("#!/bin/sh\nexit 0\n");
  limits.waitMs = 300;
  sync.SetSearchLimits(limits);
  EXPECT_FALSE(sync.SearchBestServer().has_value());
  EXPECT_FALSE(platform::FileExists(data / kQuickServerFile));
  EXPECT_FALSE(sync.SearchRunning());
}

}  // namespace
}  // namespace lumetra
