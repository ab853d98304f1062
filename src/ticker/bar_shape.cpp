/*
 * Keeps the bar window's opacity and mask in step with the slot's Alpha and the colour set's skin.
 * SetAlpha stores a clamped value and lays the bar out again. ApplyAlpha picks the window opacity
 * for the alpha's look and then rebuilds the colour-key mask. Both masks come from
 * RegionOtherThan, which turns every pixel that differs from a key colour into runs one pixel
 * high. regionMaskSize_ and skinRegion_ hold a region skin's shape, so the colour-key mask can be
 * clipped to it and the skin mask is rebuilt only when the picture's size changes.
 */
#include "ticker/bar_shape.h"

#include <QImage>
#include <algorithm>
#include <vector>

#include "ticker/bar_geometry.h"
#include "ticker/colour_set_apply.h"
#include "ticker/light_str.h"
#include "ticker/news_monitor.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

// The pixels of `image` whose colour is not `key`, as a region placed at `at`.
QRegion RegionOtherThan(const QImage& image, QRgb key, QPoint at, QSize limit) {
  // Scan lines are read as 32-bit QRgb values, so any other format is converted first.
  const QImage pixels = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  // Only the part inside `limit` is scanned: a 400x40 image with a 300x34 limit yields rows 0-33
  // and columns 0-299.
  const int w = std::min(pixels.width(), limit.width()), h = std::min(pixels.height(), limit.height());
  // The alpha byte is masked off both the key and the pixels, so only RGB is compared.
  key &= 0xFFFFFF;
  std::vector<QRect> rects;
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    int x = 0;
    while (x < w) {
      while (x < w && (line[x] & 0xFFFFFF) == key) ++x;
      const int start = x;
      while (x < w && (line[x] & 0xFFFFFF) != key) ++x;
      // Each run becomes one rectangle shifted by `at`: a run over x 5-9 on row 2, placed at (10,
      // 20), gives (15, 22, 5, 1).
      if (x > start) rects.emplace_back(at.x() + start, at.y() + y, x - start, 1);
    }
  }
  // Rows of one pixel, left to right: the banded order a region is made of.
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace

void BarShape::SetAlpha(int alpha) {
  bar_.Bar().Slot().Alpha = ClampAlpha(alpha);
  bar_.Relayout();
}

void BarShape::ApplyAlpha() {
  const int alpha = bar_.Bar().Slot().Alpha;
  switch (AlphaLookFor(alpha)) {
    case AlphaLook::Opaque: bar_.setWindowOpacity(1.0); break;
    // For example, alpha 128 gives an opacity of 128/255, about 0.50.
    case AlphaLook::Translucent: bar_.setWindowOpacity(ClampAlpha(alpha) / 255.0); break;
    // A colour-keyed bar stays fully opaque; the mask does the hiding instead.
    case AlphaLook::ColourKey: bar_.setWindowOpacity(1.0); break;
  }
  UpdateColourKeyMask();
  // The mask is cleared only when no region skin holds it, so leaving the colour key does not drop
  // a skin's shape.
  if (AlphaLookFor(alpha) != AlphaLook::ColourKey && regionMaskSize_.isNull()) bar_.clearMask();
}

void BarShape::UpdateColourKeyMask() {
  // A hidden panel means the layout did not place the bar as keyed, so no mask is built.
  if (AlphaLookFor(bar_.Bar().Slot().Alpha) != AlphaLook::ColourKey || !bar_.Panel1->isVisible()) return;
  // Only what differs from the key colour stays: the text, the outline and
  // the white panel to grab.
  const TLightStr& t = *bar_.LightStr1;
  // A skinned ticker shows its composed frame; otherwise the plain strip is what is on screen.
  const QImage& shown = t.HasSkinBitmaps() ? t.SkinFrame : t.Strip;
  // Offset by the ticker's position, so the region lies in bar coordinates; limited to the
  // ticker's size.
  QRegion region = RegionOtherThan(shown, ToQRgb(t.BackColor()), t.pos(), t.size());
  region += bar_.Panel1->geometry();
  const QRect all = bar_.rect();
  // The outline is a one-pixel ring: the whole rectangle minus the rectangle shrunk by 1 on each
  // side.
  if (bar_.Bar().Slot().Outline) region += QRegion(all) - QRegion(all.adjusted(1, 1, -1, -1));
  if (!regionMaskSize_.isNull()) region &= skinRegion_;
  bar_.setMask(region);
}

void BarShape::UpdateRegionMask() {
  const ColourSet* set = bar_.Set();
  // Only a fixed skin with layout 3 or above is cut to its picture.
  const bool shaped = bar_.FixedSkin() && set && set->SkinLayout >= 3;
  if (!shaped) {
    if (!regionMaskSize_.isNull()) {
      regionMaskSize_ = QRect();
      skinRegion_ = QRegion();
      bar_.clearMask();
    }
    return;
  }
  const QImage& picture = bar_.Bar().SkinPicture;
  // The region is rebuilt only when the picture's size differs from the last one masked.
  if (regionMaskSize_.size() == picture.size()) return;
  // Every pixel that differs from the picture's bottom-left one.
  skinRegion_ = RegionOtherThan(picture, picture.pixel(0, picture.height() - 1), QPoint(0, 0), picture.size());
  bar_.setMask(skinRegion_);
  // A non-null rectangle marks a skin region as in force for ApplyAlpha and UpdateColourKeyMask.
  regionMaskSize_ = QRect(QPoint(0, 0), picture.size());
}

void BarShape::PlaceGrabPanel(bool keyed, QSize client) {
  QWidget* panel = bar_.Panel1;
  panel->setVisible(keyed);
  // The bottom-right corner: a 300x34 client area with a 10x10 panel puts it at (290, 24).
  panel->move(client.width() - panel->width(), client.height() - panel->height());
  panel->raise();
}

}  // namespace lumetra
