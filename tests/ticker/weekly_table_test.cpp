// The weekly weather table laid out without a display: the unit and fonts,
// the columns of the days, the optional rows and the texts of the cells.
#include "ticker/weekly_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sjis_text.h"
#include "ticker/weather_text.h"

namespace lumetra {
namespace {

// Turns the layout's Shift-JIS bytes back into UTF-8, so that the expectations can be written as
// plain literals.
std::string U8(const std::string& sjis) { return platform::SjisToUtf8(sjis); }

// Every byte half a font height wide: widths follow the texts' lengths.
int Measure(const std::string& text, int px) { return static_cast<int>(text.size()) * px / 2; }

// Builds a fixed week for the layout tests. Every day gets a date, a weather, a high of 15 and a
// low of -2. The first two days carry slash-separated rain chances and a wind, which the optional
// rows read as today's and tomorrow's values. Later days carry "40", which is drawn as "40％".
WeatherStore Week() {
  WeatherStore s;
  s.Title = SJ("東京都 12月5日 気象庁発表 東京地方 ( 東京 )");
  const char* dates[] = {"5日(木)", "6日(金)", "7日(土)", "8日(日)", "9日(月)", "10日(火)", "11日(水)", "12日(木)"};
  const char* weather[] = {"晴｜曇", "曇：雨", "晴", "雨→曇", "曇｜晴", "雪", "晴：雨", "曇"};
  for (int d = 0; d < kShownWeatherDays; ++d) {
    WeatherDay& day = s.Days[static_cast<size_t>(d)];
    // The store keeps the leading blank, and the date cell trims it when the cell is drawn.
    day.Date = " " + SJ(dates[d]);
    day.Weather = SJ(weather[d]);
    day.RainChance = d < 2 ? "0/10/20/30" : "40";
    day.HighTemp = "15";
    day.LowTemp = "-2";
  }
  s.Days[0].Wind = SJ("北の風→北西の風");
  s.Days[1].Wind = SJ("北東の風");
  return s;
}

// Lays the table out at a fixed width of 600 with the byte-count measure. Every x and width in the
// tests then follows from text lengths alone, and no display is needed.
WeeklyTableLayout Lay(const WeatherStore& store, int height, WeatherRows rows = {}) {
  WeeklyTableInput in;
  in.width = 600;
  in.height = height;
  in.store = &store;
  in.rows = rows;
  in.measure = Measure;
  return LayOutWeeklyTable(in);
}

// Returns one day column's cells in the order they have in l.cells, skipping kind-0 cells. The
// tests read index 0 as the date and index 1 as the weather.
std::vector<const TableCell*> CellsOfColumn(const WeeklyTableLayout& l, int column) {
  std::vector<const TableCell*> out;
  for (const TableCell& c : l.cells)
    if (c.column == column && c.kind != 0) out.push_back(&c);
  return out;
}

// The expected unit is the height less 23, divided by 7.5 plus one per optional row. A height of
// 100 gives 77/7.5, about 10.27, and 118 with two rows gives 95/9.5 = 10. At 60 the quotient
// 37/7.5 is about 4.9, so the floor of 8 applies.
TEST(WeeklyTableLayout, UnitAndFontsFollowTheHeightAndTheRows) {
  const WeatherStore s = Week();
  struct Case {
    int height;
    WeatherRows rows;
    double unit;
    int base, large;
  } cases[] = {
      {100, {}, 77 / 7.5, 10, 15},
      {60, {}, 8, 8, 12},  // never below 8
      {500, {}, 477 / 7.5, 64, 32},  // the large font stops at 32
      {118, {.SecondWeather = true, .Wind = true}, 95 / 9.5, 10, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const WeeklyTableLayout l = Lay(s, c.height, c.rows);
    EXPECT_NEAR(l.unit, c.unit, 1e-9);
    EXPECT_EQ(l.baseFont, c.base);
    EXPECT_EQ(l.largeFont, c.large);
  }
  // Each optional row adds 9 to the minimum height: 80 with none, 107 with three.
  EXPECT_EQ(MinimumTableHeight(0), 80);
  EXPECT_EQ(MinimumTableHeight(3), 107);
}

TEST(WeeklyTableLayout, EachDayHasAColumnOfFiveCellsBetweenLines) {
  const WeeklyTableLayout l = Lay(Week(), 100);
  ASSERT_EQ(l.dayColumns, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(l.lines.size(), 7u);
  EXPECT_EQ(U8(l.cells.front().text), " 東京都 12月5日 気象庁発表 東京地方 ");  // cut before "( "
  // The title starts at the left margin of 6.
  EXPECT_EQ(l.cells.front().x, 6);
  int previousRight = 0;
  for (int d = 0; d < kShownWeatherDays; ++d) {
    SCOPED_TRACE(d);
    const std::vector<const TableCell*> cells = CellsOfColumn(l, d);
    ASSERT_EQ(cells.size(), 5u);
    // Date, weather, rain, high, low: top to bottom at one x, in one width.
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i]->x, cells[0]->x);
      EXPECT_EQ(cells[i]->columnWidth, cells[0]->columnWidth);
      if (i > 0) {
        EXPECT_GT(cells[i]->y, cells[i - 1]->y);
      }
    }
    EXPECT_EQ(cells[1]->kind, static_cast<int>(CellKind::Weather));
    EXPECT_EQ(cells[1]->fontPx, l.largeFont);
    EXPECT_GT(cells[0]->x, previousRight);
    if (d > 0) {
      EXPECT_EQ(l.lines[static_cast<size_t>(d - 1)].x, cells[0]->x - 2);  // the line left of the column
    }
    previousRight = cells[0]->x + cells[0]->columnWidth;
  }
  EXPECT_EQ(U8(CellsOfColumn(l, 2)[2]->text), "40％");
  // The table ends at the last column's right edge plus two margins of 3.
  EXPECT_EQ(l.width, previousRight + 3 + 3);
  // Separator lines stop above the table's bottom edge.
  for (const TableLine& line : l.lines) EXPECT_LT(line.bottom, l.bottom);
}

TEST(WeeklyTableLayout, ADayDatedWithADashOrNothingHasNoColumnAndNoLine) {
  WeatherStore s = Week();
  s.Days[3].Date = " -";
  s.Days[6].Date.clear();
  s.Days[7].Date = "-";
  // A date of " -", of "-" or an empty one drops days 3, 6 and 7. That leaves five columns and
  // four separators, because lines stand only between neighbouring columns.
  const WeeklyTableLayout l = Lay(s, 100);
  EXPECT_EQ(l.dayColumns, (std::vector<int>{0, 1, 2, 4, 5}));
  EXPECT_EQ(l.lines.size(), 4u);
  EXPECT_TRUE(CellsOfColumn(l, 3).empty());
  // No line after the last column.
  const TableCell* last = CellsOfColumn(l, 5)[0];
  for (const TableLine& line : l.lines) EXPECT_LT(line.x, last->x);
  EXPECT_LT(l.width, Lay(Week(), 100).width);
}

TEST(WeeklyTableLayout, OptionalRowsStandRightAlignedBelowTheDaysWithTodaysAndTomorrowsValues) {
  const WeatherStore s = Week();
  const WeeklyTableLayout none = Lay(s, 100);
  for (const TableCell& c : none.cells) EXPECT_FALSE(c.raw);
  WeatherRows rows;
  rows.Wind = true;
  rows.LowTide = true;
  auto rowsOf = [](const WeeklyTableLayout& l) {
    std::vector<const TableCell*> raw;
    for (const TableCell& c : l.cells)
      if (c.raw) raw.push_back(&c);
    return raw;
  };
  // Two optional rows need 18 more pixels of height, so the unit stays at 10, as in the last case
  // of the unit test.
  const WeeklyTableLayout two = Lay(s, 100 + 18, rows);
  const std::vector<const TableCell*> raw = rowsOf(two);
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[0]->column, 12);  // wind: the fourth optional row
  EXPECT_EQ(raw[1]->column, 15);  // low tide: the last
  EXPECT_EQ(U8(raw[0]->text.substr(0, 3)), "風|");
  EXPECT_NE(raw[0]->text.find(s.Days[0].Wind), std::string::npos);
  EXPECT_NE(raw[0]->text.find(s.Days[1].Wind), std::string::npos);
  const TableCell* lowest = CellsOfColumn(two, 7).back();
  EXPECT_EQ(raw[0]->y, two.lines.front().bottom + 2);  // right below the days
  EXPECT_GT(raw[0]->y, lowest->y);
  EXPECT_GT(raw[1]->y, raw[0]->y);
  EXPECT_GT(two.bottom, raw[1]->y + two.baseFont);
  // Right-aligned with the last column.
  const int right = CellsOfColumn(two, 7)[0]->x + CellsOfColumn(two, 7)[0]->columnWidth;
  // Each row's right end, measured with the same byte-count rule, meets the right edge of the last
  // day column.
  for (const TableCell* r : raw) EXPECT_EQ(r->x + Measure(r->text, two.baseFont), right);

  // Rows wider than the days widen the table.
  WeatherStore twoDays = s;
  // Only days 0 and 1 keep a date, so the two columns are narrower than the rows' padded texts,
  // and the rows set the width.
  for (int d = 2; d < kShownWeatherDays; ++d) twoDays.Days[static_cast<size_t>(d)].Date = " -";
  const WeeklyTableLayout narrow = Lay(twoDays, 100 + 18, rows);
  const std::vector<const TableCell*> wide = rowsOf(narrow);
  ASSERT_EQ(wide.size(), 2u);
  // In Shift-JIS the low-tide label is two bytes longer than the wind label. Its row is therefore
  // the widest and starts at the margin, while the wind row is right-aligned to the same edge.
  EXPECT_EQ(wide[1]->x, 6);  // "干潮" is the longer label
  EXPECT_EQ(narrow.width, 6 + Measure(wide[1]->text, narrow.baseFont) + 3 + 3);
  EXPECT_EQ(wide[0]->x + Measure(wide[0]->text, narrow.baseFont), 6 + Measure(wide[1]->text, narrow.baseFont));
}

TEST(WeeklyTableLayout, TheSecondWeatherRowMovesTheLowerRowsDown) {
  WeatherRows rows;
  rows.SecondWeather = true;
  const WeeklyTableLayout l = Lay(Week(), 100, rows);
  // With the second weather row each column holds six cells. The weather words repeat the weather
  // text in a cell of their own, and the rain chance below them moves to kind 4.
  const std::vector<const TableCell*> cells = CellsOfColumn(l, 4);
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[2]->kind, static_cast<int>(CellKind::WeatherWords));
  EXPECT_EQ(cells[2]->text, cells[1]->text);
  EXPECT_EQ(cells[3]->kind, 4);  // the chance of rain, an even kind now
  EXPECT_GT(cells[3]->y, cells[2]->y);
}

TEST(WeeklyTableLayout, OverlongValuesAreLeftOutRatherThanWideningTheirColumn) {
  WeatherStore s = Week();
  // Values of 21, 11 and 31 bytes come out empty. The column keeps the width it has with the plain
  // week.
  s.Days[2].Weather = std::string(21, 'x');
  s.Days[2].HighTemp = std::string(11, '9');
  s.Days[2].RainChance = std::string(31, '5');
  const WeeklyTableLayout l = Lay(s, 100);
  const std::vector<const TableCell*> cells = CellsOfColumn(l, 2);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[1]->text, "");
  EXPECT_EQ(cells[2]->text, "");
  EXPECT_EQ(cells[3]->text, "");
  EXPECT_EQ(cells[0]->columnWidth, CellsOfColumn(Lay(Week(), 100), 2)[0]->columnWidth);
  // An empty store still gives a title and no columns.
  const WeeklyTableLayout empty = Lay(WeatherStore(), 100);
  EXPECT_TRUE(empty.dayColumns.empty());
  EXPECT_EQ(empty.cells.size(), 1u);
  EXPECT_GT(empty.width, 0);
}

TEST(WeeklyTableCells, OptionalRowsArePaddedAndCutToFixedFields) {
  // A row is the label right-aligned in two bytes, a bar, then two 40-byte fields joined by one
  // separator byte. Longer text is cut and shorter text is padded with blanks, so the 6-byte "北の風"
  // is followed by 34 of them.
  const std::string row = JoinWeatherRow(SJ("風"), SJ("北の風"), std::string(50, 'w'));
  EXPECT_EQ(row.size(), 2u + 1 + 40 + 1 + 40);
  EXPECT_EQ(U8(row.substr(0, 3)), "風|");
  EXPECT_EQ(row.substr(3 + 6, 34), std::string(34, ' '));
  EXPECT_EQ(row.substr(44), std::string(40, 'w'));
  // A one-byte label is padded on the left, and a label longer than two bytes, like the 9-byte
  // one, is kept whole.
  EXPECT_EQ(JoinWeatherRow("x", "", "").substr(0, 3), " x|");
  EXPECT_EQ(U8(JoinWeatherRow(SJ("日の出/入"), "", "").substr(0, 10)), "日の出/入|");  // 9 bytes
  // A double-byte character never splits at the end of a field.
  std::string nineteen;
  for (int i = 0; i < 19; ++i) nineteen += SJ("あ");
  // "a" and nineteen two-byte characters fill 39 bytes. The next character would need bytes 40 and
  // 41, so it is dropped and a blank closes the field.
  const std::string cut = JoinWeatherRow(SJ("波"), "a" + nineteen + SJ("ああ"), "");
  EXPECT_EQ(cut.size(), 2u + 1 + 40 + 1 + 40);
  EXPECT_EQ(cut.substr(3, 40), "a" + nineteen + " ");
}

// Kind 2 draws weather marks as symbols and leaves a full-width blank for each, so the text keeps
// its width. Kind 3 spells the same marks out in words. Kind 1 trims the date and shows an empty
// one as a single blank, and raw text passes through unchanged.
TEST(WeeklyTableCells, TextsAsDrawn) {
  struct Case {
    int kind;
    const char* text;
    bool raw;
    const char* drawn;
    std::vector<int> symbols;
  } cases[] = {
      {2, "晴｜曇", false, "　 　", {kSymbolFine, kSymbolOnAndOff, kSymbolCloudy}},
      {3, "晴｜曇", false, "晴時々曇", {}},
      {3, "雨→曇：雪↓", false, "雨後曇一時雪止む", {}},
      {2, "雨→曇", false, "　　　　", {kSymbolRain, kSymbolLater, kSymbolCloudy}},
      {2, "暴風雨", false, "　", {kSymbolRain}},
      {2, "曇か雪", false, "　　　", {kSymbolCloudy, kSymbolOr, kSymbolSnow}},
      {1, " 7日(土) ", false, "7日(土)", {}},
      {1, "", false, " ", {}},
      {4, "西 高 東 低", false, "西 　 東 低", {}},  // a mark needs a blank on both sides
      {2, "西 高 東", false, "西 　 東", {kSymbolHigh}},
      {0, " 風|a", true, " 風|a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CellText out = WeatherCellText(c.kind, SJ(c.text), c.raw);
    EXPECT_EQ(U8(out.text), c.drawn);
    std::vector<int> symbols;
    // Each symbol records the blank it replaces and that blank's byte offset in the drawn text.
    // Comparing the gap at that offset ties each mark to its place.
    for (const CellSymbol& s : out.symbols) {
      symbols.push_back(s.symbol);
      EXPECT_EQ(out.text.compare(s.before, s.gap.size(), s.gap), 0);
    }
    EXPECT_EQ(symbols, c.symbols);
  }
}

// Only a short number gains "％", after trimming: "30" and " 5 " do. "100", dashes, an empty value
// and slash lists come back unchanged.
TEST(WeeklyTableCells, ChanceOfRainCarriesItsUnitOnlyOnAShortNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"30", "30％"}, {" 5 ", "5％"}, {"--", "--"}, {"-", "-"}, {"", ""}, {"100", "100"}, {"0/10/20", "0/10/20"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(U8(TableRainText(in)), out) << in;
}

}  // namespace
}  // namespace lumetra
