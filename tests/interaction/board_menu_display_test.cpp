// The bar's menu on a real (virtual) X display with the boards of the board
// list: "２ちゃんねる" holds one submenu per category in the list's order,
// each with its boards, and choosing a board switches the bar to it.
// LUMETRA_SCREENSHOT_DIR keeps a picture of the open menus (bar-menu-boards.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <cstdlib>
#include <filesystem>

#include "definitions/text_lists.h"
#include "extraction/board_list.h"
#include "interaction/bar_menu_ui.h"
#include "support/display_application.h"
#include "ticker/bar_window_support.h"

namespace lumetra {
namespace {

using test::Pump;

// Converts the UTF-8 literals in this file to QString, so they can be compared with menu captions.
// The definitions themselves are written through SJ.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Returns the captions in menu order with separators left out, so the positions in this list need
// not match the positions in menu->actions().
QStringList Captions(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) out << a->text();
  return out;
}

class BoardMenu : public test::BarWindowTest {
 protected:
  // One display application serves the whole suite. When the display cannot be opened, SetUp skips
  // each test before the bar fixture is set up.
  static void SetUpTestSuite() { screen = std::make_unique<test::DisplayApplication<QApplication>>(); }
  static void TearDownTestSuite() { screen.reset(); }
  void SetUp() override {
    if (!screen->Ok()) GTEST_SKIP() << screen->Problem();
    BarWindowTest::SetUp();
  }
  void TearDown() override {
    // QPointer entries become null if their menu is already deleted, so only live menus are
    // closed. They are closed before the interaction is released.
    for (QMenu* menu : menus)
      if (menu) menu->close();
    interaction.reset();
    BarWindowTest::TearDown();
  }
  // Appends a board definition to the news list under the given category number. The URL uses the
  // list's count before the append, so each added board gets a distinct address.
  void AddBoard(const char* title, int category) {
    NewsDefinition d = DefaultDefinition(0);
    SetFieldText(d.Title, SJ(title));
    SetFieldText(d.Url, "http://bbs.example/" + std::to_string(NewsList().Count) + "/");
    d.Category = kCategoryBoard;
    d.BoardMode = 1;
    d.GroupId = category;
    d.ShowInMenu = 1;
    NewsList().Append(d);
  }

  static inline std::unique_ptr<test::DisplayApplication<QApplication>> screen;
  std::unique_ptr<BarInteraction> interaction = std::make_unique<BarInteraction>();
  std::vector<QPointer<QMenu>> menus;
};

TEST_F(BoardMenu, BoardsAreGroupedByTheirCategoriesAndSwitchTheBar) {
  // The two categories, in menu order. Boards with GroupId 1 belong under the first category and
  // boards with GroupId 2 under the second, which is why the science submenu is looked up at index
  // 1.
  textLists().BoardList = {SJ("ニュース"), SJ("学問")};
  AddBoard("ニュース速報+", 1);
  AddBoard("ニュース速報", 1);
  AddBoard("数学", 2);
  AddBoard("理系全般", 2);
  TNewsMonitor* bar = CreateNewsMonitor(0);
  Pump(200);

  QMenu* menu = ShowBarMenu(*bar, bar->geometry().topLeft() + QPoint(40, -420));
  menus.push_back(menu);
  Pump(100);
  // The boards entry is found by its object name rather than by its caption.
  QAction* boards = menu->findChild<QAction*>(Q("NewsSelectCategory3"));
  ASSERT_NE(boards, nullptr);
  ASSERT_TRUE(boards->isEnabled());
  QMenu* categories = boards->menu();
  ASSERT_NE(categories, nullptr);
  ASSERT_EQ(Captions(categories), (QStringList{Q("ニュース"), Q("学問")}));
  QMenu* science = categories->actions().value(1)->menu();
  ASSERT_NE(science, nullptr);
  EXPECT_TRUE(Captions(science).join('|').contains(Q("数学")));
  EXPECT_TRUE(Captions(science).join('|').contains(Q("理系全般")));

  // Opened one inside the other, as the pointer would.
  menu->setActiveAction(boards);
  // Each submenu is popped up at its parent's right edge, overlapping it by 4 pixels and level
  // with the parent item. This reproduces what hovering would open, and it puts both menus on
  // screen for the picture.
  categories->popup(menu->geometry().topRight() + QPoint(-4, menu->actionGeometry(boards).top()));
  Pump(100);
  categories->setActiveAction(categories->actions().value(1));
  science->popup(categories->geometry().topRight() + QPoint(-4, categories->actionGeometry(categories->actions().value(1)).top()));
  Pump(300);
  // The grabber is looked for two directories above the test executable. Its arguments are the PNG
  // path, then x, y, width and height of the menu and science submenu together, padded by 10
  // pixels, with x and y clamped at 0. A failure reports the grabber's stderr.
  if (const char* dir = std::getenv("LUMETRA_SCREENSHOT_DIR")) {
    const std::filesystem::path grabber =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "grab_screen";
    const QRect area = menu->geometry().united(science->geometry()).adjusted(-10, -10, 10, 10);
    QProcess grab;
    grab.start(QString::fromStdString(grabber.string()),
               {QString::fromLocal8Bit(dir) + "/bar-menu-boards.png", QString::number(std::max(0, area.x())),
                QString::number(std::max(0, area.y())), QString::number(area.width()), QString::number(area.height())});
    EXPECT_TRUE(grab.waitForFinished(20000) && grab.exitCode() == 0) << grab.readAllStandardError().toStdString();
  }

  QAction* mathematics = nullptr;
  for (QAction* a : science->actions())
    if (a->text().contains(Q("数学"))) mathematics = a;
  ASSERT_NE(mathematics, nullptr);
  mathematics->trigger();
  menu->close();
  Pump(100);
  // The title is stored in Shift-JIS. Converting it to UTF-8 shows that the bar's definition index
  // now points at the chosen board.
  EXPECT_EQ(platform::SjisToUtf8(FieldText(NewsList()[bar->DefinitionIndex()].Title)), "数学");
}

}  // namespace
}  // namespace lumetra
