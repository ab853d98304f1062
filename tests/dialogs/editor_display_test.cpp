// The editors and the export window on a real (virtual) X display with the
// default definitions and colour sets: they fit the screen, no control covers
// another or cuts its caption, and the colour editor's sample shows a changed
// colour. Set LUMETRA_SCREENSHOT_DIR to keep pictures of them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>
#include <cstdlib>

#include "definitions/default_set.h"
#include "dialogs/colour_preview_ui.h"
#include "dialogs/editor_fixture.h"
#include "dialogs/new_color_set_form_ui.h"
#include "dialogs/news_edit_form_ui.h"
#include "dialogs/news_export_form_ui.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "support/display_application.h"
#include "ticker/ticker_preview.h"

namespace lumetra {
namespace {

// Each test skips, instead of failing, when the display application could not start, and then
// loads the default definitions.
class OnDisplay : public test::EditorTest {
 protected:
  // A single display application is shared by all tests in the suite and released after the last
  // one.
  static void SetUpTestSuite() {
    screen = std::make_unique<test::DisplayApplication<QApplication>>();
  }
  static void TearDownTestSuite() { screen.reset(); }
  void SetUp() override {
    if (!screen->Ok()) GTEST_SKIP() << screen->Problem();
    EditorTest::SetUp();
    // More than five definitions are required because the tests address items such as index 2 and
    // rows beyond it.
    ASSERT_TRUE(InstallDefaultDefinitions(NewsList(), LUMETRA_SOURCE_DIR, DefinitionsFile()));
    ASSERT_GT(NewsList().Count, 5);
  }

  static void ShowAndWait(QWidget& window) {
    window.show();
    QElapsedTimer t;
    t.start();
    // Waits up to 5 seconds for the window to be shown and exposed, then keeps pumping until 300
    // ms have passed in total so layout and painting can settle.
    while ((!window.isVisible() || !window.windowHandle() || !window.windowHandle()->isExposed()) &&
           t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  static void Save(QWidget& window, const char* picture) {
    // Pictures are taken only when the environment variable names a folder.
    if (const char* folder = std::getenv("LUMETRA_SCREENSHOT_DIR")) {
      // The shot is taken from the whole screen over the frame geometry, so the window manager's
      // frame is included.
      const QPixmap shot = window.screen()->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                                       window.frameGeometry().width(), window.frameGeometry().height());
      EXPECT_TRUE(shot.save(QString::fromUtf8(folder) + "/" + picture));
    }
  }

  // Controls at any depth (group boxes and panels hold them), compared in
  // the window's coordinates; the list's and the sample's insides are theirs.
  static void CheckNested(QWidget& window, const char* picture) {
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << picture;
    struct Placed {
      QWidget* w;
      QRect rect;
    };
    std::vector<Placed> controls;
    for (QWidget* w : window.findChildren<QWidget*>()) {
      const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QTreeWidget*>(w) ||
                           qobject_cast<QSlider*>(w) || dynamic_cast<ColourSetPreview*>(w);
      if (!control || !w->isVisibleTo(&window)) continue;
      bool inside = false;
      // A control is skipped if any ancestor below the window is a tree or a colour preview.
      for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
        inside = inside || qobject_cast<QTreeWidget*>(p) || dynamic_cast<ColourSetPreview*>(p);
      if (inside) continue;
      // Nested controls have positions relative to their own parents, so each one is mapped into
      // the window's coordinates before comparing.
      const QRect rect(w->mapTo(&window, QPoint(0, 0)), w->size());
      controls.push_back({w, rect});
      EXPECT_TRUE(window.rect().contains(rect)) << w->objectName().toStdString();
      if (auto* button = qobject_cast<QPushButton*>(w)) {
        const QString caption = QString(button->text()).remove('&');
        // The '&' marking a shortcut is not drawn, so it is stripped; the caption needs its
        // advance width plus 8 pixels.
        EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(caption) + 8) << caption.toStdString();
      } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
        EXPECT_GE(w->width(), w->sizeHint().width())
            << "caption cut: " << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                            : qobject_cast<QAbstractButton*>(w)->text())
                                      .toStdString();
        // Unlike Check, the nested check also requires the full hinted height.
        EXPECT_GE(w->height(), w->sizeHint().height()) << w->objectName().toStdString();
      }
    }
    // Every pair is compared once, and an overlap reports both object names.
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(controls[i].rect.intersects(controls[j].rect))
            << controls[i].w->objectName().toStdString() << " / " << controls[j].w->objectName().toStdString();
    Save(window, picture);
  }

  // Only visible direct children are taken, so their geometry is already in the window's
  // coordinates; combo boxes count here, while sliders and the sample do not.
  static void Check(QWidget& window, const char* picture) {
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << picture;
    std::vector<QWidget*> controls;
    for (QWidget* w : window.findChildren<QWidget*>()) {
      const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QTreeWidget*>(w);
      if (!control || !w->isVisible() || w->parentWidget() != &window) continue;
      controls.push_back(w);
      EXPECT_TRUE(window.rect().contains(w->geometry())) << w->objectName().toStdString();
      // A push button's hint has a style minimum; its caption is what must fit.
      if (auto* button = qobject_cast<QPushButton*>(w)) {
        const QString caption = QString(button->text()).remove('&');
        EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(caption) + 8) << caption.toStdString();
      } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
        EXPECT_GE(w->width(), w->sizeHint().width())
            << "caption cut: " << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                            : qobject_cast<QAbstractButton*>(w)->text())
                                      .toStdString();
      }
    }
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
            << controls[i]->objectName().toStdString() << " / " << controls[j]->objectName().toStdString();
    Save(window, picture);
  }

  // An inline static member lets the suite-wide application be defined inside the class.
  static inline std::unique_ptr<test::DisplayApplication<QApplication>> screen;
};

TEST_F(OnDisplay, TheEditorFitsAndShowsEveryControlWhole) {
  existing = {0};
  // With bar 0 existing, the list's current index of 1 opens the editor on a definition other than
  // the first.
  NewsList().CurrentIndex = 1;
  TNewsEditForm form(0);
  ShowAndWait(form);
  Check(form, "definition-editor.png");
  form.reject();
}

TEST_F(OnDisplay, AnEditorOnAPlugInDefinitionShowsFurtherAnalysis) {
  // Marking item 2 as a plug-in definition and making it current makes the editor show its plug-in
  // layout.
  NewsList().Item(2).PluginDefinition = 1;
  existing = {0};
  NewsList().CurrentIndex = 2;
  TNewsEditForm form(0);
  ShowAndWait(form);
  Check(form, "definition-editor-plugin.png");
  form.reject();
}

// What the user sees when the editor refuses input: the field keeps the
// focus, shows a red ground on the screen, and OK leaves the window open.
TEST_F(OnDisplay, TheEditorRefusesABadNumberAndOkWithoutAnAddressVisibly) {
  existing = {0};
  std::vector<std::string> told;
  // Each prompt's text is recorded and answered with Ok instead of opening a box; the earlier
  // handler is put back at the end.
  platform::PromptHandler previous = platform::SetPromptHandler([&](const platform::PromptRequest& r) {
    told.push_back(platform::SjisToUtf8(r.text));
    return platform::PromptAnswer::Ok;
  });
  TNewsEditForm form(0);
  ShowAndWait(form);
  // Clicks and focus checks need the form to be the active window, so this waits up to 3 seconds
  // for activation.
  form.activateWindow();
  QElapsedTimer t;
  t.start();
  while (QApplication::activeWindow() != &form && t.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  auto* minChars = form.findChild<QLineEdit*>("MinChars");
  auto* title = form.findChild<QLineEdit*>("Title");
  auto* url = form.findChild<QLineEdit*>("Url");
  auto settle = [] {
    QElapsedTimer w;
    w.start();
    while (w.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  // The ground of a field on the screen, away from its text and frame.
  auto ground = [&form](QLineEdit* edit) {
    // The pixel sits 6 pixels from the right edge at mid-height.
    const QPoint at = edit->mapToGlobal(QPoint(edit->width() - 6, edit->height() / 2));
    return QColor(form.screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0));
  };
  // A colour is reddish when red is above 200 and exceeds green by more than 30; for example,
  // (255, 200, 200) qualifies, (200, 30, 40) does not.
  auto reddish = [](const QColor& c) { return c.red() > 200 && c.red() - c.green() > 30; };
  // The starting value is kept to show that the refused 300 is never stored.
  const int minimum = NewsList().Item(form.SelectedRows().front()).MinChars;

  QTest::mouseClick(minChars, Qt::LeftButton);
  minChars->selectAll();
  // 300 lies outside the 0 to 255 range the prompt names.
  QTest::keyClicks(minChars, "300");
  QTest::mouseClick(title, Qt::LeftButton);  // leaving the field
  settle();
  EXPECT_EQ(QApplication::focusWidget(), minChars);
  EXPECT_TRUE(reddish(ground(minChars))) << ground(minChars).name().toStdString();
  EXPECT_FALSE(reddish(ground(title)));
  EXPECT_EQ(NewsList().Item(form.SelectedRows().front()).MinChars, minimum);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "最小取得文字数には 0 から 255 までの整数を入力してください。");
  QTest::keyClicks(minChars, "12");  // the refused text was left selected
  QTest::keyClick(minChars, Qt::Key_Tab);
  settle();
  // Tab leaves the field with a valid value, so 12 is stored and the red ground goes away.
  EXPECT_EQ(NewsList().Item(form.SelectedRows().front()).MinChars, 12);
  EXPECT_FALSE(reddish(ground(minChars)));

  // New adds a definition without an address and selects it.
  QTest::mouseClick(form.findChild<QPushButton*>("New"), Qt::LeftButton);
  const int added = form.SelectedRows().front();
  // Moving the selection to row 0 before OK shows that a refused OK brings the selection back to
  // the added row and puts the focus in Url.
  form.findChild<QTreeWidget*>("List")->setCurrentItem(form.findChild<QTreeWidget*>("List")->topLevelItem(0));
  QTest::mouseClick(form.findChild<QPushButton*>("Ok"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.SelectedRows(), std::vector<int>{added});
  EXPECT_EQ(QApplication::focusWidget(), url);
  EXPECT_TRUE(reddish(ground(url)));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[1].find("のヘッドラインニュースＵＲＬが空です。"), std::string::npos);
  Save(form, "definition-editor-refused.png");
  form.reject();
  platform::SetPromptHandler(std::move(previous));
}

TEST_F(OnDisplay, TheExportWindowFits) {
  TNewsExportForm window(0);
  ShowAndWait(window);
  Check(window, "definition-export.png");
}

// The colour editor on bar 0's metallic set, then the sample on the screen
// before and after the simple set's background colour is changed.
TEST_F(OnDisplay, TheColourEditorFitsAndItsSampleShowsAChangedColour) {
  ColourList().BuildPresetColourSets();
  // Bar 0 is given colour set 14, so the colour editor opens on that set.
  bars()[0].ColourSet = 14;
  std::optional<uint32_t> chosen;
  // The stub answers whatever `chosen` holds; while it is empty the dialog counts as cancelled.
  const ColourChooser previous = SetColourChooser([&](QWidget*, uint32_t, const QString&) { return chosen; });
  TNewColorSetForm form(0);
  ShowAndWait(form);
  CheckNested(form, "colour-editor.png");
  // Room for a window manager's frame on a 1024 x 768 screen.
  EXPECT_LE(form.width(), 1000);
  EXPECT_LE(form.height(), 720);

  auto* list = form.findChild<QTreeWidget*>("List");
  ASSERT_NE(list, nullptr);
  list->setCurrentItem(list->topLevelItem(5));  // "Tarvoポップアップ標準色": simple, one background colour
  ASSERT_EQ(form.Session().Editing(), 5);
  TickerPreview& sample = form.Preview().Preview();
  auto onScreen = [&] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A pixel 2 points inside the sample's top-left corner is read from the screen after 200 ms of
    // painting.
    const QPoint at = sample.mapToGlobal(QPoint(2, 2));
    return QColor(form.screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0));
  };
  EXPECT_EQ(onScreen(), QColor(0, 128, 128));
  // The next pick of the background colour will answer with this value.
  chosen = Rgb(200, 30, 40);
  form.findChild<QPushButton*>("PickBackLit")->click();
  EXPECT_EQ(onScreen(), QColor(200, 30, 40));
  // The edited set in the session holds the picked colour, not only the sample on the screen.
  EXPECT_EQ(uint32_t{form.Session().Edited().BackLit}, Rgb(200, 30, 40));
  form.reject();
  SetColourChooser(previous);
}

}  // namespace
}  // namespace lumetra
