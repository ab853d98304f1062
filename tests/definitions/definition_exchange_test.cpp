// Import and export of definition files, and the colour import of a bar.
#include "definitions/definition_exchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <cstdio>

#include "definitions/fixture.h"

namespace lumetra {
namespace {

using platform::PromptAnswer;
using test::Definition;
using test::PutLE;

// Builds an exchange file: a 4-byte record count, then a 4-byte version (the export test finds 14
// at offset 4), then the records concatenated. A count of 0 or more overrides the header count, so
// the header can disagree with the records that follow; the default -1 writes records.size().
std::string NudFile(int version, const std::vector<std::string>& records, int32_t count = -1) {
  std::string out;
  PutLE<int32_t>(out, count >= 0 ? count : static_cast<int32_t>(records.size()));
  PutLE<int32_t>(out, version);
  for (const std::string& r : records) out += r;
  return out;
}

// Copies the first size bytes of the in-memory definition. 736 is the record length an export
// writes (8 + 3 * 736 in the first test); shorter sizes give the older layouts converted further
// down.
std::string RecordBytes(const NewsDefinition& d, size_t size = 736) { return test::Bytes(&d, size); }

// Each Reset leaves three definitions, all in group 0, with current index 1. The tests check
// imports against this starting list.
class Exchange : public test::DataFolderTest {
 protected:
  void Reset() override {
    DataFolderTest::Reset();
    TIPlist5& list = NewsList();
    list.Append(Definition("ホーム", "http://home.example/"));
    list.Append(Definition("ニュースA", "http://a.example/rss", 0));
    list.Append(Definition("ニュースB", "http://b.example/rss", 0));
    list.CurrentIndex = 1;
  }
  // Serialises full 736-byte records under version 14 unless another version is given.
  std::string Nud(const std::vector<NewsDefinition>& records, int version = 14) {
    std::vector<std::string> raw;
    for (const NewsDefinition& d : records) raw.push_back(RecordBytes(d));
    return NudFile(version, raw);
  }
  // The name's extension matters: ".txt" is refused even when the bytes are a valid file. The
  // return value lands in result and means different things per mode.
  std::string Import(const std::string& bytes, int mode, const std::string& name = "in.nud", int bar = 0) {
    const std::string path = data + "/" + name;
    test::WriteFile(path, bytes);
    result = ImportDefinitions(path, mode, bar);
    return path;
  }
  // False after a successful user import; in compare mode true means the file differs from the
  // list.
  bool result = false;
};

// Exports three definitions with non-default state fields, clears the list down to one unrelated
// entry, and re-imports, so the three come back after it and the state fields can be checked as
// reset.
TEST_F(Exchange, ExportOfThreeDefinitionsReimportsToTheSameThree) {
  TIPlist5& list = NewsList();
  list.Item(1).LastModified = 45000;
  list.Item(2).HasNew = 1;
  const NewsDefinition originals[3] = {list.Item(0), list.Item(1), list.Item(2)};
  const std::string path = data + "/three.NUD";
  // Whatever the index list selects, the file must hold exactly three 736-byte records after the
  // 8-byte header, 2216 bytes in all.
  ASSERT_TRUE(ExportDefinitions(path, {2, 0, 1, 1, 9}));
  const std::string bytes = test::ReadFile(path);
  ASSERT_EQ(bytes.size(), 8u + 3 * 736);
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x0E\0\0\0", 4));

  // Deleting from the end three times empties the list; one unrelated entry then sits at position
  // 0, so the three imports land at positions 1 to 3.
  for (int i = 0; i < 3; ++i) list.DeleteDefinition(list.Count - 1);
  list.Append(Definition("残り", "http://rest.example/"));
  ASSERT_FALSE(ImportDefinitions(path, kImportUser));
  ASSERT_EQ(list.Count, 4);
  for (int i = 0; i < 3; ++i) {
    NewsDefinition expected = originals[i];
    // The import clears LastModified, HasNew and Seen, so the expected copies are cleared the same
    // way.
    expected.LastModified = 0;
    expected.HasNew = expected.Seen = 0;
    EXPECT_TRUE(SameDefinition(list.Item(i + 1), expected)) << i;
  }
  EXPECT_EQ(list.CurrentIndex, 3);  // the importing bar shows the last appended one
  // The import saved the list and its backup copy.
  TIPlist5 saved;
  ASSERT_TRUE(saved.LoadDefinitions(data + "/NewsUrl.USR"));
  EXPECT_EQ(saved.Count, 4);
  // The backup must be byte-identical to the saved list.
  EXPECT_EQ(test::ReadFile(data + "/NewsBak.NU2"), test::ReadFile(data + "/NewsUrl.USR"));
}

TEST_F(Exchange, MatchingDefinitionsKeepTheFlagsOfTheRightSide) {
  // The user's choices on the existing definition, the file's on the record.
  auto prepare = [] {
    NewsDefinition& existing = NewsList().Item(1);
    existing.ShowInMenu = 0;
    existing.Patrol = 0;
    existing.Favourite = 1;
    existing.HasNew = 1;
    existing.Seen = 1;
    existing.LastModified = 45000;
  };
  // The title matches ニュースA and the address differs only in letter case, yet the record still
  // merges into position 1 rather than being added.
  NewsDefinition record = Definition("ニュースA", "HTTP://A.EXAMPLE/rss");
  SetFieldText(record.StartMarker, "<ul class=\"news\">");
  record.ShowInMenu = 1;
  record.Patrol = 1;
  record.Favourite = 0;

  // kImportUser takes the record's text fields, including the upper-case address, but keeps the
  // existing entry's flags and state, and only LastModified is reset.
  prepare();
  Import(Nud({record}), kImportUser);
  const NewsDefinition& user = NewsList().Item(1);
  EXPECT_EQ(NewsList().Count, 3);
  EXPECT_EQ(FieldText(user.StartMarker), "<ul class=\"news\">");
  EXPECT_EQ(FieldText(user.Url), "HTTP://A.EXAMPLE/rss");
  EXPECT_EQ(user.ShowInMenu, 0);
  EXPECT_EQ(user.Patrol, 0);
  EXPECT_EQ(user.Favourite, 1);
  EXPECT_EQ(user.HasNew, 1);
  EXPECT_EQ(user.Seen, 1);
  EXPECT_EQ(user.LastModified, 0);

  // Reset rebuilds the list and bars, so the second mode starts from the same state; prepare must
  // then run again.
  Reset();
  prepare();
  bars()[3].Definition = 0;  // shows the record's position in the file
  // kImportKeepFlags does the opposite: the existing text stays, the record's flags are taken,
  // HasNew is cleared and LastModified is kept.
  Import(Nud({record}), kImportKeepFlags);
  const NewsDefinition& kept = NewsList().Item(1);
  EXPECT_EQ(FieldText(kept.StartMarker), "");
  EXPECT_EQ(FieldText(kept.Url), "http://a.example/rss");
  EXPECT_EQ(kept.ShowInMenu, 1);
  EXPECT_EQ(kept.Patrol, 1);
  EXPECT_EQ(kept.Favourite, 0);
  EXPECT_EQ(kept.HasNew, 0);
  EXPECT_EQ(kept.LastModified, 45000);
  // Bar 3 pointed at file position 0; the record there merged into list position 1, so the bar
  // follows it and takes its name.
  EXPECT_EQ(bars()[3].Definition, 1);
  EXPECT_EQ(bars()[3].DefinitionName, SJ("ニュースA"));
}

TEST_F(Exchange, WhatIsNeverImported) {
  NewsDefinition noColon = Definition("コロンなし", "www.example.com/news");
  NewsDefinition withdrawn = Definition("撤回", "http://gone.example/");
  withdrawn.Withdrawn = 1;
  NewsDefinition withdrawnOnImport = Definition("新削", "http://gone2.example/");
  withdrawnOnImport.WithdrawnOnImport = 1;
  // A record whose address has no colon, a withdrawn record and one withdrawn on import are all
  // skipped, so the count stays 3.
  Import(Nud({noColon, withdrawn, withdrawnOnImport}), kImportUser);
  EXPECT_EQ(NewsList().Count, 3);

  // A sponsored record never replaces an ordinary definition, and mode 1
  // skips sponsored records altogether.
  NewsDefinition sponsored = Definition("ニュースB", "http://b.example/rss");
  sponsored.Sponsor = 5;
  SetFieldText(sponsored.EndMarker, "CM");
  Import(Nud({sponsored}), kImportUser);
  // The existing ニュースB keeps Sponsor 0, so the sponsored record did not replace it.
  EXPECT_EQ(NewsList().Item(2).Sponsor, 0);
  NewsDefinition newSponsored = Definition("新しいCM", "http://cm.example/");
  newSponsored.Sponsor = 5;
  Import(Nud({newSponsored}), kImportKeepFlags);
  EXPECT_EQ(NewsList().Count, 3);

  // An existing definition marked withdrawn is swept after the import.
  NewsList().Item(2).WithdrawnOnImport = 1;
  Import(Nud({Definition("追加", "http://new.example/")}), kImportUser);
  // 3 + 1 added = 4, minus the swept ニュースB = 3, with the new entry now at position 2.
  ASSERT_EQ(NewsList().Count, 3);
  EXPECT_EQ(FieldText(NewsList().Item(2).Title), SJ("追加"));

  // Other extensions, newer versions and an empty list are left alone.
  Import(Nud({Definition("x", "http://x.example/")}), kImportUser, "in.txt");
  Import(Nud({Definition("x", "http://x.example/")}, 15), kImportUser);
  EXPECT_EQ(NewsList().Count, 3);
  // A list with no definitions is refused instead of filled; the refusal test later reports this
  // as NoDefinitions.
  NewsList().Count = 0;
  Import(Nud({Definition("x", "http://x.example/")}), kImportUser);
  EXPECT_EQ(NewsList().Count, 0);
}

TEST_F(Exchange, DuplicatesAreOfferedForDeletionUntilTheUserDeclines) {
  NewsList().Append(Definition("ニュースA 2", "http://a.example/RSS"));
  NewsList().Append(Definition("ニュースA 3", "http://a.example/rss"));
  // Group 5 differs from the record's group 0, so this entry is never offered for deletion.
  NewsList().Append(Definition("ニュースA 3", "http://a.example/rss", 5));  // another group
  answer = PromptAnswer::Yes;
  Import(Nud({Definition("ニュースA", "http://a.example/rss")}), kImportUser);
  // Both other definitions with the record's address and group went; the one
  // in another group stays.
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].text, SJ("No.0&3ニュースA 2(http://a.example/RSS) のＵＲＬがだぶったニュースがあります、"
                                "削除しますか？（削除しない場合は後で必ず変更してください）"));
  EXPECT_EQ(prompts[0].caption, SJ("たぶりニュースの確認"));
  EXPECT_EQ(prompts[0].buttons, platform::PromptButtons::YesNo);
  EXPECT_EQ(prompts[0].icon, platform::PromptIcon::Warning);
  // The list held 6 entries; the two same-group duplicates went, one of them differing only by
  // "RSS" in case, leaving 4.
  EXPECT_EQ(NewsList().Count, 4);

  prompts.clear();
  answer = PromptAnswer::No;
  NewsList().Append(Definition("ニュースB", "http://other.example/"));
  Import(Nud({Definition("ニュースB", "http://third.example/")}), kImportUser);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].text.find(SJ("のタイトルがだぶった")), std::string::npos);
  // The import added no entry, and with the answer No it deleted none: 4 left before plus the one
  // appended gives 5.
  EXPECT_EQ(NewsList().Count, 5);
}

TEST_F(Exchange, CompareTellsWhetherTheFileDiffers) {
  std::vector<NewsDefinition> same = {NewsList().Item(0), NewsList().Item(1), NewsList().Item(2)};
  // Patrol and Salt differ but do not count, so the compare finds no difference and asks nothing.
  same[1].Patrol = 0;  // flags do not count
  same[1].Salt = 7;
  Import(Nud(same), kImportCompare);
  EXPECT_FALSE(result);
  EXPECT_TRUE(prompts.empty());

  // A file with fewer records than the list counts as a difference.
  Import(Nud({same[0], same[1]}), kImportCompare);
  EXPECT_TRUE(result);
  for (auto change : std::vector<std::function<void(NewsDefinition&)>>{
           [](NewsDefinition& d) { SetFieldText(d.Title, "changed"); },
           [](NewsDefinition& d) { SetFieldText(d.EndMarker, "</ul>"); },
           [](NewsDefinition& d) { d.Encoding = 3; },
           [](NewsDefinition& d) { d.EndTag = 8; },
       }) {
    auto changed = same;
    change(changed[2]);
    Import(Nud(changed), kImportCompare);
    EXPECT_TRUE(result);
  }
  // A generated board definition where the list has none is not compared.
  auto board = same;
  board[2] = Definition("板", "http://board.example/", 3);
  board[2].Category = kCategoryBoard;
  Import(Nud(board), kImportCompare);
  EXPECT_FALSE(result);
  // Compare mode never changes the list.
  EXPECT_EQ(NewsList().Count, 3);
}

TEST_F(Exchange, Nu2WithBadChecksumsIsRefusedBeforeAnythingChanges) {
  TIPlist5 other;
  other.Append(Definition("ニュースA", "http://a.example/rss"));
  other.Append(Definition("別のニュース", "http://c.example/"));
  ASSERT_TRUE(other.SaveDefinitions(data + "/set.NU2"));
  const std::string good = test::ReadFile(data + "/set.NU2");

  // A raw snapshot of the three in-memory definitions, used to prove that the refused import
  // touched nothing.
  const std::string before = test::Bytes(&NewsList().Item(0), 3 * 736);
  std::string bad = good;
  // One flipped bit inside the saved file must be caught by its checksums.
  bad[431 + 740 + 4 + 5] ^= 0x20;
  Import(bad, kImportUser, "bad.nu2");
  EXPECT_EQ(NewsList().Count, 3);
  EXPECT_EQ(test::Bytes(&NewsList().Item(0), 3 * 736), before);
  // A refused import saves nothing.
  EXPECT_FALSE(platform::FileExists(data + "/NewsUrl.USR"));

  // ニュースA matches an existing entry, so only 別のニュース is appended, giving 4.
  Import(good, kImportUser, "good.nu2");
  ASSERT_EQ(NewsList().Count, 4);
  EXPECT_EQ(FieldText(NewsList().Item(3).Title), SJ("別のニュース"));
}

TEST_F(Exchange, OlderRecordLayoutsAreConverted) {
  NewsDefinition current = Definition("新しい形式のタイトル", "http://new.example/feed.rdf", 4);
  SetFieldText(current.StartMarker, "<!-- start -->");
  SetFieldText(current.MainUrl, "http://new.example/");
  current.Category = 14;
  current.Patrol = 0;
  current.ExpiryDate = 46000;

  // Lumetra's layouts before the 514-byte record.
  std::string v2(375, '\0'), v3(388, '\0');
  for (std::string* r : {&v2, &v3}) {
    r->replace(0, 19, "http://old.example/");
    r->replace(151, 5, "Title");
    r->replace(202, 7, "<table>");
    r->replace(283, 8, "</table>");
    double date = 40000.5;
    r->replace(364, 8, test::Bytes(&date, 8));
  }
  v3[375] = 1;  // ShowInMenu
  v3[376] = 0;  // Patrol
  v3[380] = 9;  // Category
  // The group id is written as an int32 at offset 382 of v3.
  int32_t group = 77;
  v3.replace(382, 4, test::Bytes(&group, 4));

  // Versions 0 and 2 read the 375-byte layout with defaults Patrol 1, category 0 and group 0.
  // Version 5 reads 497 bytes, and the expiry date first survives at 11 with 514 bytes. MainUrl
  // needs version 12 and the full record.
  const struct {
    int version;
    std::string record;
    const char* url;
    int patrol, category, group;
    bool mainUrl;
    double expiry;
  } cases[] = {
      {0, v2, "http://old.example/", 1, 0, 0, false, 0},
      {2, v2, "http://old.example/", 1, 0, 0, false, 0},
      {3, v3, "http://old.example/", 0, 9, 77, false, 0},
      {5, RecordBytes(current, 497), "http://new.example/feed.rdf", 0, 14, 4, false, 0},
      {11, RecordBytes(current, 514), "http://new.example/feed.rdf", 0, 14, 4, false, 46000},
      {12, RecordBytes(current), "http://new.example/feed.rdf", 0, 14, 4, true, 46000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Reset();
    // The Reset before each case means the converted record is always the fourth entry.
    Import(NudFile(c.version, {c.record}), kImportUser);
    ASSERT_EQ(NewsList().Count, 4);
    const NewsDefinition& d = NewsList().Item(3);
    EXPECT_EQ(FieldText(d.Url), c.url);
    EXPECT_EQ(d.Patrol, c.patrol);
    // ShowInMenu is 1 after every conversion, even from the current record.
    EXPECT_EQ(d.ShowInMenu, 1);
    EXPECT_EQ(d.Category, c.category);
    EXPECT_EQ(int32_t{d.GroupId}, c.group);
    EXPECT_EQ(FieldText(d.MainUrl), c.mainUrl ? "http://new.example/" : "");
    EXPECT_EQ(double{d.ExpiryDate}, c.expiry);
    // Only the hand-built old records carry these texts.
    if (c.version <= 3) {
      EXPECT_EQ(FieldText(d.Title), "Title");
      EXPECT_EQ(FieldText(d.StartMarker), "<table>");
      EXPECT_EQ(FieldText(d.EndMarker), "</table>");
    }
  }
}

TEST_F(Exchange, ColourImportMakesTheSetTheBarsAndSavesTheList) {
  ColourList().BuildPresetColourSets();
  TIPlist6 source;
  source.NewColourSet(0);
  SetFieldText(source.Item(0).Name, SJ("持ち込み"));
  source.Count = 1;
  ASSERT_TRUE(source.ExportColourSets(data + "/one.ncd", {0}));
  ColourImportResult r = ImportColours(data + "/one.ncd", 4);
  // The preset sets fill indices up to 29, so the single imported set lands at 30; the saved count
  // of 31 is the presets plus it.
  EXPECT_EQ(r.lastIndex, 30);
  EXPECT_TRUE(r.withPictures);
  EXPECT_EQ(bars()[4].ColourSet, 30);
  EXPECT_EQ(bars()[4].ColourSetName, SJ("持ち込み"));
  TIPlist6 saved;
  ASSERT_EQ(saved.LoadColourSets(data + "/NewsCol.USR"), ColourLoad::Loaded);
  EXPECT_EQ(saved.Count, 31);
  // A path that was never written imports no set.
  EXPECT_EQ(ImportColours(data + "/one.nud", 4).imported, 0);
}

TEST_F(Exchange, RefusedFilesSayWhyAndLeaveTheListAsItWas) {
  std::string shortFile = Nud({Definition("x", "http://x.example/"), Definition("y", "http://y.example/")});
  // Dropping 100 bytes leaves fewer bytes than the header's count of two records promises, which
  // is refused as Damaged.
  shortFile.resize(shortFile.size() - 100);
  const struct {
    const char* name;
    std::string bytes;
    ImportRefusal refusal;
    const char* told;
  } cases[] = {
      {"random.nud", "This is a letter, not a list of news sites.\n", ImportRefusal::NotExchangeFile,
       "はニュース定義ファイル（.NUD、.NU2）ではありません"},
      {"newer.nud", Nud({Definition("x", "http://x.example/")}, 15), ImportRefusal::NewerVersion, "は新しい版"},
      {"short.nud", shortFile, ImportRefusal::Damaged, "は壊れています"},
      {"list.txt", Nud({Definition("x", "http://x.example/")}), ImportRefusal::NotExchangeFile, "はニュース定義ファイル（.NUD、.NU2）ではありません"},
  };
  const std::vector<NewsDefinition> before = {NewsList().Item(0), NewsList().Item(1), NewsList().Item(2)};
  for (const auto& c : cases) {
    const std::string path = data + "/" + c.name;
    test::WriteFile(path, c.bytes);
    DefinitionImportResult result;
    ImportDefinitions(path, kImportUser, 0, &result);
    EXPECT_EQ(result.refusal, c.refusal) << c.name;
    const std::string told = platform::SjisToUtf8(DefinitionImportText(path, result));
    // Each message names the file in 「」 followed by the reason for the refusal.
    EXPECT_NE(told.find(std::string("「") + c.name + "」" + c.told), std::string::npos) << told;
    EXPECT_NE(told.find("一覧は変わっていません"), std::string::npos) << told;
    ASSERT_EQ(NewsList().Count, 3) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameDefinition(NewsList().Item(i), before[i])) << c.name;
    EXPECT_FALSE(platform::PathExists(data + "/NewsUrl.USR")) << c.name << ": nothing is saved";
  }
  DefinitionImportResult missing;
  ImportDefinitions(data + "/absent.nud", kImportUser, 0, &missing);
  EXPECT_EQ(missing.refusal, ImportRefusal::Unreadable);
  // With the list emptied, the Import helper writes in.nud; the second call reads the same file to
  // collect the NoDefinitions refusal.
  NewsList().Count = 0;
  Import(Nud({Definition("x", "http://x.example/")}), kImportUser);
  DefinitionImportResult empty;
  ImportDefinitions(data + "/in.nud", kImportUser, 0, &empty);
  EXPECT_EQ(empty.refusal, ImportRefusal::NoDefinitions);
}

TEST_F(Exchange, AnImportSaysWhatItTookAndWhetherTheListWasSaved) {
  const std::string path = data + "/in.nud";
  test::WriteFile(path, Nud({Definition("ニュースA 新", "http://a.example/rss"), Definition("追加", "http://new.example/"),
                             Definition("コロンなし", "www.example.com")}));
  DefinitionImportResult result;
  // ニュースA 新 shares an address with ニュースA and is counted as replaced, 追加 is added and the colonless
  // one is skipped; the list grows from 3 to 4.
  ASSERT_FALSE(ImportDefinitions(path, kImportUser, 0, &result));
  EXPECT_EQ(result.refusal, ImportRefusal::None);
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(result.replaced, 1);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_TRUE(result.saved);
  ASSERT_EQ(NewsList().Count, 4);
  const std::string told = platform::SjisToUtf8(DefinitionImportText(path, result));
  // The 2 taken is added + replaced.
  EXPECT_NE(told.find("「in.nud」からニュース定義を 2 件取り込みました（追加 1 件、置き換え 1 件）"), std::string::npos)
      << told;
  EXPECT_NE(told.find("取り込めないもの 1 件は飛ばしました"), std::string::npos) << told;

  // Into a data folder that cannot be written: taken in memory, said not saved.
  test::UnwritableFolder block(data);
  block.Block();
  // The source file must live outside the blocked data folder; the process id keeps the name apart
  // from other runs.
  const std::string elsewhere = QDir::tempPath().toStdString() + "/lumetra-import-" + std::to_string(::getpid()) + ".nud";
  test::WriteFile(elsewhere, Nud({Definition("もう一つ", "http://more.example/")}));
  DefinitionImportResult unsaved;
  ImportDefinitions(elsewhere, kImportUser, 0, &unsaved);
  std::remove(elsewhere.c_str());
  EXPECT_EQ(unsaved.added, 1);
  EXPECT_FALSE(unsaved.saved);
  // The definition is held in memory even though NewsUrl.USR could not be written.
  EXPECT_EQ(NewsList().Count, 5);
  EXPECT_NE(platform::SjisToUtf8(DefinitionImportText(elsewhere, unsaved)).find("ただし「NewsUrl.USR」を保存できませんでした"),
            std::string::npos);
  block.Unblock();
}

TEST_F(Exchange, ColourFilesSayWhatTheyGaveOrWhyTheyWereRefused) {
  ColourList().BuildPresetColourSets();
  const int count = ColourList().Count;
  TIPlist6 source;
  source.NewColourSet(0);
  SetFieldText(source.Item(0).Name, SJ("持ち込み"));
  source.Count = 1;
  ASSERT_TRUE(source.ExportColourSets(data + "/one.ncd", {0}));
  std::string newer = test::ReadFile(data + "/one.ncd");
  // Overwriting byte 4 with 4 makes the file read as a newer version.
  newer[4] = 4;
  std::string cut = test::ReadFile(data + "/one.ncd");
  // Cutting the last 10 bytes makes the file Damaged.
  cut.resize(cut.size() - 10);
  const struct {
    const char* name;
    std::string bytes;
    ImportRefusal refusal;
  } refused[] = {
      {"random.ncd", "GIF89a and then some bytes that are no colour set", ImportRefusal::NotExchangeFile},
      {"newer.nc2", newer, ImportRefusal::NewerVersion},
      {"cut.ncd", cut, ImportRefusal::Damaged},
  };
  for (const auto& c : refused) {
    test::WriteFile(data + "/" + c.name, c.bytes);
    const ColourImportResult r = ImportColours(data + "/" + c.name, 1);
    EXPECT_EQ(r.refusal, c.refusal) << c.name;
    // No refused file changes the number of colour sets.
    EXPECT_EQ(ColourList().Count, count) << c.name;
    EXPECT_NE(platform::SjisToUtf8(ColourImportText(data + "/" + c.name, r)).find("色設定の一覧は変わっていません"),
              std::string::npos);
  }
  const ColourImportResult taken = ImportColours(data + "/one.ncd", 1);
  EXPECT_NE(platform::SjisToUtf8(ColourImportText(data + "/one.ncd", taken))
                .find("「one.ncd」から色設定を 1 件取り込みました（追加 1 件、置き換え 0 件）"),
            std::string::npos);
}

}  // namespace
}  // namespace lumetra
