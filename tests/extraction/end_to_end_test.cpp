// From server to headlines: a feed served by the in-process test server is
// fetched by the page-check window on bar 0's patrol, stored as the page
// cache, and parsed into the bar's lines and the definition's history.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/date_time.h"

#include "extraction_fixture.h"
#include "definitions/text_lists.h"
#include "extraction/board_list_refresh.h"
#include "extraction/definition_test_walk.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "support/http_test_server.h"

namespace lumetra::test {
namespace {

// Bar 0 as the bar window will be: a new page is parsed for display.
struct ParsingBar : PatrolBarClient {
  int parses = 0;
  void ParseDefinition(int index, bool) override {
    lumetra::ParseDefinition(0, index, false, false);
    ++parses;
  }
};

// Items of titles; item k links to /news/<id of the title>.html.
std::string Feed(const std::vector<std::pair<int, std::string>>& titles) {
  std::string feed = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<rss version=\"2.0\">\n<channel>\n"
                     "<title>テストのニュース</title>\n<link>http://127.0.0.1/</link>\n";
  for (const auto& [id, title] : titles)
    feed += "<item>\n<title>" + title + "</title>\n<link>/news/" + std::to_string(id) + ".html</link>\n</item>\n";
  return SJ(feed + "</channel>\n</rss>\n");
}

// The application object exists before the server and the page-check
// window are made.
struct WithCoreApplication {
  WithCoreApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
};

class EndToEnd : private WithCoreApplication, public ExtractionTest {
 protected:

  // One patrol round of bar 0 over the definitions; true when it ended.
  bool Round() {
    PatrolScheduler& patrol = check.Patrol();
    PatrolBar& bar = patrol.Bar(0);
    bar.definition = 0;
    bar.client = &client;
    std::vector<StepReport> reports;
    FetchHooks hooks;
    hooks.stepFinished = [&](const StepReport& r) { reports.push_back(r); };
    check.SetHooks(hooks);
    patrol.StartBar(0);
    bool ended = WaitUntil([&] { return !reports.empty() && !patrol.RoundRunning() && !check.Busy(); }, 20000);
    patrol.StopBar(0);
    return ended;
  }

  void SetUp() override {
    ExtractionTest::SetUp();
    settings().BeepGo = false;
    app().LocalAddress = "192.0.2.1";
    check.SetCookieStore(nullptr);
    FetchLimits limits;
    limits.repeatGuardMs = 0;
    check.SetLimits(limits);
    PatrolTimings fast;
    fast.stepRetryMs = fast.busyRetryMs = fast.roundTickMs = fast.roundRetryMs = 5;
    check.Patrol().SetTimings(fast);
  }

  HttpTestServer server;
  THttpCheck check;
  ParsingBar client;
};

TEST_F(EndToEnd, AServedFeedBecomesHeadlinesAndHistory) {
  const std::vector<std::pair<int, std::string>> first = {{0, "サーバーから届いた一つ目の記事"},
                                                         {1, "サーバーから届いた二つ目の記事"}};
  server.On("/feed.xml", ScriptedReply::Page(QByteArray::fromStdString(Feed(first))));
  const int index = AddDefinition(server.Url("/feed.xml"), [](NewsDefinition& d) { d.Rss = 1; });

  ASSERT_TRUE(Round());
  ASSERT_EQ(client.parses, 1);
  const std::string site = server.Url("/news/");
  EXPECT_EQ(Headlines(), (std::vector<Shown>{{first[0].second, site + "0.html"}, {first[1].second, site + "1.html"}}));
  EXPECT_EQ(barHeadlines(0).LinkDefinition, index);
  std::vector<std::string> history = ReadHistoryList(NewsList().ListPath(index), 100);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0], HistoryLine(TodayDayNumber(), "", false, SJ(first[1].second), site + "1.html"));
  EXPECT_EQ(history[1], HistoryLine(TodayDayNumber(), "", false, SJ(first[0].second), site + "0.html"));

  // A new item on top of the feed: the page changed, the new headline leads
  // the history.
  const std::vector<std::pair<int, std::string>> second = {{2, "新しく加わった三つ目の記事"}, first[0], first[1]};
  server.On("/feed.xml", ScriptedReply::Page(QByteArray::fromStdString(Feed(second))));
  Def(index).LastModified = 0;
  ASSERT_TRUE(Round());
  ASSERT_EQ(client.parses, 2);
  ASSERT_EQ(Headlines().size(), 3u);
  EXPECT_EQ(Headlines()[0], (Shown{second[0].second, site + "2.html"}));
  history = ReadHistoryList(NewsList().ListPath(index), 100);
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(FieldOf(history[0], 3), SJ(second[0].second));
  EXPECT_EQ(history[1], HistoryLine(TodayDayNumber(), "", false, SJ(first[1].second), site + "1.html"));
}

// The board menu served by a local server: the menu command's rebuild runs
// on bar 0's round driver, the boards and "BoardList.txt" appear, and a
// chosen board's thread titles come up on the bar. A failing menu changes
// nothing and says why.
TEST_F(EndToEnd, TheBoardMenuBecomesBoardsAndABoardItsThreadTitles) {
  std::string menu = SJ("<html><body>\n<B>ニュース</B><BR>\n<A HREF=/newsplus/>ニュース速報+</A><br>\n"
                        "<A HREF=/poverty/>ニュース速報</A><br>\n<B>学問</B><BR>\n<A HREF=/math/>数学</A><br>\n"
                        "<A HREF=/sci/>理系全般</A><br>\n<B>チャット</B><BR>\n</body></html>\n");
  server.On("/bbsmenu.html", ScriptedReply::Page(QByteArray::fromStdString(menu)));
  server.On("/newsplus/", ScriptedReply::Page(QByteArray::fromStdString(SJ(
                              "<a name=\"menu\"></a>\n<a href=\"/test/read.cgi/newsplus/1/l50\">1: 初雪を観測した (12)</a>\n"
                              "<a href=\"/test/read.cgi/newsplus/2/l50\">2: 新しい駅が開業した (3)</a>\n"
                              "<a href=\"subback.html\">スレッド一覧はこちら</a>\n"))));
  AddDefinition(server.Url("/own.html"), [](NewsDefinition& d) { d.Patrol = 0; }, "自分のサイト");
  NewsList().BoardMenuUrl = server.Url("/bbsmenu.html");

  BoardListRefresh refresh(check);
  std::vector<std::pair<std::string, bool>> told;
  int saves = 0;
  refresh.SetHooks({[&] { return ++saves > 0; }, {}, {},
                    [&](const std::string& text, bool failed) { told.push_back({platform::SjisToUtf8(text), failed}); },
                    {}});
  PatrolHooks hooks;
  hooks.boardWorkTick = [&] { return refresh.Tick(); };
  hooks.boardRefreshRunning = [&] { return refresh.Running(); };
  check.Patrol().SetHooks(hooks);
  refresh.Request(true);
  ASSERT_TRUE(Round());
  ASSERT_TRUE(WaitUntil([&] { return !refresh.Requested(); }, 10000));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_FALSE(told[0].second) << told[0].first;
  EXPECT_EQ(told[0].first, "板一覧を更新しました（2カテゴリ、4板）");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(textLists().BoardList, (std::vector<std::string>{SJ("ニュース"), SJ("学問")}));
  EXPECT_EQ(ReadFile(folder.path() + "/BoardList.txt"), SJ("ニュース\r\n学問\r\n"));
  const int menuIndex = FindBoardListDefinition(NewsList());
  ASSERT_GE(menuIndex, 0);
  EXPECT_FALSE(Def(menuIndex).Patrol);
  int plus = -1;
  for (int i = 0; i < NewsList().Count; ++i)
    if (FieldText(Def(i).Title) == SJ("ニュース速報+")) plus = i;
  ASSERT_GE(plus, 0);
  EXPECT_EQ(FieldText(Def(plus).Url), server.Url("/newsplus/"));
  EXPECT_EQ(FieldText(Def(0).Title), SJ("自分のサイト0"));

  // The user picks the board: its thread titles are the bar's headlines.
  Def(plus).Patrol = 1;
  ASSERT_TRUE(Round());
  ASSERT_TRUE(WaitUntil([&] { return barHeadlines(0).LinkDefinition == plus; }, 10000));
  EXPECT_EQ(Headlines(), (std::vector<Shown>{{"1: 初雪を観測した (12)", server.Url("/test/read.cgi/newsplus/1/l50")},
                                             {"2: 新しい駅が開業した (3)", server.Url("/test/read.cgi/newsplus/2/l50")}}));

  // The menu is gone from the server: the boards stay, the user is told.
  const int count = NewsList().Count;
  server.On("/bbsmenu.html", ScriptedReply::Page("Not Found", 404));
  refresh.Request(true);
  ASSERT_TRUE(Round());
  ASSERT_TRUE(WaitUntil([&] { return !refresh.Requested(); }, 10000));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].second);
  EXPECT_NE(told[1].first.find("板一覧を取得できませんでした"), std::string::npos) << told[1].first;
  EXPECT_EQ(NewsList().Count, count);
  EXPECT_EQ(refresh.LastFailure(), BoardRefreshFailure::FetchFailed);
}

// The round's end asks for a rebuild only when one is due.
TEST_F(EndToEnd, TheRoundsEndAsksForTheBoardListOnlyWhenDue) {
  BoardListRefresh refresh(check);
  settings().Itaget = true;
  settings().ItaUpdateInterval = 5;
  textLists().BoardList.assign(12, SJ("板"));
  test::WriteFile(folder.path() + "/BoardList.txt", "x\r\n");
  NewsList().BoardListDate = platform::NowDayCount() - 1;
  refresh.RoundEnded();
  EXPECT_FALSE(refresh.Requested());
  NewsList().BoardListDate = platform::NowDayCount() - 6;
  refresh.RoundEnded();
  EXPECT_TRUE(refresh.Requested());

  BoardListRefresh off(check);
  settings().Itaget = false;
  off.RoundEnded();
  EXPECT_FALSE(off.Requested());
}

// The maintenance walk (the definition update's menu item with Shift): every
// definition fetched afresh and parsed, weather pages skipped; it stops at
// the first one that yields two headlines or fewer and hands it over for
// correction; bar 0's round then goes on where it was.
TEST_F(EndToEnd, TheMaintenanceWalkStopsAtADefinitionThatYieldsTooLittle) {
  auto items = [](int n) {
    std::vector<std::pair<int, std::string>> titles;
    for (int i = 0; i < n; ++i) titles.push_back({i, "点検用の記事その" + std::to_string(i)});
    return QByteArray::fromStdString(Feed(titles));
  };
  auto rss = [](NewsDefinition& d) { d.Rss = 1; };
  server.On("/a.xml", ScriptedReply::Page(items(3)));
  server.On("/thin.xml", ScriptedReply::Page(items(2)));
  server.On("/after.xml", ScriptedReply::Page(items(4)));
  const int a = AddDefinition(server.Url("/a.xml"), rss);
  AddDefinition(server.Url("/weather.html"), [](NewsDefinition& d) { d.Category = kCategoryWeather; });
  const int thin = AddDefinition(server.Url("/thin.xml"), rss, "薄いサイト");
  AddDefinition(server.Url("/after.xml"), rss);
  WriteCache(a, Feed({{0, "古い"}, {1, "古い2"}, {2, "古い3"}, {3, "古い4"}}));

  DefinitionTestWalk walk(check);
  std::vector<std::pair<std::string, bool>> told;
  size_t askedByWalk = 0;  // requests when the walk ended; bar 0's round goes on after it
  int positionAfterWalk = -1;
  std::vector<int> corrected;
  walk.SetHooks({[&](int index, const std::string&) { corrected.push_back(index); },
                 [&](const std::string& text, bool failed) {
                   told.push_back({platform::SjisToUtf8(text), failed});
                   askedByWalk = server.Requests().size();
                   positionAfterWalk = check.Patrol().Bar(0).patrolPosition;
                 }});
  PatrolHooks hooks;
  hooks.boardWorkTick = [&] { return walk.Tick(); };
  hooks.boardRefreshRunning = [&] { return walk.Running(); };
  check.Patrol().SetHooks(hooks);
  PatrolScheduler& patrol = check.Patrol();
  patrol.Bar(0).client = &client;
  patrol.Bar(0).patrolPosition = 2;
  auto run = [&] {
    walk.Start();
    patrol.StartBar(0);
    patrol.TickRoundNow();
    const bool ended = WaitUntil([&] { return !walk.Running(); }, 20000);
    patrol.StopBar(0);
    WaitUntil([&] { return !check.Busy(); }, 5000);
    return ended;
  };
  ASSERT_TRUE(run());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].second);
  EXPECT_NE(told[0].first.find("薄いサイト"), std::string::npos) << told[0].first;
  EXPECT_EQ(corrected, std::vector<int>{thin});
  std::vector<std::string> asked;
  for (size_t i = 0; i < askedByWalk; ++i) asked.push_back(server.Requests()[i].target.toStdString());
  EXPECT_EQ(asked, (std::vector<std::string>{"/a.xml", "/thin.xml"})) << "the weather page is skipped, the walk stops";
  EXPECT_NE(ReadFile(NewsList().CachePath(a)).find(SJ("点検用の記事その2")), std::string::npos) << "fetched afresh";
  EXPECT_EQ(positionAfterWalk, 2) << "the round goes on where it was";

  // Corrected: the walk runs to the end of the list.
  server.On("/thin.xml", ScriptedReply::Page(items(3)));
  ASSERT_TRUE(run());
  ASSERT_EQ(told.size(), 2u);
  EXPECT_FALSE(told[1].second);
  EXPECT_EQ(told[1].first, "ニュース定義の点検が終わりました（3件）");
}

}  // namespace
}  // namespace lumetra::test
