// The main window's deferred start-up makes the page-check window and starts
// bar 0's patrol; the shutdown stops it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "core/app_state.h"
#include "app/main_window.h"
#include "core/messages.h"
#include "dialogs/information_form_ui.h"
#include "retrieval/headline_store.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "platform/process_launcher.h"
#include "platform/registry.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

// The real main window in this process: a fresh state, nothing launched,
// every message box answered and kept (UTF-8).
class PageCheckAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name};
    if (!QApplication::instance()) new QApplication(argc, argv);
    app() = AppState{};
    platform::RegistryStore::For(platform::RootKey::CurrentUser).Clear();
    launches_ = platform::SetLaunchInterceptor([](const platform::LaunchRecord&) { return true; });
    // Each prompt is converted from Shift-JIS to UTF-8, kept in prompts and answered Ok, so no box
    // waits for a user.
    previousPrompt_ = platform::SetPromptHandler([this](const platform::PromptRequest& r) {
      prompts.push_back(platform::SjisToUtf8(r.text));
      return platform::PromptAnswer::Ok;
    });
  }
  void TearDown() override {
    // Restores the handlers in the reverse order of SetUp.
    platform::SetPromptHandler(std::move(previousPrompt_));
    platform::SetLaunchInterceptor(std::move(launches_));
  }

  // Holds the UTF-8 text of every message box shown, so tests compare it with UTF-8 literals.
  std::vector<std::string> prompts;

 private:
  platform::LaunchInterceptor launches_;
  platform::PromptHandler previousPrompt_;
};

TEST_F(PageCheckAtStart, TheDeferredStartUpPatrolsBar0AndTheShutdownStopsIt) {

  // Two local pages, so the patrol needs no network.
  test::TempFolder data;
  // DefaultDefinition(list.Count) gives the first page index 0 and the second index 1.
  TIPlist5 list;
  for (const char* page : {"first", "second"}) {
    test::WriteFile(data / (std::string(page) + ".html"), std::string("<html><a href=\"x\">") + page + " headline</a>\n");
    NewsDefinition d = DefaultDefinition(list.Count);
    SetFieldText(d.Url, "file://" + data / (std::string(page) + ".html"));
    SetFieldText(d.Title, page);
    list.Append(d);
  }
  ASSERT_TRUE(list.SaveDefinitions(data / "NewsUrl.USR"));

  {
    TChirpels window({data.path(), {}});
    // Right after construction there is no page-check window yet, because start-up is deferred to
    // the event loop.
    EXPECT_EQ(window.PageCheck(), nullptr);
    EXPECT_FALSE(window.Ports().news->PageCheckExists());
    // Both .dat files appear only after the first round of bar 0 has fetched both pages.
    ASSERT_TRUE(test::WaitUntil([&] {
      return platform::FileExists(data / "News/first.dat") && platform::FileExists(data / "News/second.dat");
    })) << "bar 0's first round did not fetch the pages";
    ASSERT_NE(window.PageCheck(), nullptr);
    EXPECT_TRUE(window.Ports().news->PageCheckExists());
    EXPECT_TRUE(window.PageCheck()->Patrol().Bar(0).exists);
    // The first item counts as new after its first fetch.
    EXPECT_EQ(NewsList().Item(0).HasNew, 1);
    EXPECT_TRUE(prompts.empty());

    window.FormClose();
    // The page-check object is still reachable after FormClose, so the test can check that it
    // stopped and that its timers are off.
    EXPECT_TRUE(window.PageCheck()->Stopped());
    EXPECT_FALSE(window.PageCheck()->Busy());
    EXPECT_FALSE(window.PageCheck()->Patrol().PatrolTimerActive(0));
    EXPECT_FALSE(window.Ports().news->Bar0FetchTimerEnabled());
  }
}

// The page-check window's 1028 in the running program: the announcement
// file is installed and its window opens; a second 1028 while it is open
// changes nothing; closing it puts the announcement news on bar 0. A file
// without its end installs nothing and bar 0 says so.
TEST_F(PageCheckAtStart, TheAnnouncementMessageInstallsTheSetAndBar0ShowsItsNews) {
  test::TempFolder data;
  test::WriteFile(data / "own.html", "<html><a href=\"x\">own headline</a>\n");
  auto site = [&](const char* title, const std::string& url) {
    NewsDefinition d = DefaultDefinition(0);
    SetFieldText(d.Url, url);
    SetFieldText(d.Title, title);
    return d;
  };
  TIPlist5 list;
  list.Append(site("own", "file://" + data / "own.html"));
  ASSERT_TRUE(list.SaveDefinitions(data / "NewsUrl.USR"));
  // The server's set: the user's site and a new one.
  TIPlist5 offered = list;
  offered.Append(site("offered", "http://offered.example/"));
  ASSERT_TRUE(offered.SaveDefinitions(data / "offered.nu2"));
  const std::string set = QByteArray::fromStdString(test::ReadFile(data / "offered.nu2")).toBase64().toStdString();
  // Each section of the announcement ends with End:, and the file closes with All End: and All
  // End2:.
  const std::string announcement = "Latest: 2026/12/1 9:00\r\nInfomation:\r\n" + SJ("定義を新しくしました") +
                                   "\r\nEnd:\r\nInfomation News:\r\n<a href=\"http://maker.example/1.html\">" +
                                   SJ("お知らせの見出しです") + "</a>" +
                                   "\r\nEnd:\r\nNewsUrl:\r\n" + set + "\r\nAll End:\r\nAll End2:\r\n";
  {
    TChirpels window({data.path(), {}});
    // Waits until bar 0 exists and the first round is over, so the update message does not arrive
    // in the middle of a round.
    ASSERT_TRUE(test::WaitUntil([&] { return window.PageCheck() && window.PageCheck()->Patrol().Bar(0).exists; }));
    ASSERT_TRUE(test::WaitUntil([&] { return !window.PageCheck()->Busy(); }));
    auto openForms = [] {
      int n = 0;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("InformationForm") && w->isVisible()) ++n;
      return n;
    };
    // The announcement file must be written before the message is posted, because the message
    // handler reads it.
    test::WriteFile(data / "newsurl.dat", announcement);
    platform::PostMessage(window.PageCheck()->Handle(), to_page_check::kDefinitionUpdate, 0, 0);
    // One open InformationForm shows that the set was installed.
    ASSERT_TRUE(test::WaitUntil([&] { return openForms() == 1; }));
    EXPECT_EQ(NewsList().Count, 2);
    EXPECT_EQ(FieldText(NewsList()[1].Title), "offered");
    // The installed set must also be saved to NewsUrl.USR, not only held in memory.
    TIPlist5 saved;
    ASSERT_TRUE(saved.LoadDefinitions(data / "NewsUrl.USR"));
    EXPECT_EQ(saved.Count, 2);

    // Again while the window is open: nothing happens.
    NewsList().DeleteDefinition(1);
    platform::PostMessage(window.PageCheck()->Handle(), to_page_check::kDefinitionUpdate, 0, 0);
    // Gives the second message 200 ms to be handled, if it were going to be.
    test::RunEventsFor(200);
    EXPECT_EQ(NewsList().Count, 1);
    EXPECT_EQ(openForms(), 1);

    // Closing the form is what puts the announcement news on bar 0.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("InformationForm") && w->isVisible()) w->close();
    ASSERT_TRUE(test::WaitUntil([&] {
      for (const std::string& line : barHeadlines(0).Lines)
        if (line.find(SJ("お知らせの見出しです")) != std::string::npos) return true;
      return false;
    })) << "bar 0 shows the announcement news: " << [] {
      std::string all;
      for (const std::string& line : barHeadlines(0).Lines) all += platform::SjisToUtf8(line) + "|";
      return all;
    }();

    // A file cut short: nothing installed, bar 0 says nothing was new.
    test::WriteFile(data / "newsurl.dat", "Latest: 2026/12/2 9:00\r\nNewsUrl:\r\n" + set.substr(0, 40) + "\r\n");
    // Remembered so the test can show that the failed update added no definition.
    const int count = NewsList().Count;
    platform::PostMessage(window.PageCheck()->Handle(), to_page_check::kDefinitionUpdate, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] {
      // Exactly one such prompt: the update was reported once as bringing nothing new.
      return std::count(prompts.begin(), prompts.end(), "更新された情報はありませんでした。") == 1;
    }));
    EXPECT_EQ(NewsList().Count, count);
    // A failed update opens no information window.
    EXPECT_EQ(openForms(), 0);
    window.FormClose();
  }
}

}  // namespace
}  // namespace lumetra
