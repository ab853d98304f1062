// The weekly weather table in a floating bar offscreen: a forecast page
// parsed on bar 1 becomes one still picture, a column per day, symbols in
// the weather cells, optional rows on demand, and the bar sized to it.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bar_window_support.h"
#include "encodings/encodings.h"
#include "forecast_bar_support.h"
#include "iconv_reference.h"
#include "platform/file_io.h"
#include "ticker/scroll_thread.h"
#include "extraction/weather_store.h"
#include "retrieval/headline_store.h"
#include "ticker/ticker_colours.h"
#include "platform/fixed_text.h"
#include "ticker/line_renderer.h"
#include "ticker/weather_icons.h"
#include "ticker/weather_text.h"
#include "ticker/weekly_table_ui.h"

namespace lumetra {
namespace {

using test::BarWindowTest;
using test::Pump;
using test::PumpUntil;
using test::ForecastPage;
using test::WriteForecastCache;

class WeeklyTableBar : public BarWindowTest {
 protected:
  void SetUp() override {
    BarWindowTest::SetUp();
    for (int b = 0; b < kBarSlots; ++b) barWeather(b) = WeatherStore();
    tokyo = test::AddForecastRegion("東京", "tokyo", "tokyo.html");
    osaka = test::AddForecastRegion("大阪", "osaka");
    bars()[1].Definition = tokyo;
    bars()[1].Placement = BarPlacement::Free;
    bars()[1].FloatLeft = 40, bars()[1].FloatTop = 40;
  }
  void TearDown() override {
    settings().NewsMonitorKaze[1] = false;
    BarWindowTest::TearDown();
  }
  // Opens bar 1 and waits until its table is on the strip.
  TNewsMonitor* OpenTable() {
    TNewsMonitor* bar = CreateNewsMonitor(1);
    EXPECT_TRUE(WaitForTable(bar));
    return bar;
  }
  static bool WaitForTable(TNewsMonitor* bar) {
    return PumpUntil([bar] { return bar->Bar().WeeklyTable && bar->LightStr1->FrameDrawn; });
  }
  // Redraws the table after a change of its rows or its store.
  static void Redraw(TNewsMonitor* bar) {
    bar->Relayout();
    EXPECT_TRUE(WaitForTable(bar));
  }
  static WeeklyTableLayout Layout(TNewsMonitor* bar) {
    return LayOutBarTable(bar->Bar(), *bar->LightStr1, bar->LightStr1->size());
  }
  // The strip's pixels inside `r` that differ from its bare background.
  static int Ink(TNewsMonitor* bar, QRect r) {
    TLightStr& t = *bar->LightStr1;
    QImage back(t.Strip.size(), QImage::Format_RGB32);
    t.PaintBackground(false, back, t.Length(), 0);
    r &= t.Strip.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += t.Strip.pixel(x, y) != back.pixel(x, y);
    return n;
  }
  static const TableCell* CellOf(const WeeklyTableLayout& l, int column, int kind) {
    for (const TableCell& c : l.cells)
      if (c.column == column && c.kind == kind && !c.raw) return &c;
    return nullptr;
  }
  static QRect Area(const TableCell& c) { return QRect(c.x, c.y, c.columnWidth, c.fontPx + 2); }

  int tokyo = -1, osaka = -1;
};

TEST_F(WeeklyTableBar, AForecastOnAFloatingExtraBarIsOneStillPictureWithAColumnPerDay) {
  TNewsMonitor* bar = OpenTable();
  ASSERT_TRUE(bar->Bar().WeeklyTable);
  EXPECT_EQ(bar->Edge(), BarEdge::Float);
  TLightStr& t = *bar->LightStr1;
  EXPECT_TRUE(t.WeatherMode);
  EXPECT_EQ(t.ShowIndex(), 1);

  const WeeklyTableLayout l = Layout(bar);
  ASSERT_EQ(l.dayColumns, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Every day's date and temperatures are drawn inside its own column, with
  // a line between two columns.
  for (int d : l.dayColumns) {
    SCOPED_TRACE(d);
    const TableCell* date = CellOf(l, d, 1);
    const TableCell* high = CellOf(l, d, 4);
    ASSERT_TRUE(date && high);
    EXPECT_GT(Ink(bar, Area(*date)), 10);
    EXPECT_GT(Ink(bar, Area(*high)), 5);
    if (d > 0) {
      const int gap = date->x - 2;
      for (int y = date->y + 1; y < high->y; ++y) EXPECT_EQ(t.Strip.pixel(gap, y), ToQRgb(t.LightColor())) << y;
    }
  }
  EXPECT_EQ(Ink(bar, QRect(l.width, 0, t.width() - l.width, t.height())), 0);

  // It stays still: the bar's scroll thread rests and, once the bar has
  // settled after its last layout, nothing changes the picture.
  ASSERT_TRUE(PumpUntil([bar] { return bar->Bar().Thread && bar->Bar().Thread->Resting(); }));
  Pump(300);
  const QImage before = t.Strip.copy();
  Pump(150);
  EXPECT_EQ(t.Strip, before);
  EXPECT_TRUE(bar->Bar().Thread->Resting());
}

TEST_F(WeeklyTableBar, AnotherSiteWakesTheRestingBarAndScrolls) {
  TNewsMonitor* bar = OpenTable();
  ASSERT_TRUE(PumpUntil([bar] { return bar->Bar().Thread && bar->Bar().Thread->Resting(); }));
  bar->ShowDefinition(1);  // "デモ", not a forecast
  EXPECT_FALSE(bar->Bar().WeeklyTable);
  EXPECT_FALSE(bar->LightStr1->WeatherMode);
  EXPECT_FALSE(bar->Bar().Thread->Resting());
  const int offset = bar->LightStr1->ScrollOffset;
  EXPECT_TRUE(PumpUntil([&] { return bar->LightStr1->ScrollOffset > offset + 5; }));
  // And back to the forecast: the table again, from the kept page.
  bar->ShowDefinition(tokyo);
  EXPECT_TRUE(WaitForTable(bar));
  EXPECT_EQ(Layout(bar).dayColumns.size(), 8u);
}

TEST_F(WeeklyTableBar, TheWeatherCellShowsTheSymbolInItsGap) {
  TNewsMonitor* bar = OpenTable();
  TLightStr& t = *bar->LightStr1;
  const WeeklyTableLayout l = Layout(bar);
  // Day 2 is fine (晴): one symbol over the gap of its one character.
  const TableCell* cell = CellOf(l, 2, 2);
  ASSERT_TRUE(cell);
  EXPECT_EQ(platform::SjisToUtf8(cell->text), "晴");
  const CellText drawn = WeatherCellText(cell->kind, cell->text, false);
  ASSERT_EQ(drawn.symbols.size(), 1u);
  QFont font = t.TextFont();
  font.setPixelSize(cell->fontPx);
  const int gap = TextAdvance(font, platform::SjisToQString(drawn.symbols[0].gap));
  const QPoint at(cell->x + (gap - cell->fontPx) / 2, cell->y);
  const QImage icon = WeatherIcon(kSymbolFine, cell->fontPx).convertToFormat(QImage::Format_ARGB32);
  int opaque = 0, same = 0;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      if (qAlpha(icon.pixel(x, y)) != 255) continue;
      ++opaque;
      same += (t.Strip.pixel(at + QPoint(x, y)) & 0xFFFFFF) == (icon.pixel(x, y) & 0xFFFFFF);
    }
  ASSERT_GT(opaque, 10);
  EXPECT_EQ(same, opaque);
  // Day 3 (雨→曇) has three symbols side by side, wider than one.
  const TableCell* three = CellOf(l, 3, 2);
  ASSERT_TRUE(three);
  EXPECT_GT(Ink(bar, QRect(three->x + 2 * three->fontPx, three->y, three->fontPx, three->fontPx)), 10);
}

TEST_F(WeeklyTableBar, TheBarTakesTheTablesSizeAndAnOptionalRowFitsBelowTheDays) {
  TNewsMonitor* bar = OpenTable();
  TLightStr& t = *bar->LightStr1;
  const int inset = bar->Bar().TickerInset;
  // A bar whose size was never stored takes the tallest table and its width.
  const WeeklyTableLayout without = Layout(bar);
  EXPECT_EQ(bar->width(), without.width + 2 * inset);
  EXPECT_NEAR(bar->height(), without.bottom + 2 * inset, 1);
  EXPECT_FALSE(bars()[1].AutoWidthPending);
  EXPECT_FALSE(bars()[1].AutoHeightPending);
  EXPECT_EQ(Ink(bar, QRect(0, without.lines.front().bottom + 2, t.width(), t.height())), 0);

  // The wind row: the days close up to make room in the same height.
  settings().NewsMonitorKaze[1] = true;
  Redraw(bar);
  const WeeklyTableLayout with = Layout(bar);
  const TableCell* wind = nullptr;
  for (const TableCell& c : with.cells)
    if (c.raw) wind = &c;
  ASSERT_TRUE(wind);
  EXPECT_EQ(wind->column, 12);
  EXPECT_GT(wind->y, with.lines.front().bottom);
  EXPECT_GT(Ink(bar, QRect(wind->x, wind->y, wind->columnWidth, wind->fontPx + 2)), 30);
  EXPECT_LT(with.unit, without.unit);
  EXPECT_EQ(bar->width(), with.width + 2 * inset);
  EXPECT_LE(with.bottom + 2 * inset, bar->height());
  EXPECT_NEAR(bar->height(), with.bottom + 2 * inset, 1);

  settings().NewsMonitorKaze[1] = false;
  Redraw(bar);
  EXPECT_EQ(Ink(bar, QRect(0, Layout(bar).lines.front().bottom + 2, t.width(), t.height())), 0);
  EXPECT_EQ(bar->width(), without.width + 2 * inset);
}

TEST_F(WeeklyTableBar, ABarTooLowForItsTableIsRaisedToIt) {
  bars()[1].AutoHeightPending = bars()[1].AutoWidthPending = false;
  bars()[1].FloatRight = bars()[1].FloatLeft + 300;
  bars()[1].FloatBottom = bars()[1].FloatTop + 40;
  settings().NewsMonitorKaze[1] = true;
  TNewsMonitor* bar = OpenTable();
  const int inset = bar->Bar().TickerInset;
  EXPECT_GE(bar->height(), MinimumTableHeight(1) + 2 * inset);
  const WeeklyTableLayout l = Layout(bar);
  EXPECT_EQ(bar->width(), l.width + 2 * inset);
  EXPECT_LE(l.bottom + 2 * inset, bar->height());
}

TEST_F(WeeklyTableBar, ABrokenPageKeepsTheTableAndAnotherRegionStartsWithItsNameAlone) {
  TNewsMonitor* bar = OpenTable();
  const int width = bar->width();
  // The page now stops in the middle of the week: the days stay.
  const std::string page = ForecastPage("tokyo.html");
  WriteForecastCache(tokyo, page.substr(0, page.find(SJ("雨後止む"))));
  bar->ShowDefinition(tokyo);
  EXPECT_TRUE(WaitForTable(bar));
  EXPECT_EQ(Layout(bar).dayColumns.size(), 8u);
  EXPECT_EQ(bar->width(), width);

  // A region not fetched yet: its name and no days, in a smaller table.
  bar->ShowDefinition(osaka);
  EXPECT_TRUE(WaitForTable(bar));
  const WeeklyTableLayout l = Layout(bar);
  EXPECT_TRUE(l.dayColumns.empty());
  EXPECT_EQ(platform::SjisToUtf8(l.cells.front().text), " 大阪");
  EXPECT_LT(bar->width(), width);
}

// The region menu shows the chosen region and fetches its page (here EUC-JP
// pages on this machine, through the patrol).
TEST_F(WeeklyTableBar, ChoosingARegionFetchesItsPageIntoTheTable) {
  std::unique_ptr<THttpCheck> check = test::InstallFastPageCheck();
  auto servedAt = [&](int index, const char* fixture) {
    std::ifstream in(std::filesystem::path(LUMETRA_SOURCE_DIR) / "tests/extraction/forecasts" / fixture,
                     std::ios::binary);
    std::stringstream utf8;
    utf8 << in.rdbuf();
    const std::string page = folder / fixture;
    test::WriteFile(page, test::Encode("EUC-JP", utf8.str()));
    NewsDefinition& d = NewsList()[index];
    SetFieldText(d.Url, "file://" + page);
    d.Encoding = static_cast<uint8_t>(kEncodingEucJp);
    std::filesystem::remove(NewsList().CachePath(index));
  };
  servedAt(tokyo, "tokyo.html");
  servedAt(osaka, "osaka.html");
  TNewsMonitor* bar = CreateNewsMonitor(1);
  ASSERT_TRUE(PumpUntil([&] { return Layout(bar).dayColumns.size() == 8; }, 10000)) << "Tokyo never came";
  // What the menu item does.
  bar->ShowDefinition(osaka);
  bar->FetchShownDefinition();
  auto osakasWeek = [&] {
    const WeeklyTableLayout l = Layout(bar);
    const TableCell* date = CellOf(l, 2, 1);
    return l.dayColumns.size() == 8 && date && platform::SjisToUtf8(date->text) == " 7日";
  };
  ASSERT_TRUE(PumpUntil(osakasWeek, 10000)) << "Osaka never came";
  EXPECT_TRUE(WaitForTable(bar));
  EXPECT_EQ(bars()[1].Definition, osaka);
  const WeeklyTableLayout l = Layout(bar);
  EXPECT_EQ(platform::SjisToUtf8(l.cells.front().text).rfind(" 大阪", 0), 0u);
  EXPECT_EQ(platform::SjisToUtf8(CellOf(l, 3, 2)->text), "晴｜曇");
  EXPECT_EQ(bar->width(), l.width + 2 * bar->Bar().TickerInset);
  bar->FormClose();
  SetPageCheck(nullptr);
}

TEST_F(WeeklyTableBar, BarZeroScrollsTheForecastInstead) {
  NewsList().CurrentIndex = tokyo;
  bars()[0].Placement = BarPlacement::Bottom;
  TNewsMonitor* bar = CreateNewsMonitor(0);
  ASSERT_TRUE(PumpUntil([bar] { return bar->LightStr1->ShowStrings().size() > 8; }));
  EXPECT_FALSE(bar->Bar().WeeklyTable);
  EXPECT_TRUE(bar->LightStr1->WeatherMode);
  const std::vector<std::string> lines = test::StripHeadlines(bar);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_NE(lines[2].find("7日(土) 晴晴 10％ 16℃ 5℃　"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace lumetra
