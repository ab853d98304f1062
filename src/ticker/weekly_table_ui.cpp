/*
 * Draws the weekly weather table into a ticker's strip image. LayOutBarTable feeds the bar's
 * weather store, its row settings and the ticker font's text widths to LayOutWeeklyTable. Draw
 * first, for a floating bar on a layout below 2 with a Relayout callback, searches a height within
 * the table's limits and resizes the bar, then lays out again for the actual table area and
 * paints. Paint redraws the background, mirrors text, lines and icons into the skin mask when one
 * matches, and hands each cell to DrawCell.
 */
#include "ticker/weekly_table_ui.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <optional>

#include "extraction/weather_store.h"
#include "platform/sjis_text.h"
#include "ticker/bar_geometry.h"
#include "ticker/light_str.h"
#include "ticker/line_renderer.h"
#include "ticker/ticker_bar.h"
#include "ticker/ticker_colours.h"
#include "ticker/weather_icons.h"

namespace lumetra {
namespace {

QFont FontAt(const TLightStr& t, int px) {
  QFont f = t.TextFont();
  // The pixel size is kept at 1 or more.
  f.setPixelSize(std::max(1, px));
  return f;
}

QSize TableArea(const TLightStr& t) {
  // Layouts below 2 use the whole ticker; others use the skin's text rectangle, counted
  // inclusively and in either direction.
  if (t.SkinLayout < 2) return t.size();
  return QSize(std::abs(t.SkinRect.right - t.SkinRect.left) + 1, std::abs(t.SkinRect.bottom - t.SkinRect.top) + 1);
}

QImage Silhouette(const QImage& icon) {
  QImage s = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&s);
  // SourceIn keeps the icon's alpha and paints it black, so only the icon's opaque pixels mark the
  // mask.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(s.rect(), Qt::black);
  return s;
}

QColor ToColor(Colour c) { return QColor::fromRgb(ToQRgb(c)); }

// One cell (DrawWeatherCell): its text rewritten, centred in its column
// unless symbols fill it, in the look's colours, the symbols over their gaps.
void DrawCell(QPainter& p, QPainter* mask, const TableCell& cell, const TickerBar& bar, const TLightStr& t) {
  const CellText drawn = WeatherCellText(cell.kind, cell.text, cell.raw);
  const QFont font = FontAt(t, cell.fontPx);
  const QString text = platform::SjisToQString(drawn.text);
  int x = cell.x;
  const int width = TextAdvance(font, text);
  const bool symbols = cell.kind == static_cast<int>(CellKind::Weather) && !drawn.symbols.empty();
  // Weather cells with symbols stay at cell.x; others are centred, e.g. text 30 wide in a 50-wide
  // column moves 10 right.
  if (width < cell.columnWidth && !symbols) x += (cell.columnWidth - width) / 2;
  const QPoint at(x, cell.y);

  struct Copy {
    QPoint offset;
    Colour colour;
  };
  std::vector<Copy> copies;
  if (!t.GradationMode()) {
    // Odd kinds take NewsColour1 and even kinds NewsColour2.
    copies.push_back({{0, 0}, cell.kind % 2 ? bar.NewsColour1 : bar.NewsColour2});
  } else {
    const EffectColours fx = EffectColoursFor(bar.NewsColour1, bar.NewsColour2, t.LightColor(), t.BackColor());
    // Effects 1 and 2 put dark and highlight copies one pixel apart in opposite directions, 3 only
    // a dark shadow; the face in LightColor is drawn last, on top.
    if (bar.Effect == 1) copies = {{{1, 1}, fx.dark}, {{-1, -1}, fx.highlight}};
    if (bar.Effect == 2) copies = {{{1, 1}, fx.highlight}, {{-1, -1}, fx.dark}};
    if (bar.Effect == 3) copies = {{{1, 1}, fx.dark}};
    copies.push_back({{0, 0}, t.LightColor()});
  }
  for (const Copy& c : copies) {
    p.setPen(ToColor(c.colour));
    DrawTickerText(p, font, text, at + c.offset, false, false);
    if (mask) DrawTickerText(*mask, font, text, at + c.offset, false, false);
  }

  // Without WeatherMode the gaps stay blank.
  if (!symbols || !t.WeatherMode) return;
  const int size = cell.fontPx;
  for (const CellSymbol& s : drawn.symbols) {
    const int gapAt = TextAdvance(font, platform::SjisToQString(drawn.text.substr(0, s.before)));
    const int gapWidth = TextAdvance(font, platform::SjisToQString(s.gap));
    // Each icon is centred in its gap: a 16-pixel gap and size 12 put it 2 pixels in.
    const QPoint where(x + gapAt + (gapWidth - size) / 2, cell.y);
    const QImage icon = WeatherIcon(s.symbol, size);
    p.drawImage(where, icon);
    if (mask) mask->drawImage(where, Silhouette(icon));
  }
}

void Paint(TickerBar& bar, TLightStr& t, const WeeklyTableLayout& layout) {
  QImage& strip = t.Strip;
  const QSize size(std::max(1, t.width()), std::max(1, t.height()));
  // The strip is reallocated only when its size changes, and is at least 1 by 1.
  if (strip.size() != size) strip = QImage(size, QImage::Format_RGB32);
  t.PaintBackground(false, strip, t.Length(), 0);
  const bool skin = t.HasSkinBitmaps();
  QPainter p(&strip);
  p.setRenderHint(QPainter::TextAntialiasing, !skin);
  std::optional<QPainter> mask;
  // The mask is drawn into only when it matches the strip in size; Silhouette icons and the black
  // pen mark it.
  if (skin && t.SkinMask.size() == strip.size()) {
    mask.emplace(&t.SkinMask);
    mask->setPen(Qt::black);
  }
  // A region-shaped bar keeps its frame picture around the table.
  if (t.SkinLayout == 3 && !bar.SkinPicture.isNull()) {
    const QColor lit = ToColor(t.BackColor());
    // Each channel is halved and raised by 10: 200 gives 110.
    const QColor band(lit.red() / 2 + 10, lit.green() / 2 + 10, lit.blue() / 2 + 10);
    p.fillRect(QRect(0, strip.height() - 4, strip.width(), 4), band);
    p.fillRect(QRect(strip.width() - 4, 0, 4, strip.height()), band);
    p.drawImage(QPoint(-1, -1), bar.SkinPicture);
  }
  for (const TableCell& cell : layout.cells) DrawCell(p, mask ? &*mask : nullptr, cell, bar, t);
  p.setPen(ToColor(t.LightColor()));
  for (const TableLine& line : layout.lines) {
    p.drawLine(line.x, line.top, line.x, line.bottom);
    if (mask) mask->drawLine(line.x, line.top, line.x, line.bottom);
  }
}

}  // namespace

// The measure lambda keeps a reference to the ticker, so the layout must be made while the ticker
// lives.
WeeklyTableLayout LayOutBarTable(const TickerBar& bar, const TLightStr& t, QSize size) {
  WeeklyTableInput in;
  in.width = size.width();
  in.height = size.height();
  in.store = &barWeather(bar.Number);
  in.rows = WeatherRowsOf(bar.Number);
  in.skinBelowFix = t.SkinLayout < 2;
  in.glass = bar.Glass;
  in.tagParity = t.Tag & 1;
  in.measure = [&t](const std::string& text, int px) {
    return TextAdvance(FontAt(t, px), platform::SjisToQString(text));
  };
  return LayOutWeeklyTable(in);
}

int WeeklyWeatherTable::ExtraThickness(const TickerBar& bar) const {
  return WeeklyTableExtraThickness(WeatherRowsOf(bar.Number).Count());
}

void WeeklyWeatherTable::Draw(TickerBar& bar, TLightStr& t) {
  BarSlot& s = bar.Slot();
  // A table of a skin of fixed size fits the skin's text rectangle instead.
  if (t.SkinLayout < 2 && !bar.Docked() && bar.Relayout) {
    const int inset = bar.TickerInset;
    const int extra = ExtraThickness(bar);
    // `most` is the thickest bar ClampThickness allows; a pending automatic height takes it, and
    // when `most` is below `least` the range collapses to `least`.
    const int a = LineFactor(s.LineMode, bar.Style == 3);
    const int most = ClampThickness(INT_MAX / 2, a, false, extra);
    const int least = MinimumTableHeight(WeatherRowsOf(bar.Number).Count()) + 2 * inset;
    int height = s.AutoHeightPending ? most : s.FloatBottom - s.FloatTop;
    height = std::clamp(height, least, std::max(least, most));
    // The rows' rounding may leave room below the table: the bar gives it up.
    WeeklyTableLayout layout = LayOutBarTable(bar, t, QSize(t.width(), height - 2 * inset));
    // Near the least height the unit stops at 8 pixels and the table comes
    // out a few pixels taller than the bar: the bar grows to it.
    if (layout.bottom + 2 * inset > height && layout.bottom + 2 * inset <= std::max(least, most)) {
      height = layout.bottom + 2 * inset;
      layout = LayOutBarTable(bar, t, QSize(t.width(), height - 2 * inset));
    }
    // Each relayout changes the unit, so up to six passes shrink the bar to the table while more
    // than one pixel is left below, never under `least`.
    for (int pass = 0; pass < 6 && layout.bottom + 2 * inset < height - 1; ++pass) {
      height = std::max(least, layout.bottom + 2 * inset);
      layout = LayOutBarTable(bar, t, QSize(t.width(), height - 2 * inset));
    }
    const int width = layout.width + 2 * inset;
    s.AutoWidthPending = s.AutoHeightPending = false;
    // The bar's Relayout runs only when the width or height actually changed.
    if (width != s.FloatRight - s.FloatLeft || height != s.FloatBottom - s.FloatTop) {
      s.FloatRight = s.FloatLeft + width;
      s.FloatBottom = s.FloatTop + height;
      bar.Relayout(bar);
    }
  }
  // Painting lays out again for TableArea, which for skinned layouts can differ from the height
  // just chosen.
  Paint(bar, t, LayOutBarTable(bar, t, TableArea(t)));
  t.update();
}

std::unique_ptr<WeeklyTableView> MakeWeeklyTable(TickerBar&) { return std::make_unique<WeeklyWeatherTable>(); }

}  // namespace lumetra
