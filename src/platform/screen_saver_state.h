#pragma once
// Whether a screen saver runs: a process whose file name ends in ".scr"
// (the news screen saver and its kind), or the desktop's screen saver as its
// D-Bus interface (freedesktop, GNOME, MATE, Cinnamon) reports it.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QDBusConnection;
class QDBusMessage;

namespace lumetra::platform {

// A process of this machine whose program file name ends in ".scr"
// (compared without regard to case); this process itself does not count.
bool ScreenSaverProcessRunning();
// The rule on one program file name (a path or a bare name).
bool IsScreenSaverFileName(const std::string& name);

class DesktopScreenSaver : public QObject {
  Q_OBJECT

 public:
  // The session bus, or the bus at `busAddress` (tests). Without a session
  // bus the desktop's screen saver is never seen as running.
  explicit DesktopScreenSaver(const std::string& busAddress = {}, QObject* parent = nullptr);
  ~DesktopScreenSaver() override;

  bool Active() const;
  // Runs whenever Active() may have changed.
  void SetChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

 private slots:
  void OnActiveChanged(const QDBusMessage& message);

 private:
  void Ask(const QString& service, const QString& path, const QString& interface);
  void Set(const QString& interface, bool active);

  std::unique_ptr<QDBusConnection> bus_;
  QString privateName_;
  std::map<QString, bool> active_;  // by interface
  std::function<void()> changed_;
};

}  // namespace lumetra::platform
