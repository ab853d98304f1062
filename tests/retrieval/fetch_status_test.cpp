// What the user is told about a site's fetch: every step notes how it went,
// the bars showing the site hear of it, and the words after the title say
// why a page is missing or could not be fetched.
#include "retrieval/fetch_status.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "fetch_fixture.h"

namespace lumetra {
namespace {

using test::HttpTestServer;
using test::ScriptedReply;
using test::WaitUntil;

TEST(FetchStatusWords, SayWhatTheFetchIsDoingOrWhyItFailed) {
  struct Case {
    FetchStatus status;
    bool hasPage;
    const char* words;  // UTF-8
  } cases[] = {
      {{FetchPhase::NotYet}, true, ""},
      {{FetchPhase::NotYet}, false, "（ページはまだありません）"},
      {{FetchPhase::Fetched}, true, ""},
      {{FetchPhase::Searching}, false, "を探しています"},
      {{FetchPhase::Searching}, true, "を探しています"},
      {{FetchPhase::Offline}, false, "（オフラインのため取得できません）"},
      {{FetchPhase::Failed, FetchProblem::HostNotFound}, true, "（取得できません：ホスト名が見つかりません）"},
      {{FetchPhase::Failed, FetchProblem::Status, 404}, false, "（取得できません：サーバーが 404 を返しました）"},
      {{FetchPhase::Failed, FetchProblem::NoAnswer}, false, "（取得できません：時間内に応答がありません）"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::SjisToUtf8(FetchStatusWords(c.status, c.hasPage)), c.words)
        << static_cast<int>(c.status.phase) << " " << c.hasPage;
}

class SiteStatus : public test::FetchTest {
 protected:
  void SetUp() override {
    FetchTest::SetUp();
    fetchStatuses().Clear();
    check->Patrol().Bar(0).client = &bar;
  }
  FetchPhase Phase(int index) { return fetchStatuses().Of(index).phase; }
  std::string Line(int index, bool hasPage = false) { return platform::SjisToUtf8(TitleLineText(index, hasPage)); }

  // A bar that records what its title line would say whenever it is told.
  struct Bar : test::RecordingBar {
    std::vector<std::string> told;
    void FetchStatusChanged(int index) override {
      told.push_back(platform::SjisToUtf8(TitleLineText(index, false)));
    }
  } bar;
  HttpTestServer server;
};

TEST_F(SiteStatus, EveryStepNotesHowItWentAndTheBarsHearOfIt) {
  // A port that nobody listens on: one the system just gave and took back.
  quint16 closedPort = 0;
  {
    HttpTestServer gone;
    closedPort = gone.port();
  }
  server.On("/news", ScriptedReply::Page(test::Html({"<li><a href=\"/a\">A headline of the site</a></li>"})));
  server.On("/missing", ScriptedReply::Page("<html>not here</html>", 404));
  const int good = Add(server.Url("/news"), "good");
  const int missing = Add(server.Url("/missing"), "missing");
  const int closed = Add("http://127.0.0.1:" + std::to_string(closedPort) + "/news", "closed");
  EXPECT_EQ(Line(closed), " closed（ページはまだありません） ");

  struct Case {
    int index;
    FetchPhase phase;
    const char* line;  // with no page cached
  } cases[] = {
      {good, FetchPhase::Fetched, " good（ページはまだありません） "},
      {missing, FetchPhase::Failed, " missing（取得できません：サーバーが 404 を返しました） "},
      {closed, FetchPhase::Failed, " closed（取得できません：接続できません (拒否されたか届きません)） "},
  };
  for (const Case& c : cases) {
    bar.told.clear();
    Step(c.index);
    EXPECT_EQ(Phase(c.index), c.phase) << c.line;
    // The bar heard first that the site was being looked for, then how it went.
    ASSERT_EQ(bar.told.size(), 2u) << c.line;
    EXPECT_EQ(bar.told[0], " " + FieldText(Def(c.index).Title) + "を探しています ");
    EXPECT_EQ(bar.told[1], c.line);
  }
  EXPECT_EQ(Line(good, true), " good ");
  EXPECT_EQ(platform::SjisToUtf8(SiteProblemText(good)), "");
  EXPECT_EQ(platform::SjisToUtf8(SiteProblemText(closed)), "closed（取得できません：接続できません (拒否されたか届きません)）");

  // The site mends: the next fetch clears the reason.
  server.On("/missing", ScriptedReply::Page(test::Html({"<li>Back again with its page</li>"})));
  Step(missing);
  EXPECT_EQ(Phase(missing), FetchPhase::Fetched);
  EXPECT_EQ(platform::SjisToUtf8(SiteProblemText(missing)), "");

  // A definition keeps its status when it moves in the list; a new address
  // starts again as not fetched.
  NewsList().DeleteDefinition(good);
  const int moved = closed - 1;
  EXPECT_EQ(FieldText(Def(moved).Title), "closed");
  EXPECT_EQ(Phase(moved), FetchPhase::Failed);
  SetFieldText(Def(moved).Url, server.Url("/news"));
  EXPECT_EQ(Phase(moved), FetchPhase::NotYet);
}

TEST_F(SiteStatus, AStepThatAsksNothingKeepsWhatWasKnownAndAnUnknownHostFails) {
  server.On("/missing", ScriptedReply::Page("<html>not here</html>", 404));
  const int missing = Add(server.Url("/missing"), "missing");
  Step(missing);
  ASSERT_EQ(Phase(missing), FetchPhase::Failed);
  // Asked for again moments later: nothing is requested, the reason stands.
  FetchLimits limits = check->Limits();
  limits.repeatGuardMs = 60000;
  check->SetLimits(limits);
  Step(missing);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(fetchStatuses().Of(missing), (FetchStatus{FetchPhase::Failed, FetchProblem::Status, 404}));

  const int nowhere = Add("http://no-such-host.invalid/news", "nowhere");
  Step(nowhere);
  EXPECT_EQ(fetchStatuses().Of(nowhere).reason, FetchProblem::HostNotFound);
}

TEST_F(SiteStatus, OffLineABarsSiteSaysItWaitsForTheLine) {
  app().LocalAddress = kOfflineAddress;
  const int network = Add("http://192.0.2.1/news.html", "network");
  PatrolBar& model = check->Patrol().Bar(2);
  model.definition = network;
  model.client = &bar;
  check->Patrol().StartBar(2);
  ASSERT_TRUE(WaitUntil([&] { return !bar.told.empty(); }, 5000));
  EXPECT_EQ(Phase(network), FetchPhase::Offline);
  EXPECT_EQ(bar.told.back(), " network（オフラインのため取得できません） ");
  EXPECT_EQ(platform::SjisToUtf8(SiteProblemText(network)), "network（オフラインのため取得できません）");
}

}  // namespace
}  // namespace lumetra
