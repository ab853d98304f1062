// Plug-ins run through the helper process: the example plug-in's headlines
// reach the bar's lists; plug-ins that crash, hang, lack an export, give no
// version or are no library give no headlines and leave the program and the
// definition as they were.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "extraction/extraction_fixture.h"
#include "definitions/default_set.h"
#include "definitions/start_duties.h"
#include "extraction/extraction_hooks.h"
#include "utilities/plugin_runner.h"
#include "utilities/plugins.h"

namespace lumetra {
namespace {

using test::Shown;

class PluginRunning : public test::ExtractionTest {
 protected:
  void SetUp() override {
    ExtractionTest::SetUp();
    AddDefinition("http://first.example/");  // the list is never empty
    PluginLimits limits;
    limits.timeoutMs = 1500;
    runner = std::make_unique<HostedPluginRunner>(PLUGIN_HOST, limits);
    SetPluginRunner(runner.get());
  }
  void TearDown() override { SetPluginRunner(nullptr); }

  // Installs `library` as the plug-in of folder `sub` and registers it with a
  // page cache of `page`; returns its definition.
  int Install(const std::string& sub, const std::string& library, const std::string& description,
              const std::string& page = "<h2>ignored</h2>") {
    const std::string dir = platform::JoinPath(PluginFolder(), sub);
    platform::MakeDirectories(dir);
    test::WriteFile(platform::JoinPath(dir, "plugin.so"), test::ReadFile(library));
    test::WriteFile(platform::JoinPath(dir, "descript.txt"), description);
    const int index = RegisterPlugin(NewsList(), PluginFolder(), platform::JoinPath(dir, "descript.txt"));
    if (index >= 0) WriteCache(index, page);
    return index;
  }
  int InstallFaulty(const std::string& fault) {
    return Install(fault, std::string(FAULTY_PLUGIN_DIR) + "/faulty_" + fault + ".so",
                   "dllname,plugin.so\r\nname," + fault + "\r\nurl,http://" + fault + ".example/\r\n");
  }

  std::unique_ptr<HostedPluginRunner> runner;
};

TEST_F(PluginRunning, TheExamplePluginsHeadlinesCarryItsOpenUrl) {
  const int index = Install("example", EXAMPLE_PLUGIN,
                            "dllname,plugin.so\r\nname,example\r\nurl,http://site.example/\r\nopenurl,http://open.example/\r\n",
                            "<html><body>\n<h2>First <b>story</b></h2>\n<p>text</p>\n<H2 class=\"x\">Second\n story</H2>\n"
                            "<h2></h2><h2>" + SJ("三つ目の記事") + "</h2>\n</body></html>\n");
  ASSERT_GE(index, 0);
  EXPECT_TRUE(ParseDefinition(0, index, false, false)) << runner->LastProblem();
  EXPECT_EQ(Headlines(), (std::vector<Shown>{{"First story", "http://open.example/"},
                                              {"Second story", "http://open.example/"},
                                              {"三つ目の記事", "http://open.example/"}}));
  EXPECT_EQ(runner->Version(index), "headline_plugin 1.0");

  // Without "openurl," every headline links to the definition's address.
  Install("example", EXAMPLE_PLUGIN, "dllname,plugin.so\r\nname,example\r\nurl,http://site.example/\r\n", "<h2>Only this story</h2>");
  ASSERT_TRUE(ParseDefinition(0, index, false, false));
  EXPECT_EQ(Headlines(), (std::vector<Shown>{{"Only this story", "http://site.example/"}}));

  // The version stays with its definition when the list is reordered.
  NewsDefinition sponsored = DefaultDefinition(0);
  sponsored.Sponsor = 1;
  NewsList().Append(sponsored);
  ASSERT_TRUE(MoveSponsoredToFront(NewsList()));
  EXPECT_EQ(runner->Version(index + 1), "headline_plugin 1.0");
  EXPECT_EQ(PluginVersion(NewsList()[index + 1]), "headline_plugin 1.0");
  EXPECT_EQ(runner->Version(0), "") << "the sponsored definition has no plug-in";
}

TEST_F(PluginRunning, FurtherAnalysisTakesTheStartMarkerFromTheFirstLine) {
  const int index = Install("example", EXAMPLE_PLUGIN, "dllname,plugin.so\r\nname,ex\r\nurl,http://site.example/\r\n",
                            "<a href=\"/skip\">a story before the area</a>\n<h2>##NEWS-START</h2>\n"
                            "<a href=\"/one\">the first linked story</a>\n");
  NewsList().Item(index).PluginAnalysis = 1;
  ASSERT_TRUE(ParseDefinition(0, index, false, false)) << runner->LastProblem();
  EXPECT_EQ(Headlines(), (std::vector<Shown>{{"the first linked story", "http://site.example/one"}}));
}

TEST_F(PluginRunning, AFaultyPluginGivesNoHeadlinesAndTheDefinitionStays) {
  struct Case {
    const char* fault;
    const char* problem;
  } cases[] = {
      {"crash", "crash"},  // a sanitized host reports the fault and exits instead
      {"hang", "in time"},
      {"no_unload", "export"},
      {"null_version", "getversion"},
  };
  for (const Case& c : cases) {
    const int index = InstallFaulty(c.fault);
    ASSERT_GE(index, 0) << c.fault;
    const int count = NewsList().Count;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ParseDefinition(0, index, false, false)) << c.fault;
    EXPECT_LT(timer.elapsed(), 5000) << c.fault;
    const std::string& problem = runner->LastProblem();
    const bool sanitizedCrash = std::string(c.fault) == "crash" && problem.find("host failed") != std::string::npos;
    EXPECT_TRUE(problem.find(c.problem) != std::string::npos || sanitizedCrash) << c.fault << ": " << problem;
    EXPECT_TRUE(Headlines().empty()) << c.fault;
    EXPECT_EQ(NewsList().Count, count) << c.fault;
    EXPECT_EQ(NewsList()[index].PluginDefinition, 1) << c.fault;
  }
}

TEST_F(PluginRunning, NoiseAndWrongLengthsDoNotSpoilTheAnswer) {
  // Printing on stdout and claiming a gigabyte both still give the one line.
  for (const char* fault : {"chatty", "wrong_length"}) {
    const int index = InstallFaulty(fault);
    ASSERT_TRUE(ParseDefinition(0, index, false, false)) << fault << ": " << runner->LastProblem();
    ASSERT_EQ(Headlines().size(), 1u) << fault;
    EXPECT_EQ(Headlines()[0].text, "faulty headline") << fault;
  }
}

TEST_F(PluginRunning, WhatIsNoLibraryOrLiesOutsideIsNeverRun) {
  // A text file named like a library.
  const std::string dir = platform::JoinPath(PluginFolder(), "text");
  const int text = Install("text", EXAMPLE_DESCRIPTION, "dllname,plugin.so\r\nname,text\r\nurl,http://t.example/\r\n");
  EXPECT_FALSE(ParseDefinition(0, text, false, false));
  EXPECT_NE(runner->LastProblem().find("not a library"), std::string::npos) << runner->LastProblem();

  // A definition (say, from an imported file) naming a library outside the
  // plug-in folder: the library is never loaded.
  const int outside = AddDefinition("http://o.example/", [&](NewsDefinition& d) {
    d.PluginDefinition = 1;
    SetFieldText(d.StartMarker, "../../../../../../.." EXAMPLE_PLUGIN);
  });
  WriteCache(outside, "<h2>must not show</h2>");
  EXPECT_FALSE(ParseDefinition(0, outside, false, false));
  EXPECT_NE(runner->LastProblem().find("no plug-in library"), std::string::npos);

  // A missing helper program: no headlines either.
  HostedPluginRunner missing(folder / "no-such-host");
  SetPluginRunner(&missing);
  const int example = Install("example", EXAMPLE_PLUGIN, "dllname,plugin.so\r\nname,ex\r\nurl,http://e.example/\r\n", "<h2>a story long enough</h2>");
  EXPECT_FALSE(ParseDefinition(0, example, false, false));
  SetPluginRunner(runner.get());
  EXPECT_TRUE(ParseDefinition(0, example, false, false));
}

}  // namespace
}  // namespace lumetra
