/*
 * Reads the loopback-only switch from the environment and tells loopback host names from all
 * others, accepting bracketed IPv6 literals.
 */
#include "platform/loopback_only.h"

#include <QHostAddress>
#include <QString>
#include <cstdlib>

namespace lumetra::platform {

bool LoopbackOnly() {
  const char* value = std::getenv("LUMETRA_LOOPBACK_ONLY");
  // Unset, empty or "0" leaves the switch off; any other value turns it on.
  return value && *value && std::string(value) != "0";
}

bool IsLoopbackName(const std::string& name) {
  QString text = QString::fromStdString(name).toLower();
  if (text.startsWith('[') && text.endsWith(']')) text = text.mid(1, text.size() - 2);
  if (text == QLatin1String("localhost") || text.endsWith(QLatin1String(".localhost"))) return true;
  const QHostAddress address(text);
  return !address.isNull() && address.isLoopback();
}

}  // namespace lumetra::platform
