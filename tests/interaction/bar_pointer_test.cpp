// The pointer on a bar offscreen: clicks on a scrolling headline open its
// address through the launcher, once, in single- and double-click mode; the
// hint follows the headline under a still pointer as the text scrolls on.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include "core/browser_launcher.h"
#include "core/subsystem_ports.h"
#include "interaction/bar_menu_ui.h"
#include "interaction/bar_pointer_ui.h"
#include "platform/process_launcher.h"
#include "ticker/bar_window_support.h"

namespace lumetra {
namespace {

using test::HeadlineOnStrip;
using test::Pump;

class PointerOnABar : public test::BarWindowTest {
 protected:
  void SetUp() override {
    BarWindowTest::SetUp();
    AddHeadlinePointerListener(&popup);
    InstallBrowserLauncher(&launcher);
    previous = platform::SetLaunchInterceptor([this](const platform::LaunchRecord& r) {
      if (r.kind == platform::LaunchRecord::Kind::OpenAddress) opened.push_back(r.commandLine);
      return true;
    });
  }
  void TearDown() override {
    BarWindowTest::TearDown();
    interaction.reset();
    RemoveHeadlinePointerListener(&popup);
    platform::SetLaunchInterceptor(std::move(previous));
    InstallBrowserLauncher(nullptr);
  }

  struct NoKeys : KeyboardState {
    bool CtrlOrShiftHeld() const override { return false; }
  } keys;
  SubsystemPorts ports;
  BrowserLauncher launcher{keys, ports};
  std::vector<std::string> opened;
  platform::LaunchInterceptor previous;
  // What the read-ahead popup would hear.
  struct Popup : HeadlinePointerListener {
    void HeadlinePointed(TNewsMonitor&, const std::string& url, const std::string& headline) override {
      pointed.push_back(url + "\t" + headline);
    }
    void BarPressed(TNewsMonitor&) override { ++presses; }
    std::vector<std::string> pointed;
    int presses = 0;
  } popup;
  // The pointer on every bar, as the main window plugs it in.
  std::unique_ptr<BarInteraction> interaction = std::make_unique<BarInteraction>();
};

enum class Gesture { Click, DoubleClick, HoldPastRest };

struct ClickCase {
  const char* what;
  bool singleClick;
  Gesture gesture;
  size_t opens;
};

TEST_F(PointerOnABar, ClicksOnAHeadlineOpenItsAddressOnce) {
  const ClickCase cases[] = {
      {"single-click mode: press and release, then the pointer rests", true, Gesture::Click, 1},
      {"single-click mode: the rest timer passes while the button is held", true, Gesture::HoldPastRest, 1},
      {"single-click mode: a double click still opens once", true, Gesture::DoubleClick, 1},
      {"double-click mode: a double click", false, Gesture::DoubleClick, 1},
      {"double-click mode: a single click opens nothing", false, Gesture::Click, 0},
      {"double-click mode: a long press opens nothing", false, Gesture::HoldPastRest, 0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    settings().NewsSingleClick = c.singleClick;
    opened.clear();
    bars()[0].Speed = 60;  // the headlines arrive within a second
    TNewsMonitor* bar = CreateNewsMonitor(0);
    bar->SetHeadlines({SJ(" デモ "), SJ("一つ目の見出しです"), SJ("二つ目の見出しです"), SJ("三つ目の見出しです"), "      "},
                      {"", "https://a.example/news/1", "https://a.example/news/2", "https://a.example/news/3", ""});
    const QPoint global = HeadlineOnStrip(bar, 2);
    ASSERT_FALSE(global.isNull());
    QWindow* window = bar->windowHandle();
    const QPoint at = window->mapFromGlobal(global);
    // The pointer arrives and stays: the pointer-rest timer runs from here.
    QCursor::setPos(QPoint(0, 0));
    Pump(20);
    QCursor::setPos(global);
    Pump(20);
    EXPECT_EQ(bar->Hint(), platform::SjisToQString(SJ("デモ→https://a.example/news/2")));
    // A popup that follows the pointer hears of the headline once.
    EXPECT_EQ(popup.pointed, (std::vector<std::string>{"https://a.example/news/2\t" + SJ("二つ目の見出しです")}));
    popup.pointed.clear();
    popup.presses = 0;
    switch (c.gesture) {
      case Gesture::Click: QTest::mouseClick(window, Qt::LeftButton, {}, at); break;
      case Gesture::DoubleClick: QTest::mouseDClick(window, Qt::LeftButton, {}, at); break;
      case Gesture::HoldPastRest:
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        Pump(2 * kPointerRestMs);
        EXPECT_TRUE(opened.empty()) << "opened while the button was still held";
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        break;
    }
    // Long enough for the pointer-rest timer to fire after the gesture.
    Pump(3 * kPointerRestMs);
    EXPECT_GE(popup.presses, 1) << "a press takes down what the pointer brought up";
    EXPECT_TRUE(popup.pointed.empty()) << "the opened address is not previewed again";
    ASSERT_EQ(opened.size(), c.opens);
    if (c.opens > 0) {
      EXPECT_EQ(opened[0], "https://a.example/news/2");
      const std::deque<OpenedHeadline>& opened = PointerOf(*bar).Opened();
      ASSERT_FALSE(opened.empty());
      EXPECT_EQ(opened.front().url, "https://a.example/news/2");
      EXPECT_EQ(opened.front().headline, SJ("二つ目の見出しです"));
    }
    EXPECT_EQ(bar->Edge(), BarEdge::Bottom) << "a click must not move the bar";
    CloseAllBars();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The pointer rests on a headline while the text scrolls on: the hint (and a
// hint on show) names the headline now under the pointer, and goes when the
// pointer is over no headline.
TEST_F(PointerOnABar, TheHintFollowsTheTextScrollingUnderAStillPointer) {
  bars()[0].Speed = 60;
  TNewsMonitor* bar = CreateNewsMonitor(0);
  bar->SetHeadlines({SJ(" デモ "), SJ("一つ目の見出しです"), SJ("二つ目の見出しです"), SJ("三つ目の見出しです"),
                     std::string(200, ' ')},
                    {"", "https://a.example/news/1", "https://a.example/news/2", "https://a.example/news/3", ""});
  const QPoint global = HeadlineOnStrip(bar, 2);
  ASSERT_FALSE(global.isNull());
  QCursor::setPos(QPoint(0, 0));
  Pump(20);
  QCursor::setPos(global);
  Pump(20);
  const QString second = platform::SjisToQString(SJ("デモ→https://a.example/news/2"));
  const QString third = platform::SjisToQString(SJ("デモ→https://a.example/news/3"));
  ASSERT_EQ(bar->Hint(), second);
  QToolTip::showText(global, bar->Hint(), bar->LightStr1);
  ASSERT_TRUE(QToolTip::isVisible());
  // The text moves on; the pointer stays where it is.
  bar->Bar().Thread->Pause[kPauseDialog] = false;
  ASSERT_TRUE(test::PumpUntil([&] { return bar->Hint() == third; }, 10000)) << bar->Hint().toStdString();
  EXPECT_EQ(QToolTip::text(), third) << "the hint on show still names the headline that scrolled away";
  // Then the run-out spaces come under the pointer: no headline, no hint on show.
  ASSERT_TRUE(test::PumpUntil([&] { return !QToolTip::isVisible(); }, 10000)) << QToolTip::text().toStdString();
  EXPECT_EQ(bar->Hint(), platform::SjisToQString(SJ("デモ")));
}

}  // namespace
}  // namespace lumetra
