#include "platform/host_lookup.h"

#include <QHostInfo>
#include <map>
#include <memory>

#include "platform/loopback_only.h"

namespace lumetra::platform {
namespace {

// Look-ups that may still answer, by id. Qt's own abort does not stop an
// answer that is already on its way, so an aborted look-up is also silenced
// here. Used on the user-interface thread only.
std::map<int, std::shared_ptr<bool>>& Pending() {
  static std::map<int, std::shared_ptr<bool>> pending;
  return pending;
}

}  // namespace

int LookUpHost(const std::string& name, QObject* context,
               std::function<void(const HostLookupResult&)> done) {
  auto live = std::make_shared<bool>(true);
  auto id = std::make_shared<int>(-1);
  // A run kept on this machine looks up nothing else: the name is not found.
  const std::string asked = LoopbackOnly() && !IsLoopbackName(name) ? std::string() : name;
  *id = QHostInfo::lookupHost(QString::fromStdString(asked), context,
                              [done = std::move(done), live, id](const QHostInfo& info) {
                                Pending().erase(*id);
                                if (!*live) return;
                                HostLookupResult result;
                                if (info.error() == QHostInfo::NoError) {
                                  for (const QHostAddress& a : info.addresses()) {
                                    std::string text = a.toString().toStdString();
                                    if (result.ipv4.empty() && a.protocol() == QAbstractSocket::IPv4Protocol)
                                      result.ipv4 = text;
                                    result.addresses.push_back(std::move(text));
                                  }
                                }
                                if (done) done(result);
                              });
  Pending()[*id] = live;
  return *id;
}

void AbortHostLookup(int id) {
  auto it = Pending().find(id);
  if (it != Pending().end()) {
    *it->second = false;
    Pending().erase(it);
  }
  QHostInfo::abortHostLookup(id);
}

}  // namespace lumetra::platform
