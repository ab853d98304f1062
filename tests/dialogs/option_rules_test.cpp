// The plain rules behind the options dialog and the small dialogs: number
// fields, the opacity steps, the account list edited in place (and the seen
// mails that follow their accounts), and what the set-up wizard takes.
#include <gtest/gtest.h>

#include "dialogs/account_editing.h"
#include "dialogs/opacity_steps.h"
#include "dialogs/option_rules.h"
#include "dialogs/setup_wizard_rules.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using platform::FieldText;
using platform::SetFieldText;

// The cases put the patrol interval at 1 to 320, and history takes 10 and 500 but not 501. Blanks
// around the digits and a leading plus are taken. A minus sign, a fraction, trailing letters,
// empty text, full-width digits and a twenty-digit value are refused.
TEST(OptionNumbers, OnlyWholeNumbersInsideTheRangeAreTaken) {
  struct Case {
    const char* text;
    NumberRange range;
    std::optional<int> taken;
  } cases[] = {
      {"320", option_ranges::kPatrolInterval, 320},
      {"321", option_ranges::kPatrolInterval, std::nullopt},
      {"0", option_ranges::kPatrolInterval, std::nullopt},
      {"1", option_ranges::kPatrolInterval, 1},
      {" 15 ", option_ranges::kMailInterval, 15},
      {"+7", option_ranges::kMailInterval, 7},
      {"-1", option_ranges::kMailInterval, std::nullopt},
      {"", option_ranges::kMailInterval, std::nullopt},
      {"5x", option_ranges::kMailInterval, std::nullopt},
      {"1.5", option_ranges::kMailInterval, std::nullopt},
      {"abc", option_ranges::kHistory, std::nullopt},
      {"99999999999999999999", option_ranges::kHistory, std::nullopt},
      {"９", option_ranges::kHistory, std::nullopt},  // full-width digits are not a number here
      {"10", option_ranges::kHistory, 10},
      {"500", option_ranges::kHistory, 500},
      {"501", option_ranges::kHistory, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberInRange(c.text, c.range), c.taken) << '"' << c.text << '"';
}

TEST(OptionTree, EveryPageIsReachedAndGroupsShowTheFirstPage) {
  std::vector<int> reached(kOptionPageCount, 0);
  // std::function lets the lambda call itself for the children; pages are counted by index, and
  // every node without a page must lead to page 0.
  std::function<void(const OptionTreeNode&)> walk = [&](const OptionTreeNode& node) {
    if (node.page >= 0) ++reached[static_cast<size_t>(node.page)];
    if (node.page < 0) EXPECT_EQ(PageOfNode(node), 0) << node.caption;
    for (const OptionTreeNode& child : node.children) walk(child);
  };
  for (const OptionTreeNode& node : OptionTree()) walk(node);
  // Each page index below kOptionPageCount must belong to exactly one node.
  for (int page = 0; page < kOptionPageCount; ++page) EXPECT_EQ(reached[static_cast<size_t>(page)], 1) << page;
}

TEST(VoiceSliders, EachBackEndKeepsItsOwnScale) {
  Settings s;
  StoreSpeedSlider(s, VoiceBackend::Agent, 4);
  StoreSpeedSlider(s, VoiceBackend::Softalk, 60);
  StoreSpeedSlider(s, VoiceBackend::Bouyomi, 130);
  EXPECT_EQ(s.VoiceCharactorSpeed, 100);   // position x 25
  EXPECT_EQ(s.VoiceCharactorSpeed2, 120);  // position x 2
  EXPECT_EQ(s.VoiceCharactorSpeed3, 130);  // as it is
  for (VoiceBackend b : {VoiceBackend::Agent, VoiceBackend::Softalk, VoiceBackend::Bouyomi}) {
    // Reading each back end's position and storing it again must leave all three speed fields as
    // they were, so the two conversions undo one another.
    const int position = SpeedSliderPosition(s, b);
    Settings again = s;
    StoreSpeedSlider(again, b, position);
    EXPECT_EQ(again.VoiceCharactorSpeed, s.VoiceCharactorSpeed);
    EXPECT_EQ(again.VoiceCharactorSpeed2, s.VoiceCharactorSpeed2);
    EXPECT_EQ(again.VoiceCharactorSpeed3, s.VoiceCharactorSpeed3);
  }
  // The agent has no volume: moving its slider changes neither program's.
  const Settings before = s;
  StoreVolumeSlider(s, VoiceBackend::Agent, 7);
  EXPECT_EQ(s.VoiceCharactorVolume2, before.VoiceCharactorVolume2);
  EXPECT_EQ(s.VoiceCharactorVolume3, before.VoiceCharactorVolume3);
  EXPECT_EQ(VoiceTypeButton(4), 4);  // "ロボット"
  EXPECT_EQ(VoiceTypeButton(9), 0);  // unknown: "女性1"
  // A limit turned into a slider position and back must come out unchanged.
  EXPECT_EQ(AutoMoveLimitFor(AutoMoveSliderPosition(3)), 3);
}

TEST(OpacitySteps, TheSliderStartsAtTheHighestStepNotAboveTheOpacity) {
  // Below 50 the start is 0, 50 to 74 give 1, 200 gives 9, 254 gives 18, and 255 or more give the
  // last step, 19.
  const std::pair<int, int> cases[] = {{12, 0}, {10, 0}, {0, 0}, {49, 0}, {50, 1}, {74, 1},
                                       {200, 9}, {254, 18}, {255, 19}, {400, 19}};
  for (auto [opacity, position] : cases) EXPECT_EQ(OpacityStartPosition(opacity), position) << opacity;
  EXPECT_EQ(OpacityAt(0), 10);
  EXPECT_EQ(OpacityAt(19), 255);
  // Positions past 19 read as 255, the top step.
  EXPECT_EQ(OpacityAt(25), 255);
}

// Builds account fields with a user and password filled in, so a case only names the server.
AccountFields Fields(const std::string& server, const std::string& user = "u", const std::string& password = "pw") {
  AccountFields f;
  f.server = server;
  f.userName = user;
  f.password = password;
  return f;
}

MailRecord Mail(int account, const std::string& id) {
  // Value-initialised, so fields not set here are zero; the account index is stored as a uint8_t,
  // which 9 fits.
  MailRecord m{};
  m.AccountIndex = static_cast<uint8_t>(account);
  SetFieldText(m.Uid, id);
  return m;
}

TEST(AccountEditing, FieldsAreCutToTheirRecordAndThePasswordIsScrambled) {
  TIPlist4 accounts;
  AccountEditing editing(accounts);
  AccountFields f = Fields(std::string(100, 's'), std::string(100, 'u'), std::string(40, 'p'));
  // A display name that ends in a double-byte character on the cut is not split.
  f.displayName = std::string(79, 'n') + SJ("日本");
  f.authType = 7;  // out of range: "標準"
  f.mailer = 1;
  // AddOrUpdate with -1 appends and returns the new row, 0 in an empty list. Server and user are
  // cut to 80 bytes and the password to 30.
  ASSERT_EQ(editing.AddOrUpdate(-1, f), 0);
  const MailAccount& a = accounts.Item(0);
  EXPECT_EQ(FieldText(a.Server), std::string(80, 's'));
  EXPECT_EQ(FieldText(a.UserName), std::string(80, 'u'));
  // The stored password is scrambled, so only ReadAccountFields gives back the 30 characters.
  EXPECT_NE(FieldText(a.Password), std::string(30, 'p'));
  EXPECT_EQ(ReadAccountFields(a).password, std::string(30, 'p'));
  // The cut keeps the 79 single-byte characters and drops the double-byte one it would have split.
  EXPECT_EQ(ReadAccountFields(a).displayName, std::string(79, 'n'));
  EXPECT_EQ(ReadAccountFields(a).authType, 2);  // clamped: "SSL"
  EXPECT_EQ(ReadAccountFields(a).mailer, 1);
  // Nothing without a server.
  EXPECT_EQ(editing.AddOrUpdate(-1, Fields("")), -1);
  EXPECT_EQ(accounts.Count, 1);
}

TEST(AccountEditing, SeenMailsFollowTheirAccountsWhenTheEditsAreKept) {
  TIPlist4 accounts;
  TMaillist mails;
  {
    AccountEditing start(accounts);
    for (const char* server : {"a.example", "b.example", "c.example"}) start.AddOrUpdate(-1, Fields(server));
    start.Commit(mails);
  }
  // Seen mails for accounts 0, 1 and 2, two of them for c, plus one for 9.
  for (int account : {0, 1, 2, 2}) mails.Append(Mail(account, "id" + std::to_string(account)));
  mails.Append(Mail(9, "stray"));  // an account the list never held: left alone

  AccountEditing editing(accounts);
  // AccountEditing changes the list at once: removing a shifts b and c to rows 0 and 1, d is
  // appended at 2, and removing b leaves c and d.
  editing.Delete(0);                                   // b, c
  ASSERT_EQ(editing.AddOrUpdate(-1, Fields("d.example")), 2);  // b, c, d
  editing.Delete(0);                                   // c, d
  ASSERT_EQ(accounts.Count, 2);
  EXPECT_EQ(FieldText(accounts.Item(0).Server), "c.example");
  // Mails change only at Commit: those of a and b are removed, c's two move from index 2 to 0, and
  // index 9, never in the list, stays.
  editing.Commit(mails);

  ASSERT_EQ(mails.Count, 3);  // a's and b's mails went with them
  EXPECT_EQ(mails.Item(0).AccountIndex, 0);  // c's two mails now point at row 0
  EXPECT_EQ(FieldText(mails.Item(0).Uid), "id2");
  EXPECT_EQ(mails.Item(1).AccountIndex, 0);
  EXPECT_EQ(mails.Item(2).AccountIndex, 9);
  EXPECT_EQ(FieldText(mails.Item(2).Uid), "stray");
}

TEST(SetupWizard, CompletionTakesOnlyValidNumbersAndMakesTheFirstAccount) {
  struct Case {
    const char* name;
    int accountsBefore;
    const char* interval;
    const char* port;
    int wantInterval;
    int wantPort;
  } cases[] = {
      {"empty list, good numbers", 0, "15", "3128", 15, 3128},
      {"interval 0 and a port in words", 0, "0", "eighty", 10, 8080},
      {"interval 61 and an empty port", 2, "61", "", 10, 8080},
      {"blank around numbers", 1, " 60 ", " 1 ", 60, 1},
  };
  // Invalid entries keep the values set below, interval 10 and port 8080; the cases show 15 and 60
  // taken as intervals and 0 and 61 refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.MailInterval = 10;
    s.ProxyPort = 8080;
    TIPlist4 accounts;
    AccountEditing editing(accounts);
    for (int i = 0; i < c.accountsBefore; ++i) editing.AddOrUpdate(-1, Fields("old" + std::to_string(i)));
    // SetupWizardStart fills the entries from the first account, with its password readable, or
    // leaves them empty when there is none.
    SetupWizardEntries e = SetupWizardStart(s, accounts);
    EXPECT_EQ(e.server, c.accountsBefore > 0 ? "old0" : "");
    EXPECT_EQ(e.password, c.accountsBefore > 0 ? "pw" : "");  // shown plain
    e.server = "pop.example.jp";
    e.userName = "tarvo";
    e.password = "secret";
    e.interval = c.interval;
    e.proxyPort = c.port;
    e.proxy = true;
    e.proxyHost = "proxy.example";
    e.mailCheck = true;
    e.dialUp = true;
    // Completion writes the first account over "old0" when one exists and adds it to an empty
    // list, hence max(1, accountsBefore) accounts.
    const SetupWizardOutcome outcome = CompleteSetupWizard(e, s, accounts);
    EXPECT_TRUE(s.SetupQ);
    EXPECT_TRUE(outcome.dialUpChanged);
    EXPECT_TRUE(s.DialUpConnect);
    EXPECT_TRUE(s.ProxyCheckGo);
    EXPECT_EQ(s.Proxyaddress, "proxy.example");
    EXPECT_EQ(s.MailInterval, c.wantInterval);
    EXPECT_EQ(s.ProxyPort, c.wantPort);
    ASSERT_EQ(accounts.Count, std::max(1, c.accountsBefore));
    EXPECT_EQ(FieldText(accounts.Item(0).Server), "pop.example.jp");
    EXPECT_EQ(ReadAccountFields(accounts.Item(0)).password, "secret");
    // The password reads back as typed but is not stored as plain text.
    EXPECT_NE(FieldText(accounts.Item(0).Password), "secret");
  }
}

}  // namespace
}  // namespace lumetra
