#pragma once
// A private D-Bus bus (dbus-daemon) started by the test, and the small
// NetworkManager of network_manager_stub.py on it. Both end with the object.
//
//   StubNetworkManager nm;
//   ASSERT_TRUE(nm.StartBus()) << nm.Problem();
//   ASSERT_TRUE(nm.StartService({{"Office", "203.0.113.7"}})) << nm.Problem();
//   platform::MakeNetworkManagerAccess(nm.Address());
#include <QProcess>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "support/private_bus.h"

namespace lumetra::test {

class StubNetworkManager {
 public:
  static constexpr const char* kNotInstalled =
      "dbus-daemon or Python's dbus and gi modules are missing; scripts/setup.sh installs them";
  static bool Installed();

  StubNetworkManager() = default;
  ~StubNetworkManager();
  StubNetworkManager(const StubNetworkManager&) = delete;
  StubNetworkManager& operator=(const StubNetworkManager&) = delete;

  // The bus alone (a NetworkManager that is not there).
  bool StartBus();
  // The service with its profiles (name, the address it comes up with).
  bool StartService(const std::vector<std::pair<std::string, std::string>>& profiles, int activateMs = 150);
  const std::string& Address() const { return bus_.Address(); }
  const std::string& Problem() const { return problem_; }

  // The test's handle on the service (org.lumetra.TestControl).
  bool Call(const QString& method, const QVariantList& arguments = {});
  QStringList Log();
  // Waits until the service left the bus.
  bool WaitGone(int timeoutMs = 5000);

 private:
  PrivateBus bus_;
  QProcess service_;
  std::string problem_;
  QStringList lastLog_;
};

}  // namespace lumetra::test
