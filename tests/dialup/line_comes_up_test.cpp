// A program that starts with no network address waits, and begins its
// patrol by itself within seconds of an address appearing. Runs in a network
// namespace of its own (ctest starts it under "unshare -rn"), where the test
// brings an interface up and down; the patrol reaches the local test server
// as its proxy, so nothing leaves 127.0.0.1.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>

#include "core/app_state.h"
#include "dialup/dial_up_monitor.h"
#include "platform/system_info.h"
#include "retrieval/fetch_fixture.h"

namespace lumetra {
namespace {

using test::Html;
using test::ScriptedReply;
using test::WaitUntil;

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class LineComesUp : public test::FetchTest {
 protected:
  void SetUp() override {
    FetchTest::SetUp();
    // Alone in a namespace: no address but loopback, and the right to add one.
    if (platform::FirstIPv4Address() != kOfflineAddress || !Shell("ip tuntap add lmt0 mode tun"))
      GTEST_SKIP() << "needs a network namespace of its own (ctest runs it under unshare -rn)";
    server.SetDefault(ScriptedReply::Page(Html({"<li>A headline once the line is up</li>"})));
    settings().ProxyCheckGo = true;
    settings().Proxyaddress = "127.0.0.1";
    settings().ProxyPort = server.port();
    Add("http://news.example.jp/line.html", "network");
    PatrolTimings t = check->Patrol().Timings();
    t.offlineWaitMs = 120000;  // without the monitor's word, minutes of waiting
    check->Patrol().SetTimings(t);
    PatrolHooks hooks;
    hooks.roundEnded = [this] { ++rounds; };
    check->Patrol().SetHooks(hooks);
    check->Patrol().Bar(0).client = &bar0;

    monitor = std::make_unique<DialUpMonitor>(nullptr);
    DialUpLimits limits;
    limits.lanTestHost.clear();
    monitor->SetLimits(limits);
    DialUpHooks dial;
    dial.addressChanged = [this] { check->Patrol().LineChanged(); };
    monitor->SetHooks(dial);
    monitor->Start();
  }
  void TearDown() override {
    Shell("ip link del lmt0");
    if (monitor) monitor->Shutdown();
    monitor.reset();
    FetchTest::TearDown();
  }

  test::HttpTestServer server;
  test::RecordingBar bar0;
  std::unique_ptr<DialUpMonitor> monitor;
  int rounds = 0;
};

TEST_F(LineComesUp, ThePatrolWaitsOffLineAndStartsWhenAnAddressAppears) {
  EXPECT_EQ(app().LocalAddress, kOfflineAddress);
  check->Patrol().StartBar(0);
  ASSERT_TRUE(WaitUntil([&] { return rounds >= 1 && !check->Busy(); }));
  test::RunEventsFor(300);
  EXPECT_TRUE(server.Requests().empty());

  QElapsedTimer since;
  since.start();
  ASSERT_TRUE(Shell("ip addr add 10.200.0.1/24 dev lmt0 && ip link set lmt0 up"));
  ASSERT_TRUE(server.WaitForRequests(1, 5000)) << "the patrol did not start by itself";
  EXPECT_LT(since.elapsed(), 5000);
  EXPECT_EQ(app().LocalAddress, "10.200.0.1");
  EXPECT_NE(server.Requests()[0].target.indexOf("/line.html"), -1);

  // The address goes: everyone is off line again.
  ASSERT_TRUE(Shell("ip link del lmt0"));
  EXPECT_TRUE(WaitUntil([&] { return app().LocalAddress == kOfflineAddress; }, 5000));
}

}  // namespace
}  // namespace lumetra
