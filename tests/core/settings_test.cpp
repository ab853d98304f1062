/*
 * Tests OptionsReadWrite, which loads (mode 0) or saves (mode 1) the settings, the bar table, the
 * app state and the mail program choices through the registry, and WindowSizeReadWrite for window
 * placements. Each test starts from a cleared current-user registry and an AppState with a fixed
 * program folder, screen height and colour count, because several defaults are computed from
 * these. Most tests write values straight into the registry, call Load and check fields.
 * OptionTable lists every stored setting as a name and a typed pointer, which the round-trip test
 * uses to change, save and compare all of them.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/registry.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using platform::Registry;
using platform::RegistryStore;
using platform::RootKey;

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistryStore::For(RootKey::CurrentUser).Clear();
    state.ProgramFolder = "/opt/lumetra";
    state.ScreenHeight = 600;
    state.ColourCount = 16777216;
  }
  void Load() { OptionsReadWrite(0, s, table, state, mailers); }
  void Save() { OptionsReadWrite(1, s, table, state, mailers); }

  AppState state;
  // Settings takes the program folder, from which default paths such as the sound files and the
  // speech program are built.
  Settings s{"/opt/lumetra"};
  BarTable table = DefaultBarTable();
  MailPrograms mailers;
};

TEST_F(SettingsStore, EmptyRegistryGivesTheDefaults) {
  Load();
  EXPECT_FALSE(s.SetupQ);
  EXPECT_TRUE(s.PopUpGo);
  EXPECT_TRUE(state.PopUpMode);
  EXPECT_EQ(s.HotKeyIndex, (std::array<int, 8>{0, 1, 2, 32, 5, 6, 28, 19}));
  EXPECT_EQ(s.NewsMonitorVisible[1], true);
  EXPECT_EQ(s.NewsMonitorVisible[2], false);
  EXPECT_EQ(s.ProxyPort, 8080);
  EXPECT_EQ(s.MailSSLPort, 995);
  EXPECT_EQ(s.BackColor, 0x808000);
  EXPECT_EQ(s.Defualtrasno, 1);
  EXPECT_EQ(s.PopupBkColor, static_cast<int>(0x80000018u));
  // 1080 / 32 gives 33 in the same way, but a 240-pixel screen gives 10 rather than 7, so small
  // screens are raised to a floor.
  EXPECT_EQ(s.PopupLine2, 18);  // 600 / 32
  EXPECT_EQ(s.Mailer1Title, SJ("メーラー１"));
  EXPECT_EQ(s.VoiceSoftalkLocation, "/opt/lumetra/Softalk/softalk.exe");
  EXPECT_EQ(s.SoundFileName[2], "/opt/lumetra/data/sounds/NewMail1.wav");
  EXPECT_EQ(s.SoundFileName[14], "/opt/lumetra/data/sounds/HitNews.wav");
  EXPECT_TRUE(state.BrowserFree);
  // Bar 0 and bar 1: no composition here, so the "Vista" look and its indexes.
  EXPECT_EQ(table[0].Speed, 1100);
  EXPECT_EQ(table[0].Alpha, 255);
  EXPECT_FALSE(table[0].Outline);
  EXPECT_EQ(table[0].ColourSet, 25);
  EXPECT_EQ(table[1].ColourSet, 26);
  EXPECT_EQ(table[2].ColourSet, 18);
  EXPECT_EQ(table[0].ColourSetName, SJ("WindowsVista風"));
  EXPECT_EQ(table[1].ColourSetName, SJ("天気予報用 Vista風"));
  EXPECT_EQ(table[1].Definition, -1);
  EXPECT_EQ(table[0].FontName, SJ("ＭＳ ゴシック"));
  EXPECT_EQ(table[4].Placement, BarPlacement::Right);
}

// Only the colour count changes the bar look here: 256 colours turns the outline on, while speed,
// alpha and colour sets stay the same.
TEST_F(SettingsStore, ComputedDefaultsFollowTheSystem) {
  struct Case {
    int screenHeight, colours;
    int popupLines, speed, alpha;
    bool outline;
    int colour0, colour1;
  } cases[] = {
      {600, 16777216, 18, 1100, 255, false, 25, 26},
      {240, 256, 10, 1100, 255, true, 25, 26},
      {1080, 65536, 33, 1100, 255, false, 25, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenHeight);
    state.ScreenHeight = c.screenHeight;
    state.ColourCount = c.colours;
    // Settings and the table are rebuilt each case because Load keeps most current values when the
    // registry has none.
    s = Settings("/opt/lumetra");
    table = DefaultBarTable();
    Load();
    EXPECT_EQ(s.PopupLine2, c.popupLines);
    EXPECT_EQ(table[0].Speed, c.speed);
    EXPECT_EQ(table[0].Alpha, c.alpha);
    EXPECT_EQ(table[0].Outline, c.outline);
    EXPECT_EQ(table[0].ColourSet, c.colour0);
    EXPECT_EQ(table[1].ColourSet, c.colour1);
  }
}

// Every value of the table is changed, written, and read back into fresh
// variables; "VersionNo" is written as 120.
TEST_F(SettingsStore, WriteThenReadRoundTripsTheWholeTable) {
  // n numbers the entries, so each int gets a distinct value and each text a distinct string, and
  // bools are flipped away from their defaults.
  int n = 0;
  for (const SettingRef& ref : OptionTable(s, table)) {
    ++n;
    if (auto* b = std::get_if<bool*>(&ref.target)) **b = !**b;
    if (auto* i = std::get_if<int*>(&ref.target)) **i = 1000 + n;
    if (auto* t = std::get_if<std::string*>(&ref.target)) **t = SJ("値") + std::to_string(n);
  }
  Settings written = s;
  BarTable writtenBars = table;
  Save();
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, false));
    EXPECT_EQ(reg.ReadInteger("VersionNo"), 120);
  }
  // A different program folder shows that the loaded values come from the registry, not from
  // constructor defaults.
  s = Settings("/elsewhere");
  table = DefaultBarTable();
  Load();
  std::vector<SettingRef> expected = OptionTable(written, writtenBars);
  std::vector<SettingRef> actual = OptionTable(s, table);
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    // std::get throws if the two tables disagree in type at an index, so both lists must have the
    // same order and types.
    std::visit([&](auto* want) { EXPECT_EQ(*want, *std::get<decltype(want)>(actual[i].target)); },
               expected[i].target);
  }
  // The table names each value once.
  std::set<std::string> names;
  // insert reports false for a name already present, which flags any setting stored twice.
  for (const SettingRef& ref : actual) EXPECT_TRUE(names.insert(ref.name).second) << ref.name;
}

TEST_F(SettingsStore, NamesAreFoundWhateverTheirCase) {
  {
    Registry reg;
    reg.OpenKey(kOptionsKey, true);
    reg.WriteBool("SETUPQ", true);
    reg.WriteInteger("proxyport", 3128);
  }
  Load();
  EXPECT_TRUE(s.SetupQ);
  EXPECT_EQ(s.ProxyPort, 3128);
}

TEST_F(SettingsStore, OldSoundNamesGiveWayToNewOnes) {
  // The helper clears the registry first, so values from an earlier store call do not leak into
  // the next load.
  auto store = [](std::initializer_list<std::pair<const char*, const char*>> values) {
    RegistryStore::For(RootKey::CurrentUser).Clear();
    Registry reg;
    reg.OpenKey(kOptionsKey, true);
    for (auto [name, value] : values) reg.WriteString(name, value);
  };
  // The old name fills slot 1 when no newer "__" name exists; when both exist the new one wins.
  store({{"SoundFileName", "old.wav"}});
  Load();
  EXPECT_EQ(s.SoundFileName[1], "old.wav");

  s = Settings("/opt/lumetra");
  store({{"SoundFileName", "old.wav"}, {"SoundFileName__", "new.wav"}});
  Load();
  EXPECT_EQ(s.SoundFileName[1], "new.wav");

  s = Settings("/opt/lumetra");
  // The old slot-2 name is ignored: the default stays, and saving writes it under the "__" name.
  store({{"SoundFileName2", "old2.wav"}});
  Load();
  EXPECT_EQ(s.SoundFileName[2], "/opt/lumetra/data/sounds/NewMail1.wav");
  Save();
  Registry reg;
  reg.OpenKey(kOptionsKey, false);
  EXPECT_EQ(reg.ReadString("SoundFileName2__"), "/opt/lumetra/data/sounds/NewMail1.wav");
}

TEST_F(SettingsStore, AValueOfTheWrongTypeKeepsItsDefaultAndTheRestLoads) {
  {
    Registry reg;
    reg.OpenKey(kOptionsKey, true);
    // The text port and the integer address each keep their default, the port's name goes to
    // stderr, and the valid interval still loads.
    reg.WriteString("ProxyPort", "eighty");
    reg.WriteInteger("Proxyaddress", 5);
    reg.WriteInteger("MailInterval", 7);
  }
  testing::internal::CaptureStderr();
  Load();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.ProxyPort, 8080);
  EXPECT_EQ(s.Proxyaddress, "");
  EXPECT_EQ(s.MailInterval, 7);
  EXPECT_NE(err.find("ProxyPort"), std::string::npos);
}

TEST_F(SettingsStore, AbsentValuesKeepTheCurrentVariableExceptTheResetOnes) {
  s.ProxyPort = 1234;  // e.g. set by the options dialog before a Cancel re-read
  s.BackColor = 0x123456;
  Load();
  EXPECT_EQ(s.ProxyPort, 1234);
  // BackColor is reset to its default even though the registry has no value for it.
  EXPECT_EQ(s.BackColor, 0x808000);
}

TEST_F(SettingsStore, CompanionBrowserRegistration) {
  {
    Registry reg;
    reg.OpenKey(kCompanionOptionsKey, true);
    reg.WriteBool("BrowserFree", false);
    reg.WriteString("DefaultBrowser", "x");
  }
  // Without AutoOpenLastUrl2 the companion values count as old and are removed, so BrowserFree
  // falls back to true; once it is present they are kept.
  Load();  // an old registration: its values are removed first
  EXPECT_TRUE(state.BrowserFree);
  {
    Registry reg;
    reg.OpenKey(kCompanionOptionsKey, true);
    EXPECT_FALSE(reg.ValueExists("DefaultBrowser"));
    reg.WriteBool("BrowserFree", false);
    reg.WriteInteger("AutoOpenLastUrl2", 1);
  }
  Load();  // a current one is left alone
  EXPECT_FALSE(state.BrowserFree);
}

TEST_F(SettingsStore, DetectedMailProgramsFillEmptyChoices) {
  // A detected program whose file exists fills the empty first choice with its name as the title;
  // a missing one is skipped, leaving the second choice empty with its default title.
  mailers.Datula = LUMETRA_BINARY;  // any existing file
  mailers.PostPet = "/nonexistent/PostPet";
  Load();
  EXPECT_EQ(s.Mailer, LUMETRA_BINARY);
  EXPECT_EQ(s.Mailer1Title, "Datula");
  EXPECT_EQ(s.Mailer2, "");
  EXPECT_EQ(s.Mailer2Title, SJ("メーラー２"));
}

TEST_F(SettingsStore, DesktopMailClientsFillBothMailPrograms) {
  // Clients whose files are missing are skipped; the first two existing ones fill both mail
  // programs in list order.
  mailers.DesktopClients = {{"/nonexistent/mailer", "Gone"}, {LUMETRA_BINARY, "Thunderbird"}, {"/bin/sh", "Shell Mail"}};
  Load();
  EXPECT_EQ(s.Mailer, LUMETRA_BINARY);
  EXPECT_EQ(s.Mailer1Title, "Thunderbird");
  EXPECT_EQ(s.Mailer2, "/bin/sh");
  EXPECT_EQ(s.Mailer2Title, "Shell Mail");

  // A stored choice stays; the desktop's first client then fills the other one.
  s = Settings("/opt/lumetra");
  {
    Registry reg;
    reg.OpenKey(kOptionsKey, true);
    reg.WriteString("Mailer", "/bin/sh");
    reg.WriteString("Mailer1Title", "Mine");
  }
  Load();
  EXPECT_EQ(s.Mailer, "/bin/sh");
  EXPECT_EQ(s.Mailer1Title, "Mine");
  EXPECT_EQ(s.Mailer2, LUMETRA_BINARY);
}

TEST_F(SettingsStore, CompanionWindowPlacement) {
  WindowPlacement p{10, 20, 300, 200, 0};
  WindowSizeReadWrite(1, "MailCheck", "", p);
  WindowPlacement maximised{0, 0, 1920, 1080, 2};
  // Writing a maximised placement records state 2 but keeps the earlier normal position and size.
  WindowSizeReadWrite(1, "MailCheck", "", maximised);  // keeps the normal size
  WindowPlacement read;
  WindowSizeReadWrite(0, "MailCheck", "", read);
  EXPECT_EQ(read.Left, 10);
  EXPECT_EQ(read.Width, 300);
  EXPECT_EQ(read.WindowState, 2);
  WindowPlacement position{1, 1, 1, 1, 0};
  // Mode 2 reads only the position; the size passed in is left as it was.
  WindowSizeReadWrite(2, "MailCheck", "", position);
  EXPECT_EQ(position.Left, 10);
  EXPECT_EQ(position.Width, 1);  // mode 2 restores the position only
  WindowPlacement first{5, 6, 7, 8, 0};
  // Reading a placement that was never stored writes the given values under the product key plus
  // the name and suffix.
  WindowSizeReadWrite(0, "DialUpMonitor", "P", first);  // first use stores it
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(kProductKey) + "\\DialUpMonitorP", false));
  EXPECT_EQ(reg.ReadInteger("Height"), 8);
}

}  // namespace
}  // namespace lumetra
