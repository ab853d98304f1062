/*
 * Runs the test's own NetworkManager. StartBus starts the private dbus-daemon, and StartService
 * needs it, because Address comes from that bus. StartService runs the Python stub with the bus
 * address, the activation delay and one "name=address" argument per profile, then waits for the
 * stub's first output line. Call sends one blocking method call to the stub's test-control
 * interface on a fresh, uniquely named connection, and Log reads the stub's log through Call. The
 * destructor kills the stub if it still runs.
 */
#include "stub_network_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <atomic>
#include <csignal>
#include <sys/prctl.h>

#include "support/http_test_server.h"

namespace lumetra::test {
namespace {

// Installed uses the same interpreter to check that the stub's modules can be imported.
const char* kPython = "/usr/bin/python3";
// Each Call takes the next number here for its connection name, so that no two connections share a
// name, even across threads.
std::atomic<int> g_connections{0};

}  // namespace

bool StubNetworkManager::Installed() {
  // Finding the interpreter is not enough: the probe must import dbus and GLib's bindings and exit
  // with 0 within 10 s.
  if (!PrivateBus::Installed() || !QFile::exists(kPython)) return false;
  QProcess probe;
  probe.start(kPython, {"-c", "import dbus, dbus.mainloop.glib; from gi.repository import GLib"});
  return probe.waitForFinished(10000) && probe.exitCode() == 0;
}

StubNetworkManager::~StubNetworkManager() {
  if (service_.state() == QProcess::NotRunning) return;
  service_.kill();
  service_.waitForFinished(3000);
}

bool StubNetworkManager::StartBus() {
  if (bus_.Start()) return true;
  problem_ = bus_.Problem();
  return false;
}

bool StubNetworkManager::StartService(const std::vector<std::pair<std::string, std::string>>& profiles,
                                      int activateMs) {
  QStringList args{LUMETRA_SOURCE_DIR "/tests/dialup/network_manager_stub.py", QString::fromStdString(Address()),
                   QString::number(activateMs)};
  for (const auto& [name, address] : profiles) args << QString::fromStdString(name + "=" + address);
  service_.setProgram(kPython);
  // The child asks the kernel for SIGKILL when its parent dies, so a test that crashes leaves no
  // stub behind on the bus.
  service_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  service_.setArguments(args);
  service_.setProcessChannelMode(QProcess::SeparateChannels);
  service_.start();
  // The stub prints a line starting with "ready" when it is on the bus; any other first line, or
  // none within 15 s, fails with the stub's stderr in Problem().
  if (!service_.waitForReadyRead(15000) || !service_.readLine().startsWith("ready")) {
    problem_ = "the NetworkManager stub did not start: " + service_.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

bool StubNetworkManager::Call(const QString& method, const QVariantList& arguments) {
  const QString name = QStringLiteral("stub-control-%1").arg(++g_connections);
  bool ok = false;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(Address()), name);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.NetworkManager", "/test",
                                                       "org.lumetra.TestControl", method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    // An error reply or a 5 s timeout both count as failure; only a "Log" call copies its string
    // list into lastLog_.
    ok = reply.type() == QDBusMessage::ReplyMessage;
    if (ok && method == QLatin1String("Log") && !reply.arguments().isEmpty())
      lastLog_ = reply.arguments().first().toStringList();
  }
  QDBusConnection::disconnectFromBus(name);
  return ok;
}

QStringList StubNetworkManager::Log() {
  // Cleared first, so a failed Log call returns an empty list rather than the previous log.
  lastLog_.clear();
  Call("Log");
  return lastLog_;
}

bool StubNetworkManager::WaitGone(int timeoutMs) {
  return service_.waitForFinished(timeoutMs);
}

}  // namespace lumetra::test
