// Bars on a real (virtual) X display: the reservation a window manager reads
// is set for the docked edge and goes when the bar floats, auto-hides or
// closes; the window is a dock while docked; closing writes the bar's key;
// a bar wholly covered by another window stops scrolling until it shows again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

#include "bar_window_support.h"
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

}  // namespace
}  // namespace lumetra
