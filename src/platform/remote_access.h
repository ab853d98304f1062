#pragma once
// Remote access: the connections the machine can bring up and take down on
// request, which the program calls dialling and hanging up. On Linux the
// connection profiles of NetworkManager are the phone book and its active
// connections the open lines. Reading never waits: the back-end keeps a
// picture of the service that its signals keep current, and tells `changed`
// whenever that picture moved. Dialling and hanging up are asynchronous.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumetra::platform {

// Names one open (or opening) connection; 0 names none.
using RemoteHandle = uint32_t;

// Where a connection stands, numbered as the program's status table has it.
enum class RemoteState : int {
  Idle = 0,             // nothing to report (also: a handle that names nothing)
  PortOpened = 1,       // the dial was accepted; the device is being prepared
  Connecting = 2,       // the device is being configured for the entry
  Authenticating = 5,   // secrets are being asked for
  Projecting = 10,      // addresses are being configured
  Authenticated = 14,   // secondary connections come up
  Projected = 17,       // the addresses are there and being checked
  Connected = 8192,
  Disconnected = 8193,  // the connection failed or ended
};

struct RemoteStatus {
  RemoteState state = RemoteState::Idle;
  int error = 0;  // non-zero when the service reported a failure
};

// The phone book holds at most this many entries.
inline constexpr int kMaxRemoteEntries = 20;

class RemoteAccess {
 public:
  virtual ~RemoteAccess() = default;

  // Connects to the service. False with the reason (program text) when it
  // is not there; the caller reports it once and leaves dialling off.
  virtual bool Load(std::string& failure) = 0;
  virtual bool Loaded() const = 0;
  // The entries' names (program text), in the service's order.
  virtual std::vector<std::string> Entries() const = 0;
  // The first open connection, the machine's primary one first; 0 when none.
  virtual RemoteHandle FirstConnection() = 0;
  // The connection's IPv4 address as dotted text; "" while it has none.
  virtual std::string Address(RemoteHandle handle) const = 0;
  virtual RemoteStatus Status(RemoteHandle handle) const = 0;
  // The name of the entry the connection was made from (program text).
  virtual std::string EntryName(RemoteHandle handle) const = 0;
  // Starts bringing entry `index` (0-based) up; `handle` names the dial at
  // once and its progress shows in Status. False when it cannot start.
  virtual bool Dial(int index, RemoteHandle& handle) = 0;
  // Takes the connection down; the handle names nothing afterwards.
  virtual void HangUp(RemoteHandle handle) = 0;

  // Runs (on the user-interface thread) whenever something changed.
  void SetChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

 protected:
  void Changed() {
    if (changed_) changed_();
  }

 private:
  std::function<void()> changed_;
};

// NetworkManager on the system bus, or on the bus at `busAddress` (tests).
std::unique_ptr<RemoteAccess> MakeNetworkManagerAccess(const std::string& busAddress = {});

}  // namespace lumetra::platform
