// The real program on a virtual X display, started as a user starts it the
// first time: the set-up wizard comes before the bars; cancelled, it comes
// again at the next start; completed from the keyboard, its choices are
// stored and it does not come again.
#include <gtest/gtest.h>

#include <QThread>

#include "program_on_display.h"

namespace lumetra {
namespace {

using test::ReadFile;
using test::WaitFor;

class FirstStart : public test::ProgramOnDisplay {
 protected:
  void SetUp() override {
    ProgramOnDisplay::SetUp();
    env.remove("LUMETRA_QUIET_START");
  }
  // The wizard's title is Japanese: looked for by its EWMH name.
  bool WizardShown() {
    return !XDo({"search", "--onlyvisible", "--name", "^簡易セットアップ$"}).empty();
  }
  // The keyboard to the wizard.
  void FocusWizard() {
    XDo({"search", "--onlyvisible", "--name", "^簡易セットアップ$", "windowfocus"});
    QThread::msleep(150);
  }
  std::string Settings() { return ReadFile(home / "config/TARVO/Lumetra.reg"); }
};

TEST_F(FirstStart, TheWizardComesUntilItIsCompleted) {
  // First start: the wizard, and no bar while it is open.
  Start();
  ASSERT_TRUE(WaitFor([&] { return WizardShown(); })) << "no set-up wizard";
  EXPECT_TRUE(Window("NewsMonitor").isEmpty());
  // Esc cancels: nothing taken; the program goes on to its bars.
  FocusWizard();
  XDo({"key", "Escape"});
  ASSERT_TRUE(WaitFor([&] { return !Window("NewsMonitor").isEmpty(); })) << "no bar after the wizard";
  Stop();
  EXPECT_EQ(Settings().find("\"MailCheckGo\"=dword:00000001"), std::string::npos);

  // Second start: it comes again; completed from the keyboard this time.
  Start();
  ASSERT_TRUE(WaitFor([&] { return WizardShown(); })) << "the cancelled wizard did not come again";
  FocusWizard();
  for (const char* key : {"alt+n", "alt+n", "alt+n", "alt+e"}) {  // three pages on, then 完了(&E)
    XDo({"key", key});
    QThread::msleep(150);
  }
  ASSERT_TRUE(WaitFor([&] { return !WizardShown(); }, 5000)) << "the wizard did not complete";
  ASSERT_TRUE(WaitFor([&] { return !Window("NewsMonitor").isEmpty(); })) << "no bar after the wizard";
  Stop();
  const std::string stored = Settings();
  EXPECT_NE(QString::fromStdString(stored).indexOf("\"setupq\"=dword:00000001", 0, Qt::CaseInsensitive), -1) << stored;

  // Third start: straight to the bars.
  Start();
  ASSERT_TRUE(WaitFor([&] { return !Window("NewsMonitor").isEmpty(); })) << "no bar";
  QThread::msleep(500);
  EXPECT_TRUE(!WizardShown()) << "the wizard came again";
  Stop();
}

}  // namespace
}  // namespace lumetra
