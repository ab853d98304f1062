/*
 * Draws the scrolling text into an offscreen Strip image and paints it on screen, as an LED dot
 * board or as a classic, gradation or skin look. Font height, size rule and strip size feed each
 * other: a new font height runs ApplySizeRule to size the widget, then SizeStrip to match the
 * image to it. RelayoutImages rebuilds the strip and background and restarts scrolling, and RunOut
 * lengthens the strip so the last line can scroll out. With skin bitmaps, ComposeSkin combines
 * SkinBack, SkinMask and Strip into SkinFrame. BackgroundReady and framePresented_ decide whether
 * paintEvent must lay out first or can just copy the composed frame.
 */
#include "ticker/light_str.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/fonts_ui.h"
#include "ticker/led_cells.h"

namespace lumetra {

TLightStr::TLightStr(QWidget* parent) : QWidget(parent) {
  // The control paints every pixel itself from its strip.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Painting covers every pixel, so Qt need not clear the widget first.
  setAttribute(Qt::WA_NoSystemBackground);
  // A starting size before any layout; the strip below is made to match it.
  resize(300, 34);
  QFont f = font();
  f.setPixelSize(FShowFontH);
  setFont(f);
  Strip = QImage(width(), height(), QImage::Format_RGB32);
  Strip.fill(Qt::black);
  // A 1x1 white source until a skin picture or RunOut replaces it.
  DotSource = QImage(1, 1, QImage::Format_RGB32);
  DotSource.fill(Qt::white);
}

TLightStr::~TLightStr() = default;

void TLightStr::SetShowStrings(std::vector<std::string> lines) {
  FShowStrings = std::move(lines);
  FShowCount = static_cast<uint32_t>(FShowStrings.size());
  // -1 means no line is shown yet, so a new list starts from nothing.
  FShowIndex = -1;
}

void TLightStr::SetShowString(int index, std::string text) {
  // An index outside the list is ignored.
  if (index < 0 || index >= static_cast<int>(FShowStrings.size())) return;
  FShowStrings[static_cast<size_t>(index)] = std::move(text);
}

void TLightStr::SetShowIndex(int index) {
  // An index out of range, or equal to the current one, changes nothing.
  if (index < 0 || index >= static_cast<int>(FShowStrings.size()) || index == FShowIndex) return;
  FShowIndex = index;
}

void TLightStr::SetShowFontH(int height) {
  if (height <= 0) return;
  // The LED board raises any smaller height to its minimum, and that minimum is what gets compared
  // and stored.
  if (IsLed() && height < kLedMinimumFontH) height = kLedMinimumFontH;
  if (height == FShowFontH) return;
  FShowFontH = height;
  QFont f = font();
  f.setPixelSize(height);
  setFont(f);
  ApplySizeRule();
  // A control of zero length gets one pixel along it, so the strip below is never empty.
  if (Length() < 1) resize(IsVertical() ? QSize(width(), 1) : QSize(1, this->height()));
  SizeStrip();
  // In weather mode the background is kept as it is.
  if (!WeatherMode) BackgroundReady = false;
  MarkFrameStale();
}

void TLightStr::SetFontName(const std::string& name) {
  FFontName = name;
  // A font name starting with '@' selects upright vertical text.
  FUprightVertical = !name.empty() && name[0] == '@';
  QFont f = font();
  f.setFamily(platform::ResolveFontFamily(name));
  f.setPixelSize(FShowFontH);
  setFont(f);
}

QFont TLightStr::TextFont() const {
  QFont f = font();
  // At least 1 pixel, so a zero height still yields a usable font.
  f.setPixelSize(std::max(1, FShowFontH));
  return f;
}

int TLightStr::SkinCut() const {
  if (SkinLayout < 2) return 0;
  // What lies past the text rectangle: length 300 with rect left 10 and right 249 gives 300 - 240
  // = 60.
  return Length() - (std::abs(SkinRect.right - SkinRect.left) + 1);
}

QRect TLightStr::TextRect() const {
  const QRect control(0, 0, width(), height());
  if (SkinLayout < 2) return control;
  const int l = std::min(SkinRect.left, SkinRect.right), r = std::max(SkinRect.left, SkinRect.right);
  const int t = std::min(SkinRect.top, SkinRect.bottom), b = std::max(SkinRect.top, SkinRect.bottom);
  // min/max lets reversed coordinates work; the result is clipped to the control.
  return QRect(QPoint(l, t), QPoint(r, b)).intersected(control);
}

int TLightStr::LineAt(int x) const {
  // The strip starts at the text rectangle's start, so a position on the
  // control is moved into strip coordinates first.
  if (SkinLayout >= 2) x -= IsVertical() ? SkinRect.top : SkinRect.left;
  // The line list maps the strip position to a line index, given the shown line and the line
  // count.
  return Lines.LineAt(x, FShowIndex, static_cast<int>(FShowStrings.size()));
}

void TLightStr::ApplySizeRule() {
  // A control holding a picture keeps its size.
  if (HoldsPicture) return;
  SizeRuleInput in;
  in.led = IsLed();
  in.skinLayout = SkinLayout;
  in.textTop = TextTop;
  in.textBottom = TextBottom;
  in.tag = Tag;
  in.frameWidth = FrameWidth;
  in.margin = IsVertical() ? MarginX : MarginY;
  in.fontH = FShowFontH;
  const int thickness = AcrossThickness(in);
  int length = std::max(1, Length());
  bool lengthCut = false;
  if (IsLed()) {
    // The LED length is cut to what LedLength allows; when that changes it, the strip is resized
    // and the background is marked stale below.
    const int cut = LedLength(length);
    lengthCut = cut != length;
    length = cut;
  }
  // Thickness goes across the scroll direction and length along it.
  const QSize wanted = IsVertical() ? QSize(thickness, length) : QSize(length, thickness);
  if (size() != wanted) resize(wanted);
  if (lengthCut) {
    SizeStrip();
    if (!WeatherMode) BackgroundReady = false;
  }
}

void TLightStr::SizeStrip() {
  // Never smaller than 1x1, even for a collapsed control.
  const QSize wanted(std::max(1, width()), std::max(1, height()));
  if (Strip.size() == wanted) return;
  QImage sized(wanted, QImage::Format_RGB32);
  // New area takes the back colour; Source mode copies the old strip over it unblended.
  sized.fill(ToQRgb(FBackColor));
  if (!Strip.isNull()) {
    QPainter p(&sized);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, Strip);
  }
  Strip = std::move(sized);
}

void TLightStr::FreeSkinBitmaps() {
  SkinBack = QImage();
  SkinFrame = QImage();
  SkinMask = QImage();
}

void TLightStr::LaySkinBack(const QImage& picture) {
  // Kept at the control's size and cleared to black before each lay.
  if (SkinBack.size() != size()) SkinBack = QImage(size(), QImage::Format_RGB32);
  SkinBack.fill(Qt::black);
  if (picture.isNull()) return;
  const QPoint offset = pos();
  QPainter p(&SkinBack);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (SkinLayout == 1) {
    // Stretched over the whole bar; this control shows its part of it.
    const int rw = std::max(1, ReferenceWidth), rh = std::max(1, ReferenceHeight);
    // Stretched to the bar's reference size, then only the rectangle at this control's position is
    // copied.
    const QImage stretched = picture.scaled(rw, rh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    p.drawImage(QPoint(0, 0), stretched, QRect(offset, size()));
    return;
  }
  // Tiled from the bar's origin, so the pattern stays put when the control moves.
  const int pw = picture.width(), ph = picture.height();
  // The tile start is minus the offset modulo the tile size: offset 130 with pw 50 gives -30, so
  // the tiles meet at bar x 100, 150 and so on; offset -20 also gives -30.
  const int x0 = -(((offset.x() % pw) + pw) % pw), y0 = -(((offset.y() % ph) + ph) % ph);
  for (int y = y0; y < height(); y += ph)
    for (int x = x0; x < width(); x += pw) p.drawImage(x, y, picture);
}

void TLightStr::PaintBackground(bool prepareOnly, QImage& target, int length, int start) {
  if (target.isNull() || length <= 0) return;
  const bool vertical = IsVertical();
  const int along = vertical ? target.height() : target.width();
  const int across = vertical ? target.width() : target.height();
  // The range is clamped to the image: start 280 and length 40 on 300 pixels gives 280 to 300.
  const int from = std::clamp(start, 0, along), to = std::clamp(start + length, 0, along);
  auto fillRegion = [&](QImage& image, QRgb colour) {
    // Vertical fills whole rows from..to; horizontal fills columns from..to in every row.
    for (int y = vertical ? from : 0; y < (vertical ? to : across); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      if (vertical)
        std::fill(line, line + image.width(), colour);
      else
        std::fill(line + from, line + to, colour);
    }
  };

  if (SkinInUse()) {
    // Text pixels are ORed over the background later, so the region starts black.
    fillRegion(target, qRgb(0, 0, 0));
    // The mask follows the strip's size, keeps its old content and starts new parts white.
    if (SkinMask.size() != Strip.size()) {
      QImage mask(Strip.size(), QImage::Format_RGB32);
      mask.fill(Qt::white);
      if (!SkinMask.isNull()) {
        QPainter p(&mask);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, SkinMask);
      }
      SkinMask = std::move(mask);
    }
    // White lets the skin background through in ComposeSkin's AND, so the cleared region shows the
    // skin.
    if (SkinMask.size() == target.size()) fillRegion(SkinMask, qRgb(255, 255, 255));
    if (SkinFrame.size() != size()) {
      SkinFrame = QImage(size(), QImage::Format_RGB32);
      SkinFrame.fill(Qt::black);
    }
    if (SkinBack.size() != size()) {
      SkinBack = QImage(size(), QImage::Format_RGB32);
      SkinBack.fill(Qt::black);
    }
    // An unset right or bottom edge becomes the control's edge.
    if (SkinRect.right == 0) SkinRect.right = width();
    if (SkinRect.bottom == 0) SkinRect.bottom = height();
    if (!WeatherMode) {
      // The text rectangle never runs longer than 240 pixels along the strip.
      int32_t& a = vertical ? SkinRect.top : SkinRect.left;
      int32_t& b = vertical ? SkinRect.bottom : SkinRect.right;
      // For example, left 10 and right 300 becomes right 250.
      if (b - a > 240) b = a + 240;
    }
    // Prepare-only sizes the skin images without laying the background picture.
    if (prepareOnly) return;
    LaySkinBack(DotSource);
    return;
  }

  // Without a skin the skin images are released.
  FreeSkinBitmaps();
  BackgroundLines background;
  background.gradation = FGradationMode;
  background.metallic = FMetaric;
  background.metallicPercent = FMetaricPer;
  background.vertical = vertical;
  background.back = FBackColor;
  background.dark = FDarkColor;
  // The control's position across the bar, given with the reference size, so the colours can
  // depend on where it sits in the bar.
  background.offset = vertical ? x() : y();
  background.reference = vertical ? ReferenceWidth : ReferenceHeight;
  background.lines = across;
  // One colour per line across: horizontal row y takes colours[y], vertical column i takes
  // colours[i].
  const std::vector<Colour> colours = BackgroundLineColours(background);
  if (vertical) {
    std::vector<QRgb> row(across);
    for (int i = 0; i < across; ++i) row[i] = ToQRgb(colours[i]);
    for (int y = from; y < to; ++y)
      std::memcpy(target.scanLine(y), row.data(), sizeof(QRgb) * std::min<size_t>(across, target.width()));
  } else {
    for (int y = 0; y < across; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(y));
      std::fill(line + from, line + to, ToQRgb(colours[y]));
    }
  }
}

void TLightStr::MarkFrameStale() {
  FrameDrawn = false;
  // Whoever registered the callback is told the frame must be drawn again.
  if (OnFrameStale) OnFrameStale(this);
}

void TLightStr::DrawDarkColumn(int c) { lumetra::DrawDarkColumn(Strip, c, FShowFontH, IsVertical(), ToQRgb(FDarkColor)); }

void TLightStr::RelayoutImages() {
  // Set at the start, so a paint that finds it clear runs this rebuild once.
  BackgroundReady = true;
  MarkFrameStale();
  ApplySizeRule();
  SizeStrip();
  Lines.Clear();
  // The strip starts empty: the next step draws the next line at once
  // instead of scrolling out the extent of a line no longer on it.
  LineExtent = 0;
  ScrollOffset = -DecLen();
  if (!IsLed()) {
    // Weather mode leaves the strip's content in place.
    if (!WeatherMode) PaintBackground(false, Strip, Length(), 0);
  } else {
    Strip.fill(ToQRgb(FBackColor));
    // Dark cell columns from 0 to Length()/3 + 1: a length of 300 draws 102 of them.
    for (int c = 0; c <= Length() / 3 + 1; ++c) DrawDarkColumn(c);
  }
  // With skin bitmaps the whole frame is composed at once.
  if (!IsLed() && HasSkinBitmaps()) ComposeSkin(TextRect(), true);
  // The next paint goes the full way rather than copying an old frame.
  framePresented_ = false;
}

void TLightStr::Relayout() {
  RelayoutImages();
  update();
}

void TLightStr::StartShow() {
  // Starting cancels a stop that RunOut left pending.
  StopPending = false;
  if (FShowActive) return;
  FShowActive = true;
  // An empty list never becomes active, and the callback is not called.
  if (FShowStrings.empty()) {
    FShowActive = false;
    return;
  }
  if (OnShowActive) OnShowActive(this, true);
}

void TLightStr::StopShow() {
  // Stopping notifies even when the show was not active.
  FShowActive = false;
  if (OnShowActive) OnShowActive(this, false);
}

void TLightStr::RunOut() {
  const int thickness = Thickness();
  // Where the text rectangle ends along the strip: length 300 with a cut of 60 gives 240.
  const int start = Length() - SkinCut();
  if (IsLed()) {
    // One empty cell line per dot of thickness, plus one.
    LineExtent = thickness / 3 + 1;
    DotSource = IsVertical() ? QImage(thickness / 3, LineExtent, QImage::Format_RGB32)
                             : QImage(LineExtent, thickness / 3, QImage::Format_RGB32);
    DotSource.fill(Qt::white);
  } else {
    LineExtent = thickness;
    // The part that scrolls in gets a background instead of repeating the
    // strip's last column.
    QImage& s = Strip;
    // The strip is lengthened to hold one line past start: start 240 and thickness 34 give 274.
    const QSize wanted = IsVertical() ? QSize(width(), start + LineExtent) : QSize(start + LineExtent, height());
    if (s.size() != wanted) {
      QImage sized(wanted, QImage::Format_RGB32);
      sized.fill(Qt::black);
      QPainter p(&sized);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, s);
      p.end();
      s = std::move(sized);
    }
    // With skin bitmaps the background is only prepared, not laid.
    PaintBackground(HasSkinBitmaps(), Strip, LineExtent, start);
  }
  FShowIndex = -1;
  Lines.Clear();
  ScrollOffset = -DecLen();
  // The show restarts from no line, and StartShow clears the pending stop.
  StopPending = true;
}

void TLightStr::ComposeSkin(const QRect& rect, bool whole) {
  if (!HasSkinBitmaps()) return;
  // Clipped to SkinFrame so the rows below stay inside it.
  const QRect r = rect.intersected(QRect(QPoint(0, 0), SkinFrame.size()));
  if (whole) {
    // The whole frame first takes the background, copied byte for byte up to the smaller image.
    std::memcpy(SkinFrame.bits(), SkinBack.constBits(), std::min(SkinFrame.sizeInBytes(), SkinBack.sizeInBytes()));
  }
  // Width and height are limited by all four images, so no row reads or writes past one.
  const int w = std::min({r.width(), SkinMask.width(), Strip.width(), SkinBack.width() - r.x()});
  const int h = std::min({r.height(), SkinMask.height(), Strip.height(), SkinBack.height() - r.y()});
  for (int y = 0; y < h; ++y) {
    QRgb* __restrict out = reinterpret_cast<QRgb*>(SkinFrame.scanLine(r.y() + y)) + r.x();
    const QRgb* __restrict back = reinterpret_cast<const QRgb*>(SkinBack.constScanLine(r.y() + y)) + r.x();
    const QRgb* __restrict mask = reinterpret_cast<const QRgb*>(SkinMask.constScanLine(y));
    const QRgb* __restrict text = reinterpret_cast<const QRgb*>(Strip.constScanLine(y));
    // Background ANDed with the mask, then the text ORed in: a white mask keeps the skin, a black
    // one clears it, and black text adds nothing.
    for (int x = 0; x < w; ++x) out[x] = (back[x] & mask[x]) | text[x];
  }
}

void TLightStr::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  const QPoint origin(static_cast<int>(PaintOriginX), static_cast<int>(PaintOriginY));
  // The scroll step has already composed SkinFrame, so it is copied without a rebuild.
  if (framePresented_ && HasSkinBitmaps() && BackgroundReady) {
    // The scroll step has just composed the frame.
    framePresented_ = false;
    painter.drawImage(area.topLeft(), SkinFrame, area);
    return;
  }
  framePresented_ = false;
  ApplySizeRule();
  // A stale background is rebuilt before anything is drawn.
  if (!BackgroundReady) RelayoutImages();
  if (!IsLed() && HasSkinBitmaps()) {
    ComposeSkin(TextRect(), true);
    painter.drawImage(area.topLeft(), SkinFrame, area);
    return;
  }
  // An LED board over a skin draws the skin background under the strip.
  if (IsLed() && SkinInUse() && !SkinBack.isNull()) painter.drawImage(origin, SkinBack);
  const QRect shown = area.intersected(QRect(origin, Strip.size()));
  // The strip sits at the paint origin; the source rectangle is moved back by it.
  painter.drawImage(shown.topLeft(), Strip, shown.translated(-origin));
  // A control longer than its strip (between a resize and the next layout).
  const QRegion rest = QRegion(area) - QRegion(QRect(origin, Strip.size()));
  for (const QRect& r : rest) painter.fillRect(r, QColor::fromRgb(ToQRgb(FBackColor)));
}

void TLightStr::changeEvent(QEvent* event) {
  // A font change repaints the control.
  if (event->type() == QEvent::FontChange) update();
  QWidget::changeEvent(event);
}

}  // namespace lumetra
