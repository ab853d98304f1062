/*
 * Draws each new headline into a TLightStr so the scroll step has something to move.
 * RenderNextLine picks the next index, which either advances and wraps, runs out when looping is
 * off, or is pinned for the weekly weather table. It then tells OnLineNext and posts
 * kHeadlineStarts to the bar's window. LED looks get a dot picture in DotSource. Other looks grow
 * Strip by the line's extent, lay the background over the new part, and draw the text copies and
 * weather icons into Strip and, with a skin, into SkinMask. The end position of each drawn line
 * goes into Lines so positions can be mapped back to headlines, and Rendering keeps a call made
 * from inside a callback from starting a second render.
 */
#include "ticker/line_renderer.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/messages.h"
#include "platform/sjis_text.h"
#include "ticker/light_str.h"
#include "ticker/ticker_bar.h"
#include "ticker/weather_icons.h"
#include "ticker/weather_text.h"

namespace lumetra {
namespace {

// Sets the flag for the guard's lifetime and clears it on every return path, including the early
// ones; it is only taken while the flag is false, so clearing rather than restoring is enough.
struct BusyGuard {
  explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyGuard() { flag_ = false; }
  bool& flag_;
};

// Full-width characters that keep their shape in vertical writing; long
// vowel marks, dashes, tildes and brackets turn with the line like Latin text.
bool StandsUpright(char16_t c) {
  // Checked before the ranges below, so these characters stay turned even though most fall inside
  // an upright range.
  static const QString kTurning = QStringLiteral(u"ー－～〜…‥（）「」『』【】〔〕［］｛｝〈〉《》＜＞＝―‐");
  if (kTurning.contains(QChar(c))) return false;
  // The range stops below 0xD800, so surrogate halves, and with them every character outside the
  // basic plane, are drawn turned.
  if (c >= 0x2E80 && c < 0xD800) return true;  // CJK, kana, punctuation
  if (c >= 0xF900 && c < 0xFB00) return true;  // compatibility ideographs
  if (c >= 0xFF01 && c < 0xFF61) return true;  // full-width forms
  if ((c >= 0x2460 && c < 0x2500) || (c >= 0x25A0 && c < 0x27C0)) return true;  // circled digits, shapes, stars
  return false;
}

// Commas and full stops sit in the top-right corner of their cell when upright.
bool IsVerticalStop(char16_t c) { return c == u'、' || c == u'。' || c == u'，' || c == u'．'; }

// SourceIn keeps each pixel's alpha and replaces its colour, so the mask receives the icon's exact
// outline in black while transparent pixels stay transparent.
QImage Silhouette(const QImage& icon) {
  QImage s = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&s);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(s.rect(), Qt::black);
  return s;
}

void SetTextPen(QPainter& p, Colour c) { p.setPen(QColor::fromRgb(ToQRgb(c))); }

// Draws the headline's copies: effects first, then the text; every copy also
// goes into the skin mask in black.
void DrawLine(QPainter& strip, QPainter* mask, const QFont& font, const QString& text, QPoint at, bool vertical,
              bool upright, const TLightStr& t, const TickerBar& bar) {
  struct Copy {
    QPoint offset;
    Colour colour;
  };
  // Effect copies come first so the main copy, appended last at offset zero, lands on top; effects
  // apply only in gradation mode, and Effect values other than 1 to 3 add none.
  std::vector<Copy> copies;
  if (t.GradationMode() && bar.Effect != 0) {
    const EffectColours fx = EffectColoursFor(bar.NewsColour1, bar.NewsColour2, t.LightColor(), t.BackColor());
    switch (bar.Effect) {
      case 1:  // raised
        copies = {{{1, 1}, fx.dark}, {{-1, -1}, fx.highlight}};
        break;
      case 2:  // sunken
        copies = {{{1, 1}, fx.highlight}, {{-1, -1}, fx.dark}};
        break;
      case 3:  // shadow
        // The shadow takes the dark colour when the metallic look is on, otherwise the computed
        // effect colour.
        copies = {{{1, 1}, t.Metaric() ? t.DarkColor() : fx.dark}};
        break;
      default:
        break;
    }
  }
  copies.push_back({{0, 0}, t.LightColor()});
  for (const Copy& c : copies) {
    SetTextPen(strip, c.colour);
    DrawTickerText(strip, font, text, at + c.offset, vertical, upright);
    // The caller set the mask's pen to black and SetTextPen is only applied to the strip, so every
    // copy reaches the mask in black whatever its colour.
    if (mask) DrawTickerText(*mask, font, text, at + c.offset, vertical, upright);
  }
}

// Resizes the strip along its length, keeping what it holds.
void GrowStrip(QImage& strip, QSize wanted) {
  // An unchanged size returns at once and keeps the existing picture.
  if (strip.size() == wanted) return;
  QImage grown(wanted, QImage::Format_RGB32);
  const int rows = std::min(strip.height(), wanted.height());
  // Each kept row copies the shorter of the two row lengths, so shrinking drops the far columns
  // and growing keeps the old columns at the start.
  const qsizetype bytes = std::min(strip.bytesPerLine(), grown.bytesPerLine());
  for (int y = 0; y < rows; ++y) std::memcpy(grown.scanLine(y), strip.constScanLine(y), bytes);
  // Rows beyond the old height are filled with zero bytes (black).
  for (int y = rows; y < wanted.height(); ++y) std::memset(grown.scanLine(y), 0, grown.bytesPerLine());
  strip = std::move(grown);
}

// The LED picture is a third of the thickness across, one pixel per dot; the line table counts
// three control pixels per dot to match. Text dots are black on white, with antialiasing off so
// every pixel is a whole dot.
void RenderLed(TLightStr& t, const QFont& baseFont, const QString& text) {
  QFont font = baseFont;
  font.setStyleStrategy(QFont::NoAntialias);  // one pixel per dot
  // Fixed, region and transparent skin layouts (SkinLayout 2 and above) start the text at the
  // edge; the others start one row below TextTop.
  const int R = t.SkinLayout >= 2 ? 0 : 1 + t.TextTop;
  // The extent adds one step of blank space when coarse: an advance of 120 with text height 12 and
  // coarse steps gives 120 + 6 = 126 columns.
  t.LineExtent = std::max(1, TextAdvance(font, text)) + (t.CoarseStep ? t.DecLen() : 0);
  const bool vertical = t.IsVertical();
  const int across = std::max(1, t.Thickness() / 3);
  t.DotSource = vertical ? QImage(across, t.LineExtent, QImage::Format_RGB32)
                         : QImage(t.LineExtent, across, QImage::Format_RGB32);
  t.DotSource.fill(Qt::white);
  QPainter p(&t.DotSource);
  p.setPen(Qt::black);
  // Vertically the glyph tops face the far side; they start R dots in from it.
  DrawTickerText(p, font, text, vertical ? QPoint(across - R, 0) : QPoint(0, R), vertical, t.UprightVertical());
  // Every new line restarts the scroll offset one step length below zero.
  t.ScrollOffset = -t.DecLen();
}

}  // namespace

// The baseline sits at 88% of the em: an em of 11 gives lround(9.68) = 10.
int EmBaseline(int fontH) { return static_cast<int>(std::lround(fontH * 0.88)); }

int TextAdvance(const QFont& font, const QString& text) {
  // Rounding the fractional advance up keeps a partial last column inside the extent.
  return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Horizontally `at` is the top-left of the text; vertically it is the right edge, since a
// 90-degree clockwise turn puts glyph tops on the right and the baseline `base` pixels to the
// left.
void DrawTickerText(QPainter& p, const QFont& font, const QString& text, QPoint at, bool vertical, bool upright) {
  p.setFont(font);
  // Fonts sized in points have no pixel size, so the metrics height stands in as the em.
  const int em = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
  const int base = EmBaseline(em);
  if (!vertical) {
    p.drawText(QPointF(at.x(), at.y() + base), text);
    return;
  }
  if (!upright) {
    p.save();
    p.translate(at);
    p.rotate(90);
    p.drawText(QPointF(0, base), text);
    p.restore();
    return;
  }
  // Vertical writing: runs of turning characters are drawn rotated, the
  // others upright in their cells.
  const QFontMetricsF fm(font);
  double along = 0;
  int i = 0;
  while (i < text.size()) {
    const bool up = StandsUpright(text[i].unicode());
    int j = i + 1;
    while (j < text.size() && StandsUpright(text[j].unicode()) == up && !up) ++j;
    const QString run = text.mid(i, j - i);
    const double advance = fm.horizontalAdvance(run);
    if (up) {
      // Commas and stops move 0.6 em right and 0.6 em up, into the top-right corner of the cell.
      const double dx = IsVerticalStop(text[i].unicode()) ? em * 0.6 : 0;
      const double dy = IsVerticalStop(text[i].unicode()) ? -em * 0.6 : 0;
      // The character is centred in the em-wide column ending at at.x: with an em of 12 and an
      // advance of 10 it starts at at.x - 12 + 1.
      p.drawText(QPointF(at.x() - em + (em - advance) / 2 + dx, at.y() + along + base + dy), run);
    } else {
      p.save();
      p.translate(QPointF(at.x(), at.y() + along));
      p.rotate(90);
      p.drawText(QPointF(0, base), run);
      p.restore();
    }
    // Both kinds of run move down by their horizontal advance, so an upright cell is as tall as
    // its character is wide.
    along += advance;
    i = j;
  }
}

// Each icon is placed at the advance of the raw text up to its character index, measured with the
// font in use; vertically it sits `size` pixels left of at.x.
void DrawWeatherSymbols(QPainter& p, QPainter* mask, const QFont& font, const QString& raw, QPoint at, int size,
                        bool vertical, bool firstOnly) {
  const QFontMetricsF fm(font);
  const std::vector<SymbolPlace> places = WeatherSymbolsIn(raw, firstOnly);
  for (const SymbolPlace& place : places) {
    const int along = static_cast<int>(std::lround(fm.horizontalAdvance(raw.left(place.charIndex))));
    const QPoint where = vertical ? QPoint(at.x() - size, at.y() + along) : QPoint(at.x() + along, at.y());
    const QImage icon = WeatherIcon(place.symbol, size);
    p.drawImage(where, icon);
    // The silhouette goes into the mask so the icon shows through the skin where the text does.
    if (mask) mask->drawImage(where, Silhouette(icon));
  }
}

void RenderNextLine(TickerBar& bar) {
  // A bar without a ticker renders nothing.
  if (bar.Ticker) RenderNextLine(bar, *bar.Ticker);
}

void RenderNextLine(TickerBar& bar, TLightStr& t) {
  // A render already running, for example one reached through OnLineNext, makes this call do
  // nothing.
  if (bar.Rendering) return;
  BusyGuard busy(bar.Rendering);

  // This call is the request after a run-out: it stops the show and draws nothing.
  if (t.StopPending) {
    t.StopShow();
    return;
  }
  const int count = static_cast<int>(t.ShowStrings().size());
  // An empty list draws nothing and leaves the index, the strip and the line table as they were.
  if (count == 0) return;

  const bool table = bar.WeeklyTable && t.WeatherMode;
  int index;
  if (table) {
    index = std::min(1, count - 1);
  } else {
    index = t.ShowIndex() + 1;
    // With 3 lines and ShowIndex 2 the next index is 3, which wraps to 0; without looping RunOut
    // is called and ShowIndex is left at 2.
    if (index >= count) {
      index = 0;
      if (!t.ShowLoop()) {
        t.RunOut();
        return;
      }
    }
  }
  // Set directly because SetShowIndex ignores the current value, and re-drawing the same line must
  // still work.
  t.SetCurrentLine(index);
  t.LedColumn = 0;
  if (t.OnLineNext) t.OnLineNext(&t, index);
  // Posted rather than handled here, so the bar's WndProc acts on it after this render has
  // finished.
  if (bar.Window) platform::PostMessage(bar.Window, to_bar::kHeadlineStarts, static_cast<platform::WParam>(index), 0);
  if (table) {
    // The table draws itself, and no entry goes into the line table.
    if (bar.DrawWeeklyTable) bar.DrawWeeklyTable(bar);
    return;
  }

  const std::string raw = index >= 0 && index < count ? t.ShowStrings()[index] : std::string(" ");
  const bool weather = t.WeatherMode;
  const QString rawText = platform::SjisToQString(raw);
  // Weather headlines are drawn rewritten, while the raw text is kept because the icon positions
  // are measured on it.
  const QString text = weather ? platform::SjisToQString(RewriteWeatherHeadline(raw)) : rawText;
  const bool vertical = t.IsVertical();

  // LED looks skip the strip: only the dot picture is rebuilt.
  if (t.IsLed()) {
    RenderLed(t, t.TextFont(), text);
  } else {
    // Text size guard: a docked bar never holds text taller than it is thick.
    if (vertical || t.GradationMode()) {
      if (bar.Docked()) {
        const bool side = IsSideEdge(bar.Edge);
        // The room is the dock size on the thickness axis less its margin: HorzDockSize 20 with
        // MarginY 4 leaves 16, so text height 18 shrinks to 16, while a room of zero or less
        // changes nothing.
        const int room = (side ? bar.Slot().VertDockSize : bar.Slot().HorzDockSize) - (side ? t.MarginX : t.MarginY);
        if (room > 0 && room < t.ShowFontH()) t.SetShowFontH(room);
      }
    }
    QFont font = t.TextFont();
    const bool skin = t.HasSkinBitmaps();
    // Skin pixels are combined bit by bit, which smoothed edges would spoil.
    if (skin) font.setStyleStrategy(QFont::NoAntialias);
    t.LineExtent = std::max(1, TextAdvance(font, text)) + (t.CoarseStep ? t.DecLen() : 0);

    // The new part starts just past the visible length; horizontally, columns cut off by a
    // fixed-size skin are taken away first.
    const int start = vertical ? t.height() : t.width() - t.SkinCut();
    if (vertical) {
      // The vertical font and its height are kept in shared state alongside the strip.
      t.RotatedFont = font;
      t.RotatedFontHeight = static_cast<uint32_t>(t.ShowFontH());
      GrowStrip(t.Strip, QSize(t.width(), t.height() + t.LineExtent));
    } else {
      GrowStrip(t.Strip, QSize(t.width() + t.LineExtent, t.height()));
    }
    // A laid skin background stays; only the strip and mask need the new part.
    t.PaintBackground(skin, t.Strip, t.LineExtent, start);

    int R;
    if (t.SkinLayout >= 2)
      R = 0;
    else if (vertical || t.GradationMode()) {
      // Without TextTop the text is centred across: thickness 20 and text height 11 give (20 - 11
      // + 1) / 2 = 5, and anything at or below 3 becomes 3.
      R = t.TextTop != 0 ? t.TextTop : (t.Thickness() - t.ShowFontH() + 1) / 2;
      if (R <= 3) R = 3;
    } else {
      R = 1 + t.TextTop;
    }
    // The new line starts R columns into the new part (below it when vertical).
    const QPoint at = vertical ? QPoint(t.width() - R + 1, start + R) : QPoint(start + R, R);

    QPainter strip(&t.Strip);
    // Antialiasing is off with a skin so the mask and strip pixels stay two-valued.
    strip.setRenderHint(QPainter::TextAntialiasing, !skin);
    std::optional<QPainter> mask;
    // A mask painter exists only when a skin is in use and a mask picture is present.
    if (skin && !t.SkinMask.isNull()) {
      mask.emplace(&t.SkinMask);
      mask->setPen(Qt::black);
    }
    DrawLine(strip, mask ? &*mask : nullptr, font, text, at, vertical, t.UprightVertical(), t, bar);
    // The `true` argument is passed on to WeatherSymbolsIn as firstOnly.
    if (weather) DrawWeatherSymbols(strip, mask ? &*mask : nullptr, font, rawText, at, t.ShowFontH(), vertical, true);
    t.ScrollOffset = -t.DecLen();
  }

  // Each drawn line records where it ends along the strip. Width 300, no skin cut and extent 126
  // give 426; an LED line counts three pixels per dot, so the same extent ends at 300 + 378 = 678.
  // A full table takes no entry.
  if (t.Lines.LineCount < LineTable::kCapacity && index >= 0 && index < count) {
    const int extent = t.IsLed() ? 3 * t.LineExtent : t.LineExtent;
    const int end = vertical ? t.height() + extent : t.width() - t.SkinCut() + extent;
    t.Lines.Append(end, index);
  }
}

}  // namespace lumetra
