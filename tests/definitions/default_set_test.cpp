// The default definition set and colour list shipped with the program, and
// the first start that turns them into the data files.
#include "definitions/default_set.h"

#include <gtest/gtest.h>

#include <QDir>
#include <set>

#include "core/data_files.h"
#include "core/data_folder.h"

#include "definitions/fixture.h"

namespace lumetra {
namespace {

// LUMETRA_SOURCE_DIR comes from the build, so the tests read the shipped files straight from the
// source tree.
const std::string kShipped = std::string(LUMETRA_SOURCE_DIR) + "/data";

class DefaultSet : public test::DataFolderTest {
 protected:
  // The program folder as the build lays it out: the shipped files in "data".
  void ShipData() {
    // Copies the three shipped files into program/data, the layout the start functions read from.
    for (const char* name : {"default-definitions.txt", "default-colours.txt", "sample/demo-feed.rdf"}) {
      platform::MakeDirectories(program + "/data/sample");
      ASSERT_TRUE(platform::CopyFileAtomically(kShipped + "/" + name, program + "/data/" + name)) << name;
    }
  }
};

TEST_F(DefaultSet, ShippedDefinitionsLoadAndEachHasTitleAddressAndCategory) {
  auto text = platform::ReadWholeFile(kShipped + "/" + kDefaultDefinitionsFile);
  ASSERT_TRUE(text);
  TIPlist5 list;
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseDefaultDefinitions(*text, kShipped, list, errors));
  EXPECT_EQ(errors, std::vector<std::string>{});
  // At least 20 definitions.
  ASSERT_GE(list.Count, 20);
  std::set<std::string> titles, addresses;
  int local = -1;
  for (int i = 0; i < list.Count; ++i) {
    const NewsDefinition& d = list.Item(i);
    const std::string title = FieldText(d.Title), url = FieldText(d.Url);
    SCOPED_TRACE(platform::SjisToUtf8(title));
    EXPECT_FALSE(title.empty());
    EXPECT_TRUE(titles.insert(title).second);
    EXPECT_TRUE(addresses.insert(url).second);
    // The category survives a round trip through its name, so each code used has a name.
    EXPECT_EQ(CategoryCode(CategoryName(d.Category)), d.Category);
    EXPECT_EQ(d.Rss, 1);
    EXPECT_EQ(d.Encoding, 3);
    EXPECT_EQ(d.ShowInMenu, 1);
    if (url.rfind("file://", 0) == 0) {
      EXPECT_EQ(local, -1);
      local = i;
      EXPECT_TRUE(platform::FileExists(url.substr(7)));
    } else {
      // Every other address uses https only.
      EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    }
  }
  // Bar 0 starts on definition 1: the offline demonstration.
  EXPECT_EQ(local, 1);
}

TEST_F(DefaultSet, ShippedColourListGivesTheSystemDefaultNamesTheirSlots) {
  auto text = platform::ReadWholeFile(kShipped + "/" + kDefaultColoursFile);
  ASSERT_TRUE(text);
  TIPlist6 list;
  list.BuildPresetColourSets();
  TIPlist6 presets = list;
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseDefaultColourSets(*text, list, errors));
  EXPECT_EQ(errors, std::vector<std::string>{});
  // Slots 0 to 16 stay byte for byte as the presets: the shipped list only adds or replaces from
  // slot 17 on.
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(std::memcmp(&list.Item(i), &presets.Item(i), sizeof(ColourSet)), 0) << i;
  // The slots the settings' defaults point to, per system.
  const struct {
    int slot;
    const char* name;
  } expected[] = {{25, "WindowsVista風"}, {26, "天気予報用 Vista風"}, {30, "Windows7風"}, {31, "天気予報用 W7風"},
               {27, "Macな感じ"},      {28, "天気予報 Mac風"},     {19, "天気予報用"}};
  for (const auto& s : expected) EXPECT_EQ(FieldText(list.Item(s.slot).Name), SJ(s.name)) << s.slot;
  // The half-width name is a separate set from preset 16's full-width one, found at slot 17 or
  // later.
  EXPECT_GE(list.FindByName(SJ("WindowsXP風")), 17);
  // The default slot for a default AppState must hold the default name.
  EXPECT_EQ(FieldText(list.Item(DefaultColourSetIndex(AppState{})).Name), DefaultColourSetName(false));
}

TEST_F(DefaultSet, BlocksWithProblemsAreLeftOutAndTheRestKept) {
  test::WriteFile(program + "/demo.rdf", "<rdf/>");
  // Appended after each bad block, and it must survive every one.
  const std::string good = "[良い]\nurl = https://good.example/\ncategory = 主要\n";
  const struct {
    const char* what;
    std::string block;
  } cases[] = {
      {"unknown key", "[x]\nurl = https://x.example/\ncategory = 1\ncolour = red\n"},
      {"no address", "[x]\ncategory = 1\n"},
      {"no category", "[x]\nurl = https://x.example/\n"},
      {"unknown category", "[x]\nurl = https://x.example/\ncategory = 天体\n"},
      {"bad flag", "[x]\nurl = https://x.example/\ncategory = 1\nrss = 2\n"},
      {"bad tag", "[x]\nurl = https://x.example/\ncategory = 1\nend_tag = </blink>\n"},
      {"missing local file", "[x]\nlocal = nothing.rdf\ncategory = 1\n"},
      {"local outside", "[x]\nlocal = ../demo.rdf\ncategory = 1\n"},
      {"not Shift_JIS", "[x\xF0\x9F\x98\x80]\nurl = https://x.example/\ncategory = 1\n"},
      {"address too long", "[x]\nurl = https://x.example/" + std::string(200, 'a') + "\ncategory = 1\n"},
      {"no block", "url = https://x.example/\n"},
  };
  // Each bad block gives one error and a false result, yet the good block is still parsed:
  // problems are handled per block.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TIPlist5 list;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseDefaultDefinitions(c.block + good, program, list, errors));
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(FieldText(list.Item(0).Title), SJ("良い"));
  }
  // A local file whose address would not fit the record is left out too.
  const std::string deep = program + "/" + std::string(190, 'd');
  platform::MakeDirectories(deep);
  test::WriteFile(deep + "/demo.rdf", "<rdf/>");
  TIPlist5 list;
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseDefaultDefinitions("[demo]\nlocal = demo.rdf\ncategory = 0\n", deep, list, errors));
  EXPECT_EQ(list.Count, 0);
}

TEST_F(DefaultSet, FirstStartWritesBothFilesAndTheyLoadBackIdentically) {
  ShipData();
  // With no data files, the start functions install the shipped sets and write both files.
  LoadDefinitionsAtStart(data, program);
  LoadColourSetsAtStart(data, program);
  ASSERT_TRUE(platform::FileExists(data + "/NewsUrl.USR"));
  ASSERT_TRUE(platform::FileExists(data + "/NewsCol.USR"));
  ASSERT_GE(NewsList().Count, 20);
  // Definition 1 is the local demonstration, and its address is built from the program folder.
  EXPECT_EQ(NewsList().CurrentIndex, 1);
  EXPECT_EQ(FieldText(NewsList().Item(1).Url), "file://" + program + "/data/sample/demo-feed.rdf");

  TIPlist5 definitions;
  ASSERT_TRUE(definitions.LoadDefinitions(data + "/NewsUrl.USR"));
  ASSERT_EQ(definitions.Count, NewsList().Count);
  for (int i = 0; i < definitions.Count; ++i)
    EXPECT_EQ(std::memcmp(&definitions.Item(i), &NewsList().Item(i), sizeof(NewsDefinition)), 0) << i;
  TIPlist6 colours;
  ASSERT_EQ(colours.LoadColourSets(data + "/NewsCol.USR"), ColourLoad::Loaded);
  ASSERT_EQ(colours.Count, ColourList().Count);
  EXPECT_GE(colours.Count, 32);
  for (int i = 0; i < colours.Count; ++i)
    EXPECT_EQ(std::memcmp(&colours.Item(i), &ColourList().Item(i), sizeof(ColourSet)), 0) << i;

  // The next start loads what the first one wrote.
  const std::string written = test::ReadFile(data + "/NewsUrl.USR");
  NewsList() = TIPlist5();
  // The second start loads the file without rewriting it: its bytes stay the same.
  LoadDefinitionsAtStart(data, program);
  EXPECT_EQ(NewsList().Count, definitions.Count);
  EXPECT_EQ(test::ReadFile(data + "/NewsUrl.USR"), written);
}

TEST_F(DefaultSet, ADefinitionFileThatDidNotLoadIsNotReplacedByAnEmptyList) {
  ShipData();
  LoadDefinitionsAtStart(data, program);
  std::string damaged = test::ReadFile(data + "/NewsUrl.USR");
  // One changed byte at offset 500 makes the file fail to load.
  damaged[500] ^= 0x10;
  test::WriteFile(data + "/NewsUrl.USR", damaged);

  NewsList() = TIPlist5();
  LoadDefinitionsAtStart(data, program);
  EXPECT_EQ(NewsList().Count, 0);
  // Shutdown must not save the empty list over the file that failed to load.
  SaveDefinitionsAtShutdown(data);
  EXPECT_EQ(test::ReadFile(data + "/NewsUrl.USR"), damaged);

  // Without the shipped set a first start writes nothing, and neither does
  // its shutdown, so the next start can still install the defaults.
  platform::RemoveFile(data + "/NewsUrl.USR");
  NewsList() = TIPlist5();
  // A program folder without the shipped files gives the first start nothing to install.
  LoadDefinitionsAtStart(data, folder / "elsewhere");
  SaveDefinitionsAtShutdown(data);
  EXPECT_FALSE(platform::FileExists(data + "/NewsUrl.USR"));

  // Once the list holds definitions again, shutdown saves them.
  NewsList().Append(test::Definition("新しい", "https://new.example/"));
  // With a definition in the list, shutdown writes the file again.
  SaveDefinitionsAtShutdown(data);
  TIPlist5 saved;
  ASSERT_TRUE(saved.LoadDefinitions(data + "/NewsUrl.USR"));
  EXPECT_EQ(saved.Count, 1);
}

// A definition or colour file that is there but does not load stays as it
// is through the whole run, its backup too, and the user is told which
// backup restores it.
TEST_F(DefaultSet, AFileThatDidNotLoadIsKeptWithItsBackupAndTheUserLearnsHowToRestoreIt) {
  ShipData();
  LoadDefinitionsAtStart(data, program);
  LoadColourSetsAtStart(data, program);
  const std::string definitions = data + "/NewsUrl.USR", colours = data + "/NewsCol.USR";
  const std::string goodDefinitions = test::ReadFile(definitions), goodColours = test::ReadFile(colours);
  // Flips one bit of the middle byte.
  auto flipped = [](std::string bytes) {
    bytes[bytes.size() / 2] ^= 0x10;
    return bytes;
  };
  // Overwrites byte 4; in the colour file this is the first byte of the version, after the 4-byte
  // count.
  auto version = [](std::string bytes, char v) {
    bytes[4] = v;
    return bytes;
  };
  const struct {
    const char* what;
    bool colourFile;  // else the definition file
    std::string bytes;  // empty: a folder of that name
    bool backupGood;
  } cases[] = {
      {"definitions with a changed byte", false, flipped(goodDefinitions), true},
      {"definitions of an unknown version", false, version(goodDefinitions, 99), true},
      {"definitions cut short, no usable backup", false, goodDefinitions.substr(0, 1000), false},
      {"a folder named NewsUrl.USR", false, "", true},
      {"colour sets cut short", true, goodColours.substr(0, goodColours.size() - 100), true},
      {"colour sets of an unknown version", true, version(goodColours, 9), true},
      {"colour sets with a count the file cannot hold", true, "\xff\x00\x00\x00\x03\x00\x00\x00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // Each case starts afresh: ForgetDataFiles is called, leftovers of the previous case are
    // removed (including a folder under the definition file's name), and good files are written
    // before the one under test is replaced.
    ForgetDataFiles();
    platform::RemoveFile(definitions);
    platform::RemoveFile(colours);
    QDir(QString::fromStdString(definitions)).removeRecursively();
    test::WriteFile(definitions, goodDefinitions);
    test::WriteFile(colours, goodColours);
    const std::string path = c.colourFile ? colours : definitions;
    const std::string backup = data + (c.colourFile ? "/NewsCol.NC2" : "/NewsBak.NU2");
    // A bad backup holds the text broken, which loads as neither kind of file.
    const std::string backupBytes = c.backupGood ? (c.colourFile ? goodColours : goodDefinitions) : "broken";
    test::WriteFile(backup, backupBytes);
    platform::RemoveFile(path);
    if (c.bytes.empty())
      platform::MakeDirectories(path);
    else
      test::WriteFile(path, c.bytes);

    // A whole run: start, changes by the patrol, shutdown with backups.
    LoadDefinitionsAtStart(data, program);
    LoadColourSetsAtStart(data, program);
    // Only a failed definition file leaves the definition list empty. A failed colour file gives
    // the built-in sets instead, and a good one gives one set per 374-byte record after the 8-byte
    // header.
    EXPECT_EQ(NewsList().Count == 0, !c.colourFile);
    TIPlist6 builtIn;
    InstallDefaultColourSets(builtIn, program);
    EXPECT_EQ(ColourList().Count, c.colourFile ? builtIn.Count : static_cast<int>((goodColours.size() - 8) / 374));
    // Marks every definition as changed, so shutdown has something to write.
    for (int i = 0; i < NewsList().Count; ++i) NewsList().Item(i).HasNew = 1;
    SaveDefinitionsAtShutdown(data);
    RefreshBackup(definitions, data + "/NewsBak.NU2", 0);
    SaveColourSetsAtShutdown(data);
    RefreshBackup(colours, data + "/NewsCol.NC2", 1);

    // After shutdown and the backup refresh, the failed file (or folder) is exactly as before, and
    // so is the backup.
    if (c.bytes.empty())
      EXPECT_TRUE(platform::DirectoryExists(path));
    else
      EXPECT_EQ(test::ReadFile(path), c.bytes);
    EXPECT_EQ(test::ReadFile(backup), backupBytes);
    // Exactly one warning, naming the backup; the phrase saying it can restore the file appears
    // only when the backup is good.
    const std::vector<std::string> warnings = DataFileWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    const std::string name = c.colourFile ? "NewsCol.NC2" : "NewsBak.NU2";
    EXPECT_NE(warnings[0].find(SJ("バックアップ「") + name + SJ("」")), std::string::npos) << platform::SjisToUtf8(warnings[0]);
    EXPECT_EQ(warnings[0].find(SJ("から元に戻せます")) != std::string::npos, c.backupGood)
        << platform::SjisToUtf8(warnings[0]);
  }
  // Clears what this test leaves behind for the tests after it.
  ForgetDataFiles();
}

// A save the user asks for (an import, the editor's OK) may replace a refused
// file: the refused one is moved aside first, and the backup still stays.
TEST_F(DefaultSet, AnAskedForSaveMovesTheRefusedFileAsideAndSparesTheBackup) {
  ShipData();
  ForgetDataFiles();
  LoadDefinitionsAtStart(data, program);
  const std::string definitions = data + "/NewsUrl.USR", backup = data + "/NewsBak.NU2";
  const std::string good = test::ReadFile(definitions);
  test::WriteFile(backup, good);
  std::string damaged = good;
  // Flips the lowest bit at offset 700, so the next start refuses the file.
  damaged[700] ^= 0x01;
  test::WriteFile(definitions, damaged);
  NewsList() = TIPlist5();
  LoadDefinitionsAtStart(data, program);
  ASSERT_EQ(NewsList().Count, 0);

  NewsList().Append(test::Definition("取り込んだ", "https://imported.example/"));
  // A save the user asks for may replace the refused file.
  ASSERT_TRUE(NewsList().SaveDefinitions(definitions));
  // CopyToBackup returns false here, and the backup still holds the good bytes afterwards.
  EXPECT_FALSE(CopyToBackup(definitions, backup));
  SaveDefinitionsAtShutdown(data);
  RefreshBackup(definitions, backup, 0);
  TIPlist5 saved;
  ASSERT_TRUE(saved.LoadDefinitions(definitions));
  EXPECT_EQ(saved.Count, 1);
  EXPECT_EQ(test::ReadFile(backup), good);
  // The refused file survives as NewsUrl.USR.kept- plus a suffix; exactly one such file exists and
  // it holds the damaged bytes.
  const QStringList aside = QDir(QString::fromStdString(data)).entryList({"NewsUrl.USR.kept-*"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(test::ReadFile(data + "/" + aside[0].toStdString()), damaged);
  ForgetDataFiles();
}

}  // namespace
}  // namespace lumetra
