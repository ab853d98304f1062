// The opacity dialog and the one-line input, driven with keys and clicks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <vector>

#include "core/small_dialogs.h"
#include "dialogs/line_edit_ui.h"
#include "dialogs/opacity_dialog_ui.h"
#include "dialogs/opacity_steps.h"
#include "dialogs/window_support.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

TEST(OpacityDialog, PreviewsOnTheWindowAndOnlyOkKeepsTheChoice) {
  test::EnsureApplication();
  // Each case gives the start opacity, the slider step it should start at, the step it is moved
  // to, OK or Esc, and the opacity the variable must hold afterwards.
  struct Case {
    const char* name;
    int opacity;
    int startPosition;
    int movedTo;
    bool ok;  // else Esc
    int kept;
  } cases[] = {
      {"12 starts at the lowest step; Esc puts 12 back", 12, 0, 10, false, 12},
      {"OK keeps the step's opacity", 255, 19, 3, true, 100},
      {"OK at the lowest step keeps 10", 200, 9, 0, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int variable = c.opacity;
    std::vector<int> shown;
    // Every opacity the dialog previews is recorded, so the checks can see the value shown at once
    // on the window and the value it ends with.
    TAlphaChangeForm dialog(variable, [&shown](int opacity) { shown.push_back(opacity); });
    dialog.show();
    EXPECT_EQ(dialog.TrackBar1->value(), c.startPosition);
    dialog.TrackBar1->setValue(c.movedTo);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), OpacityAt(c.movedTo));  // seen at once
    if (c.ok)
      dialog.OkButton->click();
    else
      QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(variable, c.kept);
    // After Esc, the last preview is the original opacity, so the window gets back what the
    // variable still holds.
    EXPECT_EQ(shown.back(), c.kept);  // the window keeps the variable's opacity
  }
}

TEST(LineInput, EscLeavesTheTextAndEnterConfirmsTheChosenControl) {
  test::EnsureApplication();
  {
    TLineEdit dialog;
    dialog.SharedText = "old";
    dialog.show();
    EXPECT_EQ(dialog.Edit1->text(), "old");
    dialog.Edit1->setText("new");
    // Esc on the field closes the dialog without confirming, and SharedText keeps "old" although
    // the field showed "new".
    QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Confirmed, 0);
    EXPECT_EQ(dialog.SharedText, "old");
  }
  {
    TLineEdit dialog;
    // SharedText is given and checked in the SJ form, while the widget takes the same words as
    // Unicode.
    dialog.SharedText = SJ("古い");
    dialog.UseMaskedEdit('*');
    dialog.show();
    EXPECT_TRUE(dialog.MaskEdit1->isVisible());
    EXPECT_FALSE(dialog.Edit1->isVisible());
    EXPECT_EQ(dialog.MaskEdit1->echoMode(), QLineEdit::Password);
    dialog.MaskEdit1->setText(QString::fromUtf8("新しい"));
    QTest::keyClick(dialog.MaskEdit1, Qt::Key_Return);
    EXPECT_EQ(dialog.Confirmed, 1);
    EXPECT_EQ(dialog.SharedText, SJ("新しい"));
  }
  // Through the request the mail check uses: the answer, or nothing.
  LineInputRequest request;
  request.caption = SJ("パスワードの再設定");
  request.text = "secret";
  request.kind = LineInputKind::Masked;
  for (bool confirm : {true, false}) {
    // RunLineInput runs a modal dialog. The zero-delay timer fires inside that dialog's event
    // loop, finds it as the active modal widget, types into the masked field and answers.
    QTimer::singleShot(0, [confirm] {
      auto* dialog = dynamic_cast<TLineEdit*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("パスワードの再設定"));
      dialog->MaskEdit1->setText("changed");
      if (confirm)
        dialog->OkButton->click();
      else
        dialog->CancelButton->click();
    });
    const std::optional<std::string> answer = RunLineInput(request);
    // OK returns the typed text, and Cancel returns nothing at all, not the starting text.
    EXPECT_EQ(answer, confirm ? std::optional<std::string>("changed") : std::nullopt);
  }
}

}  // namespace
}  // namespace lumetra
