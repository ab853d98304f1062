// "lumetra --fetch-once N" as a user runs it: no display, output and exit code.
#include <gtest/gtest.h>

#include <QProcess>
#include <sys/stat.h>

#include "definitions/news_definition.h"
#include "support/python_http_server.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

// Result of one run of the binary. Code stays -1 when the run did not finish within the wait, and
// FetchOnce sets -2 when the process did not exit normally, so neither can match the expected
// codes 0, 1 or 2.
struct Outcome {
  int code = -1;
  std::string out;
};

// Runs the program headless and waits up to 30 seconds. The display and platform variables are
// removed, so the command must work without any window system. Config and runtime folders point
// into the temporary home, so the user's own files are never touched.
Outcome FetchOnce(const test::TempFolder& home, const QString& number) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path()));
  p.setProcessEnvironment(env);
  p.start(LUMETRA_BINARY, {"--data-dir", QString::fromStdString(home / "data"), "--fetch-once", number});
  // A run that outlives the wait gives the default Outcome: code -1 and empty output.
  if (!p.waitForFinished(30000)) return {};
  // A crash gives -2 instead of its exit code, and standard output is compared as a whole,
  // trailing newline included.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardOutput().toStdString()};
}

TEST(FetchOnceCommand, SaysWhetherTheDefinitionsPageChanged) {
  test::TempFolder home;
  const std::string page = home / "page.rdf";
  test::WriteFile(page, "<rdf>\n<item>The first local headline</item>\n</rdf>\n");
  TIPlist5 list;
  NewsDefinition d = DefaultDefinition(0);
  SetFieldText(d.Url, "file://" + page);
  SetFieldText(d.Title, "local");
  list.Append(d);
  ::mkdir((home / "data").c_str(), 0700);
  ASSERT_TRUE(list.SaveDefinitions(home / "data/NewsUrl.USR"));

  // One run of the command and what it must give: exit code 1 and "changed", 0 and "unchanged", or
  // 2 with nothing on standard output.
  struct Step {
    const char* name;
    const char* content;  // nullptr: the page stays
    QString number;
    int code;
    std::string out;
  } steps[] = {
      {"first fetch", nullptr, "0", 1, "changed\n"},
      {"same page", nullptr, "0", 0, "unchanged\n"},
      {"new page", "<rdf>\n<item>The second local headline</item>\n</rdf>\n", "0", 1, "changed\n"},
      {"no such definition", nullptr, "7", 2, ""},
      {"not a number", nullptr, "one", 2, ""},
  };
  // The steps share one data folder and run in order. "same page" reports unchanged only because
  // the first fetch has already stored the page. Index 7 is past the single saved definition, and
  // "one" is not a number, so both end with code 2.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.content) test::WriteFile(page, s.content);
    Outcome r = FetchOnce(home, s.number);
    EXPECT_EQ(r.code, s.code);
    EXPECT_EQ(r.out, s.out);
  }
  // The stored copy is named after the title "local", and after the last fetch it matches the
  // second page byte for byte.
  EXPECT_EQ(test::ReadFile(home / "data/News/local.dat"), test::ReadFile(page));
  // The fetch is remembered in the definition file.
  TIPlist5 saved;
  ASSERT_TRUE(saved.LoadDefinitions(home / "data/NewsUrl.USR"));
  EXPECT_EQ(saved.Item(0).HasNew, 1);
  EXPECT_NE(saved.Item(0).LastModified, 0.0);
}

// A simple real server that answers the full request form with 404: the
// fetch asks for the path, and says why when the page is not there.
TEST(FetchOnceCommand, FetchesFromAStrictServerAndSaysWhyAPageFailed) {
  if (!test::PythonHttpServer::Installed()) GTEST_SKIP() << test::PythonHttpServer::kNotInstalled;
  test::TempFolder home;
  ::mkdir((home / "site").c_str(), 0700);
  test::WriteFile(home / "site/feed.rdf", "<rdf>\n<item><title>A headline from a plain server</title></item>\n</rdf>\n");
  test::PythonHttpServer python;
  ASSERT_TRUE(python.Start(home / "site")) << python.Problem();
  TIPlist5 list;
  for (const char* path : {"/feed.rdf", "/gone.rdf"}) {
    // Passing the current count numbers the definitions 0 and 1, the same indexes the command
    // takes later.
    NewsDefinition d = DefaultDefinition(list.Count);
    SetFieldText(d.Url, python.Url(path));
    // path + 1 drops the leading slash, so the titles are "feed.rdf" and "gone.rdf", and the
    // stored copy is "feed.rdf.dat".
    SetFieldText(d.Title, path + 1);
    list.Append(d);
  }
  ::mkdir((home / "data").c_str(), 0700);
  ASSERT_TRUE(list.SaveDefinitions(home / "data/NewsUrl.USR"));

  Outcome r = FetchOnce(home, "0");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "changed\n");
  EXPECT_NE(test::ReadFile(home / "data/News/feed.rdf.dat").find("from a plain server"), std::string::npos);
  // Definition 1 asks for a file the server does not have. The run ends with code 2, and the
  // status is reported on standard output rather than standard error.
  r = FetchOnce(home, "1");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "error: サーバーが 404 を返しました\n");
}

}  // namespace
}  // namespace lumetra
