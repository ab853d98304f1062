// The connection monitor against a NetworkManager on a private bus: the
// phone book, dialling and the address it brings, an address change, the
// idle hang-up, the retry after a failed dial, a service that is not there
// and one that vanishes in the middle of a dial.
#include "dialup/dial_up_monitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/app_state.h"
#include "core/settings.h"
#include "platform/remote_access.h"
#include "platform/sjis_text.h"
#include "platform/system_info.h"
#include "platform/user_prompt.h"
#include "stub_network_manager.h"
#include "support/http_test_server.h"

namespace lumetra {
namespace {

using test::StubNetworkManager;
using test::WaitUntil;

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Documentation addresses (RFC 5737): nothing is ever sent to them.
constexpr const char* kOfficeAddress = "203.0.113.7";
constexpr const char* kHomeAddress = "198.51.100.20";

class DialUp : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    if (!StubNetworkManager::Installed()) GTEST_SKIP() << StubNetworkManager::kNotInstalled;
    app() = AppState{};
    settings() = Settings();
    settings().DialUpConnect = true;
    settings().AutoDialOpen = true;
    settings().DialRetry = false;
    previous_ = platform::SetPromptHandler([this](const platform::PromptRequest& r) {
      messages.push_back(r.text);
      return platform::PromptAnswer::Yes;
    });
    ASSERT_TRUE(nm.StartBus()) << nm.Problem();
  }
  void TearDown() override {
    if (monitor) monitor->Shutdown();
    monitor.reset();
    platform::SetPromptHandler(std::move(previous_));
  }

  void StartService() {
    ASSERT_TRUE(nm.StartService({{"Office", kOfficeAddress}, {"Home", kHomeAddress}})) << nm.Problem();
  }
  void StartMonitor() {
    monitor = std::make_unique<DialUpMonitor>(platform::MakeNetworkManagerAccess(nm.Address()));
    DialUpLimits limits;
    limits.lanTestHost.clear();  // never a look-up of an internet name here
    limits.hiddenTickMs = 100;
    limits.shownTickMs = 100;
    limits.shutdownWaitMs = 2000;
    monitor->SetLimits(limits);
    DialUpHooks hooks;
    hooks.addressChanged = [this] { addresses.push_back(app().LocalAddress); };
    monitor->SetHooks(hooks);
    monitor->Start();
  }
  bool WaitUp() {
    return WaitUntil([&] { return monitor->DialUpUp() && !monitor->Dialling(); }, 10000);
  }

  StubNetworkManager nm;
  std::unique_ptr<DialUpMonitor> monitor;
  std::vector<std::string> messages;
  std::vector<std::string> addresses;  // LocalAddress at each change

 private:
  platform::PromptHandler previous_;
};

TEST_F(DialUp, DialsTheDefaultEntryAndTheAddressFollowsTheLine) {
  StartService();
  settings().Defualtrasno = 2;
  StartMonitor();
  ASSERT_TRUE(monitor->RemoteLoaded());
  EXPECT_EQ(monitor->Access()->Entries(), (std::vector<std::string>{"Office", "Home"}));
  EXPECT_TRUE(monitor->Display().buttonsVisible);
  const std::string machine = platform::FirstIPv4Address();
  EXPECT_EQ(app().LocalAddress, machine);

  monitor->ConnectButtonClick();
  EXPECT_TRUE(monitor->Dialling());
  EXPECT_FALSE(monitor->Display().connectEnabled);
  ASSERT_TRUE(WaitUp()) << monitor->Display().inf;
  EXPECT_EQ(app().LocalAddress, kHomeAddress);
  EXPECT_EQ(addresses.back(), kHomeAddress);
  EXPECT_TRUE(monitor->MadeByProgram());
  EXPECT_EQ(monitor->Display().inf, SJ("正常に接続されています"));
  EXPECT_TRUE(monitor->Display().closeEnabled);
  EXPECT_EQ(nm.Log(), QStringList{"activate:Home"});

  // The line's address changes under way: everyone hears of it.
  ASSERT_TRUE(nm.Call("ChangeAddress", {QString("198.51.100.99")}));
  ASSERT_TRUE(WaitUntil([&] { return app().LocalAddress == "198.51.100.99"; }));
  EXPECT_EQ(addresses.back(), "198.51.100.99");

  // "切断": the line goes, the machine's own address is back.
  monitor->CloseButtonClick();
  ASSERT_TRUE(WaitUntil([&] { return !monitor->DialUpUp() && app().LocalAddress == machine; }));
  EXPECT_EQ(nm.Log(), (QStringList{"activate:Home", "deactivate:Home"}));
  // A line the user hung up is no failed one.
  test::RunEventsFor(200);
  EXPECT_EQ(monitor->Display().inf, "");
  EXPECT_FALSE(monitor->DialFailed());
  EXPECT_EQ(monitor->ConnectionHandle(), 0u);
  EXPECT_TRUE(monitor->Display().connectEnabled);
  EXPECT_FALSE(monitor->Display().closeEnabled);
}

TEST_F(DialUp, ALineBroughtUpElsewhereIsFollowedAndNotHungUp) {
  StartService();
  settings().AutoDialClose = true;
  settings().AutoDailCloseTime = 1;
  StartMonitor();
  ASSERT_TRUE(nm.Call("Up", {QString("Office")}));
  ASSERT_TRUE(WaitUntil([&] { return app().LocalAddress == kOfficeAddress; }));
  EXPECT_TRUE(monitor->DialUpUp());
  EXPECT_FALSE(monitor->MadeByProgram());
  // Shutdown leaves a line the program did not dial alone.
  monitor->Shutdown();
  monitor.reset();
  EXPECT_EQ(nm.Log(), QStringList{});
}

TEST_F(DialUp, AnIdleLineIsHungUpAfterTheSetTime) {
  StartService();
  settings().AutoDialClose = true;
  settings().AutoDailCloseTime = 1;
  StartMonitor();
  EXPECT_TRUE(monitor->Display().autoCloseVisible);
  monitor->ConnectButtonClick();
  ASSERT_TRUE(WaitUp());

  // A mail check ended; while a session is still open nothing is armed.
  bool sessionOpen = true;
  monitor->Hooks().mailSessionOpen = [&] { return sessionOpen; };
  monitor->ArmHangUpAfterCheck(true);
  EXPECT_FALSE(monitor->AutoCloseArmed());
  sessionOpen = false;
  monitor->ArmHangUpAfterCheck(true);
  EXPECT_TRUE(monitor->AutoCloseArmed());
  EXPECT_EQ(monitor->CloseCountdownMs(), 1000);
  std::string countdown;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (countdown.empty()) countdown = monitor->Display().inf2;
        return !monitor->DialUpUp();
      },
      5000));
  EXPECT_EQ(countdown, SJ("自動切断まであと・・1秒"));
  EXPECT_EQ(nm.Log(), (QStringList{"activate:Office", "deactivate:Office"}));
  EXPECT_FALSE(monitor->AutoCloseArmed());
  // Nothing keeps ticking once the line is down.
  test::RunEventsFor(300);
  EXPECT_EQ(nm.Log().size(), 2);
}

TEST_F(DialUp, AFailedDialIsRetriedAfterTheSetTime) {
  StartService();
  settings().DialRetry = true;
  settings().DialRetryTime = 1;
  settings().DialRetryTimes = 2;
  StartMonitor();
  ASSERT_TRUE(nm.Call("FailNext", {1u}));
  monitor->ConnectButtonClick();
  ASSERT_TRUE(WaitUntil([&] { return monitor->RedialCountdownMs() > 0; }, 10000));
  EXPECT_FALSE(monitor->Dialling());
  EXPECT_EQ(monitor->Display().inf, SJ("接続に失敗しました"));
  std::string retryLine;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (retryLine.empty()) retryLine = monitor->Display().inf2;
        return monitor->DialUpUp();
      },
      10000));
  EXPECT_EQ(retryLine, SJ("リトライ(1/2)まであと・・1秒"));
  EXPECT_EQ(nm.Log(), (QStringList{"activate:Office", "activate:Office"}));
  EXPECT_EQ(app().LocalAddress, kOfficeAddress);
}

TEST_F(DialUp, WithoutNetworkManagerTheMonitorStillKeepsTheAddress) {
  // The bus is there, the service is not.
  StartMonitor();
  EXPECT_FALSE(monitor->RemoteLoaded());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], SJ("NetworkManager が見つかりません"));
  EXPECT_FALSE(monitor->Display().buttonsVisible);
  EXPECT_FALSE(monitor->DialUpInUse());
  EXPECT_FALSE(monitor->Dial(false));
  EXPECT_FALSE(monitor->DialForMailCheck(true));
  EXPECT_TRUE(monitor->ConnectionUsable());
  EXPECT_EQ(app().LocalAddress, platform::FirstIPv4Address());
  // Told once, not at every look.
  monitor->SettingsChanged();
  monitor->RefreshConnection();
  EXPECT_EQ(messages.size(), 1u);

  // With "DialUpConnect" off nothing asks for the service at all.
  messages.clear();
  settings().DialUpConnect = false;
  monitor->Shutdown();
  StartMonitor();
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(monitor->RemoteLoaded());
}

TEST_F(DialUp, AServiceThatVanishesMidDialLeavesTheMonitorSane) {
  StartService();
  StartMonitor();
  ASSERT_TRUE(monitor->RemoteLoaded());
  ASSERT_TRUE(nm.Call("HangNext"));
  monitor->ConnectButtonClick();
  ASSERT_TRUE(WaitUntil([&] { return nm.Log() == QStringList{"activate:Office"}; }));
  EXPECT_TRUE(monitor->Dialling());
  ASSERT_TRUE(nm.Call("Quit"));
  ASSERT_TRUE(nm.WaitGone());
  ASSERT_TRUE(WaitUntil([&] { return !monitor->Dialling(); }, 10000));
  EXPECT_FALSE(monitor->DialUpUp());
  EXPECT_EQ(monitor->ConnectionHandle(), 0u);
  EXPECT_TRUE(monitor->Display().connectEnabled);
  EXPECT_EQ(app().LocalAddress, platform::FirstIPv4Address());
  // A dial now cannot start: it says so and the buttons come back.
  monitor->ConnectButtonClick();
  EXPECT_FALSE(monitor->Dialling());
  EXPECT_EQ(monitor->Display().inf, SJ("接続に失敗しました"));
  EXPECT_TRUE(monitor->Display().connectEnabled);
}

}  // namespace
}  // namespace lumetra
