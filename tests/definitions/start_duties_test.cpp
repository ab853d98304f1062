// The first bar's list duties: the local upgrade offer against
// "NewsBak.NU2", and the colour backup "NewsCol.NC2" merged back.
#include <gtest/gtest.h>

#include "core/data_files.h"
#include "definitions/default_set.h"
#include "definitions/start_duties.h"
#include "fixture.h"

namespace lumetra {
namespace {

using platform::PromptAnswer;

class StartDuties : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ForgetDataFiles();
  }
  std::string File() const { return platform::JoinPath(data, kDefinitionsFile); }
  std::string Backup() const { return platform::JoinPath(data, kDefinitionsBackupFile); }

  // Writes a definition file of these (title, flag) records to `path`.
  static void WriteSet(const std::string& path, const std::vector<NewsDefinition>& records) {
    TIPlist5 list;
    for (const NewsDefinition& d : records) list.Append(d);
    ASSERT_TRUE(list.SaveDefinitions(path));
  }
  // The old set the user had, with choices of their own, and the new set a
  // new version brought: one site renamed, one new.
  void PrepareUpgrade() {
    NewsDefinition mine = test::Definition("毎日", "http://daily.example/");
    mine.Favourite = 1;
    mine.Patrol = 0;
    WriteSet(Backup(), {test::Definition("表紙", "http://top.example/"), mine});
    WriteSet(File(), {test::Definition("表紙", "http://top.example/"), test::Definition("毎日", "http://daily.example/"),
                      test::Definition("新しいサイト", "http://new.example/")});
    ForgetDataFiles();
    NewsList() = TIPlist5();
    NewsList().TracksBars = true;
    ASSERT_TRUE(NewsList().LoadDefinitions(File()));
    NoteDataFileLoaded(File());
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (int i = 0; i < NewsList().Count; ++i) out.push_back(platform::SjisToUtf8(FieldText(NewsList()[i].Title)));
    return out;
  }
};

TEST_F(StartDuties, AChangedSetOffersThreeWaysAndTheBackupFollowsTheChoice) {
  struct Case {
    PromptAnswer answer;
    UpgradeChoice choice;
    std::vector<std::string> titles;
    int favourite;  // "毎日"'s flag afterwards
  } cases[] = {
      {PromptAnswer::Yes, UpgradeChoice::TakeNew, {"表紙", "毎日", "新しいサイト"}, 0},
      {PromptAnswer::No, UpgradeChoice::KeepChoices, {"表紙", "毎日", "新しいサイト"}, 1},
      {PromptAnswer::Cancel, UpgradeChoice::KeepOld, {"表紙", "毎日"}, 1},
  };
  for (const Case& c : cases) {
    Reset();
    PrepareUpgrade();
    answer = c.answer;
    EXPECT_EQ(OfferLocalUpgrade(data), c.choice);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(platform::SjisToUtf8(prompts[0].caption), "ニュース定義ファイルバージョンアップ");
    EXPECT_EQ(prompts[0].buttons, platform::PromptButtons::YesNoCancel);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(NewsList()[1].Favourite, c.favourite);
    // What is kept is on disk, and the backup now matches it: no second offer.
    TIPlist5 saved;
    ASSERT_TRUE(saved.LoadDefinitions(File()));
    EXPECT_EQ(saved.Count, NewsList().Count);
    EXPECT_EQ(test::ReadFile(File()), test::ReadFile(Backup()));
    EXPECT_EQ(OfferLocalUpgrade(data), UpgradeChoice::NotOffered);
    EXPECT_EQ(prompts.size(), 1u);
  }
}

TEST_F(StartDuties, NothingIsOfferedForAMatchingBackupOrARefusedFile) {
  PrepareUpgrade();
  ASSERT_TRUE(platform::CopyFileAtomically(File(), Backup()));
  EXPECT_EQ(OfferLocalUpgrade(data), UpgradeChoice::NotOffered);
  EXPECT_TRUE(prompts.empty());

  // A definition file that did not load: its backup is what restores it, so
  // it is neither offered against nor overwritten.
  Reset();
  PrepareUpgrade();
  const std::string backup = test::ReadFile(Backup());
  test::WriteFile(File(), "damaged");
  ForgetDataFiles();
  NoteDataFileRefused({File(), Backup(), true});
  NewsList() = TIPlist5();
  EXPECT_EQ(OfferLocalUpgrade(data), UpgradeChoice::NotOffered);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(test::ReadFile(Backup()), backup);
  EXPECT_EQ(test::ReadFile(File()), "damaged");
}

TEST_F(StartDuties, AColourSetLostFromTheListComesBackFromItsBackup) {
  const std::string colours = platform::JoinPath(data, kColoursFile);
  const std::string backup = platform::JoinPath(data, kColoursBackupFile);
  ColourList().BuildPresetColourSets();
  const int mine = ColourList().Append(ColourList()[3]);
  SetFieldText(ColourList().Item(mine).Name, SJ("私の色"));
  ASSERT_TRUE(ColourList().SaveColourSets(backup));
  // The list file lost the set (say, a damaged file replaced by the presets).
  ColourList() = TIPlist6();
  ColourList().BuildPresetColourSets();
  ASSERT_TRUE(ColourList().SaveColourSets(colours));
  NoteDataFileLoaded(colours);
  WriteSet(File(), {test::Definition("表紙", "http://top.example/")});

  EXPECT_EQ(MergeColourBackup(data), kPresetColourSetCount + 1);
  EXPECT_GE(ColourList().FindByName(SJ("私の色")), 0);
  TIPlist6 reloaded;
  ASSERT_EQ(reloaded.LoadColourSets(colours), ColourLoad::Loaded);
  EXPECT_GE(reloaded.FindByName(SJ("私の色")), 0) << "the list is saved with it";
  EXPECT_EQ(test::ReadFile(backup), test::ReadFile(colours)) << "the backup is renewed from the list";
}

}  // namespace
}  // namespace lumetra
