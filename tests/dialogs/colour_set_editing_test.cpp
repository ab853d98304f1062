// The colour-set editor's bookkeeping without a display: the bars' slots
// follow their sets through every list edit, the fields' rules, Cancel and
// OK, and skin pictures taken into (or refused by) the data folder.
#include "dialogs/colour_set_editing.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <cstring>
#include <functional>

#include "definitions/default_set.h"
#include "definitions/fixture.h"
#include "dialogs/skin_pictures.h"

namespace lumetra {
namespace {

using platform::FieldText;
using platform::SetFieldText;

// Builds eight sets, S0 to S7, and puts the six bars on known sets. SlotName turns a bar's index
// back into a set name, so a test can check that each bar still points at the same set after rows
// have moved.
class ColourEditing : public test::DataFolderTest {
 protected:
  // Sets "S0" ... "S7"; bars 0-5 on sets 0, 2, 3, 5, 7 and 2.
  void SetUp() override {
    DataFolderTest::SetUp();
    for (int i = 0; i < 8; ++i) {
      ColourList().NewColourSet(i);
      SetFieldText(ColourList().Item(i).Name, "S" + std::to_string(i));
      // Each set gets its own BackLit value: set 2 gets 0x020202 and set 7 gets 0x070707. This
      // keeps SameList comparisons from passing by coincidence.
      ColourList().Item(i).BackLit = static_cast<uint32_t>(0x10101 * i);
    }
    // Count is set once, after all eight slots are filled. Names and SameList read only the rows
    // below Count.
    ColourList().Count = 8;
    // Bars 1 and 5 share set 2, so a single edit to set 2 must reach two bars. The redraw test
    // below depends on this pair.
    const int onSet[kBarCount] = {0, 2, 3, 5, 7, 2};
    for (int b = 0; b < kBarCount; ++b) {
      bars()[b].ColourSet = onSet[b];
      // The name is stored apart from the index. The tests check both, so an index that follows
      // its set but leaves a stale name still fails.
      bars()[b].ColourSetName = "S" + std::to_string(onSet[b]);
    }
  }

  static std::string SlotName(int bar) { return FieldText(ColourList().Item(bars()[bar].ColourSet).Name); }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < ColourList().Count; ++i) names.push_back(FieldText(ColourList().Item(i).Name));
    return names;
  }
  // Compares every byte of each set with memcmp, so a difference in any field counts, not only in
  // the name.
  static bool SameList(TIPlist6& a, TIPlist6& b) {
    if (a.Count != b.Count) return false;
    for (int i = 0; i < a.Count; ++i)
      if (std::memcmp(&a.Item(i), &b.Item(i), sizeof(ColourSet)) != 0) return false;
    return true;
  }
};

// Each case calls SetUp again, because the fixture restores the list and the bars only once per
// test. Bars are compared by set name, because their indexes are expected to move.
TEST_F(ColourEditing, EveryBarKeepsItsSetThroughListEdits) {
  struct Case {
    const char* what;
    std::function<void(ColourEditSession&)> edit;
    std::vector<std::string> names;  // the list afterwards
  };
  // Worked cases. MoveUp({3,6}) swaps S3 with S2 and S6 with S5, and returns the new rows {2,5}.
  // MoveDown({2,3}) moves the pair as a block, so S4 climbs above it. A move where any row sits at
  // an end is refused as a whole and returns nothing. New takes a one-based name from its row, so
  // row 9 becomes "Color 10".
  const Case cases[] = {
      {"delete rows around the bars' sets", [](ColourEditSession& s) { s.Delete({1, 4, 6}); },
       {"S0", "S2", "S3", "S5", "S7"}},
      {"move rows up", [](ColourEditSession& s) { EXPECT_EQ(s.MoveUp({3, 6}), (std::vector<int>{2, 5})); },
       {"S0", "S1", "S3", "S2", "S4", "S6", "S5", "S7"}},
      {"move adjacent rows down", [](ColourEditSession& s) { EXPECT_EQ(s.MoveDown({2, 3}), (std::vector<int>{3, 4})); },
       {"S0", "S1", "S4", "S2", "S3", "S5", "S6", "S7"}},
      {"the first row cannot move up", [](ColourEditSession& s) { EXPECT_TRUE(s.MoveUp({0, 3}).empty()); },
       {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}},
      {"the last row cannot move down", [](ColourEditSession& s) { EXPECT_TRUE(s.MoveDown({7}).empty()); },
       {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}},
      {"duplicate and new append", [](ColourEditSession& s) {
         EXPECT_EQ(s.Duplicate(2), 8);
         EXPECT_EQ(s.New(), 9);
       },
       {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S2", "Color 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string before[kBarCount];
    for (int b = 0; b < kBarCount; ++b) before[b] = SlotName(b);
    // The session is opened for bar 1. No case expects a bar to change its set, including bar 1
    // itself.
    ColourEditSession session(1);
    c.edit(session);
    EXPECT_EQ(Names(), c.names);
    for (int b = 0; b < kBarCount; ++b) {
      EXPECT_EQ(SlotName(b), before[b]) << "bar " << b;
      EXPECT_EQ(bars()[b].ColourSetName, before[b]) << "bar " << b;
    }
    // Each case closes its session before the next SetUp rebuilds the list.
    session.Finish(true);
  }
}

TEST_F(ColourEditing, ABarWhoseSetIsDeletedTakesTheOneMovingIntoItsPlace) {
  ColourEditSession session(0);
  // Delete returns the row that took the place of the first deleted row. After removing S2 and S3,
  // S4 is at row 2, so the bars that stood on either deleted set move to S4.
  EXPECT_EQ(session.Delete({2, 3}), 2);
  // Bars 1 and 5 were on S2, bar 2 on S3: now S4 holds row 2.
  for (int b : {1, 2, 5}) {
    EXPECT_EQ(bars()[b].ColourSet, 2) << b;
    EXPECT_EQ(bars()[b].ColourSetName, "S4") << b;
  }
  EXPECT_EQ(SlotName(3), "S5");
  EXPECT_EQ(SlotName(4), "S7");

  // Deleting the tail leaves the bars on the last set; an emptied list gets one.
  session.Delete({4, 5});
  EXPECT_EQ(SlotName(4), "S5");
  EXPECT_EQ(bars()[4].ColourSet, 3);
  // Deleting every remaining row leaves one fresh set, named for row 0 as "Color 1". Every bar
  // goes to row 0.
  session.Delete({0, 1, 2, 3});
  ASSERT_EQ(session.Rows(), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"Color 1"});
  for (int b = 0; b < kBarCount; ++b) EXPECT_EQ(bars()[b].ColourSet, 0);
  session.Finish(true);
}

TEST_F(ColourEditing, FieldsTakeOnlyWhatTheirRulesAllow) {
  ColourEditSession session(0);
  // The rectangle's ends swap when they come before the start.
  ASSERT_TRUE(session.SetRectangle({1}, SkinRectField::Left, "300"));
  ASSERT_TRUE(session.SetRectangle({1}, SkinRectField::Right, "100"));
  ASSERT_TRUE(session.SetRectangle({1}, SkinRectField::Top, "50"));
  ASSERT_TRUE(session.SetRectangle({1}, SkinRectField::Bottom, "20"));
  const ColourSet& s = ColourList().Item(1);
  EXPECT_EQ(std::vector<int>({s.SkinLeft, s.SkinTop, s.SkinRight, s.SkinBottom}),
            std::vector<int>({100, 20, 300, 50}));
  // Each of these refused texts leaves the stored value untouched: 1025 is out of range, -1 is
  // negative, 12a has trailing letters, and the last is empty.
  for (const char* bad : {"1025", "-1", "12a", ""})
    EXPECT_FALSE(session.SetRectangle({1}, SkinRectField::Left, bad)) << bad;
  EXPECT_EQ(s.SkinLeft, 100);

  // Offsets 1-10 only; several rows at once.
  for (const char* bad : {"0", "11", "x"}) EXPECT_FALSE(session.SetOffset({1, 2}, OffsetField::Top, bad)) << bad;
  // A refused offset writes into neither selected row. An accepted one returns the rows it wrote,
  // so TextTop of row 1 stays 0.
  EXPECT_EQ(session.SetOffset({1, 2}, OffsetField::Bottom, "10"), (std::vector<int>{1, 2}));
  EXPECT_EQ(ColourList().Item(2).TextBottom, 10);
  EXPECT_EQ(ColourList().Item(1).TextTop, 0);

  // A name typed with three rows selected renames all three; the bars on
  // them know their set's new name. Long names are cut at a whole character.
  EXPECT_EQ(session.SetName({5, 2, 7}, SJ("夕焼け")), (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"S0", "S1", SJ("夕焼け"), "S3", "S4", SJ("夕焼け"), "S6", SJ("夕焼け")}));
  for (int b : {1, 3, 4, 5}) EXPECT_EQ(bars()[b].ColourSetName, SJ("夕焼け")) << b;
  // The input is one single byte followed by sixty repeats of one character. The stored name must
  // equal exactly the first 79 bytes of that input.
  std::string longName = "a";
  for (int i = 0; i < 60; ++i) longName += SJ("あ");
  session.SetName({0}, longName);
  EXPECT_EQ(FieldText(ColourList().Item(0).Name), longName.substr(0, 79));

  // Styles: metallic is the gradation style with the flag; another style clears it.
  session.Select(3);
  session.SetLook(LookButton::Metallic);
  EXPECT_EQ(int{ColourList().Item(3).Style}, 2);
  EXPECT_NE(ColourList().Item(3).Metallic, 0);
  EXPECT_EQ(ColourSetCategory(ColourList().Item(3)), SJ("メタリック風表示"));
  EXPECT_FALSE(session.SetSkinLayout(1));  // not a skin
  session.SetLook(LookButton::Skin);
  EXPECT_EQ(ColourList().Item(3).Metallic, 0);
  EXPECT_TRUE(session.SetSkinLayout(1));
  EXPECT_EQ(ColourList().Item(3).SkinLayout, 1);
  session.Finish(true);
}

// Sets 2 and 3 are made transparent, and bar 1 is put on set 3.
TEST_F(ColourEditing, TransparentSetsGiveWayWhereTheyCannotBeShown) {
  ColourList().Item(3).Style = 3;
  ColourList().Item(3).SkinLayout = kLayoutTransparent;
  ColourList().Item(2).Style = 3;
  ColourList().Item(2).SkinLayout = kLayoutTransparent;
  bars()[1].ColourSet = 3;
  // With layered windows turned off, bar 1's transparent set is not the one edited. Select answers
  // with row 1 instead of row 3, while the ordinary set 4 is taken as asked.
  ColourEditSession session(1, ColourList(), /*layeredWindows=*/false);
  EXPECT_EQ(session.Editing(), 1);
  EXPECT_EQ(session.Select(3), 1);
  EXPECT_EQ(session.Select(4), 4);
  session.SetLook(LookButton::Skin);
  // A skin set cannot be switched to the transparent layout while layered windows are off.
  EXPECT_FALSE(session.SetSkinLayout(kLayoutTransparent));
  session.Finish(false);
}

TEST_F(ColourEditing, CancelBringsBackDeletedSetsTheBarsAndTheFile) {
  const std::string file = data + "/" + kColoursFile;
  ASSERT_TRUE(ColourList().SaveColourSets(file));
  const std::string stored = test::ReadFile(file);
  TIPlist6 opening = ColourList();
  const BarTable barsAtOpening = bars();

  // The edits cover deleting, recolouring, giving bar 4 a set and appending. Six rows are left,
  // because 8 - 3 + 1 = 6.
  ColourEditSession session(4);
  session.Delete({0, 3, 6});
  session.Select(1);
  session.SetColour(ColourField::BackLit, 0x123456);
  session.ApplyToBar();
  session.New();
  EXPECT_EQ(session.Rows(), 6);
  // Cancel restores the list, every bar's index and name, and the file's bytes. It writes no
  // backup file.
  session.Finish(false);

  EXPECT_TRUE(SameList(ColourList(), opening));
  for (int b = 0; b < kBarCount; ++b) {
    EXPECT_EQ(bars()[b].ColourSet, barsAtOpening[b].ColourSet) << b;
    EXPECT_EQ(bars()[b].ColourSetName, barsAtOpening[b].ColourSetName) << b;
  }
  EXPECT_EQ(test::ReadFile(file), stored);
  EXPECT_FALSE(platform::FileExists(data + "/" + kColoursBackupFile));
}

TEST_F(ColourEditing, OkSavesTheListAndItsBackupAndGivesOnlyItsBarTheSet) {
  {
    ColourEditSession session(2);
    // MoveDown({0}) swaps S0 and S1. Row 6 is still S6, and ApplyToBar gives it to bar 2 only.
    EXPECT_EQ(session.Editing(), 3);  // bar 2's set
    session.MoveDown({0});
    session.Select(6);
    session.SetColour(ColourField::NewsColour1, 0xABCDEF);
    session.ApplyToBar();
    // Finish(true) reports whether the save succeeded.
    ASSERT_TRUE(session.Finish(true));
  }
  EXPECT_EQ(bars()[2].ColourSet, 6);
  EXPECT_EQ(bars()[2].ColourSetName, "S6");
  // S0 now sits at row 1, yet bar 0 still names S0, so its index followed the move.
  EXPECT_EQ(SlotName(0), "S0");
  EXPECT_EQ(SlotName(1), "S2");
  EXPECT_EQ(SlotName(3), "S5");

  TIPlist6 saved;
  ASSERT_EQ(saved.LoadColourSets(data + "/" + kColoursFile), ColourLoad::Loaded);
  ASSERT_EQ(saved.Count, 8);
  // S1 first in the saved file shows that the move itself was saved.
  EXPECT_EQ(FieldText(saved.Item(0).Name), "S1");
  EXPECT_EQ(saved.Item(6).NewsColour1, 0xABCDEFu);
  // OK writes a backup that is byte-identical to the list file.
  EXPECT_EQ(test::ReadFile(data + "/" + kColoursBackupFile), test::ReadFile(data + "/" + kColoursFile));
}

// Changing set 2 lists its bars 1 and 5 for redrawing. Drawn clears each one. ApplyToBar then
// lists bar 0, whose set has changed.
TEST_F(ColourEditing, TheBarsToRedrawAreThoseWhoseSetChanged) {
  ColourEditSession session(0);
  EXPECT_TRUE(session.BarsToRedraw().empty());
  session.Select(2);
  session.SetColour(ColourField::BackUnlit, 0x010203);
  EXPECT_EQ(session.BarsToRedraw(), (std::vector<int>{1, 5}));
  session.Drawn(1);
  session.Drawn(5);
  session.ApplyToBar();
  EXPECT_EQ(session.BarsToRedraw(), (std::vector<int>{0}));
  session.Finish(false);
}

// ---- Skin pictures ------------------------------------------------------------------

class SkinPictures : public test::DataFolderTest {
 protected:
  // The format is chosen apart from the file name. This lets a test write BMP data under a ".gif"
  // name.
  std::string Picture(const std::string& path, int width, int height, QColor colour, const char* format = "BMP") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << path;
    return path;
  }
  // Hidden files are listed too, and sorted by name, so any copy left behind would be seen.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(data)).entryList(QDir::Files | QDir::Hidden, QDir::Name))
      names.push_back(name.toStdString());
    return names;
  }
};

// The refused cases are: text that is not a picture, a 10000-pixel width, a 5000-pixel height, BMP
// data named ".gif", a hidden name, two relative names that climb out of the data folder, and a
// missing file.
TEST_F(SkinPictures, BadPicturesAreRefusedWithAMessageAndNothingIsWritten) {
  const std::string outside = folder / "outside";
  platform::MakeDirectories(outside);
  platform::WriteFileAtomically(outside + "/text.bmp", "this is no picture");
  Picture(outside + "/wide.bmp", 10000, 4, Qt::red);
  Picture(outside + "/tall.png", 8, 5000, Qt::red, "PNG");
  Picture(outside + "/moving.gif", 8, 8, Qt::red, "BMP");
  Picture(outside + "/.hidden.bmp", 8, 8, Qt::red);
  // This file exists, so the relative names that reach it are refused for climbing out of the
  // folder, not for being missing.
  Picture(folder / "escaped.bmp", 8, 8, Qt::red);
  const std::string pictures[] = {
      outside + "/text.bmp",    outside + "/wide.bmp", outside + "/tall.png", outside + "/moving.gif",
      outside + "/.hidden.bmp", "../escaped.bmp",      "sub/../../escaped.bmp", outside + "/missing.bmp",
  };
  for (const std::string& p : pictures) {
    const SkinPictureResult r = InstallSkinPicture(p, data);
    EXPECT_FALSE(r.ok) << p;
    EXPECT_TRUE(r.path.empty()) << p;
    EXPECT_NE(platform::SjisToUtf8(r.message).find("スキンは変更していません"), std::string::npos) << p;
  }
  // An empty data folder after the loop shows that no refused picture left a file behind.
  EXPECT_TRUE(DataFiles().empty());
}

TEST_F(SkinPictures, APictureIsCopiedIntoTheDataFolderUnderAFreeName) {
  const std::string outside = folder / "outside";
  platform::MakeDirectories(outside);
  const std::string blue = Picture(outside + "/sky.bmp", 40, 20, Qt::blue);
  const std::string png = Picture(outside + "/leaf.png", 30, 18, Qt::green, "PNG");
  // A different picture already has this name in the data folder, so the copy must take the next
  // free name, sky-2.bmp.
  Picture(data + "/sky.bmp", 40, 20, Qt::yellow);  // another picture under that name

  SkinPictureResult r = InstallSkinPicture(blue, data);
  ASSERT_TRUE(r.ok) << platform::SjisToUtf8(r.message);
  EXPECT_EQ(r.path, data + "/sky-2.bmp");
  EXPECT_EQ(test::ReadFile(r.path), test::ReadFile(blue));
  // The same picture again finds its copy instead of making another.
  EXPECT_EQ(InstallSkinPicture(blue, data).path, data + "/sky-2.bmp");

  r = InstallSkinPicture(png, data);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.path, data + "/leaf.png");
  // A picture in the data folder (also named relative to it) stays where it is.
  EXPECT_EQ(InstallSkinPicture("sky.bmp", data).path, data + "/sky.bmp");
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{"leaf.png", "sky-2.bmp", "sky.bmp"}));
}

// The frames follow a name_frame_number pattern. Choosing frame 2 copies all three frames and
// returns frame 1's path.
TEST_F(SkinPictures, AnAnimatedSkinComesWithAllItsFramesAndNamesFrameOne) {
  const std::string outside = folder / "anim";
  platform::MakeDirectories(outside);
  for (int frame = 1; frame <= 3; ++frame)
    Picture(outside + "/wave_" + std::to_string(frame) + "_200.bmp", 16, 16, QColor(frame * 60, 0, 0));
  const SkinPictureResult r = InstallSkinPicture(outside + "/wave_2_200.bmp", data);
  ASSERT_TRUE(r.ok) << platform::SjisToUtf8(r.message);
  EXPECT_EQ(r.path, data + "/wave_1_200.bmp");
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{"wave_1_200.bmp", "wave_2_200.bmp", "wave_3_200.bmp"}));

  // A broken frame refuses the whole animation.
  platform::WriteFileAtomically(outside + "/wave_3_200.bmp", "garbage");
  const std::string other = folder / "other";
  // Frame 3 is now garbage, so installing into a different folder fails for the whole animation.
  EXPECT_FALSE(InstallSkinPicture(outside + "/wave_1_200.bmp", other).ok);
}

}  // namespace
}  // namespace lumetra
