/*
 * Lays out the weekly weather table without a display: LayOutWeeklyTable derives a unit height
 * from the table height and the count of optional rows, places a title cell, one column of cells
 * per dated day with a separator line between columns, then the optional rows right-aligned below,
 * and finally the table's width and bottom. Text widths come only from the caller's measure
 * callback, and are 0 when none is given. WeatherCellText rewrites a cell's program text into the
 * text that is drawn and records where each symbol gap falls. Byte scans step over two-byte
 * characters, so a trail byte is never taken for the start of a pattern.
 */
#include "ticker/weekly_table.h"

#include <algorithm>
#include <cmath>

#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "ticker/weather_text.h"

namespace lumetra {
namespace {

// Strips bytes up to 0x20 at both ends; an all-blank string gives an empty string.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 0x20) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 0x20) --b;
  return s.substr(a, b - a);
}

// Character starts of program text.
size_t Find(const std::string& text, const std::string& pattern, size_t from = 0) {
  for (size_t i = 0; i + pattern.size() <= text.size();) {
    if (i >= from && text.compare(i, pattern.size(), pattern) == 0) return i;
    i += platform::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return std::string::npos;
}

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again.
void ReplaceEvery(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = Find(text, from); at != std::string::npos; at = Find(text, from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
int Round(double v) { return static_cast<int>(std::lround(v)); }

bool HasDigit(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Cuts at a character boundary within `bytes`, then pads with spaces; where the cut stops short of
// `bytes`, the spaces make up the difference.
std::string PadOrCut(const std::string& value, size_t bytes) {
  std::string out = value.substr(0, platform::SjisPrefixLength(value, bytes));
  out.append(bytes - out.size(), ' ');
  return out;
}

// Member pointers let a single loop read each optional row's switch in WeatherRows and its value
// in WeatherDay.
struct OptionalRow {
  bool WeatherRows::*on;
  const char* label;
  std::string WeatherDay::*field;
};

}  // namespace

// For example, 2 optional rows need at least 98 pixels.
int MinimumTableHeight(int extraRows) { return 9 * extraRows + 80; }

std::string JoinWeatherRow(const std::string& label, const std::string& first, const std::string& second) {
  std::string l = label;
  // A one-byte label such as "A" becomes " A".
  if (l.size() < 2) l.insert(0, 2 - l.size(), ' ');
  l = l.substr(0, platform::SjisPrefixLength(l, 9));
  // The result is at most 9 + 1 + 40 + 1 + 40 = 91 bytes.
  return l + "|" + PadOrCut(first, 40) + "|" + PadOrCut(second, 40);
}

std::string TableRainText(const std::string& value) {
  const std::string v = Trim(value);
  // "30" gives "30％"; "100" (three bytes), "-", "-5" and "" (no digit) come back trimmed but
  // unchanged.
  if (v.size() <= 2 && HasDigit(v) && v.find('-') == std::string::npos) return v + SJ("％");
  return v;
}

// Checks each character in a fixed order: a spaced pressure letter, then a mark (weather and words
// rows), then a picture letter, then the first 暴 or 風 (weather row only); anything else is copied
// as it is.
CellText WeatherCellText(int kind, const std::string& text, bool raw) {
  CellText out;
  const std::string source = raw ? text : Trim(text);
  const std::string full = SJ("　"), half = " ";
  const bool weather = kind == static_cast<int>(CellKind::Weather);
  const bool words = kind == static_cast<int>(CellKind::WeatherWords);
  struct Mark {
    std::string from;
    std::string gap;
    std::string word;
    int symbol;
  };
  static const std::vector<Mark> marks = {{SJ("："), " ", SJ("一時"), kSymbolAtTimes},
                                          {SJ("｜"), " ", SJ("時々"), kSymbolOnAndOff},
                                          {SJ("→"), SJ("　　"), SJ("後"), kSymbolLater},
                                          {SJ("↓"), " ", SJ("止む"), kSymbolStopping}};
  static const std::vector<std::pair<std::string, int>> pictures = {
      {SJ("晴"), kSymbolFine}, {SJ("曇"), kSymbolCloudy}, {SJ("雨"), kSymbolRain}, {SJ("雪"), kSymbolSnow}, {SJ("か"), kSymbolOr}};
  static const std::vector<std::pair<std::string, int>> pressure = {
      {SJ("高"), kSymbolHigh}, {SJ("低"), kSymbolLow}, {SJ("降"), kSymbolFalling}};
  static const std::string storm = SJ("暴"), wind = SJ("風");
  bool stormGone = false, windGone = false;
  // The offset is taken before the gap is appended, so `before` counts the drawn bytes ahead of
  // the gap; only the weather row keeps symbols, other rows get the gap text alone.
  auto gapFor = [&](const std::string& gap, int symbol) {
    if (weather) out.symbols.push_back({out.text.size(), gap, symbol});
    out.text += gap;
  };
  for (size_t i = 0; i < source.size();) {
    const size_t len = platform::IsSjisLeadByte(static_cast<unsigned char>(source[i])) && i + 1 < source.size() ? 2 : 1;
    const std::string ch = source.substr(i, len);
    // A single-byte space is needed on both sides, so the first and last characters are never
    // spaced; the spaces themselves stay in the text.
    const bool spaced = i > 0 && source[i - 1] == ' ' && i + len < source.size() && source[i + len] == ' ';
    i += len;
    bool done = false;
    // Runs for every kind, so " 高 " in a temperature cell also becomes a gap, though without a
    // symbol.
    for (const auto& [p, symbol] : pressure)
      if (ch == p && spaced) {
        gapFor(full, symbol);
        done = true;
      }
    if (done) continue;
    if (weather || words) {
      for (const Mark& m : marks)
        if (ch == m.from) {
          // Rows other than weather and words never reach this loop and keep the mark as text.
          if (words)
            out.text += m.word;
          else
            gapFor(m.gap, m.symbol);
          done = true;
        }
      if (done) continue;
    }
    if (weather) {
      for (const auto& [p, symbol] : pictures)
        if (ch == p) {
          gapFor(full, symbol);
          done = true;
        }
      if (done) continue;
      // Only the first 暴 and the first 風 vanish; later ones stay as text.
      if (ch == storm && !stormGone) {
        stormGone = true;
        continue;
      }
      if (ch == wind && !windGone) {
        windGone = true;
        continue;
      }
    }
    out.text += ch;
  }
  if (out.text.empty()) out.text = " ";
  return out;
}

WeeklyTableLayout LayOutWeeklyTable(const WeeklyTableInput& in) {
  WeeklyTableLayout out;
  const WeatherStore empty;
  // A null store reads as an empty, default-built store.
  const WeatherStore& store = in.store ? *in.store : empty;
  auto measure = [&](const std::string& text, int px) { return in.measure ? in.measure(text, px) : 0; };
  const WeatherRows& rows = in.rows;
  const int E = rows.Count();

  // 3. The unit and the fonts.
  double X = (in.height - 23) / (E + 1 + 6.5);
  if (X <= 8) X = 8;
  out.unit = X;
  out.baseFont = Round(X);
  out.largeFont = std::min(32, Round(1.5 * X));
  const int L = out.largeFont;

  // 4. The title, cut before "( ".
  std::string title = store.Title;
  if (const size_t cut = Find(title, "( "); cut != std::string::npos) title = title.substr(0, cut);
  // Width 0 keeps the title from being centred; an odd tag moves it down 1 pixel. y0 below is the
  // top of the date row.
  out.cells.push_back({0, out.baseFont, 6, 4 + in.tagParity, 0, " " + title, false, 0});
  const double y0 = 4 + X + 3;

  // 5. One column per day that has a date ("-" or nothing: no column).
  for (int d = 0; d < kShownWeatherDays; ++d) {
    const std::string date = Trim(store.Days[static_cast<size_t>(d)].Date);
    if (!date.empty() && date != "-") out.dayColumns.push_back(d);
  }
  const int e = rows.SecondWeather ? 1 : 0;
  // e moves the rain and temperature rows down one when the second weather row shows. B0 is the
  // bottom of the lowest temperature row: X = 8, L = 12, e = 0 gives y0 = 15 and B0 = 75.
  const int B0 = Round(L + y0 + X * (e + 5) + 8);
  int x = 6, w = 0;
  for (size_t c = 0; c < out.dayColumns.size(); ++c) {
    const int d = out.dayColumns[c];
    const WeatherDay& day = store.Days[static_cast<size_t>(d)];
    // Over-long values are dropped, not cut; the rain text is checked after its ％ is added.
    const std::string date = day.Date.size() > 10 ? std::string() : day.Date;
    const std::string weather = day.Weather.size() > 20 ? std::string() : day.Weather;
    std::string rain = TableRainText(day.RainChance);
    if (rain.size() > 30) rain.clear();
    const std::string high = day.HighTemp.size() > 10 ? std::string() : day.HighTemp;
    const std::string low = day.LowTemp.size() > 10 ? std::string() : day.LowTemp;
    // Measured with the marks replaced by the same gaps WeatherCellText draws for them.
    std::string weatherWidth = weather;
    ReplaceEvery(weatherWidth, SJ("："), " ");
    ReplaceEvery(weatherWidth, SJ("｜"), " ");
    ReplaceEvery(weatherWidth, SJ("→"), SJ("　　"));
    // w is reassigned for each column, so after the loop it holds the last column's width.
    w = std::max({measure(SJ("今日の天気"), out.baseFont), measure(Trim(date), out.baseFont),
                  measure(weatherWidth, L), measure(rain, out.baseFont), measure(Trim(high), out.baseFont),
                  measure(Trim(low), out.baseFont)});
    out.cells.push_back({1, out.baseFont, x, Round(y0), w, date, false, d});
    out.cells.push_back({2, L, x, Round(X + y0 + 2), w, weather, false, d});
    if (rows.SecondWeather) out.cells.push_back({3, Round(X - 2), x, Round(y0 + L + 2 * X + 4), w, weather, false, d});
    out.cells.push_back({e + 3, out.baseFont, x, Round(L + y0 + X * (e + 2) + 4), w, rain, false, d});
    out.cells.push_back({e + 4, out.baseFont, x, Round(L + y0 + X * (e + 3) + 6), w, high, false, d});
    out.cells.push_back({e + 5, out.baseFont, x, Round(L + y0 + X * (e + 4) + 8), w, low, false, d});
    // A separator sits 1 pixel left of each following column; none follows the last.
    if (c + 1 < out.dayColumns.size()) {
      x += w + 3;
      out.lines.push_back({x - 2, Round(y0) + 1, B0 - 1});
    }
  }
  int B = B0;

  // 6. The optional rows, today's and tomorrow's values, right-aligned.
  static const OptionalRow kRows[] = {
      {&WeatherRows::Laundry, "洗濯指数", &WeatherDay::Laundry},
      {&WeatherRows::SunRiseSet, "日の出/入", &WeatherDay::SunRiseSet},
      {&WeatherRows::MoonRiseSet, "月の出/入", &WeatherDay::MoonRiseSet},
      {&WeatherRows::Wind, "風", &WeatherDay::Wind},
      {&WeatherRows::Waves, "波", &WeatherDay::Waves},
      {&WeatherRows::HighTide, "満潮", &WeatherDay::HighTide},
      {&WeatherRows::LowTide, "干潮", &WeatherDay::LowTide},
  };
  struct Placed {
    size_t cell;
    int width;
  };
  std::vector<Placed> placed;
  // Column numbers 9 to 15 follow kRows' order even for rows that are off, so each row keeps its
  // number.
  int r = e + 6, column = 9;
  for (const OptionalRow& row : kRows) {
    const int thisColumn = column++;
    if (!(rows.*row.on)) continue;
    const std::string text = JoinWeatherRow(SJ(row.label), store.Days[0].*row.field, store.Days[1].*row.field);
    const int width = measure(text, out.baseFont);
    // Widens the last column so x + w reaches the row's width plus 6; the final edge is known only
    // after every row, hence the deferred placement.
    if (x + w < width + 6) w = width + 6 - x;
    placed.push_back({out.cells.size(), width});
    out.cells.push_back({0, out.baseFont, 0, B + 1, 0, text, true, thisColumn});
    // After the first row (at B0 + 1) each row lies one unit X lower.
    B = Round(L + y0 + X * r + 8);
    ++r;
  }
  for (const Placed& p : placed) {
    out.cells[p.cell].x = x + w - p.width;
    out.cells[p.cell].columnWidth = p.width;
  }

  // 7. The table's size.
  out.width = x + w + 3 + (in.skinBelowFix ? 3 : 0);
  // A table of few columns still shows its whole title.
  out.width = std::max(out.width, 6 + measure(out.cells.front().text, out.baseFont) + 6);
  // B is the top of the last placed row, or B0 when no row is shown.
  out.bottom = B + (in.glass ? 2 : 8);
  return out;
}

}  // namespace lumetra
