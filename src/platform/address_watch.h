#pragma once
// Tells when the machine's interface addresses or links change, so that the
// address the program goes by is looked at again at once instead of on a
// timer. Listens to the kernel's routing notifications (netlink); where they
// cannot be had, `Active()` is false and the caller falls back to a poll.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace lumetra::platform {

class AddressWatch : public QObject {
 public:
  // `changed` runs on this thread after a burst of notifications.
  explicit AddressWatch(std::function<void()> changed, QObject* parent = nullptr);
  ~AddressWatch() override;
  AddressWatch(const AddressWatch&) = delete;
  AddressWatch& operator=(const AddressWatch&) = delete;

  bool Active() const { return fd_ >= 0; }

 private:
  void Drain();

  std::function<void()> changed_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace lumetra::platform
