// The options dialog in the running main window: opened as the tray opens
// it, a new interval applied restarts bar 0's waiting patrol with it, and a
// second request only brings the open dialog forward.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "app/main_window.h"
#include "core/app_state.h"
#include "core/bar_table.h"
#include "definitions/news_definition.h"
#include "dialogs/option_set_ui.h"
#include "platform/file_io.h"
#include "platform/process_launcher.h"
#include "platform/registry.h"
#include "platform/user_prompt.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

// Returns the first visible TOptionSet among the top-level widgets, or nullptr when none is
// visible, so a closed or hidden dialog counts as gone.
TOptionSet* OpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<TOptionSet*>(w); d && d->isVisible()) return d;
  return nullptr;
}

TEST(OptionsInTheProgram, ANewIntervalRestartsBar0sPatrolWithIt) {
  // QApplication keeps references to argc and argv, so they are static; the instance is made only
  // once per process.
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  if (!QApplication::instance()) new QApplication(argc, argv);
  // A fresh state and an empty current-user store, so settings left by earlier tests cannot change
  // the interval.
  app() = AppState{};
  platform::RegistryStore::For(platform::RootKey::CurrentUser).Clear();
  // Every launch is reported as handled, so nothing starts; the previous interceptor is put back
  // at the end.
  auto launches = platform::SetLaunchInterceptor([](const platform::LaunchRecord&) { return true; });
  auto previousPrompt = platform::SetPromptHandler([](const platform::PromptRequest&) {
    return platform::PromptAnswer::Ok;
  });

  test::TempFolder data;
  test::WriteFile(data / "page.html", "<html><a href=\"x\">a headline</a>\n");
  TIPlist5 list;
  NewsDefinition d = DefaultDefinition(0);
  SetFieldText(d.Url, "file://" + data / "page.html");
  SetFieldText(d.Title, "page");
  list.Append(d);
  ASSERT_TRUE(list.SaveDefinitions(data / "NewsUrl.USR"));

  {
    TChirpels window({data.path(), {}});
    // The .dat file shows the first round fetched the page. Not busy with the timer active shows
    // the patrol is now waiting for its next round.
    ASSERT_TRUE(test::WaitUntil([&] {
      return window.PageCheck() && platform::FileExists(data / "News/page.dat") && !window.PageCheck()->Busy() &&
             window.PageCheck()->Patrol().PatrolTimerActive(0);
    })) << "bar 0's first round did not end";
    PatrolScheduler& patrol = window.PageCheck()->Patrol();
    // PatrolInterval is in minutes and the timer in milliseconds: 5 minutes is 300000.
    ASSERT_EQ(patrol.PatrolTimerInterval(0), bars()[0].PatrolInterval * 60000);

    window.Ports().dialogs->OpenOptions(0);
    TOptionSet* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    window.Ports().dialogs->OpenOptions(0);  // the same dialog, brought forward
    int open = 0;
    // Each visible TOptionSet adds the bool true, that is 1.
    for (QWidget* w : QApplication::topLevelWidgets()) open += dynamic_cast<TOptionSet*>(w) && w->isVisible();
    EXPECT_EQ(open, 1);

    // The new value always differs from the current one: 7 becomes 9, anything else becomes 7.
    const int minutes = bars()[0].PatrolInterval == 7 ? 9 : 7;
    dialog->findChild<QLineEdit*>("HeadLineNewsInterval")->setText(QString::number(minutes));
    // Apply alone must store the value and restart the timer; this is checked before Ok closes the
    // dialog.
    dialog->Apply();
    EXPECT_EQ(bars()[0].PatrolInterval, minutes);
    EXPECT_TRUE(patrol.PatrolTimerActive(0));
    EXPECT_EQ(patrol.PatrolTimerInterval(0), minutes * 60000);
    dialog->Ok();
    // Gives the event loop time to carry out the close before the dialog is looked for again.
    test::RunEventsFor(50);
    EXPECT_EQ(OpenDialog(), nullptr);
    window.FormClose();
  }
  platform::SetPromptHandler(std::move(previousPrompt));
  platform::SetLaunchInterceptor(std::move(launches));
}

}  // namespace
}  // namespace lumetra
