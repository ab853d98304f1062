// Qt's standard buttons and dialogs speak Japanese once the program has
// installed Qt's own Japanese texts, as the program's windows do.
#include "platform/qt_texts_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace lumetra {
namespace {

TEST(QtJapanese, StandardButtonsAndDialogsSpeakJapanese) {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  QApplication application(argc, argv);
  const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm";
  if (!QFileInfo::exists(file))
    GTEST_SKIP() << "qt6-translations-l10n is not installed (no " << file.toStdString()
                 << "); scripts/setup.sh installs it";
  {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes);
    ASSERT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));  // Qt's own, before
  }
  ASSERT_TRUE(platform::InstallQtJapanese());
  EXPECT_TRUE(platform::InstallQtJapanese());
  EXPECT_EQ(application.findChildren<QTranslator*>().size(), 1);  // installed once

  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog);
  QColorDialog colours;
  colours.setOption(QColorDialog::DontUseNativeDialog);
  // The program's message boxes, Qt's button rows, file and colour dialogs.
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral(u"はい(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral(u"いいえ(&N)"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral(u"キャンセル"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral(u"キャンセル"));
  EXPECT_EQ(files.labelText(QFileDialog::FileName), QStringLiteral(u"ファイル名(&N):"));
  EXPECT_EQ(colours.windowTitle(), QStringLiteral(u"色を選択"));
}

}  // namespace
}  // namespace lumetra
