#pragma once
// Keeps the machine's own address in view: it is read again whenever the
// kernel reports an interface address or link change, or, where those
// reports cannot be had, on a short poll. The keeper only tells; what the
// address means for `LocalAddress` is the monitor's (or the console's) to
// decide.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace lumetra {

namespace platform {
class AddressWatch;
}

class LocalAddressKeeper : public QObject {
 public:
  // `changed` runs after the interfaces may have changed.
  explicit LocalAddressKeeper(std::function<void()> changed, int pollMs = 5000, QObject* parent = nullptr);
  ~LocalAddressKeeper() override;

  // The machine's first IPv4 address, "127.0.0.1" when it has none.
  static std::string MachineAddress();
  // The kernel's reports are heard (no poll runs).
  bool Watching() const;

 private:
  std::function<void()> changed_;
  std::unique_ptr<platform::AddressWatch> watch_;
  QTimer poll_;
};

// Sets `LocalAddress` from the machine's interfaces; true when it changed.
bool UpdateLocalAddressFromInterfaces();

}  // namespace lumetra
