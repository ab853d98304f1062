/*
 * Reports whether a screen saver runs, in two independent ways. ScreenSaverProcessRunning scans
 * /proc for a process whose program name ends in ".scr", reading the command line only when the
 * short name may be cut. DesktopScreenSaver asks each known screen-saver interface for GetActive
 * at construction, then listens for ActiveChanged and for the services leaving the bus. It keeps
 * one flag per interface; Active is true while any flag is set, and the handler runs only when
 * that combined answer flips.
 */
#include "platform/screen_saver_state.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::platform {
namespace {

// Process names are cut to this many characters by the kernel.
constexpr size_t kCommLength = 15;

// One read of at most 512 bytes; a file that cannot be opened, or an empty one, gives an empty
// string.
std::string ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[512];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

struct SaverInterface {
  const char* service;
  const char* path;
  const char* interface;
};
// The desktops' screen-saver services; each answers GetActive and signals ActiveChanged.
constexpr SaverInterface kSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
    {"org.mate.ScreenSaver", "/org/mate/ScreenSaver", "org.mate.ScreenSaver"},
    {"org.cinnamon.ScreenSaver", "/org/cinnamon/ScreenSaver", "org.cinnamon.ScreenSaver"},
};

// Numbers the private connections, so each object constructed with a bus address gets its own
// connection name.
std::atomic<int> g_busNumber{0};

bool SessionBusConfigured() {
  // Never start a bus of our own: only one the session already has counts.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // A socket named bus in XDG_RUNTIME_DIR also counts as the session's bus.
  return runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool IsScreenSaverFileName(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // A name shorter than ".scr" itself cannot match. Example: "/opt/x/NEWS.SCR" gives base
  // "NEWS.SCR" and tail ".SCR", lowered to ".scr", so the result is true.
  if (base.size() < 4) return false;
  std::string tail = base.substr(base.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".scr";
}

bool ScreenSaverProcessRunning() {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  const pid_t self = ::getpid();
  bool found = false;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only all-digit entry names are processes; the rest of /proc, and this process, are passed
    // over.
    if (*end != '\0' || pid <= 0 || pid == self) continue;
    const std::string base = std::string("/proc/") + entry->d_name;
    std::string comm = ReadSmallFile(base + "/comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
    if (IsScreenSaverFileName(comm)) {
      found = true;
      break;
    }
    // A shorter name is whole; only a cut one needs the command line.
    if (comm.size() < kCommLength) continue;
    // A comm of 15 characters may be cut, so the first argument of the command line decides.
    const std::string cmdline = ReadSmallFile(base + "/cmdline");
    // The arguments are NUL-separated; without a NUL the whole text is taken.
    const std::string program = cmdline.substr(0, cmdline.find('\0'));
    if (IsScreenSaverFileName(program)) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

DesktopScreenSaver::DesktopScreenSaver(const std::string& busAddress, QObject* parent) : QObject(parent) {
  if (!busAddress.empty()) {
    privateName_ = QStringLiteral("lumetra-saver-%1").arg(++g_busNumber);
    // A named private connection to the given address; the destructor closes it by that name.
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromStdString(busAddress), privateName_));
  } else if (SessionBusConfigured()) {
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
  }
  // Without a connected bus no interface is ever set, so Active stays false.
  if (!bus_ || !bus_->isConnected()) return;
  for (const SaverInterface& s : kSavers) {
    // An empty service and path match the signal from any sender at any path.
    bus_->connect(QString(), QString(), s.interface, QStringLiteral("ActiveChanged"), this,
                  SLOT(OnActiveChanged(QDBusMessage)));
    Ask(s.service, s.path, s.interface);
  }
  // A screen saver that goes away is no longer running.
  auto* watcher = new QDBusServiceWatcher(this);
  watcher->setConnection(*bus_);
  watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  for (const SaverInterface& s : kSavers) watcher->addWatchedService(s.service);
  // The flag is cleared through Set, so the changed handler still runs when this was the last
  // active interface.
  connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
    for (const SaverInterface& s : kSavers)
      if (service == QLatin1String(s.service)) Set(s.interface, false);
  });
}

DesktopScreenSaver::~DesktopScreenSaver() {
  // This object's handle goes first, then the private connection is closed by name; the shared
  // session bus is not closed.
  bus_.reset();
  if (!privateName_.isEmpty()) QDBusConnection::disconnectFromBus(privateName_);
}

bool DesktopScreenSaver::Active() const {
  for (const auto& [interface, active] : active_)
    if (active) return true;
  return false;
}

void DesktopScreenSaver::Ask(const QString& service, const QString& path, const QString& interface) {
  // Asynchronous with a 3000 ms timeout, so construction never waits on the bus.
  auto* w = new QDBusPendingCallWatcher(
      bus_->asyncCall(QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetActive")), 3000),
      this);
  connect(w, &QDBusPendingCallWatcher::finished, this, [this, w, interface] {
    // deleteLater is used because the watcher is still emitting finished here.
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    // A service that is not there, or not at this path, answers with an error.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      Set(interface, reply.arguments().first().toBool());
  });
}

void DesktopScreenSaver::OnActiveChanged(const QDBusMessage& message) {
  if (message.arguments().isEmpty()) return;
  // The flag is keyed by the interface the signal came on, whatever its path or sender.
  Set(message.interface(), message.arguments().first().toBool());
}

void DesktopScreenSaver::Set(const QString& interface, bool active) {
  // The combined answer is compared before and after, so a second interface turning on, or a
  // repeat of the same value, calls no handler.
  const bool before = Active();
  active_[interface] = active;
  if (Active() != before && changed_) changed_();
}

}  // namespace lumetra::platform
