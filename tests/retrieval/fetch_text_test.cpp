// The fetcher's text rules: line cutting, addresses, special lines, dates and
// the line comparison.
#include "retrieval/fetch_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/sjis_text.h"
#include "retrieval/page_compare.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

std::vector<std::string> Cut(const std::vector<std::string>& pieces, bool flush = false) {
  LineAssembler a;
  std::vector<std::string> lines;
  auto sink = [&](std::string_view l) { lines.emplace_back(l); };
  for (const std::string& p : pieces) a.Feed(p, sink);
  if (flush) a.Flush(sink);
  return lines;
}

TEST(LineAssembler, CutsAtEveryLineEndAlsoAcrossPieces) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    V pieces;
    V lines;
  } cases[] = {
      {"CR LF, LF and CR", {"a\r\nb\nc\rd\n"}, {"a", "b", "c", "d"}},
      {"CR LF split over two pieces", {"one\r", "\ntwo\n"}, {"one", "two"}},
      {"empty lines kept", {"a\n\n\r\n"}, {"a", "", ""}},
      {"line spread over pieces", {"hea", "dl", "ine\n"}, {"headline"}},
      {"</body> ends a piece's line", {"<p>x</p></BODY>", "</html>\n"}, {"<p>x</p></BODY>", "</html>"}},
      {"unterminated text waits", {"no end"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cut(c.pieces), c.lines);
  }
  EXPECT_EQ(Cut({"last"}, true), V{"last"});
}

TEST(LineAssembler, ALongLineIsCutIntoPiecesOf32767) {
  std::string line(40000, 'x');
  for (size_t chunk : {size_t{40002}, size_t{1000}, size_t{32767}}) {
    SCOPED_TRACE(chunk);
    std::string page = line + "\r\n";
    std::vector<std::string> pieces;
    for (size_t i = 0; i < page.size(); i += chunk) pieces.push_back(page.substr(i, chunk));
    std::vector<std::string> lines = Cut(pieces);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 32767u);
    EXPECT_EQ(lines[1].size(), 40000u - 32767u);
  }
}

TEST(LineAssembler, StopDropsTheRest) {
  LineAssembler a;
  std::vector<std::string> lines;
  a.Feed("a\nb\nc\n", [&](std::string_view l) {
    lines.emplace_back(l);
    if (l == "b") a.Stop();
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(FetchText, ShortLinesWithoutMarkupAreNotKept) {
  EXPECT_TRUE(IsIgnoredShortLine(""));
  EXPECT_TRUE(IsIgnoredShortLine("123456"));
  EXPECT_FALSE(IsIgnoredShortLine("1234567"));
  EXPECT_FALSE(IsIgnoredShortLine("<br>"));
  EXPECT_FALSE(IsIgnoredShortLine("a--b"));
}

TEST(FetchText, LocalAddresses) {
  struct Case {
    const char* address;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/u/news.html", "/home/u/news.html"},
      {"FILE://localhost/tmp/a.rdf", "/tmp/a.rdf"},
      {"file:/tmp/a.rdf", "/tmp/a.rdf"},
      {"/var/news/page.html", "/var/news/page.html"},
      {"file://otherhost/tmp/a.rdf", std::nullopt},
      {"http://example.com/a.html", std::nullopt},
      {"https://example.com/a.html", std::nullopt},
      {"ftp://example.com/a.html", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(LocalPagePath(c.address), c.path);
  }
  // Program text becomes a file system path.
  EXPECT_EQ(LocalPagePath(SJ("file:///tmp/ニュース.html")), std::optional<std::string>("/tmp/ニュース.html"));
}

TEST(FetchText, AddressParts) {
  AddressParts p = SplitAddress(" http://user:pw@Example.COM:8080/a/b.html?x=1 ");
  EXPECT_EQ(p.scheme, "http");
  EXPECT_EQ(p.authority, "user:pw@Example.COM:8080");
  EXPECT_EQ(p.host, "example.com");
  EXPECT_EQ(p.path, "/a/b.html?x=1");
  EXPECT_EQ(SplitAddress("https://[::1]:443").host, "::1");
  EXPECT_EQ(SplitAddress("https://[::1]:443").path, "/");
  EXPECT_EQ(SplitAddress("www.example.com/news").host, "www.example.com");
  EXPECT_EQ(SplitAddress("http://host?q").path, "/?q");

  for (const char* loop : {"localhost", "127.0.0.1", "127.5.6.7", "::1", "a.localhost"}) EXPECT_TRUE(IsLoopbackHost(loop)) << loop;
  for (const char* net : {"128.0.0.1", "example.com", "127.0.0.1.example.com", ""}) EXPECT_FALSE(IsLoopbackHost(net)) << net;
  EXPECT_TRUE(IsNumericHost("255.255.255.255"));
  EXPECT_FALSE(IsNumericHost("256.1.1.1"));
  EXPECT_FALSE(IsNumericHost("1.2.3"));
  EXPECT_TRUE(IsNumericHost("fe80::1"));
}

TEST(FetchText, RedirectionTargetsBecomeAbsolute) {
  struct Case {
    const char* target;
    const char* base;
    const char* absolute;
  } cases[] = {
      {"next.html", "http://h.example/news/top.html", "http://h.example/news/next.html"},
      {"next.html", "http://h.example/news/top.html?x=a/b", "http://h.example/news/next.html"},
      {"/root.html", "http://h.example/news/top.html", "http://h.example/root.html"},
      {"next.html", "http://h.example", "http://h.example/next.html"},
      {"//cdn.example/x", "https://h.example/a", "https://cdn.example/x"},
      {"0; url='http://x.example/y'", "http://h.example/", "http://x.example/y"},
      {"url=sub/page.html", "http://h.example/a/b.html", "http://h.example/a/sub/page.html"},
      {"https://x.example/", "http://h.example/", "https://x.example/"},
      {"javascript:alert(1)", "http://h.example/", ""},
      {"url=mailto:desk@h.example", "http://h.example/", ""},
      {"page.html?at=10:30", "http://h.example/a/", "http://h.example/a/page.html?at=10:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(AbsoluteRedirect(c.target, c.base), c.absolute);
  }
}

TEST(FetchText, SpecialLines) {
  EXPECT_EQ(MetaRefreshTarget(R"(<META HTTP-EQUIV="Refresh" CONTENT="0; URL=next.html">)"),
            std::optional<std::string>("next.html"));
  EXPECT_EQ(MetaRefreshTarget(R"(<meta http-equiv="refresh" content="0;url='http://a.example/b'">)"),
            std::optional<std::string>("http://a.example/b"));
  // A refresh of the page itself goes nowhere.
  EXPECT_EQ(MetaRefreshTarget(R"(<meta http-equiv="refresh" content="300">)"), std::nullopt);
  EXPECT_EQ(MetaRefreshTarget("<p>url=x</p>"), std::nullopt);

  EXPECT_EQ(BoardFeedLink(SJ(R"(<a href="index.rdf">RSSはこちら</a>)")), std::optional<std::string>("index.rdf"));
  EXPECT_EQ(BoardFeedLink(SJ("RSSはこちら")), std::nullopt);

  EXPECT_EQ(MainFrameAddress(R"(<frame name="mainframe" src="http://p.example/news/top.html">)"),
            std::optional<std::string>("http://p.example/news/top.html"));
  EXPECT_EQ(HostAfterScheme("http://p.example/news/top.html"), "p.example");

  EXPECT_EQ(PageTitle(SJ("<head><TITLE>  天気  </title>")), std::optional<std::string>(SJ("天気")));
  EXPECT_EQ(PageTitle("<title>open"), std::nullopt);
  // Cut to 100 bytes, never inside a double-byte character.
  std::string kana;
  for (int i = 0; i < 60; ++i) kana += SJ("あ");
  std::optional<std::string> longTitle = PageTitle("<title>a" + kana + "</title>");
  ASSERT_TRUE(longTitle);
  EXPECT_EQ(longTitle->size(), 99u);

  EXPECT_TRUE(LineHasMarker("<div id=\"news\">", "id=\"news\""));
  EXPECT_TRUE(LineHasMarker("<h2>topics</h2>", "once <h1> or <h2>"));
  EXPECT_FALSE(LineHasMarker("<h3>", "<h1> or <h2>"));
}

TEST(FetchText, HttpDates) {
  const double expected = platform::ToDayCount(QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC).toLocalTime());
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994", " Sun, 06 Nov 1994 17:49:37 +0900"}) {
    SCOPED_TRACE(text);
    std::optional<double> got = ParseHttpDate(text);
    ASSERT_TRUE(got);
    EXPECT_NEAR(*got, expected, 0.5 / 86400);
  }
  // Midnight to the second stays midnight: a stored date must compare equal.
  std::optional<double> midnight = ParseHttpDate("Mon, 01 Jan 2024 00:00:00 GMT");
  ASSERT_TRUE(midnight);
  EXPECT_EQ(midnight, ParseHttpDate("Mon, 01 Jan 2024 00:00:00 GMT"));
  for (const char* bad : {"", "yesterday", "Mon, 32 Jan 2024 10:00:00 GMT", "Mon, 01 Foo 2024 10:00:00 GMT",
                          "Mon, 01 Jan 2024 25:00:00 GMT", "Mon, 01 Jan 2024"})
    EXPECT_FALSE(ParseHttpDate(bad)) << bad;
}

TEST(FetchText, CredentialsAreMaskedInLogLines) {
  EXPECT_EQ(MaskCredentials("GET http://bob:secret@h.example/a HTTP/1.1"), "GET http://********@h.example/a HTTP/1.1");
  EXPECT_EQ(MaskCredentials("Cookie: session=abc"), "Cookie: ********");
  EXPECT_EQ(MaskCredentials("GET http://h.example/a@b HTTP/1.1"), "GET http://h.example/a@b HTTP/1.1");
}

// ---- comparison with the page cache ----

class Comparison : public ::testing::Test {
 protected:
  // Runs the new page through a comparer against `cache`; true when changed.
  bool Changed(const std::string& cache, const std::vector<std::string>& page, PageComparer::Rules rules = {}) {
    test::WriteFile(folder / "cache.dat", cache);
    auto reader = std::make_unique<CacheLineReader>();
    EXPECT_TRUE(reader->Open(folder / "cache.dat"));
    PageComparer comparer(std::move(rules), std::move(reader));
    for (const std::string& line : page)
      if (comparer.Compare(line)) return true;
    return comparer.CacheHasMore();
  }
  test::TempFolder folder;
};

TEST_F(Comparison, OnlyLinesLongerThanNineCharactersCount) {
  const std::string cache = "<html>\r\n10:15 JST\r\n<li>Headline one</li>\r\n  trimmed text  \r\n";
  struct Case {
    const char* name;
    std::vector<std::string> page;
    bool changed;
  } cases[] = {
      {"same page", {"<html>", "10:15 JST", "<li>Headline one</li>", "trimmed text"}, false},
      {"short line differs", {"<html>", "10:16 JST", "<li>Headline one</li>", "trimmed text"}, false},
      {"long line differs", {"<html>", "10:15 JST", "<li>Headline two</li>", "trimmed text"}, true},
      {"a line more", {"<html>", "10:15 JST", "<li>Headline one</li>", "trimmed text", "<li>Headline 2</li>"}, true},
      {"the last line gone", {"<html>", "10:15 JST", "<li>Headline one</li>"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Changed(cache, c.page), c.changed);
  }
  // LF, CR LF and a missing last line end read alike.
  EXPECT_FALSE(Changed("<li>Headline one</li>\n<li>Headline two</li>", {"<li>Headline one</li>", "<li>Headline two</li>"}));
}

TEST_F(Comparison, WithMarkersOnlyTheMarkedAreaCounts) {
  const std::string cache =
      "<p>Advertisement number 1</p>\r\n<div id=\"news\">\r\n<li>Headline one</li>\r\n<li>Headline two</li>\r\n"
      "<!-- end news -->\r\n<p>Footer text version 1</p>\r\n";
  PageComparer::Rules rules{"ID=\"news\"", "end news", 0};
  struct Case {
    const char* name;
    std::vector<std::string> page;
    bool changed;
  } cases[] = {
      {"outside the area", {"<p>Advertisement number 2</p>", "<p>More banners today</p>", "<div id=\"news\">",
                            "<li>Headline one</li>", "<li>Headline two</li>", "<!-- end news -->",
                            "<p>Footer text version 2</p>"},
       false},
      {"inside the area", {"<p>Advertisement number 1</p>", "<div id=\"news\">", "<li>Headline one</li>",
                           "<li>Headline six</li>", "<!-- end news -->"},
       true},
      {"no area in the new page", {"<p>Advertisement number 9</p>"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Changed(cache, c.page, rules), c.changed);
  }
  // A cache without the area: the new area's first long line is news.
  EXPECT_TRUE(Changed("<p>Old layout of the page</p>\r\n", {"<div id=\"news\">", "<li>Headline one</li>"}, rules));
}

}  // namespace
}  // namespace lumetra
