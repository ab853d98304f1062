#include "platform/address_watch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumetra::platform {

AddressWatch::AddressWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
  fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd_ < 0) return;
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  // Addresses coming and going, and links going up or down (an address on a
  // link that went down no longer counts).
  local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_LINK;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
}

AddressWatch::~AddressWatch() {
  if (notifier_) notifier_->setEnabled(false);
  if (fd_ >= 0) ::close(fd_);
}

void AddressWatch::Drain() {
  // The messages themselves are not needed: the caller reads the addresses
  // afresh. A burst (several addresses, a link and its addresses) makes one call.
  char buffer[8192];
  bool any = false;
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // ENOBUFS: notifications were lost; the addresses are read afresh anyway.
    if (n < 0 && errno == ENOBUFS) {
      any = true;
      continue;
    }
    break;
  }
  if (any && changed_) changed_();
}

}  // namespace lumetra::platform
