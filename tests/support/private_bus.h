#pragma once
// A private D-Bus bus for one test: dbus-daemon on a socket in a temporary
// folder, ended with the object. Services for the test connect to Address().
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace lumetra::test {

class PrivateBus {
 public:
  static constexpr const char* kNotInstalled = "dbus-daemon is not installed; scripts/setup.sh installs it";
  static bool Installed();

  PrivateBus() = default;
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Start();
  const std::string& Address() const { return address_; }
  const std::string& Problem() const { return problem_; }

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  std::string address_;
  std::string problem_;
};

}  // namespace lumetra::test
