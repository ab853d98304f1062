// Colour and skin sets: presets, the list file, the exchange files and the
// names of animated skin frames.
#include "definitions/colour_sets.h"

#include <gtest/gtest.h>

#include "definitions/fixture.h"

namespace lumetra {
namespace {

using test::PutLE;

// Fixture on the data and program folders of test::DataFolderTest; its helpers build colour sets
// and exchange files byte by byte.
class ColourSets : public test::DataFolderTest {
 protected:
  // Takes every field from what NewColourSet(0) gives a fresh list, then sets only the name
  // (converted to Shift_JIS) and BackLit, so sets differ only where a test needs them to.
  ColourSet Named(const std::string& name, uint32_t backLit = Rgb(1, 2, 3)) {
    TIPlist6 scratch;
    scratch.NewColourSet(0);
    ColourSet set = scratch.Item(0);
    SetFieldText(set.Name, SJ(name));
    set.BackLit = backLit;
    return set;
  }
  // A ".ncd"/".nc2" file: count, version, then each record with its picture.
  std::string ExchangeFile(const std::vector<std::pair<ColourSet, std::string>>& records, bool pictures,
                           int32_t version = 3) {
    std::string out;
    PutLE<int32_t>(out, static_cast<int32_t>(records.size()));
    PutLE<int32_t>(out, version);
    for (const auto& [set, picture] : records) {
      // Each record is the raw bytes of the struct, so the file follows ColourSet's in-memory
      // layout.
      out += test::Bytes(&set, sizeof set);
      // Without pictures the records follow one another directly; with pictures each is followed
      // by a 32-bit little-endian length and that many bytes, an empty picture giving length 0.
      if (!pictures) continue;
      PutLE<int32_t>(out, static_cast<int32_t>(picture.size()));
      out += picture;
    }
    return out;
  }
};

// Slots 1 and 2 take the bar colour 240,240,240 as BackLit. Slot 29 holds slot 0's colours under
// the generic name Color 30, and slot 17 is likewise Color 18: index plus one.
TEST_F(ColourSets, PresetsDeriveTheirColoursFromTheBarColour) {
  TIPlist6 list;
  list.BuildPresetColourSets(Rgb(240, 240, 240));
  ASSERT_EQ(list.Count, 30);
  const struct {
    int index;
    const char* name;
    int style, effect;
    uint32_t backLit, backUnlit, text1, text2;
  } cases[] = {
      {0, "標準色", 2, 2, Rgb(212, 208, 200), Rgb(186, 180, 165), Rgb(167, 164, 143), Rgb(142, 151, 172)},
      {1, "目立たない感じ", 1, 0, Rgb(240, 240, 240), Rgb(120, 120, 120), Rgb(180, 180, 180), Rgb(180, 180, 192)},
      {2, "さらに目立たない感じ", 1, 0, Rgb(240, 240, 240), Rgb(120, 120, 120), Rgb(180, 180, 180), Rgb(192, 192, 180)},
      {3, "黒っぽい感じ", 1, 0, Rgb(16, 8, 4), Rgb(64, 32, 16), Rgb(208, 104, 52), Rgb(192, 96, 64)},
      {4, "白っぽい感じ", 1, 0, Rgb(255, 255, 255), Rgb(127, 127, 127), Rgb(128, 128, 128), Rgb(120, 120, 200)},
      {5, "Tarvoポップアップ標準色", 1, 0, Rgb(0, 128, 128), Rgb(0, 64, 64), Rgb(255, 255, 0), Rgb(255, 255, 255)},
      {6, "オレンジな感じ", 0, 0, Rgb(24, 10, 6), Rgb(96, 40, 24), Rgb(255, 130, 78), Rgb(255, 120, 96)},
      {7, "グリーンな感じ", 0, 0, Rgb(10, 24, 6), Rgb(40, 96, 24), Rgb(130, 255, 78), Rgb(160, 255, 72)},
      {8, "ブルーな感じ", 0, 0, Rgb(6, 10, 32), Rgb(24, 40, 128), Rgb(78, 130, 255), Rgb(84, 180, 255)},
      {10, "オーディオ風", 2, 2, Rgb(120, 115, 105), Rgb(0, 0, 0), Rgb(160, 155, 145), Rgb(145, 130, 69)},
      {11, "Ｗｉｎｄｏｗｓ風", 2, 0, Rgb(166, 202, 240), Rgb(18, 62, 177), Rgb(200, 194, 201), Rgb(182, 205, 222)},
      {15, "蒼月風", 2, 2, Rgb(213, 207, 193), Rgb(168, 169, 160), Rgb(173, 39, 39), Rgb(82, 97, 151)},
      {16, "ＷｉｎｄｏｗＸＰ風", 2, 0, Rgb(74, 148, 231), Rgb(3, 69, 192), Rgb(222, 252, 231), Rgb(222, 231, 252)},
      {29, "Color 30", 2, 0, Rgb(212, 208, 200), Rgb(186, 180, 165), Rgb(167, 164, 143), Rgb(142, 151, 172)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const ColourSet& s = list.Item(c.index);
    EXPECT_EQ(FieldText(s.Name), SJ(c.name));
    EXPECT_EQ(int32_t{s.Style}, c.style);
    EXPECT_EQ(s.Effect, c.effect);
    EXPECT_EQ(uint32_t{s.BackLit}, c.backLit);
    EXPECT_EQ(uint32_t{s.BackUnlit}, c.backUnlit);
    EXPECT_EQ(uint32_t{s.NewsColour1}, c.text1);
    EXPECT_EQ(uint32_t{s.NewsColour2}, c.text2);
    // Every checked slot has MetallicPercent 6, while Metallic itself differs: 1 in slot 14 and 0
    // in slot 13.
    EXPECT_EQ(int32_t{s.MetallicPercent}, 6);
  }
  EXPECT_EQ(list.Item(14).Metallic, 1);
  EXPECT_EQ(list.Item(13).Metallic, 0);
  EXPECT_EQ(FieldText(list.Item(17).Name), "Color 18");
}

TEST_F(ColourSets, ListFileLoadsBackAndAnUnknownVersionGivesThePresets) {
  const std::string path = data + "/NewsCol.USR";
  TIPlist6 list;
  list.BuildPresetColourSets();
  // A non-zero text offset is saved but must not survive the load.
  list.Item(3).TextTop = 4;
  ASSERT_TRUE(list.SaveColourSets(path));
  // 8 header bytes (count and version), then 30 records of 374 bytes each.
  EXPECT_EQ(test::ReadFile(path).size(), 8u + 30 * 374);

  TIPlist6 loaded;
  EXPECT_EQ(loaded.LoadColourSets(path), ColourLoad::Loaded);
  ASSERT_EQ(loaded.Count, 30);
  list.Item(3).TextTop = 0;  // the text offsets are reset at every load
  // After that reset, every loaded set equals its saved one byte for byte.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(std::memcmp(&loaded.Item(i), &list.Item(i), sizeof(ColourSet)), 0) << i;

  // Refused as a whole (the presets stand in): another version, a list cut
  // short, a count the bytes cannot hold.
  const ColourSet one = Named("一つだけ");
  // Versions 1, 4 and -1 are refused, while version 2 loads in the next test. A count of 2 over
  // one record, a record one byte short, a negative count and the largest int32 count each fail
  // against the bytes present.
  const struct {
    int32_t count, version;
    size_t recordBytes;
  } refused[] = {
      {1, 1, sizeof one}, {1, 4, sizeof one}, {1, -1, sizeof one}, {2, 3, sizeof one},
      {1, 3, sizeof one - 1}, {-1, 3, sizeof one}, {0x7fffffff, 2, sizeof one},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::to_string(c.count) + " sets, version " + std::to_string(c.version));
    std::string file;
    PutLE<int32_t>(file, c.count);
    PutLE<int32_t>(file, c.version);
    file += test::Bytes(&one, sizeof one).substr(0, c.recordBytes);
    test::WriteFile(path, file);
    TIPlist6 other;
    // The list holds one set before the load; a refusal replaces it with the 30 presets rather
    // than keeping it.
    other.Append(one);
    EXPECT_EQ(other.LoadColourSets(path), ColourLoad::Refused);
    EXPECT_EQ(other.Count, 30);
    EXPECT_EQ(FieldText(other.Item(0).Name), SJ("標準色"));
    // Loading never rewrites the file, not even a refused one.
    EXPECT_EQ(test::ReadFile(path), file);
  }

  TIPlist6 kept;
  kept.Append(Named("残る"));
  // A missing file reports Missing and leaves the list as it was, unlike a refusal.
  EXPECT_EQ(kept.LoadColourSets(data + "/missing.USR"), ColourLoad::Missing);
  EXPECT_EQ(kept.Count, 1);
}

TEST_F(ColourSets, LoadingDropsTransparentSetsWithoutLayeredWindowsAndFindsMovedPictures) {
  ColourSet transparent = Named("透過");
  transparent.SkinLayout = kLayoutTransparent;
  // The picture is named after a folder that no longer exists; the file
  // itself now lies beside the program.
  ColourSet moved = Named("移動");
  // The stored folder does not exist; the load finds the same file name beside the program and
  // stores that path instead.
  SetFieldText(moved.SkinFile, "C:\\Old\\Lumetra\\sky.bmp");
  test::WriteFile(program + "/sky.bmp", "BM");
  ColourSet animated = Named("動く");
  // Frame 1 with delay 999 does not exist but frame 1 with delay 250 does, and the load puts that
  // file in its place.
  SetFieldText(animated.SkinFile, data + "/cloud_1_999.bmp");
  test::WriteFile(data + "/cloud_1_250.bmp", "BM");
  ColourSet lost = Named("なくした");
  // With no match anywhere, the path is kept as written.
  SetFieldText(lost.SkinFile, "/nowhere/lost.bmp");

  const std::string path = data + "/NewsCol.USR";
  std::string file;
  PutLE<int32_t>(file, 4);
  PutLE<int32_t>(file, 2);
  for (const ColourSet& s : {transparent, moved, animated, lost}) file += test::Bytes(&s, sizeof s);
  test::WriteFile(path, file);

  TIPlist6 withLayers, withoutLayers;
  // The second argument says whether layered windows are available: with true all four sets load,
  // and with false the transparent one is dropped and the others move down one index.
  EXPECT_EQ(withLayers.LoadColourSets(path, true), ColourLoad::Loaded);
  EXPECT_EQ(withLayers.Count, 4);
  EXPECT_EQ(withoutLayers.LoadColourSets(path, false), ColourLoad::Loaded);
  ASSERT_EQ(withoutLayers.Count, 3);
  EXPECT_EQ(FieldText(withoutLayers.Item(0).SkinFile), program + "/sky.bmp");
  EXPECT_EQ(FieldText(withoutLayers.Item(1).SkinFile), data + "/cloud_1_250.bmp");
  EXPECT_EQ(FieldText(withoutLayers.Item(2).SkinFile), "/nowhere/lost.bmp");
}

TEST(SkinFrames, NamesCarryFrameAndDelayAtTheEnd) {
  // Accepted form is base_frame_delay.bmp, with the last two underscore fields as numbers. Frames
  // run from 1 to 49 (0 and 50 refused) and delays from 1 to 65535 (0 and 65536 refused). The
  // extension is .bmp in any case, and the base may contain underscores. A twenty-digit delay is
  // refused rather than wrapped.
  const struct {
    const char* name;
    bool frame;
    const char* base;
    int number, delay;
  } cases[] = {
      {"sky_2_500.bmp", true, "sky", 2, 500},    {"sky_50_500.bmp", false, "", 0, 0},
      {"sky_2_500.png", false, "", 0, 0},        {"my_sky_49_65535.bmp", true, "my_sky", 49, 65535},
      {"sky_2_65536.bmp", false, "", 0, 0},      {"sky_0_10.bmp", false, "", 0, 0},
      {"sky_2_0.bmp", false, "", 0, 0},          {"sky_2_500x.bmp", false, "", 0, 0},
      {"sky2_500.bmp", false, "", 0, 0},         {"sky_1_100.BMP", true, "sky", 1, 100},
      {"sky_2_99999999999999999999.bmp", false, "", 0, 0},
  };
  for (const auto& c : cases) {
    auto parsed = ParseSkinFrameName(c.name);
    // ASSERT ends the test at the first wrong answer, so the fields of an empty result are never
    // read.
    ASSERT_EQ(parsed.has_value(), c.frame) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->base, c.base);
    EXPECT_EQ(parsed->frame, c.number);
    EXPECT_EQ(parsed->delay, c.delay);
  }
}

TEST_F(ColourSets, AnimationLoadsOnlyFromFrameOneWithoutGaps) {
  // Frames 1 to 3 form the sequence; frame 4 is a .png and skyline has another base, so neither
  // joins it.
  for (const char* name : {"sky_1_100.bmp", "sky_2_200.bmp", "sky_3_300.bmp", "sky_4_40.png", "skyline_5_5.bmp"})
    test::WriteFile(data + "/" + name, "BM");
  std::vector<SkinFrame> frames;
  ASSERT_TRUE(LoadSkinFrames(data + "/sky_1_100.bmp", frames));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].path, data + "/sky_3_300.bmp");
  EXPECT_EQ(frames[1].delay, 200);
  // SkinFrameOf gives frame n of the sequence, from a frame path or from the plain base name, and
  // an empty string past the last frame.
  EXPECT_EQ(SkinFrameOf(data + "/sky_1_100.bmp", 3), data + "/sky_3_300.bmp");
  EXPECT_EQ(SkinFrameOf(data + "/sky.bmp", 2), data + "/sky_2_200.bmp");
  EXPECT_EQ(SkinFrameOf(data + "/sky_1_100.bmp", 4), "");
  // A load must start from frame 1.
  EXPECT_FALSE(LoadSkinFrames(data + "/sky_2_200.bmp", frames));
  // Removing frame 2 leaves a gap after frame 1, so the load fails and clears the output vector.
  platform::RemoveFile(data + "/sky_2_200.bmp");
  EXPECT_FALSE(LoadSkinFrames(data + "/sky_1_100.bmp", frames));
  EXPECT_TRUE(frames.empty());
}

TEST_F(ColourSets, ExportWritesOneRecordPerFrameAndImportInstallsThePictures) {
  test::WriteFile(program + "/sky_1_100.bmp", "frame one");
  test::WriteFile(program + "/sky_2_100.bmp", "frame two");
  test::WriteFile(program + "/sky_3_100.bmp", "frame three");
  test::WriteFile(program + "/plain.bmp", "plain picture");
  TIPlist6 list;
  ColourSet animated = Named("空");
  SetFieldText(animated.SkinFile, program + "/sky_1_100.bmp");
  ColourSet plain = Named("無地");
  SetFieldText(plain.SkinFile, program + "/plain.bmp");
  list.Append(Named("色だけ"));
  list.Append(animated);
  list.Append(plain);

  const std::string ncd = data + "/export.NCD";
  // Index 1 is the animated set: its three frames become three records, each made of 374 bytes of
  // record, a 4-byte picture length and the picture. That gives 8 + 3 × 378 + 9 + 9 + 11, the last
  // three being the lengths of the frame texts.
  ASSERT_TRUE(list.ExportColourSets(ncd, {1}));
  std::string bytes = test::ReadFile(ncd);
  ASSERT_GE(bytes.size(), 8u);
  // The little-endian count comes first: 3 records.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(bytes.size(), 8u + 3 * (374 + 4) + 9 + 9 + 11);

  // Indices may repeat and come in any order.
  ASSERT_TRUE(list.ExportColourSets(ncd, {2, 0, 2}));
  TIPlist6& target = ColourList();
  target.BuildPresetColourSets();
  // Over the 30 presets, three records with two distinct names add two slots, 30 and 31; lastIndex
  // reports 31, and the plain picture is copied into the data folder with the set's path pointing
  // there.
  ColourImportResult result = target.ImportColourSets(ncd);
  EXPECT_EQ(result.imported, 2);
  EXPECT_TRUE(result.withPictures);
  ASSERT_EQ(target.Count, 32);
  EXPECT_EQ(result.lastIndex, 31);
  EXPECT_EQ(FieldText(target.Item(31).SkinFile), data + "/plain.bmp");
  EXPECT_EQ(test::ReadFile(data + "/plain.bmp"), "plain picture");
}

TEST_F(ColourSets, ImportOverwritesTheSetOfTheSameNameAndSkipsBlankNames) {
  TIPlist6& list = ColourList();
  list.BuildPresetColourSets();
  // Bar 2 uses slot 0 under a stale name; overwriting slot 0 must bring the bar's stored name up
  // to date.
  bars()[2].ColourSet = 0;
  bars()[2].ColourSetName = "old";
  const std::string nc2 = data + "/sets.Nc2";
  // Three records without pictures: one with a preset's name, one named only with blanks, and one
  // new.
  test::WriteFile(nc2, ExchangeFile({{Named("標準色", Rgb(9, 9, 9)), ""},
                                     {Named("   ", Rgb(7, 7, 7)), ""},
                                     {Named("新しい色", Rgb(8, 8, 8)), ""}},
                                    false));
  ColourImportResult result = list.ImportColourSets(nc2);
  // The overwrite and the new set count as imported and the blank-named record is skipped, so the
  // list grows by one to 31.
  EXPECT_EQ(result.imported, 2);
  EXPECT_FALSE(result.withPictures);
  ASSERT_EQ(list.Count, 31);
  EXPECT_EQ(list.Item(0).BackLit, Rgb(9, 9, 9));
  EXPECT_EQ(FieldText(list.Item(30).Name), SJ("新しい色"));
  EXPECT_EQ(bars()[2].ColourSetName, SJ("標準色"));

  // The name is compared without regard to case; other extensions do nothing.
  test::WriteFile(data + "/case.ncd", ExchangeFile({{Named("COLOR 20", Rgb(5, 5, 5)), ""}}, true));
  list.ImportColourSets(data + "/case.ncd");
  EXPECT_EQ(uint32_t{list.Item(19).BackLit}, Rgb(5, 5, 5));
  test::WriteFile(data + "/sets.txt", ExchangeFile({{Named("別", Rgb(1, 1, 1)), ""}}, false));
  // A file with another extension imports nothing and the count stays at 31.
  EXPECT_EQ(list.ImportColourSets(data + "/sets.txt").imported, 0);
  EXPECT_EQ(list.Count, 31);
}

TEST_F(ColourSets, ImportRefusesPicturesThatWouldLeaveTheDataFolderOrReplaceItsFiles) {
  auto withSkin = [this](const std::string& name, const std::string& skin) {
    ColourSet s = Named(name);
    SetFieldText(s.SkinFile, skin);
    return s;
  };
  const struct {
    const char* skin;
    bool installed;
  } cases[] = {
      {"C:\\Skins\\good.bmp", true}, {"../../escape.bmp", true},  // only the name is used
      {"..", false},                 {"x/..", false},
      {"NewsUrl.USR", false},        {"/etc/passwd", false},
      {"", false},                   {".hidden.bmp", false},
  };
  test::WriteFile(data + "/NewsUrl.USR", "definitions");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    // A fresh list for each case, so imported counts only this file's record.
    ColourList() = TIPlist6();
    test::WriteFile(data + "/in.ncd", ExchangeFile({{withSkin("皮", c.skin), "PICTURE"}}, true));
    EXPECT_EQ(ColourList().ImportColourSets(data + "/in.ncd").imported, c.installed ? 1 : 0);
  }
  EXPECT_EQ(test::ReadFile(data + "/good.bmp"), "PICTURE");
  EXPECT_EQ(test::ReadFile(data + "/escape.bmp"), "PICTURE");
  // Nothing was written into the fixture's top folder.
  EXPECT_FALSE(platform::FileExists(folder.path() + "/escape.bmp"));
  // The existing data file keeps its content.
  EXPECT_EQ(test::ReadFile(data + "/NewsUrl.USR"), "definitions");

  // A picture length that is negative or beyond the file ends the import there.
  for (int32_t length : {-1, 1000}) {
    ColourList() = TIPlist6();
    std::string file;
    PutLE<int32_t>(file, 2);
    PutLE<int32_t>(file, 3);
    ColourSet a = withSkin("前", "a.bmp"), b = withSkin("後", "b.bmp");
    file += test::Bytes(&a, sizeof a);
    PutLE<int32_t>(file, length);
    file += "xy";
    file += test::Bytes(&b, sizeof b);
    PutLE<int32_t>(file, 0);
    test::WriteFile(data + "/bad.ncd", file);
    // Not even the first record counts: its picture length is the bad one, and the second record
    // is never reached.
    EXPECT_EQ(ColourList().ImportColourSets(data + "/bad.ncd").imported, 0) << length;
  }
}

TEST(DefaultColourSet, DependsOnColourDepth) {
  const struct {
    int colours;
    int index;
  } cases[] = {{256, 1}, {65536, 25}, {INT_MAX, 25}};
  for (const auto& c : cases) {
    AppState st;
    st.ColourCount = c.colours;
    EXPECT_EQ(DefaultColourSetIndex(st), c.index) << c.colours;
  }
  // The set name to use when no slot is known, with and without the weather variant.
  EXPECT_EQ(DefaultColourSetName(false), SJ("WindowsVista風"));
  EXPECT_EQ(DefaultColourSetName(true), SJ("天気予報用 Vista風"));
}

}  // namespace
}  // namespace lumetra
