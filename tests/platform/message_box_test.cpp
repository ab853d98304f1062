// The message boxes behind the prompt interface: Enter gives the answer the
// caller named as the default (a delete question defaults to No).
#include "platform/message_box_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/user_prompt.h"

namespace lumetra {
namespace {

// A QApplication is built only when none exists, so the test runs the same alone or after other
// tests. The static argc and argv outlive the application, as Qt requires.
TEST(MessageBoxPrompts, EnterGivesTheRequestedDefaultAnswer) {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  std::unique_ptr<QApplication> own;
  if (!QApplication::instance()) own = std::make_unique<QApplication>(argc, argv);
  // SetPromptHandler hands back the handler it replaces. The test clears it here and restores it
  // at the end, so other tests keep theirs, and InstallMessageBoxPrompts sends ShowPrompt to real
  // message boxes.
  platform::PromptHandler before = platform::SetPromptHandler({});
  platform::InstallMessageBoxPrompts();
  struct Case {
    platform::PromptButtons buttons;
    platform::PromptAnswer preferred;
  } cases[] = {
      {platform::PromptButtons::YesNo, platform::PromptAnswer::No},
      {platform::PromptButtons::YesNo, platform::PromptAnswer::Yes},
      {platform::PromptButtons::YesNoCancel, platform::PromptAnswer::Cancel},
      {platform::PromptButtons::OkCancel, platform::PromptAnswer::Cancel},
  };
  for (const Case& c : cases) {
    // ShowPrompt blocks in the box's own event loop, so Return is queued 50 ms ahead to reach
    // whichever box is visible. Each answer must equal the requested default, for example No for
    // the first Yes/No case.
    QTimer::singleShot(50, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(platform::ShowPrompt({"?", c.buttons, platform::PromptIcon::Question, c.preferred, {}}), c.preferred);
  }
  platform::SetPromptHandler(std::move(before));
}

}  // namespace
}  // namespace lumetra
