// Build tool: writes Lumetra's application icon (the tray's normal picture)
// as PNG files into a hicolor icon tree, for the desktop entry, the MIME
// types and the package. Not installed.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "app/tray_pictures_ui.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumetra-icons OUTPUT-FOLDER\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  const QString root = QString::fromLocal8Bit(argv[1]);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    if (!QDir().mkpath(folder)) return 1;
    const QImage image = lumetra::DrawTrayImage(0, size);
    if (!image.save(folder + "/lumetra.png")) {
      std::fprintf(stderr, "lumetra-icons: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
