// The page fetcher against servers as users meet them: strict about the
// request form, answering 304 to conditional requests, compressing, dripping
// bytes, redirecting into nowhere; the scripted server and a real one
// (Python's http.server).
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "fetch_fixture.h"
#include "platform/sjis_text.h"
#include "retrieval/fetch_text.h"
#include "retrieval/http_check.h"
#include "support/python_http_server.h"

namespace lumetra {
namespace {

using test::Html;
using test::ReadFile;
using test::ScriptedReply;

// A fixed HTTP date. It serves as the Last-Modified value and as the If-Modified-Since value the
// next request is expected to echo.
constexpr char kDate1[] = "Mon, 01 Jan 2024 09:00:00 GMT";

// Each test gets its own scripted server. The helpers Add, Step, Cache, Def and Leftovers come
// from FetchTest.
class Servers : public test::FetchTest {
 protected:
  test::HttpTestServer server;

  // A definition's entity tag is kept in a file beside its cache file, with ".etag" added to the
  // cache path.
  std::string TagFile(int index) { return NewsList().CachePath(index) + ".etag"; }
};

TEST_F(Servers, AServerThatRefusesTheFullRequestFormStillGivesItsPages) {
  // In strict mode the server refuses the full request form. Exactly one request that reaches the
  // path shows the fetcher sends the origin form at once, with no retry.
  server.SetStrictRequestForm(true);
  server.On("/strict/news.html", ScriptedReply::Page(Html({"<li>A headline from a strict server</li>"})));
  int i = Add(server.Url("/strict/news.html"), "strict");
  const StepReport r = Step(i);
  EXPECT_EQ(r.result, StepResult::Changed) << r.problem;
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/strict/news.html");
  EXPECT_NE(Cache(i).find("strict server"), std::string::npos);
}

TEST_F(Servers, AnEntityTagMakesTheNextFetchConditional) {
  QByteArray version = "\"v1\"";
  QByteArray body = Html({"<li>Headline of the first version</li>"});
  // The handler reads version and body by reference, so changing them later in the test changes
  // what the server answers.
  server.OnRequest("/tagged", [&](const test::ReceivedRequest& request) {
    if (request.Header("If-None-Match") == version)
      return ScriptedReply().Status(304, "Not Modified").Header("ETag", version).EndHeader();
    return ScriptedReply::Page(body, 200, {{"ETag", version}});
  });
  int i = Add(server.Url("/tagged"), "tagged");

  ASSERT_EQ(Step(i).result, StepResult::Changed);
  // No tag is stored yet, so the first request must not be conditional.
  EXPECT_FALSE(server.Requests().back().HasHeader("If-None-Match"));
  // The tag file holds the ETag value exactly as sent, quotes included.
  EXPECT_EQ(ReadFile(TagFile(i)), "\"v1\"");
  const std::string cached = Cache(i);

  // Unchanged: the status line and headers only.
  const qint64 before = server.BytesSent();
  EXPECT_EQ(Step(i).result, StepResult::NotModified);
  EXPECT_EQ(server.Requests().back().Header("If-None-Match"), "\"v1\"");
  // A bound of 200 bytes leaves room for a status line and a few headers but not for the page
  // body.
  EXPECT_LT(server.BytesSent() - before, 200);
  EXPECT_EQ(Cache(i), cached);

  // A new version comes whole, with its new tag.
  version = "\"v2\"";
  body = Html({"<li>Headline of the second version</li>"});
  EXPECT_EQ(Step(i).result, StepResult::Changed);
  EXPECT_NE(Cache(i).find("second version"), std::string::npos);
  EXPECT_EQ(ReadFile(TagFile(i)), "\"v2\"");
  // After a changed fetch, Leftovers must be empty.
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(Servers, TheStoredDateAsksIfModifiedSince) {
  server.OnRequest("/dated", [&](const test::ReceivedRequest& request) {
    if (request.Header("If-Modified-Since") == kDate1)
      return ScriptedReply().Status(304, "Not Modified").EndHeader();
    return ScriptedReply::Page(Html({"<li>A dated headline of the day</li>"}), 200, {{"Last-Modified", kDate1}});
  });
  int i = Add(server.Url("/dated"), "dated");
  ASSERT_EQ(Step(i).result, StepResult::Changed);
  // The stored date must stay the same across a 304.
  const double stored = Def(i).LastModified;
  EXPECT_EQ(Step(i).result, StepResult::NotModified);
  EXPECT_EQ(server.Requests().back().Header("If-Modified-Since"), kDate1);
  EXPECT_EQ(Def(i).LastModified, stored);
  // A 304 nobody asked for is no page.
  platform::RemoveFile(NewsList().CachePath(i));
  server.On("/unasked", ScriptedReply().Status(304, "Not Modified").EndHeader());
  SetFieldText(Def(i).Url, server.Url("/unasked"));
  EXPECT_EQ(Step(i).result, StepResult::Failed);
  EXPECT_FALSE(server.Requests().back().HasHeader("If-Modified-Since"));
}

TEST_F(Servers, CompressedPagesAreDecodedAndABombIsAbandoned) {
  const QByteArray page = Html({"<li>A headline that came compressed</li>"});
  server.On("/gzip", ScriptedReply::Page(test::Compress(page), 200, {{"Content-Encoding", "gzip"}}));
  server.On("/deflate", ScriptedReply::Page(test::Compress(page, true), 200, {{"Content-Encoding", "deflate"}}));
  for (const char* path : {"/gzip", "/deflate"}) {
    SCOPED_TRACE(path);
    // path + 1 skips the leading slash, which gives the titles "gzip" and "deflate".
    int i = Add(server.Url(path), path + 1);
    EXPECT_EQ(Step(i).result, StepResult::Changed);
    // The request must list gzip in Accept-Encoding.
    EXPECT_NE(server.Requests().back().Header("Accept-Encoding").indexOf("gzip"), -1);
    EXPECT_NE(Cache(i).find("came compressed"), std::string::npos);
  }

  // A few kilobytes that inflate far past the page limit.
  FetchLimits limits = check->Limits();
  // The page limit is 1 MiB (1 << 20), while the bomb inflates to 64 MiB (64 << 20).
  limits.maxPageBytes = 1 << 20;
  check->SetLimits(limits);
  const QByteArray bomb = test::Compress(QByteArray(64 << 20, 'a'));
  // The compressed bomb is under 128 KiB, so only its inflated size can trip the limit.
  ASSERT_LT(bomb.size(), 128 << 10);
  // A fresh definition first gets a good page from /gzip, so there is a cache for the failed fetch
  // to leave alone.
  int i = Add(server.Url("/gzip"), "bombed");
  ASSERT_EQ(Step(i).result, StepResult::Changed);
  const std::string good = Cache(i);
  server.On("/gzip", ScriptedReply::Page(bomb, 200, {{"Content-Encoding", "gzip"}}));
  QElapsedTimer t;
  t.start();
  const StepReport r = Step(i);
  EXPECT_EQ(r.result, StepResult::Failed);
  EXPECT_EQ(r.reason, FetchProblem::TooLarge) << r.problem;
  // Under five seconds shows that decoding stops at the limit instead of inflating all 64 MiB.
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(Cache(i), good);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(Servers, ADrippingServerEndsAtTheDeadlineWithTheCacheKept) {
  server.On("/page", ScriptedReply::Page(Html({"<li>The page before the drip</li>"})));
  ScriptedReply drip;
  // The drip promises 100000 bytes but sends one byte every 50 ms for 200 rounds. That is about
  // ten seconds in all, and it never reaches the promised length.
  drip.Status(200).Header("Content-Length", "100000").EndHeader();
  for (int n = 0; n < 200; ++n) drip.Send("<").Delay(50);
  server.On("/drip", drip);
  int i = Add(server.Url("/page"), "dripped");
  ASSERT_EQ(Step(i).result, StepResult::Changed);
  const std::string good = Cache(i);

  FetchLimits limits = check->Limits();
  limits.dataWaitMs = 1000;  // every piece comes well within the gap allowed
  // The total deadline of 1200 ms is what ends this fetch, since no gap between bytes comes near
  // dataWaitMs.
  limits.totalWaitMs = 1200;
  check->SetLimits(limits);
  SetFieldText(Def(i).Url, server.Url("/drip"));
  QElapsedTimer t;
  t.start();
  const StepReport r = Step(i);
  EXPECT_EQ(r.result, StepResult::Failed);
  EXPECT_EQ(r.reason, FetchProblem::Deadline) << r.problem;
  // Between 1100 and 4000 ms: not much before the total deadline, and far short of the drip's ten
  // seconds.
  EXPECT_GE(t.elapsed(), 1100);
  EXPECT_LT(t.elapsed(), 4000);
  EXPECT_FALSE(check->Busy());
  EXPECT_EQ(Cache(i), good);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(Servers, ARedirectionThatLeadsNowhereKeepsTheOldAddress) {
  // A port that nobody listens on: one the system just gave and took back.
  quint16 closedPort = 0;
  {
    // The server is created and destroyed inside this block, so its port is free again once the
    // block ends.
    test::HttpTestServer gone;
    closedPort = gone.port();
  }
  server.SetDefault(ScriptedReply::Page(Html({"<li>Any page of this server at all</li>"})));
  struct Case {
    const char* name;
    std::string target;
  } cases[] = {
      {"closed port", "http://127.0.0.1:" + std::to_string(closedPort) + "/moved.html"},
      {"markup in the address", server.Url("/moved<br")},
      {"no host", "http:///moved.html"},
      {"not the web", "javascript:alert(1)"},
  };
  // Taking index 0 first makes every case a definition that is able to move. An address that stays
  // the same then shows that the target was refused.
  Add(server.Url("/first"), "first");  // definition 0 never moves anyway
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // &c - cases is the case's position in the array. It gives each case its own path and title.
    const std::string path = "/from/" + std::to_string(&c - cases);
    // Each page moves at once, through a meta refresh, to the case's target.
    server.On(path, ScriptedReply::Page(Html({"<meta http-equiv=\"refresh\" content=\"0; url=" + c.target + "\">"})));
    int i = Add(server.Url(path), std::string("redirected ") + std::to_string(&c - cases));
    Step(i);
    // Whatever the step returns, the definition must keep the address of the page that redirected.
    EXPECT_EQ(FieldText(Def(i).Url), server.Url(path));
  }
}

TEST_F(Servers, WhyAPageDidNotComeIsToldInJapanese) {
  // A 302 that points back to itself repeats until the redirection limit is reached.
  server.On("/loop", ScriptedReply::Redirect(302, "/loop"));
  server.On("/missing", ScriptedReply::Page("<html>not here</html>", 404));
  struct Case {
    const char* path;
    FetchProblem reason;
    const char* text;
  } cases[] = {
      {"/loop", FetchProblem::TooManyRedirects, "リダイレクトが多すぎます"},
      {"/missing", FetchProblem::Status, "サーバーが 404 を返しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int i = Add(server.Url(c.path), c.path + 1);
    const StepReport r = Step(i);
    EXPECT_EQ(r.reason, c.reason) << r.problem;
    // StepProblemText gives Shift JIS text, which is converted to UTF-8 to compare with the
    // literals.
    EXPECT_EQ(platform::SjisToUtf8(StepProblemText(r)), c.text);
  }
}

TEST(WebAddresses, OnlySoundHttpAddressesAreWellFormed) {
  // Accepted forms: http and https in any letter case, explicit ports, IPv4 and bracketed IPv6
  // hosts, paths with query and fragment, and user info before the host.
  for (const char* good : {"http://news.example.jp/", "https://news.example.jp:8443/a/b.html?x=1#top",
                           "http://127.0.0.1:80/", "http://[::1]:8080/feed", "HTTP://Example.ORG",
                           "http://user@news.example.jp/a"})
    EXPECT_TRUE(IsWellFormedWebAddress(good)) << good;
  // Rejected forms: empty, no scheme, other schemes, no host, markup, spaces or quotes, a
  // non-numeric port, a host starting with a hyphen, and an unclosed IPv6 bracket.
  for (const char* bad : {"", "news.example.jp/a", "ftp://news.example.jp/", "http://", "http:///a",
                          "http://host/<br", "http://host/a b", "http://host:port/", "http://-host/",
                          "http://ho st/", "http://host/\"a\"", "javascript:alert(1)", "http://[::1/"})
    EXPECT_FALSE(IsWellFormedWebAddress(bad)) << bad;
}

// Debian's Python http.server: strict about the request form, and it
// answers If-Modified-Since.
TEST_F(Servers, APythonServerGivesItsPagesAndAnswersUnchangedWith304) {
  // The test is skipped, not failed, where no Python server is installed.
  if (!test::PythonHttpServer::Installed()) GTEST_SKIP() << test::PythonHttpServer::kNotInstalled;
  const std::string site = folder / "site";
  platform::MakeDirectories(site);
  test::WriteFile(site + "/news.html", Html({"<li>A headline served by Python</li>"}).toStdString());
  test::PythonHttpServer python;
  ASSERT_TRUE(python.Start(site)) << python.Problem();
  int i = Add(python.Url("/news.html"), "python");
  StepReport r = Step(i);
  ASSERT_EQ(r.result, StepResult::Changed) << r.problem;
  EXPECT_NE(Cache(i).find("served by Python"), std::string::npos);
  // ServerDated 1 shows the date came from the server's Last-Modified. The next step sends it back
  // and gets 304.
  EXPECT_EQ(Def(i).ServerDated, 1);
  r = Step(i);
  EXPECT_EQ(r.result, StepResult::NotModified) << r.problem;
  EXPECT_EQ(r.status, 304);
}

TEST(HttpDates, AStoredDateIsWrittenAsAnHttpDateAndReadBackToTheSecond) {
  // The dates include a leap day and one second after the epoch. Formatting the parsed day count
  // must give back the exact string, so no second is lost either way.
  for (const char* date : {kDate1, "Sun, 29 Feb 2032 23:59:59 GMT", "Thu, 01 Jan 1970 00:00:01 GMT"}) {
    const std::optional<double> days = ParseHttpDate(date);
    ASSERT_TRUE(days) << date;
    EXPECT_EQ(FormatHttpDate(*days), date);
  }
}

}  // namespace
}  // namespace lumetra
