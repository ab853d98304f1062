// The definition-set update from a local distribution server: the check in
// fetch mode 2, the "Latest:" rule, the announcement file's sections, the
// embedded set imported with the user's choices kept, and bad input.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRandomGenerator>

#include "core/data_files.h"
#include "core/messages.h"
#include "definitions/default_set.h"
#include "fetch_fixture.h"
#include "platform/date_time.h"
#include "platform/message_port.h"
#include "retrieval/announcement_file.h"
#include "retrieval/definition_set_check.h"

namespace lumetra {
namespace {

using test::ScriptedReply;

// Gives the day count the definition list stores as its date, so dates can be compared with
// EXPECT_DOUBLE_EQ.
double Date(int y, int m, int d, int h = 0, int min = 0) {
  return platform::ToDayCount(QDateTime(QDate(y, m, d), QTime(h, min)));
}

NewsDefinition Site(const std::string& title, const std::string& url) {
  NewsDefinition d = DefaultDefinition(0);
  SetFieldText(d.Title, SJ(title));
  SetFieldText(d.Url, url);
  return d;
}

// A definition file (".NU2" layout) of these records, as bytes.
std::string SetFile(const std::string& folder, const std::vector<NewsDefinition>& records) {
  // The records are saved through the list's own writer into a temporary file, whose bytes are
  // read and which is then removed so the folder stays clean.
  TIPlist5 list;
  for (const NewsDefinition& d : records) list.Append(d);
  const std::string path = platform::JoinPath(folder, "made.nu2");
  EXPECT_TRUE(list.SaveDefinitions(path));
  std::string bytes = test::ReadFile(path);
  platform::RemoveFile(path);
  return bytes;
}

// Base64 in lines of 76 characters, each ended by "<BR>" as published.
std::string Base64Lines(const std::string& bytes) {
  const std::string text = QByteArray::fromStdString(bytes).toBase64().toStdString();
  // For example, 100 bytes give 136 Base64 characters, written as one line of 76 and one of 60.
  std::string out;
  for (size_t at = 0; at < text.size(); at += 76) out += text.substr(at, 76) + "<BR>\r\n";
  return out;
}

// The announcement page as the maker publishes it.
std::string Page(const std::string& latest, const std::string& setBytes, const std::string& news = "お知らせの見出し<BR>") {
  // Sections in the order the tests rely on: Latest, the Infomation texts, the Base64 set after
  // NewsUrl: up to All End:, and All End2: as the final marker.
  std::string page = "<html><body>\r\nLatest: " + latest + "<BR>\r\n";
  page += "Infomation:<BR>\r\n" + SJ("新しい定義ファイルです。") + "<BR>\r\nEnd:<BR>\r\n";
  page += "Infomation News:<BR>\r\n" + SJ(news) + "\r\nEnd:<BR>\r\n";
  page += "NewsUrl:<BR>\r\n" + Base64Lines(setBytes) + "All End:<BR>\r\n";
  page += "All End2:<BR>\r\n</body></html>\r\n";
  return page;
}

class DefinitionUpdate : public test::FetchTest {
 protected:
  void SetUp() override {
    // The user's two sites are saved to NewsUrl.USR with set date 2025/1/1, so only a Latest date
    // after that counts as newer for an automatic check.
    FetchTest::SetUp();
    ForgetDataFiles();
    SetAnnouncementWindowOpen(false);
    // The user's list: a favourite site they stopped patrolling, and another.
    NewsDefinition mine = Site("表紙", "http://top.example/");
    mine.Favourite = 1;
    mine.Patrol = 0;
    NewsList().Append(mine);
    NewsList().Append(Site("経済", "http://economy.example/"));
    NewsList().PrimaryServer = server.Url("/newsurl");
    NewsList().SecondaryServer = server.Url("/mirror");
    NewsList().SetDate = Date(2025, 1, 1);
    ASSERT_TRUE(NewsList().SaveDefinitions(data + "/NewsUrl.USR"));
    // The page-check window installs what arrives (as the main window does).
    hooks_.definitionSetReceived = [this] {
      ++received;
      outcome = ProcessAnnouncementFile(data, check->LatestDate());
    };
    check->SetHooks(hooks_);
    // Bar 0 is marked present with the port's handle, so whatever is posted to bar 0 lands in
    // messages.
    PatrolBar& bar0 = check->Patrol().Bar(0);
    bar0.exists = true;
    bar0.window = port.Handle();
  }
  void TearDown() override {
    SetAnnouncementWindowOpen(false);
    FetchTest::TearDown();
  }
  // The server's set: the user's site with a new end marker, and a new site.
  std::string ServerSet() {
    // Compared with the user's list, the server's set gives the first site an end marker and adds
    // a third site.
    NewsDefinition top = Site("表紙", "http://top.example/");
    SetFieldText(top.EndMarker, "<!-- end -->");
    return SetFile(folder.path(), {top, Site("経済", "http://economy.example/"), Site("新着", "http://new.example/")});
  }
  bool RunCheck(bool automatic) {
    DefinitionSetCheck& c = check->DefinitionSets();
    // An automatic check uses CheckNow and a user's request uses CheckOnRequest. The helper waits
    // up to 20 s for the check to stop, then runs events briefly so queued hooks and messages are
    // delivered.
    const bool started = automatic ? c.CheckNow(0, true) : c.CheckOnRequest(0);
    EXPECT_TRUE(test::WaitUntil([&] { return !c.Running(); }, 20000));
    test::RunEventsFor(30);
    return started;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    // Titles are turned back into UTF-8 so they compare with the literals in the tests.
    for (int i = 0; i < NewsList().Count; ++i) out.push_back(platform::SjisToUtf8(FieldText(NewsList()[i].Title)));
    return out;
  }

  test::HttpTestServer server;
  int received = 0;
  AnnouncementResult outcome;
  std::vector<uint32_t> messages;  // to bar 0
  // The port answers 0 to every message and only records its number.
  platform::MessagePort port{[this](uint32_t msg, platform::WParam, platform::LParam) {
    messages.push_back(msg);
    return platform::LResult(0);
  }};
};

TEST_F(DefinitionUpdate, ANewerSetIsInstalledWithTheUsersChoicesKept) {
  server.On("/newsurl", ScriptedReply::Page(QByteArray::fromStdString(Page("2025/6/1 10:30", ServerSet()))));
  ASSERT_TRUE(RunCheck(true));
  ASSERT_EQ(received, 1);
  // The import merges the sets: the end marker comes from the server, while the user's favourite
  // and patrol settings stay as they were.
  EXPECT_EQ(outcome.outcome, AnnouncementOutcome::Installed);
  EXPECT_TRUE(outcome.setImported);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"表紙", "経済", "新着"}));
  const NewsDefinition& top = NewsList()[0];
  EXPECT_EQ(FieldText(top.EndMarker), "<!-- end -->");
  EXPECT_EQ(top.Favourite, 1);
  EXPECT_EQ(top.Patrol, 0);
  // The set date becomes the page's Latest time, which is later than the 2025/1/1 set in SetUp.
  EXPECT_DOUBLE_EQ(NewsList().SetDate, Date(2025, 6, 1, 10, 30));
  // Saved and backed up; the announcement's texts in their files.
  TIPlist5 saved;
  ASSERT_TRUE(saved.LoadDefinitions(data + "/NewsUrl.USR"));
  EXPECT_EQ(saved.Count, 3);
  // The saved list and its backup NewsBak.NU2 must be byte-identical.
  EXPECT_EQ(test::ReadFile(data + "/NewsUrl.USR"), test::ReadFile(data + "/NewsBak.NU2"));
  // The <BR> markers are gone and each line ends in CRLF in the written texts.
  EXPECT_EQ(platform::SjisToUtf8(test::ReadFile(data + "/Information.txt")), "新しい定義ファイルです。\r\n");
  EXPECT_EQ(platform::SjisToUtf8(test::ReadFile(data + "/InformationNews.txt")), "お知らせの見出し\r\n");
  EXPECT_TRUE(prompts.empty());
}

TEST_F(DefinitionUpdate, AnOlderOrEqualSetIsNotInstalledUnlessTheUserAsks) {
  struct Case {
    const char* latest;
    bool automatic;
    bool shift;
    bool installed;
  } cases[] = {
      {"2025/1/1 0:00", true, false, false},     // the installed set
      {"2024/12/31 23:59", true, false, false},  // older
      {"2025/1/1 0:00", false, false, true},     // the user's request takes any date
      {"2025/1/1 0:00", true, true, true},       // so does a check while Shift is held
  };
  for (const Case& c : cases) {
    hooks_.shiftHeld = [&c] { return c.shift; };
    check->SetHooks(hooks_);
    NewsList().SetDate = Date(2025, 1, 1);
    received = 0;
    messages.clear();
    while (NewsList().Count > 2) NewsList().DeleteDefinition(NewsList().Count - 1);
    server.On("/newsurl", ScriptedReply::Page(QByteArray::fromStdString(Page(c.latest, ServerSet()))));
    ASSERT_TRUE(RunCheck(c.automatic)) << c.latest;
    EXPECT_EQ(received, c.installed ? 1 : 0) << c.latest;
    EXPECT_EQ(NewsList().Count, c.installed ? 3 : 2) << c.latest;
    // Only a check the user asked for says that nothing was new.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), to_bar::kNoUpdate), 0) << c.latest;
  }
  // shiftHeld is reset so the checks after the loop run without Shift.
  hooks_.shiftHeld = nullptr;
  check->SetHooks(hooks_);
  // The user asks while the server has nothing newer... it installs what is there;
  // a page without a set says so.
  server.On("/newsurl", ScriptedReply::Page("<html>\r\nLatest: 2025/1/1 0:00<BR>\r\n</body>\r\n"));
  NewsList().SetDate = Date(2025, 1, 1);
  ASSERT_TRUE(RunCheck(false));
  // A page with a Latest line but no set installs nothing, even when the user asked.
  EXPECT_EQ(outcome.outcome, AnnouncementOutcome::NothingUpdated);
}

TEST_F(DefinitionUpdate, ADamagedBase64BlockChangesNothing) {
  std::string page = Page("2025/6/1 10:30", ServerSet());
  // The NewsUrl:<BR>\r\n line is 14 characters long, so block points at the first Base64
  // character, and one character 100 places into it is damaged.
  const size_t block = page.find("NewsUrl:<BR>\r\n") + 14;
  page[block + 100] = '!';
  server.On("/newsurl", ScriptedReply::Page(QByteArray::fromStdString(page)));
  const std::string before = test::ReadFile(data + "/NewsUrl.USR");
  ASSERT_TRUE(RunCheck(true));
  ASSERT_EQ(received, 1);
  EXPECT_TRUE(outcome.setDamaged);
  EXPECT_FALSE(outcome.setImported);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"表紙", "経済"}));
  EXPECT_EQ(NewsList()[0].EndMarker[0], '\0');
  // The set date stays 2025/1/1, and no NewsUrl.nu2 is left behind from the failed import.
  EXPECT_DOUBLE_EQ(NewsList().SetDate, Date(2025, 1, 1)) << "the set is fetched again next time";
  EXPECT_FALSE(platform::FileExists(data + "/NewsUrl.nu2"));
}

TEST_F(DefinitionUpdate, APrimaryServerThatDoesNotAnswerGivesWayToTheSecondaryOnce) {
  // Port 1 on the loopback address refuses the connection, so the check falls back to the mirror
  // path.
  NewsList().PrimaryServer = "http://127.0.0.1:1/newsurl.dat";  // nothing listens there
  server.On("/mirror", ScriptedReply::Page(QByteArray::fromStdString(Page("2025/6/1 10:30", ServerSet()))));
  ASSERT_TRUE(RunCheck(true));
  EXPECT_EQ(received, 1);
  EXPECT_EQ(NewsList().Count, 3);

  // The shipped placeholder addresses are never asked; the user is told.
  NewsList().PrimaryServer = kDefaultPrimaryServer;
  NewsList().SecondaryServer = kDefaultSecondaryServer;
  prompts.clear();
  // With both addresses set to the shipped placeholders, one prompt is shown and no set arrives,
  // so received stays at 1.
  ASSERT_TRUE(RunCheck(false));
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(received, 1);
}

TEST_F(DefinitionUpdate, TheDailyCheckIsPostedOncePerRoundAndDay) {
  // A CheckDate of 0 means no check has run yet, so the first DailyCheck posts a request.
  NewsList().CheckDate = 0;
  // Bar 0 just came up (its patrol timer not yet at its pace).
  check->DefinitionSets().DailyCheck(0);
  // A second call in the same round posts nothing more.
  check->DefinitionSets().DailyCheck(0);
  test::RunEventsFor(20);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), to_bar::kDefinitionUpdateNow), 1);
  // Checked today already: not again, even in a new round.
  check->DefinitionSets().RoundEnded();
  // floor of the current day count is today's midnight, so today counts as already checked.
  NewsList().CheckDate = std::floor(platform::NowDayCount());
  check->DefinitionSets().DailyCheck(0);
  test::RunEventsFor(20);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), to_bar::kDefinitionUpdateNow), 1);
}

// ---- The announcement file on its own ------------------------------------------------

class AnnouncementFile : public DefinitionUpdate {
 protected:
  AnnouncementResult Process(const std::string& page) {
    test::WriteFile(data + "/newsurl.dat", page);
    // Each page is written as newsurl.dat in the data folder and processed with 2025/6/1 as the
    // latest date.
    return ProcessAnnouncementFile(data, Date(2025, 6, 1));
  }
};

TEST_F(AnnouncementFile, AHeaderWithoutAllEnd2ChangesTheAddressesOnly) {
  test::WriteFile(data + "/Information.txt", "old");
  test::WriteFile(data + "/Information.b64", "old");
  const AnnouncementResult r =
      Process("NewsServer1: http://one.example/a.dat \r\nNewsServer2:http://two.example/b.dat\r\nBoardServer:\r\n"
              "Latest: 2025/6/1 0:00\r\n");
  EXPECT_EQ(r.outcome, AnnouncementOutcome::NothingUpdated);
  // The spaces around the first address are trimmed, and a missing space after the colon is
  // accepted too.
  EXPECT_EQ(NewsList().PrimaryServer, "http://one.example/a.dat");
  EXPECT_EQ(NewsList().SecondaryServer, "http://two.example/b.dat");
  EXPECT_EQ(NewsList().BoardMenuUrl, kDefaultBoardMenuUrl) << "an empty address takes the default";
  // The old Information texts are removed even though the page ends before All End2:.
  EXPECT_FALSE(platform::FileExists(data + "/Information.txt"));
  EXPECT_FALSE(platform::FileExists(data + "/Information.b64"));
  // Without All End2: the set date stays at 2025/1/1.
  EXPECT_DOUBLE_EQ(NewsList().SetDate, Date(2025, 1, 1));
}

TEST_F(AnnouncementFile, EachSectionGoesToItsFile) {
  const std::string rtf = "{\\rtf1 Rich {\\b text}\\par}";
  const AnnouncementResult r = Process(
      "Infomation News:\r\nnews one\r\nnews two\r\nEnd:\r\nInfomation:\r\nplain text\r\nEnd:\r\n"
      "NewsUrl:\r\nAll End:\r\nInfomation2:\r\n" + QByteArray::fromStdString(rtf).toBase64().toStdString() +
      "\r\nAll End:\r\nnowhere to go\r\nAll End2:\r\nafter the end\r\n");
  // The sections may come in any order. An empty NewsUrl: section imports nothing. The Base64
  // after Infomation2: is decoded into Information.rtf, and lines after All End: or All End2: are
  // ignored.
  EXPECT_EQ(r.outcome, AnnouncementOutcome::Installed);
  EXPECT_FALSE(r.setImported);
  EXPECT_EQ(test::ReadFile(data + "/InformationNews.txt"), "news one\r\nnews two\r\n");
  EXPECT_EQ(test::ReadFile(data + "/Information.txt"), "plain text\r\n");
  EXPECT_EQ(test::ReadFile(data + "/Information.rtf"), rtf);
  // The set date becomes the date passed in, here 2025/6/1.
  EXPECT_DOUBLE_EQ(NewsList().SetDate, Date(2025, 6, 1));

  // While the announcement window is open a further page waits.
  SetAnnouncementWindowOpen(true);
  EXPECT_EQ(Process("All End2:\r\n").outcome, AnnouncementOutcome::Busy);
}

TEST_F(AnnouncementFile, RandomBytesAndAHugeClaimedSetLeaveTheDefinitionsAlone) {
  const std::string before = test::ReadFile(data + "/NewsUrl.USR");
  std::string noise(200000, '\0');
  // The fixed seed 28 makes the 200,000 noise bytes the same on every run.
  QRandomGenerator random(28);
  for (char& c : noise) c = static_cast<char>(random.generate() & 0xFF);
  EXPECT_EQ(Process(noise).outcome, AnnouncementOutcome::NothingUpdated);
  EXPECT_EQ(NewsList().Count, 2);

  // A set that claims 100,000 records and brings two.
  std::string set = SetFile(folder.path(), {Site("一", "http://1.example/"), Site("二", "http://2.example/")});
  const int32_t claimed = 100000;
  // The value 100000 is copied over the set's first four bytes in the host's byte order.
  std::memcpy(set.data(), &claimed, 4);
  const AnnouncementResult r = Process("NewsUrl:\r\n" + Base64Lines(set) + "All End2:\r\n");
  EXPECT_EQ(r.outcome, AnnouncementOutcome::Installed);
  // The page itself is processed, but the set is reported damaged and the user's list is left
  // unchanged.
  EXPECT_TRUE(r.setDamaged);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"表紙", "経済"}));
}

TEST(Base64File, DecodesGroupsAndStopsAtAStrayCharacter) {
  test::TempFolder folder;
  struct Case {
    const char* in;
    const char* out;
    bool ok;
  } cases[] = {
      {"TWFu", "Man", true},   {"TWE=", "Ma", true},        {"TQ==", "M", true},
      {"TW\r\nFu\n", "Man", true}, {"TWFuTW!u", "Man", false}, {"TWFuT", "Man", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    test::WriteFile(folder / "in.b64", c.in);
    EXPECT_EQ(DecodeBase64File(folder / "in.b64", folder / "out"), c.ok) << c.in;
    EXPECT_EQ(test::ReadFile(folder / "out"), c.out) << c.in;
  }
  test::WriteFile(folder / "in.b64", "TWFuTWFuTWFu");
  // With 4 as the third argument, the twelve-character input that decodes to 9 bytes makes the
  // call fail.
  EXPECT_FALSE(DecodeBase64File(folder / "in.b64", folder / "out", 4)) << "beyond the limit";
}

}  // namespace
}  // namespace lumetra
