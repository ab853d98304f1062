/*
 * Runs a callback whenever the machine's interfaces may have changed. It relies on
 * platform::AddressWatch, and when that watch is not active it falls back to a repeating QTimer. A
 * separate function copies the machine's first IPv4 address into app().LocalAddress.
 */
#include "dialup/address_keeper.h"

#include "core/app_state.h"
#include "platform/address_watch.h"
#include "platform/system_info.h"

namespace lumetra {

LocalAddressKeeper::LocalAddressKeeper(std::function<void()> changed, int pollMs, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
  // changed_ is already set by the initialiser list, so the watch's callback can use it.
  watch_ = std::make_unique<platform::AddressWatch>([this] { changed_(); }, this);
  // An active watch means no poll timer is started.
  if (watch_->Active()) return;
  // No reports from the kernel: look now and then instead.
  connect(&poll_, &QTimer::timeout, this, [this] { changed_(); });
  // A repeating timer that calls changed_ every pollMs milliseconds.
  poll_.start(pollMs);
}

LocalAddressKeeper::~LocalAddressKeeper() = default;

std::string LocalAddressKeeper::MachineAddress() { return platform::FirstIPv4Address(); }

bool LocalAddressKeeper::Watching() const { return watch_->Active(); }

bool UpdateLocalAddressFromInterfaces() {
  const std::string address = platform::FirstIPv4Address();
  // An unchanged address leaves LocalAddress alone and reports false.
  if (address == app().LocalAddress) return false;
  app().LocalAddress = address;
  return true;
}

}  // namespace lumetra
