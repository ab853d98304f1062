// The bar window offscreen: where it goes, what it keeps, how it closes.
#include "ticker/news_monitor.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cctype>

#include "core/messages.h"
#include "bar_window_support.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/runtime_folder.h"
#include "retrieval/patrol_scheduler.h"
#include "ticker/bar_attachments.h"
#include "ticker/light_str.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

using test::BarWindowTest;
using test::Pump;
using test::PumpUntil;

// The primary screen's full geometry, not its work area. Docked bars are measured against it,
// while the off-screen recovery test uses availableGeometry.
QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

// Creating bar 0 with default settings registers it, shows it and docks it along the bottom of the
// primary screen. It shows definition 1 and starts its scroll thread.
TEST_F(BarWindowTest, BarZeroDocksAtTheBottomAndShowsItsDefinition) {
  TNewsMonitor* bar = CreateNewsMonitor(0);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(NewsMonitorOf(0), bar);
  EXPECT_TRUE(BarWindowExists(0));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->Edge(), BarEdge::Bottom);
  const QRect s = Screen();
  // QRect::bottom() is top + height - 1, so a top of bottom - 20 gives exactly 21 rows ending on
  // the screen's last row.
  EXPECT_EQ(bar->geometry(), QRect(s.left(), s.bottom() - 20, s.width(), 21));
  EXPECT_EQ(bar->DefinitionIndex(), 1);
  ASSERT_FALSE(bar->LightStr1->ShowStrings().empty());
  // No page is cached yet: the site's line says so.
  EXPECT_EQ(bar->LightStr1->ShowStrings()[0], SJ(" デモ（ページはまだありません） "));
  EXPECT_TRUE(bar->LightStr1->ShowActive());
  // Its scroll thread runs and the ticker fills the bar's length.
  EXPECT_TRUE(ScrollThreadExists(0));
  // The ticker spans the bar less the inset on both sides.
  EXPECT_EQ(bar->LightStr1->width(), s.width() - 2 * bar->Bar().TickerInset);
  // A first start stores the key at once.
  EXPECT_EQ(RegistryInt(0, "CPos"), 0);
}

// LineMode 2 docked at the top raises a dock size of 5 to 36 and lowers 1000 to 360. Both limits
// are written back into the slot, not only applied to the window.
TEST_F(BarWindowTest, ThreeLineBarsDockedAtTheTopStayWithin36And360) {
  BarSlot& slot = bars()[0];
  slot.LineMode = 2;
  slot.Placement = BarPlacement::Top;
  slot.HorzDockSize = 5;
  TNewsMonitor* bar = CreateNewsMonitor(0);
  EXPECT_EQ(bar->Edge(), BarEdge::Top);
  EXPECT_EQ(bar->geometry(), QRect(Screen().left(), Screen().top(), Screen().width(), 36));
  EXPECT_EQ(slot.HorzDockSize, 36);
  slot.HorzDockSize = 1000;
  bar->Relayout();
  EXPECT_EQ(bar->height(), 360);
  EXPECT_EQ(slot.HorzDockSize, 360);
}

// The stored Width and Height are 5 and 21 more than Left2 and Top2. The bar is still created
// floating at 200x21, with its left edge moved to 0 and the stored top of 100 kept.
TEST_F(BarWindowTest, AStoredFloatingWidthOf5BecomesA200WideBarAtLeft0) {
  {
    platform::Registry reg;
    reg.OpenKey(BarSettingsKey(2), true);
    reg.WriteInteger("Left2", 300);
    reg.WriteInteger("Top2", 100);
    reg.WriteInteger("Width", 305);
    reg.WriteInteger("Height", 121);
    reg.WriteInteger("NewsMonitorTaskBarMode", 1);
  }
  TNewsMonitor* bar = CreateNewsMonitor(2);
  EXPECT_EQ(bar->Edge(), BarEdge::Float);
  EXPECT_EQ(bar->geometry(), QRect(0, 100, 200, 21));
}

// The stored position lies off every monitor. The bar comes back at 400x21 with its right and
// bottom edges on the primary work area's right and bottom. The new left is also stored in the
// slot's FloatLeft.
TEST_F(BarWindowTest, AFloatingBarOffEveryMonitorComesBack) {
  {
    platform::Registry reg;
    reg.OpenKey(BarSettingsKey(3), true);
    reg.WriteInteger("Left2", 5000);
    reg.WriteInteger("Top2", 3000);
    reg.WriteInteger("Width", 5400);
    reg.WriteInteger("Height", 3021);
  }
  TNewsMonitor* bar = CreateNewsMonitor(3);
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(bar->geometry(), QRect(work.right() - 399, work.bottom() - 20, 400, 21));
  EXPECT_EQ(bars()[3].FloatLeft, work.right() - 399);
}

// Saves a 120x30 picture: a magenta border around a blue block at x 10..109, y 5..24. It then
// appends a copy of colour set 5 as a style 3, layout 2 skin whose text rectangle is exactly that
// block.
class FixedSkinBar : public BarWindowTest {
 protected:
  void SetUp() override {
    BarWindowTest::SetUp();
    // A 120 x 30 picture whose bottom-left colour (magenta) is see-through.
    QImage picture(120, 30, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    for (int y = 5; y < 25; ++y)
      for (int x = 10; x < 110; ++x) picture.setPixel(x, y, qRgb(20, 40, 200));
    const std::string path = folder / "skin.bmp";
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
    ColourSet set = ColourList()[5];
    set.Style = 3;
    set.SkinLayout = 2;
    // Right and bottom are inclusive: 10..109 is the 100 blue columns and 5..24 the 20 blue rows.
    set.SkinLeft = 10, set.SkinTop = 5, set.SkinRight = 109, set.SkinBottom = 24;
    platform::SetFieldText(set.SkinFile, platform::Utf8ToSjis(path));
    // Tests assign skinIndex to a slot's ColourSet before creating that bar.
    skinIndex = ColourList().Append(set);
  }
  int skinIndex = 0;
};

// A fixed skin forces a floating bar at the picture's 120x30. The four edge items then change
// neither the stored placement, nor the edge, nor the geometry.
TEST_F(FixedSkinBar, EdgeItemsDoNothingAndTheBarFloatsAtThePictureSize) {
  bars()[4].ColourSet = skinIndex;
  bars()[4].Placement = BarPlacement::Right;  // a right edge, which the skin overrides
  TNewsMonitor* bar = CreateNewsMonitor(4);
  EXPECT_EQ(bar->Edge(), BarEdge::Float);
  EXPECT_EQ(bar->size(), QSize(120, 30));
  const QRect before = bar->geometry();
  for (BarPlacement item : {BarPlacement::Top, BarPlacement::Bottom, BarPlacement::Left, BarPlacement::Right}) {
    bar->ChoosePlacementItem(item);
    // Stored(item) names the item in a failure message.
    EXPECT_EQ(bars()[4].Placement, BarPlacement::Right) << Stored(item);
    EXPECT_EQ(bar->Edge(), BarEdge::Float) << Stored(item);
    EXPECT_EQ(bar->geometry(), before) << Stored(item);
  }
  bar->ChoosePlacementItem(BarPlacement::Free);  // "自動配置しない" still works
  EXPECT_EQ(bars()[4].Placement, BarPlacement::Free);
}

// Changing the list entry before creation gives layout 3. The window mask then excludes magenta
// pixels, such as the bottom-left (0, 29) and the border point (5, 15), and includes the blue
// block at (60, 15).
TEST_F(FixedSkinBar, ARegionSkinShapesTheWindowToItsPicture) {
  ColourList()[skinIndex].SkinLayout = 3;
  bars()[1].ColourSet = skinIndex;
  TNewsMonitor* bar = CreateNewsMonitor(1);
  const QRegion mask = bar->mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 29)));  // the see-through colour
  EXPECT_FALSE(mask.contains(QPoint(5, 15)));
  EXPECT_TRUE(mask.contains(QPoint(60, 15)));
}

// FormClose unregisters the bar, stops its scroll thread and writes the slot's Speed and LineMode
// under the registry names checked below. Creating the bar again afterwards finds the slot's
// values unchanged.
TEST_F(BarWindowTest, ClosingSavesTheKeyAndReleasesTheSlot) {
  TNewsMonitor* bar = CreateNewsMonitor(3);
  bars()[3].Speed = 777;
  bars()[3].LineMode = 0;
  bar->FormClose();
  EXPECT_EQ(NewsMonitorOf(3), nullptr);
  EXPECT_FALSE(BarWindowExists(3));
  EXPECT_FALSE(ScrollThreadExists(3));
  EXPECT_EQ(RegistryInt(3, "NewsShowIntervalN2"), 777);
  EXPECT_EQ(RegistryInt(3, "HeadLineNewsLineMode_"), 0);
  EXPECT_EQ(bars()[3].DefinitionName, SJ("デモ"));  // a slot below 2 shows definition 1
  // The slot keeps its values for the next creation.
  TNewsMonitor* again = CreateNewsMonitor(3);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(bars()[3].Speed, 777);
}

// AutoWidthPending is cleared first, so the true checked afterwards must come from CloseByUser,
// which also clears the visible flag for the next start.
TEST_F(BarWindowTest, CloseByUserHidesTheBarForTheNextStart) {
  settings().NewsMonitorVisible[2] = true;
  TNewsMonitor* bar = CreateNewsMonitor(2);
  bars()[2].AutoWidthPending = false;
  bar->CloseByUser();
  EXPECT_FALSE(settings().NewsMonitorVisible[2]);
  EXPECT_TRUE(bars()[2].AutoWidthPending);
  EXPECT_EQ(NewsMonitorOf(2), nullptr);
}

// Both bars dock on the bottom edge. Bar 0 takes the one auto-hide place, so bar 1's toggle
// returns false, raises one prompt and leaves its slot's AutoHide off.
TEST_F(BarWindowTest, OnlyOneAutoHiddenBarPerEdge) {
  TNewsMonitor* bar0 = CreateNewsMonitor(0);
  bars()[1].Placement = BarPlacement::Bottom;
  TNewsMonitor* bar1 = CreateNewsMonitor(1);
  ASSERT_EQ(bar1->Edge(), BarEdge::Bottom);
  EXPECT_TRUE(bar0->ToggleAutoHide());
  EXPECT_TRUE(bar0->AutoHideOn());
  EXPECT_FALSE(bar1->ToggleAutoHide());
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("already an auto hidden window"), std::string::npos);
  EXPECT_FALSE(bars()[1].AutoHide);
  EXPECT_FALSE(bar1->AutoHideOn());
  // The auto-hidden bar shrinks to its strip once the pointer is elsewhere.
  ASSERT_TRUE(PumpUntil([&] { return bar0->AutoHidden() && bar0->height() == kAutoHideStrip; }, 3000));
  // Shrunk to kAutoHideStrip rows, the hidden bar keeps its bottom on the screen's last row.
  EXPECT_EQ(bar0->geometry().bottom(), Screen().bottom());
}

// Bar 2 docks below after bar 0, so it stacks 21 rows above it. The left bar starts at the
// screen's top and is 42 shorter than the screen, stopping above the two 21-row bottom bars.
TEST_F(BarWindowTest, DockedBarsOnOneEdgeStackInBarOrder) {
  TNewsMonitor* bar0 = CreateNewsMonitor(0);
  bars()[2].Placement = BarPlacement::Bottom;
  TNewsMonitor* bar2 = CreateNewsMonitor(2);
  EXPECT_EQ(bar0->geometry().bottom(), Screen().bottom());
  EXPECT_EQ(bar2->geometry().bottom(), Screen().bottom() - 21);
  bars()[4].Placement = BarPlacement::Left;  // left, between nothing: bar 0 keeps the bottom
  TNewsMonitor* bar4 = CreateNewsMonitor(4);
  EXPECT_EQ(bar4->geometry(), QRect(Screen().left(), Screen().top(), 21, Screen().height() - 42));
}

// A caption drag from the bottom edge to mid-screen floats the bar with automatic placement.
// Ending a drag 3 rows below the top docks it there at full width.
TEST_F(BarWindowTest, DraggingDocksFloatsAndSizes) {
  TNewsMonitor* bar = CreateNewsMonitor(0);
  const QRect s = Screen();
  // From the bottom edge into the middle: floating, automatic placement.
  bar->BeginDrag(kHitCaption, QPoint(400, s.bottom() - 10));
  bar->ContinueDrag(QPoint(300, 250));
  bar->EndDrag(QPoint(300, 250));
  EXPECT_EQ(bar->Edge(), BarEdge::Float);
  EXPECT_EQ(bars()[0].Placement, BarPlacement::Automatic);
  EXPECT_TRUE(bar->geometry().contains(QPoint(300, 250)));
  EXPECT_EQ(bar->height(), 21);
  // To the top edge: docked there.
  bar->BeginDrag(kHitCaption, QPoint(300, 250));
  // No ContinueDrag is needed: EndDrag's point alone decides the dock.
  bar->EndDrag(QPoint(300, s.top() + 3));
  EXPECT_EQ(bar->Edge(), BarEdge::Top);
  EXPECT_EQ(bars()[0].Placement, BarPlacement::Top);
  EXPECT_EQ(bar->geometry(), QRect(s.left(), s.top(), s.width(), 21));
  // Its inner edge sizes it.
  EXPECT_EQ(bar->HitTest(QPoint(100, 19)), kHitBottom);
  EXPECT_EQ(bar->HitTest(QPoint(100, 1)), kHitCaption);
  bar->BeginDrag(kHitBottom, QPoint(100, 20));
  bar->EndDrag(QPoint(100, 40));
  // The bottom edge dragged to row 40 of a bar whose top is row 0 gives 41 rows, stored as the
  // dock size.
  EXPECT_EQ(bars()[0].HorzDockSize, 41);
  EXPECT_EQ(bar->height(), 41);
}

// At alpha 10 the ticker's dark colour equals its back colour, so only text and the panel form the
// window shape.
TEST_F(BarWindowTest, AColourKeyedBarKeepsOnlyItsTextAndItsPanel) {
  bars()[0].Alpha = 10;
  TNewsMonitor* bar = CreateNewsMonitor(0);
  EXPECT_EQ(bar->LightStr1->DarkColor(), bar->LightStr1->BackColor());
  // Scroll until text is on screen, then the shape follows it.
  ASSERT_TRUE(PumpUntil([&] { return bar->mask().rectCount() > 4; }, 5000));
  const QRegion mask = bar->mask();
  EXPECT_TRUE(mask.contains(QPoint(bar->width() - 1, bar->height() - 1)));  // the white panel
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  // It moves from anywhere but sizes from its bottom-right corner.
  EXPECT_EQ(bar->HitTest(QPoint(bar->width() - 2, bar->height() - 2)), kHitCaption);  // docked: no sizing there
  bar->ChoosePlacementItem(BarPlacement::Free);
  EXPECT_EQ(bar->HitTest(QPoint(bar->width() - 2, bar->height() - 2)), kHitBottomRight);
  EXPECT_EQ(bar->HitTest(QPoint(1, 1)), kHitCaption);
  // Opaque again: no shape.
  bar->SetAlpha(255);
  // SetAlpha(255) leaves no mask at all.
  EXPECT_TRUE(bar->mask().isEmpty());
}

// Switching to mode 0 doubles the 21-row top bar to 42. The new size reaches the slot and the
// registry, along with the mode.
TEST_F(BarWindowTest, LineModeSwitchScalesSavesAndRedraws) {
  TNewsMonitor* bar = CreateNewsMonitor(1);
  bars()[1].Placement = BarPlacement::Top;
  bar->ChoosePlacementItem(BarPlacement::Top);
  EXPECT_EQ(bar->height(), 21);
  bar->SetLineMode(0);  // two lines
  EXPECT_EQ(bars()[1].HorzDockSize, 42);
  EXPECT_EQ(bar->height(), 42);
  EXPECT_EQ(RegistryInt(1, "HeadLineNewsLineMode_"), 0);
  EXPECT_EQ(RegistryInt(1, "NewsMonitorHorzDockSize"), 42);
}

// The chooser returns {1, 0} for each slide, so the bars leave below the bottom. Both the docked
// and the free bar hide, then come back to their saved geometry.
TEST_F(BarWindowTest, HideAllSlidesEveryVisibleBarAwayAndBack) {
  SetSlideChooser([] { return std::pair{1, 0}; });  // below the bottom
  TNewsMonitor* bar0 = CreateNewsMonitor(0);
  bars()[2].Placement = BarPlacement::Free;
  TNewsMonitor* bar2 = CreateNewsMonitor(2);
  const QRect home0 = bar0->geometry(), home2 = bar2->geometry();
  ToggleBarsOffScreen();
  ASSERT_TRUE(PumpUntil([] { return !SlideRunning(); }));
  EXPECT_TRUE(BarsSlidOff());
  EXPECT_FALSE(bar0->isVisible());
  EXPECT_FALSE(bar2->isVisible());
  EXPECT_TRUE(bar0->SlidHidden());
  // Saving meanwhile keeps the place before the slide.
  SaveBarSettings(2, bars()[2], bar2->Facts(), false);
  EXPECT_EQ(RegistryInt(2, "Top2"), home2.top());
  ToggleBarsOffScreen();
  ASSERT_TRUE(PumpUntil([] { return !SlideRunning(); }));
  EXPECT_FALSE(BarsSlidOff());
  EXPECT_TRUE(bar0->isVisible());
  EXPECT_EQ(bar0->geometry(), home0);
  EXPECT_EQ(bar0->Edge(), BarEdge::Bottom);
  EXPECT_EQ(bar2->geometry(), home2);
}

TEST_F(BarWindowTest, MessagesOfTheBarsTable) {
  TNewsMonitor* bar = CreateNewsMonitor(0);
  // Only the low word of wParam picks the definition: 0x10002 & 0xFFFF is 2.
  platform::SendMessage(bar->Handle(), to_bar::kMarkSeen, 0x10002, 0);  // low word: definition 2
  EXPECT_EQ(NewsList()[2].Seen, 1);
  platform::SendMessage(bar->Handle(), to_bar::kNavigate, 3, 2);  // switch to definition 3
  EXPECT_EQ(bar->DefinitionIndex(), 3);
  EXPECT_EQ(NewsList().CurrentIndex, 3);
  // Next from definition 3 wraps to 0, and the later previous wraps back to 3.
  platform::SendMessage(bar->Handle(), to_bar::kNextDefinition, 0, 0);  // next: round to definition 0
  EXPECT_EQ(bar->DefinitionIndex(), 0);
  platform::SendMessage(bar->Handle(), to_bar::kNavigate, 0, 0);  // previous
  EXPECT_EQ(bar->DefinitionIndex(), 3);
  platform::SendMessage(bar->Handle(), to_bar::kViewerWindow, 4242, 0);
  EXPECT_EQ(bar->ViewerWindow(), 4242u);
  platform::SendMessage(bar->Handle(), to_bar::kNoUpdate, 0, 0);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], SJ("更新された情報はありませんでした。"));
  platform::SendMessage(bar->Handle(), to_bar::kPointerRest, 0, 0);
  EXPECT_TRUE(bar->Bar().Thread->Pause[kPausePointerRest]);
}

TEST_F(BarWindowTest, BarZerosNavigationKeysJumpHeadlinesOrSwitchSites) {
  TNewsMonitor* bar = CreateNewsMonitor(0);
  bar->SetHeadlines({" t ", "a", "b", "c", "d", "      "}, {"", "1", "2", "3", "4", ""});
  TLightStr& t = *bar->LightStr1;
  auto key = [&](int id) { platform::SendMessage(bar->Handle(), platform::WM_HOTKEY, static_cast<platform::WParam>(id), 0); };
  t.SetCurrentLine(2);
  key(3);  // the next headline, drawn at once
  EXPECT_EQ(t.ShowIndex(), 3);
  EXPECT_EQ(bar->DefinitionIndex(), 1);
  key(4);  // back one
  EXPECT_EQ(t.ShowIndex(), 2);
  t.SetCurrentLine(4);  // the second-to-last line: the next site instead
  key(3);
  EXPECT_EQ(bar->DefinitionIndex(), 2);
  key(2);  // previous site
  EXPECT_EQ(bar->DefinitionIndex(), 1);
  key(1);  // next site
  EXPECT_EQ(bar->DefinitionIndex(), 2);
}

// Callbacks are installed for the test, and the returned previous set is put back at the end.
TEST_F(BarWindowTest, AttachedSubsystemsHearTheirMessages) {
  std::vector<HeadlineStarted> started;
  std::vector<std::pair<int, bool>> lists;
  BarAttachments attached;
  attached.headlineStarted = [&](const HeadlineStarted& h) { started.push_back(h); };
  attached.showFoundList = [&](int bar, bool byUser) { lists.emplace_back(bar, byUser); };
  const BarAttachments before = InstallBarAttachments(std::move(attached));
  TNewsMonitor* bar0 = CreateNewsMonitor(0);
  TNewsMonitor* bar1 = CreateNewsMonitor(1);
  for (TNewsMonitor* bar : {bar0, bar1}) bar->SetHeadlines({SJ(" デモ "), SJ("一つ目の見出し"), "  "}, {"", "https://a.example/1", ""});
  auto send = [](TNewsMonitor* bar, uint32_t msg, platform::WParam w, platform::LParam l) {
    platform::SendMessage(bar->Handle(), msg, w, l);
  };
  // Cleared so the counts below include only the sends that follow.
  started.clear();
  // Read-aloud hears bar 0's new headline, with its text, while bar 0 shows.
  send(bar0, to_bar::kHeadlineStarts, 1, 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].bar, 0);
  EXPECT_EQ(started[0].index, 1);
  EXPECT_EQ(started[0].text, SJ("一つ目の見出し"));
  EXPECT_EQ(started[0].definition, bar0->DefinitionIndex());
  EXPECT_FALSE(started[0].roundStart);
  send(bar0, to_bar::kHeadlineStarts, 0, 0);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_TRUE(started[1].roundStart);
  // Not from another bar, not past the lines, not while bar 0 is hidden.
  send(bar1, to_bar::kHeadlineStarts, 1, 0);
  send(bar0, to_bar::kHeadlineStarts, 7, 0);
  bar0->hide();
  send(bar0, to_bar::kHeadlineStarts, 1, 0);
  EXPECT_EQ(started.size(), 2u);
  // The found-URL list: a new find, then the user's request.
  send(bar1, to_bar::kKeywordFound, 0, 0);
  send(bar0, to_bar::kKeywordFound, 0, 1);
  EXPECT_EQ(lists, (std::vector<std::pair<int, bool>>{{1, false}, {0, true}}));
  InstallBarAttachments(before);
}

// ParseDefinition with true reports the bar and whether it is hidden, once while shown and once
// while hidden. With false it reports nothing.
TEST_F(BarWindowTest, UpdatedHeadlinesAndTheScreenSaverAreHeard) {
  std::vector<std::pair<int, bool>> updated;
  int screenSavers = 0;
  BarAttachments attached;
  attached.headlinesUpdated = [&](int bar, bool hidden) { updated.emplace_back(bar, hidden); };
  attached.screenSaverStarted = [&] { ++screenSavers; };
  const BarAttachments before = InstallBarAttachments(std::move(attached));
  std::unique_ptr<THttpCheck> check = test::InstallFastPageCheck();
  TNewsMonitor* bar0 = CreateNewsMonitor(0);
  TNewsMonitor* bar1 = CreateNewsMonitor(1);
  // The patrol is stopped so only the explicit parses below can produce reports.
  check->Stop();  // the patrol asks nothing by itself here
  PatrolBarClient* client1 = check->Patrol().Bar(1).client;
  ASSERT_NE(client1, nullptr);
  // A changed page of the bar's own definition, shown and hidden; a page
  // parsed in the background for the keyword watch is no update of the bar.
  client1->ParseDefinition(bar1->DefinitionIndex(), true);
  bar1->hide();
  client1->ParseDefinition(bar1->DefinitionIndex(), true);
  client1->ParseDefinition(bar1->DefinitionIndex(), false);
  EXPECT_EQ(updated, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}}));
  platform::SendMessage(bar0->Handle(), to_bar::kScreenSaverStart, 0, 0);
  EXPECT_EQ(screenSavers, 1);
  InstallBarAttachments(before);
  SetPageCheck(nullptr);
}

// NewsChange with real bars: which definitions the other open bars hold
// comes from the windows themselves.
struct NewsChangeCase {
  const char* what;
  int from;  // bar 0's definition before the step
  // In the cases, 1 steps forward and 0 back.
  int direction;
  std::vector<std::pair<int, int>> others;  // bar, the definition it shows
  std::vector<int> closed;                  // of those, bars closed again
  // Definitions given Patrol 0, which bar 0 skips.
  std::vector<int> unpatrolled;
  int search;  // a search definition (-1: none)
  // The definition bar 0 should show afterwards, which should also be the list's CurrentIndex.
  int expected;
};

// Lets gtest print a case by its description.
void PrintTo(const NewsChangeCase& c, std::ostream* os) { *os << c.what; }

class NewsChangeOfBars : public BarWindowTest, public ::testing::WithParamInterface<NewsChangeCase> {};

// Appends a copy of definition 3 to make five definitions. It opens the other bars on their
// definitions and closes some again, then steps bar 0 from c.from. For example, "round, skipping
// on both passes" starts at 4 going forward: 0 is unpatrolled, 1 and 2 are held by bars 1 and 3,
// so bar 0 lands on 3.
TEST_P(NewsChangeOfBars, BarZeroStepsToAnAvailablePatrolledSiteTheOthersKeepTheirs) {
  const NewsChangeCase& c = GetParam();
  NewsDefinition extra = NewsList()[3];
  SetFieldText(extra.Title, SJ("ニュース四"));
  NewsList().Append(extra);  // five definitions, all patrolled
  for (int i : c.unpatrolled) NewsList()[i].Patrol = 0;
  if (c.search >= 0) NewsList()[c.search].Category = kCategorySearch;
  for (const auto& [number, definition] : c.others) {
    bars()[number].Definition = definition;
    ASSERT_EQ(CreateNewsMonitor(number)->DefinitionIndex(), definition);
  }
  // Closed after creation, so the closed bar's definition is free again ("a closed bar holds
  // nothing" expects 2).
  for (int number : c.closed) NewsMonitorOf(number)->FormClose();
  TNewsMonitor* bar0 = CreateNewsMonitor(0);
  bar0->ShowDefinition(c.from);
  ASSERT_EQ(NewsList().CurrentIndex, c.from);

  bar0->NewsChange(c.direction);
  EXPECT_EQ(bar0->DefinitionIndex(), c.expected);
  EXPECT_EQ(NewsList().CurrentIndex, c.expected);
  EXPECT_EQ(bar0->ShownDefinition(), c.expected);
  ASSERT_FALSE(bar0->LightStr1->ShowStrings().empty());
  EXPECT_EQ(bar0->LightStr1->ShowStrings()[0],
            " " + FieldText(NewsList()[c.expected].Title) + SJ("（ページはまだありません） "));
  // The other bars show their own definition again, whatever the direction.
  for (const auto& [number, definition] : c.others) {
    TNewsMonitor* other = NewsMonitorOf(number);
    if (!other) continue;
    EXPECT_EQ(other->DefinitionIndex(), definition) << "bar " << number;
    // Stepping another bar keeps its own definition and leaves the list's CurrentIndex on bar 0's
    // choice.
    other->NewsChange(c.direction);
    EXPECT_EQ(other->DefinitionIndex(), definition) << "bar " << number;
    EXPECT_EQ(other->ShownDefinition(), definition) << "bar " << number;
    EXPECT_EQ(NewsList().CurrentIndex, c.expected) << "bar " << number << " moved bar 0";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewsChangeOfBars,
    ::testing::Values(
        NewsChangeCase{"next", 1, 1, {}, {}, {}, -1, 2},
        NewsChangeCase{"past the site another bar shows", 1, 1, {{2, 2}}, {}, {}, -1, 3},
        NewsChangeCase{"back past it", 3, 0, {{2, 2}}, {}, {}, -1, 1},
        NewsChangeCase{"past unpatrolled sites", 1, 1, {}, {}, {2, 3}, -1, 4},
        NewsChangeCase{"round past the end", 4, 1, {}, {}, {}, -1, 0},
        NewsChangeCase{"round past the start", 0, 0, {}, {}, {}, -1, 4},
        NewsChangeCase{"round, skipping on both passes", 4, 1, {{1, 1}, {3, 2}}, {}, {0}, -1, 3},
        NewsChangeCase{"a search definition stays available", 1, 1, {{2, 2}}, {}, {}, 2, 2},
        NewsChangeCase{"a closed bar holds nothing", 1, 1, {{2, 2}}, {2}, {}, -1, 2},
        NewsChangeCase{"only its own site is left", 2, 1, {{1, 1}, {3, 3}, {4, 4}}, {}, {0}, -1, 2},
        NewsChangeCase{"nothing qualifies: the list's current one", 3, 0, {{2, 2}}, {}, {0, 1, 3, 4}, -1, 3}),
    [](const ::testing::TestParamInfo<NewsChangeCase>& info) {
      std::string name;
      // Keeps only alphanumeric characters of the description, since gtest parameter names may
      // hold only letters, digits and underscores.
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// Screen saver start hides the bar, sets its pause and writes the headlines to newssaver.txt. The
// title and blank line are left out, the lines are trimmed of spaces and each ends with CRLF.
TEST_F(BarWindowTest, ScreenSaverHidesTheBarsAndHandsOverTheHeadlines) {
  TNewsMonitor* bar = CreateNewsMonitor(0);
  bar->SetHeadlines({SJ(" デモ "), SJ(" 一つ目 "), SJ("二つ目"), "      "}, {"a", "b", "c", ""});
  platform::SendMessage(bar->Handle(), to_bar::kScreenSaverStart, 0, 0);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(bar->Bar().Thread->Pause[kPauseScreenSaver]);
  EXPECT_EQ(test::ReadFile(platform::JoinPath(platform::SystemFolder(), "newssaver.txt")),
            SJ("一つ目") + "\r\n" + SJ("二つ目") + "\r\n");
  // The end message's wParam 2 becomes the line shown once the bar is visible again.
  platform::SendMessage(bar->Handle(), to_bar::kScreenSaverEnd, 2, 0);
  ASSERT_TRUE(PumpUntil([&] { return bar->isVisible(); }));
  EXPECT_FALSE(bar->Bar().Thread->Pause[kPauseScreenSaver]);
  EXPECT_EQ(bar->LightStr1->ShowIndex(), 2);
}

// Before bar 0 opens, the port reports 0 for it, and after opening its handle. The viewer window
// set through a message reaches the port.
TEST_F(BarWindowTest, TheMainWindowsViewOfTheBars) {
  std::unique_ptr<NewsPort> port = MakeBarsNewsPort();
  EXPECT_TRUE(port->Available());
  EXPECT_EQ(port->Bar(0), 0u);
  port->OpenBar(0);
  ASSERT_NE(NewsMonitorOf(0), nullptr);
  EXPECT_EQ(port->Bar(0), NewsMonitorOf(0)->Handle());
  port->SetBarsEnabled(false);
  EXPECT_FALSE(NewsMonitorOf(0)->isEnabled());
  port->SetBarsEnabled(true);
  platform::SendMessage(NewsMonitorOf(0)->Handle(), to_bar::kViewerWindow, 77, 0);
  EXPECT_EQ(port->CompanionViewerWindow(), 77u);
  port->StartBar0BrowserPause();
  EXPECT_TRUE(NewsMonitorOf(0)->Bar().Thread->Pause[kPauseBrowser]);
  // The browser pause set by the port clears without further calls; the loop waits for that.
  ASSERT_TRUE(PumpUntil([] { return !NewsMonitorOf(0)->Bar().Thread->Pause[kPauseBrowser]; }));
}

}  // namespace
}  // namespace lumetra
