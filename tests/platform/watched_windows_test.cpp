// What the background watchers look for: the browsers' small pop-up windows
// the banner closer shuts, and a screen saver's program among the processes.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "platform/screen_saver_state.h"
#include "platform/top_windows.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace lumetra::platform {
namespace {

// Every window gets id 1. By default a window is minimisable, not maximisable and not sizable,
// with class "Navigator".
TopWindow Window(const std::string& title, int height, const std::string& windowClass = "Navigator",
                 bool maximisable = false, bool sizable = false, bool minimisable = true) {
  return {1, title, windowClass, height, maximisable, sizable, minimisable};
}

TEST(BannerCloser, OnlyASmallBrowserPopUpIsClosedAndOnlyOneAtATime) {
  const struct {
    const char* what;
    std::vector<TopWindow> windows;
    int index;
    bool close;
  } cases[] = {
      {"a pop-up 250 pixels high", {Window("Ad - Mozilla Firefox", 250)}, 0, true},
      {"as high as the limit", {Window("Ad", 300)}, 0, false},
      {"maximisable and sizable: the browser itself",
       {Window("News - Mozilla Firefox", 200, "firefox", true, true)}, -1, false},
      {"maximisable without minimise box", {Window("Ad", 200, "Navigator", true, false, false)}, -1, false},
      {"not a browser", {Window("Terminal", 100, "xterm")}, -1, false},
      {"no title", {Window("", 100)}, -1, false},
      {"the text in the title of another program", {Window("Netscape fan page", 120, "xterm")}, 0, true},
      {"the browser passed over, the pop-up behind it",
       {Window("Main", 900, "firefox", true, true), Window("Pop", 150, "chromium"), Window("Pop2", 150, "firefox")},
       1,
       true},
      {"the first banner-like window ends the walk",
       {Window("Tall", 600, "firefox"), Window("Pop", 150, "firefox")},
       0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The search text is "Netscape", the mode closes browser banners and the height limit is 300.
    // index is the window the walk stopped at, or -1 if none matched. close is set only when that
    // window is also below the limit, so a window exactly 300 high stops the walk at index 0
    // without being closed.
    const WindowChoice choice = ChooseWindow(c.windows, "Netscape", WindowSearch::CloseBrowserBanner, 300);
    EXPECT_EQ(choice.index, c.index);
    EXPECT_EQ(choice.close, c.close);
  }
  // Finding by title only: the first window with the text.
  const std::vector<TopWindow> windows{Window("", 10), Window("one Lumetra", 10, "x"), Window("Lumetra two", 10)};
  // In Find mode only the title counts. The untitled window is skipped, the first title containing
  // the text wins at index 1, and close is never set.
  EXPECT_EQ(ChooseWindow(windows, "Lumetra", WindowSearch::Find, 300).index, 1);
  EXPECT_FALSE(ChooseWindow(windows, "Lumetra", WindowSearch::Find, 300).close);
}

TEST(ScreenSaverWatch, AProgramWhoseNameEndsInScrCounts) {
  // The name must end in ".scr" after some other characters, in either case. A path is allowed,
  // but a bare "scr" or ".scr" in the middle of the name is not enough.
  for (const auto& [name, saver] : std::vector<std::pair<std::string, bool>>{
           {"news.scr", true}, {"/opt/x/NewsScreensaver.SCR", true}, {"scr", false}, {"a.scr.bak", false},
           {"/usr/bin/xscreensaver", false}, {"", false}})
    EXPECT_EQ(IsScreenSaverFileName(name), saver) << name;

  // A real process: a copy of sleep named like a screen saver, with a name
  // longer than the kernel keeps for it too.
  test::TempFolder folder;
  for (const std::string name : {"news.scr", "a-long-screen-saver-name.scr"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QFile::copy("/bin/sleep", QString::fromStdString(folder / name)));
    // Before each start no screen saver may be seen, which also confirms that the previous copy is
    // gone.
    EXPECT_FALSE(ScreenSaverProcessRunning());
    QProcess saver;
    saver.start(QString::fromStdString(folder / name), {"30"});
    ASSERT_TRUE(saver.waitForStarted());
    // The process list is polled for up to 3 seconds, because the new process may not be visible
    // at once.
    EXPECT_TRUE(test::WaitUntil([] { return ScreenSaverProcessRunning(); }, 3000));
    saver.kill();
    saver.waitForFinished();
    // After waitForFinished the killed process has been reaped, so it no longer counts.
    EXPECT_FALSE(ScreenSaverProcessRunning());
  }
}

}  // namespace
}  // namespace lumetra::platform
