// A bar's creation registers the plug-ins (after moving the sponsored
// definitions to the front) and shows the example plug-in's headlines.
#include <gtest/gtest.h>

#include "extraction/extraction_hooks.h"
#include "platform/file_io.h"
#include "ticker/bar_start_duties.h"
#include "ticker/bar_window_support.h"
#include "utilities/plugin_runner.h"
#include "utilities/plugins.h"

namespace lumetra {
namespace {

// Each test starts with the example plug-in library and its description copied into an "example"
// subfolder of the plug-in folder, the hosted runner installed and no page check, so bars read
// pages only from the cache. Bars are then created, and the tests check where definitions land
// once plug-ins are registered and sponsored definitions move to the front. They also check that
// bars already open keep showing the same definition at its new index.
class PluginBar : public test::BarWindowTest {
 protected:
  void SetUp() override {
    BarWindowTest::SetUp();
    // Earlier bars' start duties are forgotten, so creating the first bar here runs the
    // registration again.
    ForgetBarStartDuties();
    SetPageCheck(nullptr);  // only what is cached
    SetPluginRunner(&runner);
    const std::string dir = platform::JoinPath(PluginFolder(), "example");
    platform::MakeDirectories(dir);
    test::WriteFile(platform::JoinPath(dir, "headline_plugin.so"), test::ReadFile(EXAMPLE_PLUGIN));
    test::WriteFile(platform::JoinPath(dir, "descript.txt"), test::ReadFile(EXAMPLE_DESCRIPTION));
  }
  void TearDown() override {
    // The base teardown runs while the runner is still set; only then is it removed.
    BarWindowTest::TearDown();
    SetPluginRunner(nullptr);
  }
  HostedPluginRunner runner{PLUGIN_HOST};
};

TEST_F(PluginBar, TheExamplePluginsHeadlinesRunOnTheBar) {
  // The plug-in's definition will be the fifth; its page is cached already.
  const std::string title = SJ("見出しプラグインの例");
  // Registering on a copy counts the plug-ins without changing NewsList(); the copy also gives the
  // cache path the bar will read.
  TIPlist5 probe = NewsList();
  ASSERT_EQ(RegisterPlugins(probe, PluginFolder()), 1);
  // The plug-in is appended, so its index equals the current count: with four definitions it
  // becomes index 4, the fifth.
  const int index = NewsList().Count;
  platform::MakeDirectories(folder / "News");
  test::WriteFile(probe.CachePath(index), "<h2>" + SJ("プラグインの見出し一") + "</h2><h2>" + SJ("プラグインの見出し二") + "</h2>\n");
  NewsList().CurrentIndex = index;

  TNewsMonitor* bar = CreateNewsMonitor(0);
  ASSERT_EQ(NewsList().Count, index + 1);
  EXPECT_EQ(FieldText(NewsList()[index].Title), title);
  EXPECT_EQ(bar->DefinitionIndex(), index);
  EXPECT_EQ(test::StripHeadlines(bar),
            (std::vector<std::string>{" プラグインの見出し一 ", " プラグインの見出し二 "}));
  EXPECT_EQ(bar->Links()[1], "http://127.0.0.1/");

  // A second bar registers again and finds the same definition.
  CreateNewsMonitor(1);
  // A second registration must not append a duplicate.
  EXPECT_EQ(NewsList().Count, index + 1);
}

TEST_F(PluginBar, SponsoredDefinitionsComeFirstAndTheBarsFollowTheirDefinitions) {
  TIPlist5& list = NewsList();
  // Worked order: 零, デモ, 二, 三 becomes 二, 零, デモ, 三. Bar 0's デモ moves from 1 to 2, and bar 2's 零
  // from 0 to 1.
  list[2].Sponsor = 7;
  list.CurrentIndex = 1;  // "デモ"
  bars()[2].Definition = 0;  // "ニュース零"
  TNewsMonitor* bar = CreateNewsMonitor(0);
  ASSERT_GE(list.Count, 5);
  EXPECT_EQ(platform::SjisToUtf8(FieldText(list[0].Title)), "ニュース二");
  EXPECT_EQ(platform::SjisToUtf8(FieldText(list[1].Title)), "ニュース零");
  EXPECT_EQ(platform::SjisToUtf8(FieldText(list[2].Title)), "デモ");
  EXPECT_EQ(platform::SjisToUtf8(FieldText(list[3].Title)), "ニュース三");
  EXPECT_EQ(list[4].PluginDefinition, 1) << "registered after the move";
  EXPECT_EQ(bar->DefinitionIndex(), 2) << "bar 0 still shows デモ";
  EXPECT_EQ(bars()[2].Definition, 1);
}

TEST_F(PluginBar, BarsAlreadyUpFollowWhenALaterBarMovesSponsoredDefinitions) {
  TIPlist5& list = NewsList();
  list.CurrentIndex = 1;  // "デモ"
  TNewsMonitor* first = CreateNewsMonitor(0);
  ASSERT_EQ(first->ShownDefinition(), 1);
  const std::vector<std::string> shown = test::StripHeadlines(first);
  // An import appended a sponsored definition while bar 0 was up.
  list[3].Sponsor = 7;
  CreateNewsMonitor(1);
  test::Pump(50);
  EXPECT_EQ(platform::SjisToUtf8(FieldText(list[0].Title)), "ニュース三");
  EXPECT_EQ(first->DefinitionIndex(), 2);
  EXPECT_EQ(first->ShownDefinition(), 2) << "bar 0 shows デモ from its new place";
  // Only the index changes, not the headlines.
  EXPECT_EQ(test::StripHeadlines(first), shown);
}

}  // namespace
}  // namespace lumetra
