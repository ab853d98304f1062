// The announcement window and the text of its rich-text announcement.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <cstdlib>
#include <QPointer>
#include <QTest>

#include "dialogs/announcement_addresses.h"
#include "dialogs/information_form_ui.h"
#include "dialogs/rtf_text.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "retrieval/announcement_file.h"
#include "support/test_support.h"
#include "window_support.h"

namespace lumetra {
namespace {

// Each case pairs RTF with the words expected from it: the font and colour tables and the {\*...}
// group leave nothing, \par and \line become CR LF, \tab becomes a tab, and escaped braces stay as
// braces. The bytes written as \'82\'a0 come out raw, where the expected text holds SJ("あ").
TEST(RtfText, KeepsTheWordsAndDropsTheTables) {
  struct Case {
    std::string rtf;
    std::string text;
  } cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 MS Gothic;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Hello\\par World}", "Hello\r\nWorld"},
      {"{\\rtf1 a\\'82\\'a0b {\\*\\generator x;}c\\tab d\\{e\\}}", "a" + SJ("あ") + "b c\td{e}"},
      {"{\\rtf1 {\\b bold} and {\\i italic}\\line end}", "bold and italic\r\nend"},
  };
  for (const Case& c : cases) {
    auto text = RtfToText(c.rtf);
    ASSERT_TRUE(text) << c.rtf;
    EXPECT_EQ(*text, c.text) << c.rtf;
  }
  // Text that does not open as RTF gives an empty result instead of being passed through. Input
  // nested 1000 braces deep is refused the same way, so a caller must handle both refusals.
  EXPECT_FALSE(RtfToText("plain text, not RTF"));
  EXPECT_FALSE(RtfToText("{\\rtf1 " + std::string(1000, '{'))) << "nesting beyond reason";
}

// AddressAt is asked about every byte offset of each line. The cases show a scheme matched in
// either case, and an address ending at a blank, a tab, '(' or a double-byte character. UNC and
// drive paths count, a single slash after the scheme is refused, and an address may start right
// after a double-byte character.
TEST(AnnouncementAddresses, FindsTheRunsThatThePointerTurnsIntoAHandOver) {
  // '^' marks the bytes inside an address.
  struct Case {
    std::string line;
    std::string marks;
  } cases[] = {
      {"see http://a.example/x ok", "    ^^^^^^^^^^^^^^^^^^   "},
      {"HTTPS://A.EXAMPLE(1)", "^^^^^^^^^^^^^^^^^   "},
      {"mailto:who@example.jp\tend", "^^^^^^^^^^^^^^^^^^^^^    "},
      {"ftp://f.example/a b", "^^^^^^^^^^^^^^^^^  "},
      {"\\\\server\\share x", "^^^^^^^^^^^^^^  "},
      {"C:\\tmp\\a.txt", "^^^^^^^^^^^^"},
      {"no address: http:/ here", "                       "},
      {"file://x" + SJ("あ") + "y", "^^^^^^^^   "},
      {SJ("ー") + "http://x", "  ^^^^^^^^"},
      // The second byte of "Ｉ" reads as "h": no address starts inside a character.
      {SJ("Ｉ") + "ttp://x", "         "},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.line.size(), c.marks.size()) << c.line;
    for (size_t i = 0; i < c.line.size(); ++i)
      EXPECT_EQ(AddressAt(c.line, i), c.marks[i] == '^') << c.line << " at " << i;
  }
}

class InformationForm : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    // Clears the flag that AnnouncementWindowOpen reports, so a window counted open by an earlier
    // test does not carry over.
    SetAnnouncementWindowOpen(false);
  }
  std::string File(const char* name) { return platform::JoinPath(folder.path(), name); }
  test::TempFolder folder;
};

TEST_F(InformationForm, ShowsTheRichTextsWordsAndKeepsTheUsersEditsOnOk) {
  test::WriteFile(File(kAnnouncementRich64), "x");
  test::WriteFile(File(kAnnouncementRich), "{\\rtf1 Rich words\\par}");
  test::WriteFile(File(kAnnouncementText), "plain");
  test::WriteFile(File(kAnnouncementNews), SJ("ニュース一\r\n"));
  int closed = 0;
  // A QPointer turns null once the form is deleted, which the Esc test relies on; the callback
  // counts how often the window reports closing.
  QPointer<TInformationForm> form = OpenInformationForm(folder.path(), [&] { ++closed; });
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), QStringLiteral(u"Tarvoからのお知らせ"));
  EXPECT_TRUE(AnnouncementWindowOpen());
  EXPECT_EQ(OpenInformationForm(folder.path(), {}), form.data()) << "one window at a time";
  // The readable rich file is shown in preference to the plain one, and its single \par ends up as
  // one newline in the pane.
  EXPECT_EQ(form->MainPane()->toPlainText(), QStringLiteral("Rich words\n"));
  EXPECT_EQ(form->NewsPane()->toPlainText(), QStringLiteral(u"ニュース一\n"));
  EXPECT_TRUE(form->NewsPane()->isHidden());
  // LUMETRA_SCREENSHOT_DIR=DIR saves what the user sees.
  if (const char* dir = std::getenv("LUMETRA_SCREENSHOT_DIR")) {
    // Events are pumped first so the window is laid out and painted before grab() copies it.
    test::Pump();
    form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/information-form.png"));
  }
  // Shift+F6 swaps which of the two panes is shown.
  QTest::keyClick(form, Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_FALSE(form->NewsPane()->isHidden());
  EXPECT_TRUE(form->MainPane()->isHidden());

  form->MainPane()->setPlainText(QStringLiteral(u"直した文"));
  // On OK the edited main pane replaces the plain file in Shift_JIS, the news file is left as
  // written, and the rich file is removed.
  form->Button1Click();
  test::Pump();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(AnnouncementWindowOpen());
  EXPECT_EQ(platform::SjisToUtf8(test::ReadFile(File(kAnnouncementText))), "直した文");
  EXPECT_EQ(platform::SjisToUtf8(test::ReadFile(File(kAnnouncementNews))), "ニュース一\r\n");
  EXPECT_FALSE(platform::FileExists(File(kAnnouncementRich))) << "the edited plain text is shown from now on";
}

TEST_F(InformationForm, EscLeavesTheFilesAndUnreadableRichTextFallsBackToPlain) {
  test::WriteFile(File(kAnnouncementRich64), "x");
  test::WriteFile(File(kAnnouncementRich), "not rich text");
  test::WriteFile(File(kAnnouncementText), "plain");
  int closed = 0;
  QPointer<TInformationForm> form = OpenInformationForm(folder.path(), [&] { ++closed; });
  EXPECT_EQ(form->MainPane()->toPlainText(), QStringLiteral("plain"));
  // The file named by kAnnouncementRich64 is gone as soon as the window opens, even when the rich
  // file cannot be read.
  EXPECT_FALSE(platform::FileExists(File(kAnnouncementRich64)));
  form->MainPane()->setPlainText(QStringLiteral("edited"));
  // Esc closes without writing, so the typed "edited" never reaches the plain file, and the window
  // deletes itself.
  QTest::keyClick(form, Qt::Key_Escape);
  test::Pump();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(test::ReadFile(File(kAnnouncementText)), "plain");
  EXPECT_FALSE(form) << "the window is freed";
}

TEST_F(InformationForm, ThePointerIsAHandOverAnAddressAndTheWindowStaysReachable) {
  test::WriteFile(File(kAnnouncementText), SJ("詳しくは http://maker.example/news を見てください"));
  QPointer<TInformationForm> form = OpenInformationForm(folder.path(), {});
  ASSERT_TRUE(form);
  test::Pump();
  QPlainTextEdit* pane = form->MainPane();
  // Moves the mouse to a column of the first line and returns the pointer shape the viewport then
  // shows.
  auto pointerAt = [&](int column) {
    QTextCursor cursor(pane->document()->firstBlock());
    cursor.setPosition(column);
    const QRect r = pane->cursorRect(cursor);
    // Two pixels right of the caret's left edge puts the point over the character at this column
    // rather than on its border with the one before.
    const QPoint at(r.left() + 2, r.center().y());
    QMouseEvent move(QEvent::MouseMove, at, pane->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(pane->viewport(), &move);
    return pane->viewport()->cursor().shape();
  };
  const int address = pane->toPlainText().indexOf(QStringLiteral("http"));
  EXPECT_EQ(pointerAt(address + 3), Qt::PointingHandCursor);
  EXPECT_EQ(pointerAt(1), Qt::IBeamCursor);
  EXPECT_EQ(pointerAt(address + 27), Qt::IBeamCursor) << "past the address";

  const QRect monitor = form->screen()->geometry();
  // The window is moved 50 pixels past the right edge of its screen; the test expects it brought
  // back with its frame's left edge on the screen's left edge.
  form->move(monitor.right() + 50, monitor.top() + 40);
  test::Pump();
  EXPECT_EQ(form->frameGeometry().left(), monitor.left());
  form->close();
  test::Pump();
}

}  // namespace
}  // namespace lumetra
