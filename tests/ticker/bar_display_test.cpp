// Bars on a real (virtual) X display: the reservation a window manager reads
// is set for the docked edge and goes when the bar floats, auto-hides or
// closes; the window is a dock while docked; closing writes the bar's key;
// a bar wholly covered by another window stops scrolling until it shows again;
// a bar moved to another edge shows its text again at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScreen>
#include <QProcess>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "bar_window_support.h"
#include "extraction/weather_store.h"
#include "forecast_bar_support.h"
#include "platform/file_io.h"
#include "ticker/bar_news.h"
#include "support/display_application.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

using test::Pump;
using test::RunOnDisplay;

class BarOnDisplay : public test::BarWindowTest {
 protected:
  static void SetUpTestSuite() {
    screen = std::make_unique<test::DisplayApplication<QApplication>>(QStringList{"xprop"});
  }
  static void TearDownTestSuite() { screen.reset(); }
  void SetUp() override {
    if (!screen->Ok()) GTEST_SKIP() << screen->Problem();
    BarWindowTest::SetUp();
  }

  // The window's property as numbers or names; empty when it is not set.
  QStringList Property(TNewsMonitor* bar, const char* name) {
    Pump(50);
    const std::string out =
        RunOnDisplay(screen->Name(), "xprop", {"-id", QString::number(bar->winId()), QString::fromLatin1(name)});
    const QString text = QString::fromStdString(out).trimmed();
    const int equals = text.indexOf('=');
    if (equals < 0) return {};
    QStringList values = text.mid(equals + 1).split(',', Qt::SkipEmptyParts);
    for (QString& v : values) v = v.trimmed();
    return values;
  }
  QStringList Strut(TNewsMonitor* bar) { return Property(bar, "_NET_WM_STRUT_PARTIAL"); }
  QStringList Values(std::initializer_list<int> numbers) {
    QStringList list;
    for (int n : numbers) list << QString::number(n);
    return list;
  }

  static inline std::unique_ptr<test::DisplayApplication<QApplication>> screen;
};

TEST_F(BarOnDisplay, ADockedBarReservesItsEdgeAndReleasesItWhenFloating) {
  const QRect s = QGuiApplication::primaryScreen()->geometry();
  const int w = s.width(), h = s.height();
  struct Case {
    BarPlacement placement;
    QStringList strut;
  };
  const Case cases[] = {
      {BarPlacement::Bottom, Values({0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 0, w - 1})},
      {BarPlacement::Top, Values({0, 0, 21, 0, 0, 0, 0, 0, 0, w - 1, 0, 0})},
      {BarPlacement::Left, Values({21, 0, 0, 0, 0, h - 1, 0, 0, 0, 0, 0, 0})},
      {BarPlacement::Right, Values({0, 21, 0, 0, 0, 0, 0, h - 1, 0, 0, 0, 0})},
  };
  TNewsMonitor* bar = CreateNewsMonitor(0);
  ASSERT_NE(bar, nullptr);
  for (const Case& c : cases) {
    bar->ChoosePlacementItem(c.placement);
    EXPECT_EQ(Strut(bar), c.strut) << "placement " << Stored(c.placement);
    EXPECT_EQ(Property(bar, "_NET_WM_STRUT"), c.strut.mid(0, 4)) << "placement " << Stored(c.placement);
    EXPECT_TRUE(Property(bar, "_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_DOCK"));
  }
  bar->ChoosePlacementItem(BarPlacement::Free);
  EXPECT_EQ(bar->Edge(), BarEdge::Float);
  EXPECT_TRUE(Strut(bar).isEmpty());
  EXPECT_TRUE(Property(bar, "_NET_WM_STRUT").isEmpty());
  EXPECT_FALSE(Property(bar, "_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_DOCK"));
  bar->ChoosePlacementItem(BarPlacement::Bottom);
  EXPECT_EQ(Strut(bar), cases[0].strut);
  // Auto-hidden, the edge is not reserved.
  ASSERT_TRUE(bar->ToggleAutoHide());
  EXPECT_TRUE(Strut(bar).isEmpty());
  ASSERT_TRUE(bar->ToggleAutoHide());
  EXPECT_EQ(Strut(bar), cases[0].strut);
}

TEST_F(BarOnDisplay, ClosingWritesTheBarsKeyAndGivesTheEdgeBack) {
  bars()[2].Placement = BarPlacement::Top;
  bars()[2].HorzDockSize = 30;
  TNewsMonitor* bar = CreateNewsMonitor(2);
  ASSERT_EQ(Strut(bar).value(2), "30");
  const WId id = bar->winId();
  bars()[2].Speed = 640;
  bar->FormClose();
  EXPECT_EQ(RegistryInt(2, "NewsMonitorTaskBarMode"), 2);
  EXPECT_EQ(RegistryInt(2, "NewsMonitorHorzDockSize"), 30);
  EXPECT_EQ(RegistryInt(2, "NewsShowIntervalN2"), 640);
  // The window (and with it any reservation) is gone once the loop has run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Pump(100);
  EXPECT_EQ(RunOnDisplay(screen->Name(), "xprop", {"-id", QString::number(id), "_NET_WM_STRUT_PARTIAL"}), "");
}

TEST_F(BarOnDisplay, AnAutoHiddenBarSlidesOutUnderThePointerAndBackAfterIt) {
  if (!test::ProgramsAvailable({"xdotool"})) GTEST_SKIP() << "needs xdotool";
  auto pointer = [](int x, int y) {
    RunOnDisplay(screen->Name(), "xdotool", {"mousemove", QString::number(x), QString::number(y)});
  };
  const QRect s = QGuiApplication::primaryScreen()->geometry();
  pointer(s.center().x(), s.center().y());
  bars()[0].AutoHide = true;
  TNewsMonitor* bar = CreateNewsMonitor(0);
  ASSERT_TRUE(bar->AutoHideOn());
  EXPECT_TRUE(Strut(bar).isEmpty());
  ASSERT_TRUE(test::PumpUntil([&] { return bar->geometry() == QRect(0, s.bottom() - 1, s.width(), 2); }))
      << "not collapsed";
  pointer(200, s.bottom());
  ASSERT_TRUE(test::PumpUntil([&] { return bar->geometry() == QRect(0, s.bottom() - 20, s.width(), 21); }))
      << "not shown under the pointer";
  pointer(200, s.center().y());
  EXPECT_TRUE(test::PumpUntil([&] { return bar->geometry().height() == 2; })) << "not hidden again";
}

TEST_F(BarOnDisplay, AColourKeyedBarShowsTheDesktopThroughItsBackground) {
  bars()[0].Alpha = 10;
  TNewsMonitor* bar = CreateNewsMonitor(0);
  const QColor back = bar->palette().color(QPalette::Window);
  auto corner = [&] {
    Pump(150);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, bar->x(), bar->y(), 4, 4).toImage();
    return QColor(shot.pixel(1, 1));
  };
  ASSERT_TRUE(test::PumpUntil([&] { return bar->mask().rectCount() > 4; }, 5000));
  EXPECT_NE(corner(), back);  // the X server's shape lets the root window through
  bar->SetAlpha(255);
  EXPECT_EQ(corner(), back);
}

// A forecast scrolls with its symbols on a docked bar 0 and stands still as
// the weekly table on a floating bar 1. LUMETRA_SCREENSHOT_DIR keeps a
// picture of both (weather-table.png).
TEST_F(BarOnDisplay, AForecastScrollsOnADockedBarAndStandsAsATableOnAFloatingOne) {
  for (int b = 0; b < 2; ++b) barWeather(b) = WeatherStore();
  const int tokyo = test::AddForecastRegion("東京", "tokyo", "tokyo.html");
  NewsList().CurrentIndex = tokyo;
  bars()[0].Placement = BarPlacement::Top;
  bars()[0].Speed = 200;  // quick, so that today's headline is soon in view
  bars()[1].Definition = tokyo;
  bars()[1].Placement = BarPlacement::Free;
  bars()[1].FloatLeft = 40, bars()[1].FloatTop = 80;
  settings().NewsMonitorKaze[1] = true;  // and the wind row
  TNewsMonitor* scrolling = CreateNewsMonitor(0);
  TNewsMonitor* table = CreateNewsMonitor(1);
  ASSERT_TRUE(test::PumpUntil([&] { return table->Bar().WeeklyTable && table->LightStr1->FrameDrawn; }));
  EXPECT_FALSE(scrolling->Bar().WeeklyTable);
  EXPECT_TRUE(scrolling->LightStr1->WeatherMode);
  EXPECT_EQ(scrolling->Edge(), BarEdge::Top);
  EXPECT_EQ(table->Edge(), BarEdge::Float);
  // Today's headline comes onto the docked bar at once.
  scrolling->News().JumpHeadline(true);
  Pump(2500);

  // What the X server shows of the table is the table's picture.
  TLightStr& t = *table->LightStr1;
  const QPoint origin = t.mapToGlobal(QPoint(0, 0));
  const QImage shown =
      QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), t.width(), t.height()).toImage();
  ASSERT_EQ(shown.size(), t.Strip.size());
  int same = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) same += (shown.pixel(x, y) & 0xFFFFFF) == (t.Strip.pixel(x, y) & 0xFFFFFF);
  EXPECT_GT(same, shown.width() * shown.height() * 95 / 100);

  if (const char* dir = std::getenv("LUMETRA_SCREENSHOT_DIR")) {
    const std::filesystem::path grabber =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "grab_screen";
    const QRect area = scrolling->geometry().united(table->geometry()).adjusted(0, 0, 40, 20);
    QProcess grab;
    grab.start(QString::fromStdString(grabber.string()),
               {QString::fromLocal8Bit(dir) + "/weather-table.png", "0", "0", QString::number(area.right() + 1),
                QString::number(area.bottom() + 1)});
    EXPECT_TRUE(grab.waitForFinished(20000) && grab.exitCode() == 0) << grab.readAllStandardError().toStdString();
  }
  settings().NewsMonitorKaze[1] = false;
}

TEST_F(BarOnDisplay, AWhollyCoveredBarTakesNoStepsAndGoesOnWhenUncovered) {
  TNewsMonitor* bar = CreateNewsMonitor(0);
  ASSERT_TRUE(bar->LightStr1->ShowActive());
  const ScrollClock& clock = ScrollClock::Instance();
  auto stepsOver = [&clock](int ms) {
    const int64_t from = clock.Steps();
    Pump(ms);
    return clock.Steps() - from;
  };
  // The window system is asked to report coverage once the bar has settled.
  const int64_t first = clock.Steps();
  Pump(1500);
  ASSERT_TRUE(test::PumpUntil([&] { return clock.Steps() > first + 20; })) << "not scrolling to begin with";
  QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  cover.setGeometry(bar->geometry().adjusted(-10, -10, 10, 10));
  cover.show();
  ASSERT_TRUE(test::PumpUntil([&] { return stepsOver(300) == 0; }, 3000)) << "still stepping under a cover";
  const int64_t wakes = clock.Wakes();
  EXPECT_EQ(stepsOver(1000), 0);
  EXPECT_EQ(clock.Wakes(), wakes);
  // Half uncovered: it moves again.
  cover.setGeometry(bar->geometry().adjusted(-10, -10, -bar->width() / 2, 10));
  EXPECT_TRUE(test::PumpUntil([&] { return stepsOver(200) > 3; }, 3000)) << "not going on when half uncovered";
  cover.setGeometry(bar->geometry().adjusted(-10, -10, 10, 10));
  ASSERT_TRUE(test::PumpUntil([&] { return stepsOver(300) == 0; }, 3000));
  cover.hide();
  EXPECT_TRUE(test::PumpUntil([&] { return stepsOver(200) > 3; }, 3000)) << "not going on when uncovered";
}

// Moved to another edge or set floating, the bar draws the headline it was
// showing again at once, rather than scrolling an empty strip for the length
// of the line it showed before.
TEST_F(BarOnDisplay, ARedockedBarShowsMovingTextWithinASecond) {
  platform::MakeDirectories(folder / "News");
  NewsDefinition& d = NewsList()[1];
  d.Rss = 1;
  d.Encoding = 3;  // UTF-8
  const std::string longHeadline = "とても長い見出しが続きます、まだまだ続く長い長い見出しの文です";
  test::WriteFile(NewsList().CachePath(1), test::RdfFeed("https://a.example/1", {longHeadline, longHeadline}));
  bars()[0].Placement = BarPlacement::Free;
  bars()[0].FloatLeft = 40, bars()[0].FloatTop = 80, bars()[0].FloatRight = 440, bars()[0].FloatBottom = 100;
  TNewsMonitor* bar = CreateNewsMonitor(0);
  TLightStr& t = *bar->LightStr1;
  // Pixels of the ticker on screen that are not its background (the most
  // frequent colour), and the picture itself.
  auto frame = [&](int& ink) {
    const QPoint origin = t.mapToGlobal(QPoint(0, 0));
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), t.width(), t.height()).toImage();
    std::map<QRgb, int> count;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ++count[shot.pixel(x, y)];
    int most = 0;
    for (const auto& [colour, n] : count) most = std::max(most, n);
    ink = shot.width() * shot.height() - most;
    return shot;
  };
  // Well into a long headline, so that much of its length is left.
  ASSERT_TRUE(test::PumpUntil([&] { return t.ShowIndex() >= 1 && t.ScrollOffset > 100; }, 10000));
  const struct {
    BarPlacement placement;
    BarEdge edge;
  } moves[] = {{BarPlacement::Top, BarEdge::Top}, {BarPlacement::Free, BarEdge::Float}, {BarPlacement::Top, BarEdge::Top}};
  for (const auto& move : moves) {
    bar->ChoosePlacementItem(move.placement);
    ASSERT_EQ(bar->Edge(), move.edge);
    QElapsedTimer since;
    since.start();
    int firstInk = 0, laterInk = 0;
    QImage first;
    // Text on screen, and a later picture that differs from it: it moves.
    const bool moving = test::PumpUntil(
        [&] {
          if (first.isNull()) {
            first = frame(firstInk);
            if (firstInk < 20) first = QImage();
            return false;
          }
          test::Pump(100);
          const QImage later = frame(laterInk);
          return laterInk >= 20 && later != first;
        },
        1000);
    EXPECT_TRUE(moving) << "placement " << Stored(move.placement) << ": ink " << firstInk << " then " << laterInk
                        << " after " << since.elapsed() << " ms";
    test::Pump(300);
  }
}

}  // namespace
}  // namespace lumetra
