// The program's data files in a data folder that cannot be written: the
// failure is told through the prompt interface, the data stays in memory,
// and the next save point writes it once the folder is writable again.
#include <gtest/gtest.h>

#include <functional>

#include "core/data_files.h"
#include "definitions/fixture.h"
#include "definitions/text_lists.h"
#include "platform/save_reports.h"

namespace lumetra {
namespace {

class ReadOnlyDataFolder : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    platform::ForgetSaveReports();
    ForgetDataFiles();
  }
  void TearDown() override {
    platform::ForgetSaveReports();
    DataFolderTest::TearDown();
  }
};

TEST_F(ReadOnlyDataFolder, FailedSavesAreToldAndTheDataIsWrittenOnceTheFolderIsWritable) {
  struct Case {
    const char* file;
    std::function<void()> change;  // what the user did meanwhile
    std::function<bool()> save;    // the save point's save
    std::function<bool()> stored;  // the file holds the change
  };
  const std::string definitions = data + "/NewsUrl.USR", backup = data + "/NewsBak.NU2";
  const std::string colours = data + "/NewsCol.USR", keywords = data + "/SearchList.txt";
  const Case cases[] = {
      {"NewsUrl.USR", [] { NewsList().Append(test::Definition("追加したサイト", "http://added.example/")); },
       [&] { return NewsList().SaveDefinitions(definitions) && CopyToBackup(definitions, backup); },
       [&] {
         TIPlist5 file, copy;
         return file.LoadDefinitions(definitions) && file.Count == 3 && copy.LoadDefinitions(backup) &&
                copy.Count == 3;
       }},
      {"NewsCol.USR", [] { SetFieldText(ColourList().Item(0).Name, SJ("自分の色")); },
       [&] { return ColourList().SaveColourSets(colours); },
       [&] {
         TIPlist6 file;
         return file.LoadColourSets(colours) == ColourLoad::Loaded && FieldText(file.Item(0).Name) == SJ("自分の色");
       }},
      {"SearchList.txt", [] { textLists().KeywordList = {SJ("地震"), "Linux"}; },
       [&] { return SaveTextList(keywords, textLists().KeywordList); },
       [&] {
         TextList list;
         return LoadTextList(keywords, list) && list.size() == 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Reset();
    NewsList().Append(test::Definition("ホーム", "http://home.example/"));
    NewsList().Append(test::Definition("ニュース", "http://news.example/"));
    ColourList().BuildPresetColourSets();
    textLists().KeywordList.clear();
    // Saved once while writable: the backup may follow this file.
    ASSERT_TRUE(c.save());

    test::UnwritableFolder block(data);
    block.Block();
    c.change();
    {
      platform::SavePoint point;
      EXPECT_FALSE(c.save());
    }
    ASSERT_EQ(prompts.size(), 1u) << test::UnwritableFolder::Method();
    const std::string text = platform::SjisToUtf8(prompts[0].text);
    EXPECT_NE(text.find(data + "/" + c.file), std::string::npos) << text;
    EXPECT_NE(text.find("理由："), std::string::npos) << text;
    EXPECT_EQ(prompts[0].icon, platform::PromptIcon::Warning);

    // The next save point in the same state says nothing new.
    {
      platform::SavePoint point;
      EXPECT_FALSE(c.save());
    }
    EXPECT_EQ(prompts.size(), 1u);

    block.Unblock();
    EXPECT_FALSE(c.stored()) << "the failed saves left the file as it was";
    {
      platform::SavePoint point;
      EXPECT_TRUE(c.save());
    }
    EXPECT_TRUE(c.stored());
    EXPECT_EQ(prompts.size(), 1u);
  }
}

}  // namespace
}  // namespace lumetra
