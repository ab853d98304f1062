// A bar's own registry key: what is written, in which order, what comes back,
// and what a bar without a key starts with.
#include "ticker/bar_settings.h"

#include <gtest/gtest.h>

#include <QRect>

#include "platform/registry.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using platform::Registry;
using platform::RegistryStore;
using platform::RootKey;

// Each test starts from an empty current-user registry and a bar whose present window is 800 by 21
// at (40, 700), with the client area the same size.
class BarSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing the store means no bar key exists yet, so a first LoadBarSettings in a test creates
    // the key and reports keyCreated.
    RegistryStore::For(RootKey::CurrentUser).Clear();
    // A colour count this high gives the non-outlined defaults; the first-run test shows 256
    // colours turning Outline on instead.
    state.ColourCount = 16777216;
    // These bounds set the first-run numbers: Width is stored as left plus width (40 + 800 = 840)
    // and Height as top plus height (700 + 21 = 721).
    facts.left = 40;
    facts.top = 700;
    facts.width = 800;
    facts.height = 21;
    facts.clientWidth = 800;
    facts.clientHeight = 21;
  }

  // Opens the bar's key without creating it and returns an empty list when it is missing; the
  // tests compare the names with an ordered list, so the order the store returns them in matters.
  std::vector<std::string> ValueNames(int bar) {
    Registry reg;
    if (!reg.OpenKey(BarSettingsKey(bar), false)) return {};
    return reg.GetValueNames();
  }
  // Opens without creating and ignores a failed open, so a read from a missing key gives whatever
  // ReadInteger returns then.
  int Int(int bar, const char* name) {
    Registry reg;
    reg.OpenKey(BarSettingsKey(bar), false);
    return reg.ReadInteger(name);
  }

  // Only ColourCount is set here; LoadBarSettings uses it when it picks defaults.
  AppState state;
  // Present window bounds plus the fixedSkin and sliding flags that some tests change before
  // saving.
  BarWindowFacts facts;
};

TEST_F(BarSettings, KeysAreNamedAfterTheBar) {
  // Bar 0 uses the plain key name, and any other bar adds "-" and its number.
  EXPECT_EQ(BarSettingsKey(0), "\\SOFTWARE\\TARVO\\Lumetra\\NewsMonitor");
  EXPECT_EQ(BarSettingsKey(3), "\\SOFTWARE\\TARVO\\Lumetra\\NewsMonitor-3");
}

TEST_F(BarSettings, AnExtraBarRoundTripsEveryValueInTheWrittenOrder) {
  // Starting from the default row means every field not set below keeps its table default.
  BarSlot saved = DefaultBarTable()[3];
  saved.LineMode = 2;
  saved.PatrolInterval = 45;
  saved.Speed = 700;
  saved.FontName = SJ("ＭＳ 明朝");
  saved.VerticalFontName = SJ("@ＭＳ 明朝");
  saved.ZOrder = BarStacking::Topmost;
  saved.HorzDockSize = 63;
  saved.VertDockSize = 40;
  saved.CoarseScroll = 1;
  saved.Placement = BarPlacement::Top;
  saved.AutoHide = true;
  saved.Alpha = 180;
  saved.Hidden = true;
  saved.Outline = true;
  saved.RightFit = false;
  // The float rectangle is stored as two corners, so Width and Height below hold 610 and 83, not
  // 600 and 63.
  saved.FloatLeft = 10, saved.FloatTop = 20, saved.FloatRight = 610, saved.FloatBottom = 83;
  SaveBarSettings(3, saved, facts, true);

  // An extra bar writes these twenty values in this order, with no CLeft, CTop or CPos and, since
  // facts.fixedSkin is false, no Left3, Top3, Right or Bottom.
  EXPECT_EQ(ValueNames(3),
            (std::vector<std::string>{"Left2", "Top2", "Width", "Height", "HeadLineNewsInterval",
                                      "HeadLineNewsLineMode_", "NewsShowIntervalN2", "NewsMonitorFontNames",
                                      "NewsMonitorFontNames2", "NewsMonitorTaskBarMode", "NewsMonitorAutoMove",
                                      "NewsMonitorAutoHide", "NewsMonitorHide", "NewsMonitorZoder_2",
                                      "NewsMonitorHorzDockSize", "NewsMonitorVertDockSize", "NewsMonitorSmooth_",
                                      "NewsMonitorOutline", "NewsRightFit", "NewsAlpha_"}));
  EXPECT_EQ(Int(3, "NewsMonitorAutoMove"), 1);
  EXPECT_EQ(Int(3, "Width"), 610);  // coordinates, not sizes
  EXPECT_EQ(Int(3, "Height"), 83);

  BarSlot loaded = DefaultBarTable()[3];
  const BarLoadResult result = LoadBarSettings(3, loaded, facts, state);
  EXPECT_FALSE(result.keyCreated);
  // This top-placed bar gets its stored HorzDockSize (63) back as its client height.
  EXPECT_EQ(result.clientHeight, 63);
  EXPECT_EQ(loaded.LineMode, 2);
  EXPECT_EQ(loaded.PatrolInterval, 45);
  EXPECT_EQ(loaded.Speed, 700);
  EXPECT_EQ(loaded.FontName, saved.FontName);
  EXPECT_EQ(loaded.VerticalFontName, saved.VerticalFontName);
  EXPECT_EQ(loaded.ZOrder, BarStacking::Topmost);
  EXPECT_EQ(loaded.HorzDockSize, 63);
  EXPECT_EQ(loaded.VertDockSize, 40);
  EXPECT_EQ(loaded.CoarseScroll, 1);
  EXPECT_EQ(loaded.Placement, BarPlacement::Top);
  EXPECT_TRUE(loaded.AutoHide);
  EXPECT_EQ(loaded.Alpha, 180);
  EXPECT_TRUE(loaded.Hidden);
  EXPECT_TRUE(loaded.Outline);
  EXPECT_FALSE(loaded.RightFit);
  EXPECT_EQ(QRect(QPoint(loaded.FloatLeft, loaded.FloatTop), QPoint(loaded.FloatRight, loaded.FloatBottom)),
            QRect(QPoint(10, 20), QPoint(610, 83)));
  // Width and Height were stored, so no automatic sizing is left pending; the damaged-values test
  // shows the flag set when they are absent.
  EXPECT_FALSE(loaded.AutoWidthPending);
  EXPECT_FALSE(loaded.AutoHeightPending);
}

TEST_F(BarSettings, BarZeroKeepsOnlyItsPositionAndTheCharacterInItsKey) {
  BarSlot saved = DefaultBarTable()[0];
  saved.CLeft = 300, saved.CTop = 400, saved.CPos = 4;
  saved.FloatLeft = 5, saved.FloatTop = 6, saved.FloatRight = 505, saved.FloatBottom = 27;
  // Speed is absent from bar 0's key, so the 900 set before loading survives the load.
  saved.Speed = 500;  // travels with the general options, not here
  SaveBarSettings(0, saved, facts, true);
  EXPECT_EQ(ValueNames(0), (std::vector<std::string>{"Left2", "Top2", "Width", "Height", "CLeft", "CTop", "CPos"}));

  BarSlot loaded = DefaultBarTable()[0];
  loaded.Speed = 900;
  LoadBarSettings(0, loaded, facts, state);
  EXPECT_EQ(loaded.CLeft, 300);
  EXPECT_EQ(loaded.CTop, 400);
  EXPECT_EQ(loaded.CPos, 4);
  EXPECT_EQ(loaded.FloatLeft, 5);
  EXPECT_EQ(loaded.FloatBottom, 27);
  EXPECT_EQ(loaded.Speed, 900);
}

// The first-run path: no key, so the computed defaults and the bar's present
// bounds are stored at once.
TEST_F(BarSettings, ABarWithoutAKeyStoresItsDefaults) {
  // Each case gives the values expected after a first load for one colour count.
  struct Case {
    const char* what;
    int bar;
    int colours;
    int speed, alpha;
    bool outline;
  };
  const Case cases[] = {
      {"many colours", 3, 16777216, 1100, 255, false},
      {"256 colours", 3, 256, 1100, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing inside the loop makes each case a first run with no key.
    RegistryStore::For(RootKey::CurrentUser).Clear();
    state.ColourCount = c.colours;
    BarSlot slot = DefaultBarTable()[c.bar];
    // Starting values that differ from the expected ones show that the load overwrote them.
    slot.Speed = 1, slot.Alpha = 1, slot.Outline = !c.outline;
    const BarLoadResult result = LoadBarSettings(c.bar, slot, facts, state);
    EXPECT_TRUE(result.keyCreated);
    EXPECT_EQ(slot.Speed, c.speed);
    EXPECT_EQ(slot.Alpha, c.alpha);
    EXPECT_EQ(slot.Outline, c.outline);
    EXPECT_EQ(Int(c.bar, "NewsShowIntervalN2"), c.speed);
    EXPECT_EQ(Int(c.bar, "NewsAlpha_"), c.alpha);
    EXPECT_EQ(Int(c.bar, "NewsMonitorOutline"), c.outline ? 1 : 0);
    EXPECT_EQ(Int(c.bar, "Left2"), 40);
    EXPECT_EQ(Int(c.bar, "Top2"), 700);
    // 40 + 800 from facts, the present right edge.
    EXPECT_EQ(Int(c.bar, "Width"), 840);
    EXPECT_EQ(Int(c.bar, "Height"), 721);
    EXPECT_EQ(Int(c.bar, "NewsMonitorTaskBarMode"), 0);
    EXPECT_EQ(Int(c.bar, "NewsMonitorZoder_2"), 0);
  }
  // Bar 0's key gets its position and the character, nothing else.
  RegistryStore::For(RootKey::CurrentUser).Clear();
  BarSlot bar0 = DefaultBarTable()[0];
  // Bar 0's first run stores only its position and the character's values.
  EXPECT_TRUE(LoadBarSettings(0, bar0, facts, state).keyCreated);
  EXPECT_EQ(ValueNames(0), (std::vector<std::string>{"Left2", "Top2", "Width", "Height", "CLeft", "CTop", "CPos"}));
  // Loading again reads what was stored.
  BarSlot again = DefaultBarTable()[0];
  EXPECT_FALSE(LoadBarSettings(0, again, facts, state).keyCreated);
  // The second load reads the stored right edge, 840, rather than working it out again.
  EXPECT_EQ(again.FloatRight, 840);
}

TEST_F(BarSettings, MissingOrDamagedValuesKeepTheSlotOrTakeTheirDefault) {
  {
    Registry reg;
    reg.OpenKey(BarSettingsKey(2), true);
    reg.WriteInteger("HeadLineNewsInterval", 30);
    // A string where an integer belongs counts as missing, so Alpha takes its default of 255.
    reg.WriteString("NewsAlpha_", "seventy");  // wrong type: as if missing
    // 9 matches no placement, so the slot keeps its Left placement.
    reg.WriteInteger("NewsMonitorTaskBarMode", 9);  // names no placement: as if missing
  }
  BarSlot slot = DefaultBarTable()[2];
  slot.ZOrder = BarStacking::BackOnce;
  slot.Placement = BarPlacement::Left;
  slot.Speed = 10, slot.Alpha = 20, slot.RightFit = false;
  LoadBarSettings(2, slot, facts, state);
  EXPECT_EQ(slot.PatrolInterval, 30);
  // Missing values are handled per field: ZOrder and Placement keep what the slot had, while
  // Speed, Alpha and RightFit take defaults.
  EXPECT_EQ(slot.ZOrder, BarStacking::BackOnce);      // missing: kept
  EXPECT_EQ(slot.Placement, BarPlacement::Left);
  EXPECT_EQ(slot.Speed, 1100);    // missing: its default
  EXPECT_EQ(slot.Alpha, 255);
  EXPECT_TRUE(slot.RightFit);
  // With no Width or Height stored, the width is left to be worked out later.
  EXPECT_TRUE(slot.AutoWidthPending);  // no stored size
}

TEST_F(BarSettings, AStoredRightOrBottomBeforeTheLeftOrTopFallsBackToThePresentSize) {
  {
    Registry reg;
    reg.OpenKey(BarSettingsKey(1), true);
    reg.WriteInteger("Left2", 500);
    reg.WriteInteger("Top2", 300);
    reg.WriteInteger("Width", 100);  // left of Left2
    reg.WriteInteger("Height", 200);  // above Top2
  }
  // The fallback uses these: 500 + 640 gives FloatRight 1140, and 300 + 30 gives FloatBottom 330
  // and client height 30.
  facts.clientWidth = 640;
  facts.height = 30;
  BarSlot slot = DefaultBarTable()[1];
  const BarLoadResult result = LoadBarSettings(1, slot, facts, state);
  EXPECT_EQ(slot.FloatRight, 1140);
  EXPECT_EQ(slot.FloatBottom, 330);
  EXPECT_EQ(result.clientHeight, 30);
}

TEST_F(BarSettings, FixedSkinsKeepTheirPositionInValuesOfTheirOwn) {
  BarSlot slot = DefaultBarTable()[4];
  slot.FloatLeft = 11, slot.FloatTop = 12, slot.FloatRight = 611, slot.FloatBottom = 33;
  SaveBarSettings(4, slot, facts, false);  // tiled
  slot.FloatLeft = 70, slot.FloatTop = 80, slot.FloatRight = 370, slot.FloatBottom = 140;
  facts.fixedSkin = true;
  // A fixed-skin save writes its own four values and leaves the tiled ones, 11, 12, 611 and 33,
  // untouched.
  SaveBarSettings(4, slot, facts, false);
  EXPECT_EQ(Int(4, "Left2"), 11);
  EXPECT_EQ(Int(4, "Top2"), 12);
  EXPECT_EQ(Int(4, "Width"), 611);
  EXPECT_EQ(Int(4, "Height"), 33);
  EXPECT_EQ(Int(4, "Left3"), 70);
  EXPECT_EQ(Int(4, "Top3"), 80);
  EXPECT_EQ(Int(4, "Right"), 370);
  EXPECT_EQ(Int(4, "Bottom"), 140);

  // Loading with the fixed skin prefers its own values and takes the anchor.
  BarSlot loaded = DefaultBarTable()[4];
  // facts.fixedSkin is still true, so Left3 and Top3 give the float origin and Right and Bottom
  // the anchor.
  LoadBarSettings(4, loaded, facts, state);
  EXPECT_EQ(loaded.FloatLeft, 70);
  EXPECT_EQ(loaded.FloatTop, 80);
  EXPECT_EQ(loaded.AnchorRight, 370);
  EXPECT_EQ(loaded.AnchorBottom, 140);
  EXPECT_FALSE(loaded.AutoWidthPending);
  // Without them it falls back to the tiled position and the present bounds.
  {
    Registry reg;
    reg.OpenKey(BarSettingsKey(4), false);
    // Removing only the fixed-skin values leaves the tiled ones for the fallback.
    for (const char* name : {"Left3", "Top3", "Right", "Bottom"}) reg.DeleteValue(name);
  }
  BarSlot fallback = DefaultBarTable()[4];
  LoadBarSettings(4, fallback, facts, state);
  EXPECT_EQ(fallback.FloatLeft, 11);
  EXPECT_EQ(fallback.FloatTop, 12);
  // The anchor falls back to the present bounds, 40 + 800 and 700 + 21, and the width is marked
  // pending.
  EXPECT_EQ(fallback.AnchorRight, 840);
  EXPECT_EQ(fallback.AnchorBottom, 721);
  EXPECT_TRUE(fallback.AutoWidthPending);
}

TEST_F(BarSettings, DuringTheSlideThePlaceBeforeItIsSaved) {
  BarSlot slot = DefaultBarTable()[0];
  slot.FloatLeft = -900, slot.FloatTop = 50;
  // While sliding, the saved position is slideLeft and slideTop, not the off-screen FloatLeft of
  // -900.
  facts.sliding = true;
  facts.slideLeft = 120, facts.slideTop = 140;
  SaveBarSettings(0, slot, facts, false);
  EXPECT_EQ(Int(0, "Left2"), 120);
  EXPECT_EQ(Int(0, "Top2"), 140);
}

}  // namespace
}  // namespace lumetra
