/*
 * Qt helpers for top-level windows: raising one, making it translucent or masking out its key
 * colour, and cutting a form off from its children's signals. SetWindowAlpha chooses plain opacity
 * or a mask that OtherThan builds from the window's current picture.
 */
#include "platform/window_ui.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace lumetra::platform {

namespace {

// The pixels of the window's own picture that are not `key`.
QRegion OtherThan(QWidget* window, QColor key) {
  // The picture is grabbed now, so the mask fits what is painted at the call and does not follow
  // later repaints; the alpha byte is ignored.
  const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb keyRgb = key.rgb() & 0xFFFFFF;
  std::vector<QRect> rects;
  for (int y = 0; y < picture.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    int x = 0;
    while (x < picture.width()) {
      while (x < picture.width() && (line[x] & 0xFFFFFF) == keyRgb) ++x;
      const int start = x;
      while (x < picture.width() && (line[x] & 0xFFFFFF) != keyRgb) ++x;
      // Each run of non-key pixels on a row becomes a rectangle one pixel high, so a row "key key
      // a b key c" gives rects at x 2, width 2, and at x 5, width 1.
      if (x > start) rects.emplace_back(start, y, x - start, 1);
    }
  }
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace

void ForceForeground(QWidget* window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}

bool SetWindowAlpha(QWidget* window, int opacity, int mode, bool /*glass*/, const QRegion* region, QColor keyColour) {
  if (!window) return false;
  // Values out of range are pulled in: 0 becomes 10 and 300 becomes 255.
  opacity = std::clamp(opacity, kColourKeyOpacity, 255);
  if (mode == 1 || opacity == kColourKeyOpacity) {
    // In colour-key mode the window itself stays fully opaque, and only the mask hides pixels.
    window->setWindowOpacity(1.0);
    QRegion kept = OtherThan(window, keyColour);
    if (region) kept &= *region;
    // A window of the key colour alone would vanish: its frame stays to be found again.
    if (kept.isEmpty()) kept = QRegion(window->rect()) - QRegion(window->rect().adjusted(1, 1, -1, -1));
    window->setMask(kept);
    return true;
  }
  window->setWindowOpacity(opacity / 255.0);
  if (region)
    window->setMask(*region);
  else
    window->clearMask();
  return true;
}

void SilenceFields(QWidget* form) {
  // Every descendant's connections to the form are cut, whatever the signal, while their
  // connections to other receivers stay.
  for (QObject* child : form->findChildren<QObject*>()) QObject::disconnect(child, nullptr, form, nullptr);
}

}  // namespace lumetra::platform
