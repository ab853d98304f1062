// Plug-in registration: what a "descript.txt" says, the definition it
// creates or updates, and the library paths that are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/app_state.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "support/test_support.h"
#include "utilities/plugins.h"

namespace lumetra {
namespace {

class PluginRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    app().DataFolder = folder.path();
    list = TIPlist5();
    list.Append(DefaultDefinition(0));
    list.Append(DefaultDefinition(1));
    platform::MakeDirectories(PluginFolder());
  }
  // Writes a "descript.txt" (UTF-8 text, stored as Shift_JIS) under the
  // plug-in folder; returns its path.
  std::string Describe(const std::string& sub, const std::string& text) {
    const std::string dir = platform::JoinPath(PluginFolder(), sub);
    platform::MakeDirectories(dir);
    const std::string path = platform::JoinPath(dir, "descript.txt");
    test::WriteFile(path, SJ(text));
    return path;
  }
  std::string Library(const std::string& sub, const std::string& name = "news.so") {
    const std::string dir = platform::JoinPath(PluginFolder(), sub);
    platform::MakeDirectories(dir);
    const std::string path = platform::JoinPath(dir, name);
    test::WriteFile(path, "library");
    return path;
  }

  test::TempFolder folder;
  TIPlist5 list;
};

TEST_F(PluginRegistration, KeysCountWholeAtALineStartInAnyCase) {
  struct Case {
    const char* text;
    const char* dll;
    const char* name;
    const char* url;
    const char* open;
  } cases[] = {
      {"dllname,a.so\r\nname,名前\r\nurl,http://x.example/\r\nopenurl,http://o.example/\r\n", "a.so", "名前",
       "http://x.example/", "http://o.example/"},
      // "dllname," holds "name," and "openurl," holds "url,": neither counts for the shorter key.
      {"DLLNAME, a.so \nURL,http://x.example/\n", "a.so", "", "http://x.example/", ""},
      {"  OpenUrl,http://o.example/\nname,n\n", "", "n", "", "http://o.example/"},
      // A key inside a line is text, not a key.
      {"# see name,other\nname,n\n", "", "n", "", ""},
      // Reading stops at the third empty line.
      {"name,n\n\n\n\nurl,http://late.example/\n", "", "n", "", ""},
  };
  for (const Case& c : cases) {
    const std::string path = Describe("keys", c.text);
    auto desc = ReadPluginDescription(path);
    ASSERT_TRUE(desc) << c.text;
    EXPECT_EQ(desc->dllName, c.dll) << c.text;
    EXPECT_EQ(platform::SjisToUtf8(desc->name), c.name) << c.text;
    EXPECT_EQ(desc->url, c.url) << c.text;
    EXPECT_EQ(desc->openUrl, c.open) << c.text;
  }
  EXPECT_FALSE(ReadPluginDescription(folder / "missing.txt"));
}

TEST_F(PluginRegistration, ANewPluginGetsADefinitionAndASecondRegistrationUpdatesIt) {
  Library("news");
  const std::string path = Describe("news", "dllname,news.so\nname,ニュース\nurl,http://a.example/\n");
  const int index = RegisterPlugin(list, PluginFolder(), path);
  ASSERT_EQ(index, 2);
  ASSERT_EQ(list.Count, 3);
  const NewsDefinition& d = list[index];
  EXPECT_EQ(d.PluginDefinition, 1);
  EXPECT_EQ(d.Patrol, 0);
  EXPECT_EQ(d.Category, kCategoryPlugin);
  EXPECT_EQ(FieldText(d.StartMarker), "news/news.so");
  EXPECT_EQ(FieldText(d.Url), "http://a.example/");
  EXPECT_EQ(platform::SjisToUtf8(FieldText(d.Title)), "ニュース");
  ASSERT_TRUE(PluginLibraryPath(d, PluginFolder()));

  // Same title, new address: the same definition, updated; the user's patrol choice stays.
  list.Item(index).Patrol = 1;
  Describe("news", "dllname,news.so\nname,ニュース\nurl,http://b.example/\n");
  EXPECT_EQ(RegisterPlugin(list, PluginFolder(), path), index);
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(FieldText(list[index].Url), "http://b.example/");
  EXPECT_EQ(list[index].Patrol, 1);

  // The whole tree at once: one more plug-in in a deeper folder.
  Library("deep/er");
  Describe("deep/er", "dllname,news.so\nname,深い\nurl,http://c.example/\n");
  EXPECT_EQ(RegisterPlugins(list, PluginFolder()), 2);
  EXPECT_EQ(list.Count, 4);
  EXPECT_EQ(FieldText(list[3].StartMarker), "deep/er/news.so");
}

TEST_F(PluginRegistration, IncompleteOrEscapingDescriptionsRegisterNothing) {
  const char* texts[] = {
      "dllname,news.so\nname,n\n",                            // no address
      "dllname,../../outside.so\nname,n\nurl,http://a/\n",    // leaves the folder
      "dllname,/usr/lib/evil.so\nname,n\nurl,http://a/\n",    // absolute
      "dllname,..\\..\\evil.so\nname,n\nurl,http://a/\n",     // Windows-style, leaving
  };
  for (const char* text : texts) {
    EXPECT_EQ(RegisterPlugin(list, PluginFolder(), Describe("bad", text)), -1) << text;
    EXPECT_EQ(list.Count, 2) << text;
  }
  // A descript.txt outside the plug-in folder is not one of its plug-ins.
  const std::string outside = folder / "descript.txt";
  test::WriteFile(outside, "dllname,news.so\nname,n\nurl,http://a/\n");
  EXPECT_EQ(RegisterPlugin(list, PluginFolder(), outside), -1);
  // An empty list registers nothing.
  TIPlist5 empty;
  EXPECT_EQ(RegisterPlugin(empty, PluginFolder(), Describe("ok", "dllname,a.so\nname,n\nurl,http://a/\n")), -1);
  EXPECT_EQ(empty.Count, 0);
}

TEST_F(PluginRegistration, ADefinitionNamesOnlyLibrariesInsideThePluginFolder) {
  Library("good");
  test::WriteFile(folder / "evil.so", "library");
  platform::MakeDirectories(platform::JoinPath(PluginFolder(), "link"));
  ASSERT_EQ(::symlink((folder / "evil.so").c_str(), platform::JoinPath(PluginFolder(), "link/news.so").c_str()), 0);
  struct Case {
    const char* marker;
    bool found;
  } cases[] = {
      {"good/news.so", true},     {"good\\news.so", true},  {"../evil.so", false},
      {"good/../../evil.so", false}, {"/etc/passwd", false}, {"link/news.so", false},  // a link leading out
      {"good/missing.so", false}, {"good", false},
  };
  for (const Case& c : cases) {
    NewsDefinition d = DefaultDefinition(0);
    d.PluginDefinition = 1;
    SetFieldText(d.StartMarker, c.marker);
    EXPECT_EQ(PluginLibraryPath(d, PluginFolder()).has_value(), c.found) << c.marker;
  }
  NewsDefinition plain = DefaultDefinition(0);
  SetFieldText(plain.StartMarker, "good/news.so");
  EXPECT_FALSE(PluginLibraryPath(plain, PluginFolder())) << "not a plug-in definition";
}

}  // namespace
}  // namespace lumetra
