// The mail check against a scripted server: the dialogue and its edge cases,
// broken servers, password re-entry, spam deletion, the seen-mail list and
// the log.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "fake_pop_server.h"
#include "mail_check_fixture.h"

namespace lumetra {
namespace {

using test::FakeMessage;
using test::FakePopServer;

// The uids are what UIDL reports and what the seen-mail list is expected to store.
std::vector<FakeMessage> TwoMails() {
  return {{"uid-one", FakePopServer::JapaneseMail("山田太郎", "会議のお知らせ", "明日の会議は十時からです。")},
          {"uid-two", FakePopServer::JapaneseMail("佐藤花子", "資料送付", "資料をお送りします。")}};
}

// One row of the parameterised test. arrange runs after the default account is added and before
// the limits are handed to the checker, so it may change the server, the account list or the
// fixture's limits.
struct DialogueCase {
  const char* what;
  std::function<void(FakePopServer&, test::MailCheckFixture&)> arrange;
  std::vector<std::string> sent;    // commands sent, in this order (others may come between)
  std::vector<std::string> unsent;  // command words never sent
  std::string lines;                // UTF-8 text the result lines contain; "" nothing to tell
  int records;                      // seen-mail records afterwards
};
// gtest then prints only the description for a failing case.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.what; }

class Dialogue : public test::MailCheckFixture, public testing::WithParamInterface<DialogueCase> {};

// Each case runs one check against a fresh server holding two mails and one account named 会社. It
// then checks the command order, the absent commands, the result text, the record count, and that
// no session is left open.
TEST_P(Dialogue, EndsAsExpected) {
  const DialogueCase& c = GetParam();
  FakePopServer server;
  server.mailbox = TwoMails();
  checker->SetTransportFactory([&server](TransportEvents e) { return server.Make(std::move(e)); });
  AddAccount("127.0.0.1", "alice", "secret1", 0, SJ("会社"));
  c.arrange(server, *this);
  checker->SetLimits(limits);
  ASSERT_TRUE(RunCheck()) << "the check did not end";

  // at is never reset, so the expected commands must come in this order. A command not found
  // pushes at to the end, and every later one fails too. Example: sent {UIDL, QUIT} against USER,
  // PASS, STAT, UIDL, TOP, QUIT finds UIDL at 3 and QUIT at 5.
  size_t at = 0;
  for (const std::string& command : c.sent) {
    while (at < server.commands.size() && server.commands[at] != command) ++at;
    EXPECT_LT(at, server.commands.size()) << "not sent (in order): " << command;
  }
  // Compares prefixes, so an unsent word such as TOP covers TOP with any arguments.
  for (const std::string& word : c.unsent)
    for (const std::string& command : server.commands) EXPECT_NE(command.substr(0, word.size()), word) << command;
  // An empty expected text means the result must be exactly the no-new-mail line.
  if (c.lines.empty())
    EXPECT_EQ(Lines(), "新着のメールはありません\n");
  else
    EXPECT_NE(Lines().find(c.lines), std::string::npos) << Lines();
  EXPECT_EQ(MailList().Count, c.records);
  // Every ending, failures and timeouts included, must leave no session open.
  EXPECT_FALSE(checker->SessionOpen());
}

// Arrange step for cases that change nothing.
const auto kNothing = [](FakePopServer&, test::MailCheckFixture&) {};

INSTANTIATE_TEST_SUITE_P(
    Cases, Dialogue,
    testing::Values(
        DialogueCase{"plain", kNothing, {"USER alice", "PASS secret1", "STAT", "UIDL", "TOP 1 8", "TOP 2 8", "QUIT"},
                     {}, "会議のお知らせ", 2},
        DialogueCase{"replies in one-byte pieces", [](FakePopServer& s, auto&) { s.pieceSize = 1; },
                     {"UIDL", "TOP 2 8", "QUIT"}, {}, "資料送付", 2},
        DialogueCase{"line feeds only", [](FakePopServer& s, auto&) { s.lineEnd = "\n"; }, {"TOP 2 8", "QUIT"}, {},
                     "明日の会議は十時からです。", 2},
        DialogueCase{"APOP",
                     [](FakePopServer& s, test::MailCheckFixture& f) {
                       // The account list is emptied and refilled, so the only account has these
                       // credentials and auth type 1.
                       s.user = "mrose";
                       s.password = "tanstaaf";
                       MailAccounts().Count = 0;
                       f.AddAccount("127.0.0.1", "mrose", "tanstaaf", 1);
                     },
                     {"APOP mrose c4c9334bac560ecc979e58001b3e22fb", "STAT", "QUIT"}, {"USER", "PASS"}, "佐藤花子",
                     2},
        DialogueCase{"APOP without a time stamp uses USER",
                     [](FakePopServer& s, test::MailCheckFixture& f) {
                       // A greeting without a <...> stamp. The case expects USER and PASS even
                       // though the account asks for type 1.
                       s.greeting = "+OK ready\r\n";
                       MailAccounts().Item(0).AuthType = 1;
                       (void)f;
                     },
                     {"USER alice", "PASS secret1"}, {"APOP"}, "会議", 2},
        DialogueCase{"mailbox locked: silent", [](FakePopServer& s, auto&) {
                       // The override answers PASS without looking at the password.
                       s.overrides["PASS"] = "-ERR [IN-USE] Couldn't open INBOX: Mailbox is locked\r\n";
                     },
                     {"PASS secret1"}, {"STAT", "QUIT"}, "", 0},
        DialogueCase{"greeting refused", [](FakePopServer& s, auto&) { s.greeting = "-ERR too busy\r\n"; }, {},
                     {"USER", "QUIT"}, "POP : 会社に接続できませんでした", 0},
        DialogueCase{"server goes silent", [](FakePopServer& s, auto&) { s.overrides["STAT"] = "<stall>"; },
                     {"STAT", "QUIT"}, {"UIDL"}, "会社のサーバーから応答がありません", 0},
        DialogueCase{"closed in the middle of the listing",
                     [](FakePopServer& s, auto&) { s.overrides["UIDL"] = "+OK\r\n1 uid-one\r\n2 uid-t<close>"; },
                     {"UIDL"}, {"TOP"}, "会社との接続が途中で切れました", 1},
        DialogueCase{"UIDL refused: LIST at once",
                     [](FakePopServer& s, auto&) { s.uidl = false; },
                     {"UIDL", "QUIT", "USER alice", "LIST", "TOP 1 8", "TOP 2 8", "QUIT"}, {}, "資料送付", 2},
        DialogueCase{"endless listing",
                     [](FakePopServer& s, test::MailCheckFixture& f) {
                       // The checker gets a 1 MiB byte limit. The UIDL override is more than 3 MiB
                       // of lines sent in 64 KiB pieces and then a stall, so the byte limit, not
                       // the flood's end, must end the session.
                       f.limits.maxSessionBytes = 1 << 20;
                       s.pieceSize = 65536;
                       std::string flood = "+OK\r\n";
                       // Lines are added until the text reaches 3 << 20 bytes, and every line
                       // claims message number 1.
                       for (int i = 0; flood.size() < (3u << 20); ++i) flood += "1 id" + std::to_string(i) + "\r\n";
                       s.overrides["UIDL"] = flood + "<stall>";
                     },
                     // No more new mails than STAT announced.
                     {"UIDL"}, {"TOP"}, "終わりのない応答", 2},
        DialogueCase{"a 10 MB line",
                     [](FakePopServer& s, auto&) {
                       // One header line of 10 << 20 bytes goes before the first mail's header,
                       // and the case still expects both mails to be read.
                       s.mailbox[0].text = "X-Huge: " + std::string(10 << 20, 'h') + "\r\n" + s.mailbox[0].text;
                     },
                     {"TOP 1 8", "TOP 2 8", "QUIT"}, {}, "資料送付", 2},
        DialogueCase{"binary garbage", [](FakePopServer& s, auto&) {
                       // The explicit length keeps the NUL bytes among the fourteen raw bytes.
                       // Silence follows, and the expected text is the no-answer message.
                       s.overrides["STAT"] = std::string("\0\xff\xfe\x01garbage\x80\x90\0\0", 14) + "<stall>";
                     },
                     {"STAT", "QUIT"}, {"UIDL"}, "応答がありません", 0},
        DialogueCase{"connection refused",
                     [](FakePopServer& s, auto&) { s.connecting = FakePopServer::Connecting::Refused; }, {}, {"USER"},
                     "会社に接続できませんでした", 0},
        DialogueCase{"certificate does not verify: nothing is sent",
                     [](FakePopServer& s, test::MailCheckFixture&) {
                       // The transport reports a certificate failure on connecting, and with auth
                       // type 2 no login command may be sent at all.
                       s.connecting = FakePopServer::Connecting::Certificate;
                       MailAccounts().Item(0).AuthType = 2;
                     },
                     {}, {"USER", "PASS", "APOP"}, "会社のサーバー証明書を確認できないため、接続を中止しました", 0},
        DialogueCase{"TOP refused", [](FakePopServer& s, auto&) { s.overrides["TOP"] = "-ERR no such message\r\n"; },
                     {"TOP 1 8", "QUIT"}, {"TOP 2 8"}, "POP : -ERR no such message", 2}),
    [](const testing::TestParamInfo<DialogueCase>& info) {
      // Test names may hold only letters, digits and underscores, so every other character of the
      // description becomes an underscore.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Each test gets its own server with the two mails, wired in as the transport factory before any
// account is added.
class MailCheck : public test::MailCheckFixture {
 protected:
  void SetUp() override {
    MailCheckFixture::SetUp();
    server.mailbox = TwoMails();
    checker->SetTransportFactory([this](TransportEvents e) { return server.Make(std::move(e)); });
  }
  FakePopServer server;
};

// A wrong password produces one prompt with the server's error text. askPassword then supplies the
// new password, the check connects again, and the accounts file must hold the new password.
TEST_F(MailCheck, WrongPasswordIsShownAndTheNewOneRetriedAndSaved) {
  AddAccount("127.0.0.1", "alice", "wrong");
  newPassword = "secret1";
  ASSERT_TRUE(RunCheck());
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].text, "-ERR [AUTH] Authentication failed.");
  EXPECT_EQ(prompts[0].caption, SJ("メールチェック"));
  EXPECT_EQ(askedWith, std::vector<std::string>{"wrong"});
  // The first connection uses the wrong password, the second the one from the dialog.
  EXPECT_EQ(server.connections, 2);
  EXPECT_EQ(MailList().Count, 2);
  TIPlist4 saved;
  ASSERT_EQ(saved.LoadAccounts(folder / kAccountsFile), FileLoad::Loaded);
  ASSERT_EQ(saved.Count, 1);
  // The test expects ScramblePassword applied to the stored field to give back the plain password.
  EXPECT_EQ(ScramblePassword(platform::FieldText(saved.Item(0).Password)), "secret1");

  // Cancelled: no second visit, nothing saved.
  MailList().Count = 0;
  // The server now wants a password the account lacks, and the dialog is cancelled. One connection
  // and one prompt follow, and no mail is recorded.
  server.password = "other";
  newPassword.reset();
  prompts.clear();
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(server.connections, 3);
  EXPECT_EQ(MailList().Count, 0);
}

TEST_F(MailCheck, SeenListIsSavedAfterEveryCheckAndTheLogHidesThePassword) {
  AddAccount("127.0.0.1", "alice", "secret1");
  ASSERT_TRUE(RunCheck());
  TMaillist saved;
  ASSERT_EQ(saved.LoadMailList(folder / kMailListFile), FileLoad::Loaded);
  EXPECT_EQ(saved.Count, 2);
  const std::string log = test::ReadFile(folder / "Pop.Log");
  // PASS appears with its argument masked, while the other commands and the replies are logged as
  // exchanged.
  EXPECT_NE(log.find(" : PASS ******"), std::string::npos);
  EXPECT_EQ(log.find("secret1"), std::string::npos);
  EXPECT_NE(log.find(" : UIDL"), std::string::npos);
  EXPECT_NE(log.find("+OK Logged in."), std::string::npos);
}

TEST_F(MailCheck, AccountsWithoutPasswordOrPausedAreSkippedSilently) {
  AddAccount("127.0.0.1", "alice", "");
  AddAccount("127.0.0.1", "alice", "secret1");
  MailAccounts().Item(1).Paused = 1;
  ASSERT_TRUE(RunCheck());
  // An empty password and a paused account both mean no connection, yet one result is still shown.
  EXPECT_EQ(server.connections, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(ShownText(), "新着のメールはありません\n");
}

TEST_F(MailCheck, SpamRulesMarkOrDeleteAndConfirmedSpamGoesNextTime) {
  AddAccount("127.0.0.1", "alice", "secret1");
  server.mailbox.push_back({"uid-ad", FakePopServer::JapaneseMail("広告屋", "激安セール", "今だけ")});
  server.mailbox.push_back({"uid-junk", FakePopServer::JapaneseMail("迷惑", "当選しました", "クリック")});
  // The rules differ only in their fourth field. By the expectations below, the 当選 rule deletes at
  // once and the 激安 rule only marks.
  textLists().SpamList = {SJ("Subject\t激安\tO\tO\t"), SJ("Subject\t当選\tO\tX\t")};
  ASSERT_TRUE(RunCheck());
  // Deleted at once: never listed, gone after QUIT.
  EXPECT_EQ(server.deleted, std::vector<std::string>{"uid-junk"});
  // uid-ad stays listed with spam verdict 1, while uid-junk never enters the list.
  EXPECT_EQ(Uids(), (std::vector<std::string>{"uid-one", "uid-two", "uid-ad"}));
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown.back().spamShown);
  EXPECT_NE(ShownText().find("×"), std::string::npos) << ShownText();
  EXPECT_EQ(MailList().Item(2).SpamVerdict, 1);

  // The user confirms the deletion ("スパム削除"): the next check deletes it.
  MailList().Item(2).DeleteMark = 1;
  // Cleared so the loop at the end sees only the second session's commands.
  server.commands.clear();
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(server.deleted, (std::vector<std::string>{"uid-junk", "uid-ad"}));
  EXPECT_EQ(Uids(), (std::vector<std::string>{"uid-one", "uid-two"}));
  // Both remaining mails are already seen, so no TOP is expected.
  for (const std::string& c : server.commands) EXPECT_NE(c.substr(0, 3), "TOP") << "nothing new to read";
}

TEST_F(MailCheck, StatOfZeroForgetsTheAccountsMails) {
  AddAccount("127.0.0.1", "alice", "secret1");
  ASSERT_TRUE(RunCheck());
  ASSERT_EQ(MailList().Count, 2);
  // An empty mailbox answers STAT with 0, and the check must then drop both of the account's
  // records.
  server.mailbox.clear();
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(MailList().Count, 0);
}

TEST_F(MailCheck, AccountFileThatDidNotLoadIsNeverWrittenOver) {
  // Damaged: the header promises two accounts, one and a half are there.
  // The file is refused as a whole; the user enters the account again.
  TIPlist4& accounts = MailAccounts();
  AddAccount("127.0.0.1", "alice", "wrong");
  AddAccount("127.0.0.1", "bob", "x");
  ASSERT_TRUE(accounts.SaveAccounts(folder / kAccountsFile));
  // Only a prefix of the saved file is written back, so the file is shorter than its header's
  // account count needs.
  const std::string damaged = test::ReadFile(folder / kAccountsFile).substr(0, 8 + 282 + 100);
  test::WriteFile(folder / kAccountsFile, damaged);
  // Loading refuses the damaged file and leaves no accounts. Saving is then refused, so the file
  // stays byte for byte.
  LoadAccountsAtStart(folder.path());
  ASSERT_EQ(accounts.Count, 0);
  EXPECT_FALSE(SaveAccountsFile(folder.path()));
  EXPECT_EQ(test::ReadFile(folder / kAccountsFile), damaged);
  AddAccount("127.0.0.1", "alice", "wrong");
  newPassword = "secret1";
  // After the account is entered again, this check saves the accounts and keeps the damaged file
  // under a name starting Maccount.USR.kept-.
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(MailList().Count, 2);
  // The new password is saved; the damaged file is kept beside it.
  const QStringList kept = QDir(QString::fromStdString(folder.path())).entryList({"Maccount.USR.kept-*"});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(test::ReadFile(folder / kept[0].toStdString()), damaged);
  TIPlist4 saved;
  ASSERT_EQ(saved.LoadAccounts(folder / kAccountsFile), FileLoad::Loaded);
  EXPECT_EQ(ScramblePassword(platform::FieldText(saved.Item(0).Password)), "secret1");

  // A newer file left no accounts: nothing is written at all.
  std::string newer(8, '\0');
  newer[0] = 1;
  newer[4] = static_cast<char>(0xD0);  // version 208
  newer += std::string(282, 'n');
  test::WriteFile(folder / kAccountsFile, newer);
  LoadAccountsAtStart(folder.path());
  EXPECT_EQ(accounts.Count, 0);
  EXPECT_FALSE(SaveAccountsFile(folder.path()));
  // Even the shutdown save must leave the newer file exactly as it was.
  SaveMailFilesAtShutdown(folder.path());
  EXPECT_EQ(test::ReadFile(folder / kAccountsFile), newer);
}

}  // namespace
}  // namespace lumetra
