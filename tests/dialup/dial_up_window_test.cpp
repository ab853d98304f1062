// The window "メールモニター" as the user sees it: the dial's status and the
// buttons while NetworkManager (a stub on a private bus) is there, no
// buttons where it is not, and the mail check's trail.
#include "dialup/dial_up_window_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "core/app_state.h"
#include "core/settings.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "stub_network_manager.h"
#include "support/http_test_server.h"

namespace lumetra {
namespace {

using test::StubNetworkManager;
using test::WaitUntil;

// Widgets need a QApplication, not only a QCoreApplication, and only one may exist per process.
// The static argc and argv outlive it because Qt keeps references to them.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class DialUpWindow : public ::testing::Test {
 protected:
  // Each test starts from fresh state and settings, with dial-up and auto-close on and retry off.
  // The bus is up; a test starts the service only if it wants one.
  void SetUp() override {
    EnsureApplication();
    if (!StubNetworkManager::Installed()) GTEST_SKIP() << StubNetworkManager::kNotInstalled;
    app() = AppState{};
    settings() = Settings();
    settings().DialUpConnect = true;
    settings().AutoDialClose = true;
    settings().DialRetry = false;
    settings().DialUpMonitorZoder_ = 3;  // "通常": stays shown
    // Every prompt is answered Ok at once, so no dialog waits for a user; TearDown restores the
    // previous handler.
    previous_ = platform::SetPromptHandler([](const platform::PromptRequest&) { return platform::PromptAnswer::Ok; });
    ASSERT_TRUE(nm.StartBus()) << nm.Problem();
  }
  // The window was built from *monitor and attached as its view, so it is destroyed before the
  // monitor is shut down and freed.
  void TearDown() override {
    window.reset();
    if (monitor) monitor->Shutdown();
    monitor.reset();
    platform::SetPromptHandler(std::move(previous_));
  }
  // The monitor keeps its default tick times, and clearing lanTestHost avoids any name look-up. It
  // is started before the window exists; the window is then attached and shown, so its first
  // display reflects a started monitor.
  void Open() {
    monitor = std::make_unique<DialUpMonitor>(platform::MakeNetworkManagerAccess(nm.Address()));
    DialUpLimits limits;
    limits.lanTestHost.clear();
    monitor->SetLimits(limits);
    monitor->Start();
    window = std::make_unique<TDialUpMonitor>(*monitor, DialUpWindowCalls{});
    monitor->AttachView(window.get());
    window->ShowWindow();
  }
  // Label text comes back in the program's Shift_JIS form, so it compares directly with SJ(...).
  std::string Text(QLabel* label) { return platform::QStringToSjis(label->text()); }

  StubNetworkManager nm;
  std::unique_ptr<DialUpMonitor> monitor;
  std::unique_ptr<TDialUpMonitor> window;

 private:
  platform::PromptHandler previous_;
};

TEST_F(DialUpWindow, ShowsTheDialAndItsButtons) {
  ASSERT_TRUE(nm.StartService({{"Office", "203.0.113.7"}})) << nm.Problem();
  Open();
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("メールモニター"));
  EXPECT_TRUE(window->ConnectButton()->isVisible());
  EXPECT_TRUE(window->ConnectButton()->isEnabled());
  EXPECT_FALSE(window->CloseButton()->isEnabled());
  EXPECT_TRUE(window->AutoClose()->isVisible());
  EXPECT_EQ(window->AutoDial()->text(), QString::fromUtf8("自動接続"));

  // A click on the visible button dials the only profile. After the line is up, Connect is
  // disabled and Close enabled.
  window->ConnectButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return monitor->DialUpUp(); }));
  EXPECT_EQ(Text(window->Inf()), SJ("正常に接続されています"));
  EXPECT_FALSE(window->ConnectButton()->isEnabled());
  EXPECT_TRUE(window->CloseButton()->isEnabled());

  // The mail check's trail, shortened to the window.
  monitor->Hooks().checkingAccountName = [] { return std::string("alice"); };
  for (const char* line : {"+OK POP3 ready", "USER alice", "+OK", "PASS ********", "+OK logged in"})
    monitor->ShowProtocolLine(line);
  EXPECT_EQ(Text(window->Inf2()), "alice" + SJ("のメールチェック中"));
  EXPECT_NE(Text(window->Inf3()).find("+OK logged in"), std::string::npos);
  // A screenshot is saved only when the environment names a folder.
  if (const char* folder = std::getenv("LUMETRA_SCREENSHOT_DIR"))
    window->grab().save(QString::fromUtf8(folder) + "/dialup_window.png");

  // Hanging up enables Connect again and leaves the status line empty.
  window->CloseButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return !monitor->DialUpUp(); }));
  EXPECT_TRUE(window->ConnectButton()->isEnabled());
  EXPECT_TRUE(Text(window->Inf()).empty()) << platform::SjisToUtf8(Text(window->Inf()));
}

// With no service on the bus, the window still shows, but all four dial controls are hidden.
TEST_F(DialUpWindow, WithoutNetworkManagerThereIsNothingToDial) {
  Open();  // the bus without the service
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->ConnectButton()->isVisible());
  EXPECT_FALSE(window->CloseButton()->isVisible());
  EXPECT_FALSE(window->AutoClose()->isVisible());
  EXPECT_FALSE(window->AutoDial()->isVisible());
}

}  // namespace
}  // namespace lumetra
