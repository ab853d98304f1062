// The desktop's screen saver as its D-Bus service tells it, on a private bus
// with a stand-in for GNOME's: the state at the start, the change signal,
// and a screen saver that leaves the bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>

#include "platform/screen_saver_state.h"
#include "support/http_test_server.h"
#include "support/private_bus.h"

namespace lumetra::platform {
namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

bool Tell(const std::string& bus, const QString& method, const QVariantList& args = {}) {
  bool ok = false;
  {
    QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus), "saver-control");
    QDBusMessage m = QDBusMessage::createMethodCall("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
                                                    "org.gnome.ScreenSaver", method);
    m.setArguments(args);
    ok = c.call(m, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
  }
  QDBusConnection::disconnectFromBus("saver-control");
  return ok;
}

TEST(DesktopScreenSaverTest, FollowsTheDesktopsScreenSaverUntilItLeaves) {
  EnsureApplication();
  if (!test::PrivateBus::Installed()) GTEST_SKIP() << test::PrivateBus::kNotInstalled;
  test::PrivateBus bus;
  ASSERT_TRUE(bus.Start()) << bus.Problem();
  QProcess stub;
  stub.start("/usr/bin/python3",
             {LUMETRA_SOURCE_DIR "/tests/platform/screen_saver_stub.py", QString::fromStdString(bus.Address())});
  ASSERT_TRUE(stub.waitForReadyRead(15000) && stub.readLine().startsWith("ready"))
      << stub.readAllStandardError().toStdString();
  ASSERT_TRUE(Tell(bus.Address(), "SetActive", {true}));

  // Already running when the watcher starts: the first answer says so.
  DesktopScreenSaver saver(bus.Address());
  int changes = 0;
  saver.SetChangedHandler([&] { ++changes; });
  ASSERT_TRUE(test::WaitUntil([&] { return saver.Active(); }, 5000));
  EXPECT_EQ(changes, 1);

  ASSERT_TRUE(Tell(bus.Address(), "SetActive", {false}));
  ASSERT_TRUE(test::WaitUntil([&] { return !saver.Active(); }, 5000));
  ASSERT_TRUE(Tell(bus.Address(), "SetActive", {true}));
  ASSERT_TRUE(test::WaitUntil([&] { return saver.Active(); }, 5000));
  EXPECT_EQ(changes, 3);

  // A screen saver that goes away while on does not hold the bars for ever.
  ASSERT_TRUE(Tell(bus.Address(), "Quit"));
  ASSERT_TRUE(stub.waitForFinished(5000));
  EXPECT_TRUE(test::WaitUntil([&] { return !saver.Active(); }, 5000));
}

}  // namespace
}  // namespace lumetra::platform
