// The options dialog, the set-up wizard and the small dialogs on a real
// (virtual, 1024 x 768) X display: every page fits the screen, no control
// covers another, and no caption is cut. Set LUMETRA_SCREENSHOT_DIR to keep
// a picture of each page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWindow>
#include <cstdlib>
#include <map>

#include "core/settings.h"
#include "definitions/fixture.h"
#include "dialogs/about_box_ui.h"
#include "dialogs/line_edit_ui.h"
#include "dialogs/opacity_dialog_ui.h"
#include "dialogs/option_set_ui.h"
#include "dialogs/setup_wizard_ui.h"
#include "mail/mail_files.h"
#include "platform/registry.h"
#include "support/display_application.h"

namespace lumetra {
namespace {

class OptionsOnDisplay : public test::DataFolderTest {
 protected:
  // One display application serves the whole suite. It is dropped only after the last test.
  static void SetUpTestSuite() { screen = std::make_unique<test::DisplayApplication<QApplication>>(); }
  static void TearDownTestSuite() { screen.reset(); }
  void SetUp() override {
    // When the display could not be started, each test is skipped and the reason is printed
    // instead of a failure.
    if (!screen->Ok()) GTEST_SKIP() << screen->Problem();
    DataFolderTest::SetUp();
    platform::RegistryStore::For(platform::RootKey::CurrentUser).Clear();
    settings() = Settings(program);
    MailAccounts() = TIPlist4();
    OptionsReadWrite(0);
  }

  // Events are polled for up to 5000 ms until the window is shown and its native window is
  // exposed; after that time it goes on regardless. A further 300 ms lets layout and painting
  // finish before any geometry is read.
  static void ShowAndWait(QWidget& window) {
    window.show();
    QElapsedTimer t;
    t.start();
    while ((!window.isVisible() || !window.windowHandle() || !window.windowHandle()->isExposed()) &&
           t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Settle(300);
  }
  static void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // Only these kinds take part in the overlap and caption checks. Containers such as group boxes
  // and stacked pages are left out.
  static bool IsControl(QWidget* w) {
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QTreeWidget*>(w) || qobject_cast<QSlider*>(w) ||
           qobject_cast<QListWidget*>(w);
  }

  // The window lies on the screen; among the visible controls of each parent
  // none covers another, each lies inside its parent, and no caption is cut.
  static void Check(QWidget& window, const QString& picture) {
    SCOPED_TRACE(picture.toStdString());
    // The whole frame, title bar included, must fit inside the screen's available area.
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    std::map<QWidget*, std::vector<QWidget*>> byParent;
    for (QWidget* w : window.findChildren<QWidget*>()) {
      // A control counts only when it and all its ancestors are visible. The children of item
      // views and combo boxes are skipped because those widgets lay out their own insides.
      if (!IsControl(w) || !w->isVisibleTo(&window) || !w->isVisible()) continue;
      // The tree's and the list's own inner widgets are theirs to arrange.
      if (qobject_cast<QAbstractItemView*>(w->parentWidget()) || !w->parentWidget()->isVisible()) continue;
      if (qobject_cast<QComboBox*>(w->parentWidget())) continue;
      byParent[w->parentWidget()].push_back(w);
      const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
      EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name.toStdString();
      // A push button must be at least as wide as its caption, measured without the '&' mnemonic,
      // plus 8 pixels. Non-wrapping labels with text and other buttons must be at least as wide as
      // their size hint.
      if (auto* button = qobject_cast<QPushButton*>(w)) {
        const QString caption = QString(button->text()).remove('&');
        EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(caption) + 8) << caption.toStdString();
      } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty() && !label->wordWrap()) {
        EXPECT_GE(w->width(), w->sizeHint().width()) << "caption cut: " << label->text().toStdString();
      } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
        EXPECT_GE(w->width(), w->sizeHint().width()) << "caption cut: " << box->text().toStdString();
      }
    }
    // Only controls with the same parent are compared, pair by pair, so widgets on different pages
    // or in different group boxes never count as covering each other.
    for (const auto& [parent, controls] : byParent)
      for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
          EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
              << controls[i]->objectName().toStdString() << " / " << controls[j]->objectName().toStdString() << " ("
              << controls[i]->metaObject()->className() << " " << controls[j]->metaObject()->className() << ")";
    if (const char* folder = std::getenv("LUMETRA_SCREENSHOT_DIR")) {
      const QRect frame = window.frameGeometry();
      // The frame is grabbed from screen coordinates, so the picture includes the window
      // decorations.
      const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      EXPECT_TRUE(shot.save(QString::fromUtf8(folder) + "/" + picture));
    }
  }

  static inline std::unique_ptr<test::DisplayApplication<QApplication>> screen;
};

TEST_F(OptionsOnDisplay, EveryPageOfTheOptionsDialogFits) {
  TOptionSet dialog(0, OptionSetContext{});
  ShowAndWait(dialog);
  for (int page = 0; page < kOptionPageCount; ++page) {
    dialog.ShowPage(page);
    // Page 0 gets a longer settle than the others. The picture name pads the page to two digits,
    // so page 3 becomes options-03.png.
    Settle(page == 0 ? 100 : 60);
    Check(dialog, QStringLiteral("options-%1.png").arg(page, 2, 10, QChar('0')));
  }
  dialog.Cancel();
}

TEST_F(OptionsOnDisplay, TheWizardAndTheSmallDialogsFit) {
  {
    TSetUpWizerdFrom wizard;
    ShowAndWait(wizard);
    for (int page = 0; page < 4; ++page) {
      wizard.ShowPageIndex(page);
      Settle(60);
      // On each of the four wizard pages, Finish shows only on the last page and Back is enabled
      // on every page but the first.
      EXPECT_EQ(wizard.FinishButton->isVisible(), page == 3);
      EXPECT_EQ(wizard.BackButton->isEnabled(), page > 0);
      Check(wizard, QStringLiteral("setup-wizard-%1.png").arg(page));
    }
    wizard.reject();
  }
  {
    int opacity = 200;
    // The form is given a reference to opacity, starting at 200, and no preview callback.
    TAlphaChangeForm form(opacity, {});
    ShowAndWait(form);
    Check(form, QStringLiteral("opacity.png"));
    form.reject();
  }
  {
    TLineEdit input;
    input.setWindowTitle(QString::fromUtf8("パスワードの再設定"));
    input.UseMaskedEdit('*');
    ShowAndWait(input);
    Check(input, QStringLiteral("line-input.png"));
    input.reject();
  }
  {
    TAboutBox about({"1.0.0", QIcon()});
    ShowAndWait(about);
    Check(about, QStringLiteral("about.png"));
    about.close();
  }
}

}  // namespace
}  // namespace lumetra
