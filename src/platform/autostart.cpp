#include "platform/autostart.h"

#include <QDir>
#include <QFile>

#include "platform/file_io.h"

namespace lumetra::platform {

std::string AutostartEntryPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  return (config + "/autostart/lumetra.desktop").toStdString();
}

bool AutostartEnabled() { return FileExists(AutostartEntryPath()); }

bool SetAutostart(bool on, const std::string& executable) {
  const std::string path = AutostartEntryPath();
  if (!on) return !FileExists(path) || QFile::remove(QString::fromStdString(path));
  // Quoted so that a folder with blanks survives the desktop's command-line
  // rules; a quote or backslash in the path is escaped as those rules ask.
  std::string quoted;
  for (char c : executable) {
    if (c == '"' || c == '\\' || c == '`' || c == '$') quoted += '\\';
    quoted += c;
  }
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Lumetra\n"
      "Comment=Headline news ticker\n"
      "Comment[ja]=ヘッドラインニュース ティッカー\n"
      "Exec=\"" + quoted + "\"\n"
      "Icon=lumetra\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  MakeDirectories(path.substr(0, path.rfind('/')));
  return WriteFileAtomically(path, entry);
}

}  // namespace lumetra::platform
