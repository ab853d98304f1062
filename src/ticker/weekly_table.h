#pragma once
// The weekly weather table laid out without a display: the unit height from
// the table's height and its optional rows, the title, one column per day
// (date, weather, chance of rain, highest and lowest temperature), the
// optional rows right-aligned below, and the size the table needs. Text
// widths come from the caller, so the same layout serves the window and the
// tests. The window side is weekly_table_ui.h.
#include <functional>
#include <string>
#include <vector>

#include "extraction/weather_store.h"

namespace lumetra {

// What a cell is: 0 title and optional rows, 1 date, 2 weather (large, with
// symbols), 3 the second weather row (words), then chance of rain, highest
// and lowest temperature (3-5, or 4-6 with the second weather row).
enum class CellKind { Plain = 0, Date = 1, Weather = 2, WeatherWords = 3 };

struct TableCell {
  int kind = 0;
  int fontPx = 8;
  int x = 0, y = 0;
  int columnWidth = 0;
  std::string text;  // program text, before DrawWeatherCell's rewriting
  bool raw = false;  // drawn as it is (the optional rows)
  int column = 0;    // day 0-7, or 9-15 for the optional rows
};

struct TableLine {
  int x = 0, top = 0, bottom = 0;
};

struct WeeklyTableInput {
  int width = 0, height = 0;  // the table area
  const WeatherStore* store = nullptr;
  WeatherRows rows;
  bool skinBelowFix = true;  // no skin, or a tiled or stretched one
  bool glass = false;
  int tagParity = 0;
  // Width in pixels of program text at a pixel size.
  std::function<int(const std::string& text, int pixelSize)> measure;
};

struct WeeklyTableLayout {
  double unit = 8;  // X
  int baseFont = 8, largeFont = 12;
  std::vector<TableCell> cells;
  std::vector<TableLine> lines;
  std::vector<int> dayColumns;  // the days that have a column, left to right
  int width = 0;                // the table's width
  int bottom = 0;               // the table's height (B)
};

WeeklyTableLayout LayOutWeeklyTable(const WeeklyTableInput& in);

// The smallest table height for `extraRows` optional rows (9 per row + 80).
int MinimumTableHeight(int extraRows);
// The extra height the bar may grow by for the optional rows.
inline int WeeklyTableExtraThickness(int extraRows) { return 9 * extraRows; }

// An optional row: the label padded on the left to 2 bytes and cut to 9,
// then "|" and each value padded or cut to exactly 40 bytes.
std::string JoinWeatherRow(const std::string& label, const std::string& first, const std::string& second);

// A cell's text as drawn (DrawWeatherCell): trimmed unless raw (" " when
// empty). In the weather row every 晴 曇 雨 雪 か leaves a full-width gap for
// its symbol, " 高 ", " 低 ", " 降 " too, the marks ：｜ ↓ a half-width gap and
// → two full-width ones, and the first 暴 and 風 go; each gap is listed with
// the symbol that covers it. In the second weather row the marks read as
// words (一時 時々 後 止む). Elsewhere " 高 ", " 低 ", " 降 " become gaps.
struct CellSymbol {
  size_t before = 0;  // bytes of the drawn text before the gap
  std::string gap;    // the gap's text
  int symbol = 0;     // WeatherSymbol (weather_text.h)
};
struct CellText {
  std::string text;
  std::vector<CellSymbol> symbols;
};
CellText WeatherCellText(int kind, const std::string& text, bool raw);

// The chance of rain as the table shows it: "％" after a number of at most
// two bytes; a dash or an empty value stays as it is.
std::string TableRainText(const std::string& value);

}  // namespace lumetra
