// The mail check against a real Dovecot on 127.0.0.1: USER/PASS, APOP,
// implicit TLS with a trusted test certificate and with an untrusted one, a
// wrong password, UIDL and LIST, new mail announced once, mails deleted on
// the server, and spam deleted with DELE.
#include <gtest/gtest.h>

#include "fake_pop_server.h"
#include "mail_check_fixture.h"
#include "platform/stream_socket.h"
#include "support/dovecot_pop.h"

namespace lumetra {
namespace {

using test::DovecotPop;
using test::FakePopServer;

class Dovecot : public test::MailCheckFixture {
 public:
  static void SetUpTestSuite() {
    MailCheckFixture::SetUpTestSuite();
    if (!DovecotPop::Installed()) return;
    server = new DovecotPop();
    users = {{"alice", "secret1"}, {"bob", "secret2"}, {"carol", "secret3"},
             {"dave", "secret4"},  {"erin", "secret5"}, {"frank", "secret6"}};
    started = server->Start(users);
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

 protected:
  void SetUp() override {
    if (!DovecotPop::Installed()) GTEST_SKIP() << DovecotPop::kNotInstalled;
    ASSERT_TRUE(started) << server->Problem();
    MailCheckFixture::SetUp();
    // A real server may take a moment to log in.
    limits.watchdogMs = limits.dialUpWatchdogMs = 15000;
    checker->SetLimits(limits);
    settings().MailPort = server->port();
    settings().MailSSLPort = server->tlsPort();
    platform::StreamSocket::SetTestCertificateAuthority(server->Certificate());
  }
  void TearDown() override {
    platform::StreamSocket::SetTestCertificateAuthority("");
    MailCheckFixture::TearDown();
  }

  // Two Japanese mails in the user's inbox.
  static void DeliverTwo(const std::string& user) {
    ASSERT_TRUE(server->Deliver(user, FakePopServer::JapaneseMail("山田太郎", "会議のお知らせ", "明日は十時から")));
    ASSERT_TRUE(server->Deliver(user, FakePopServer::JapaneseMail("佐藤花子", "資料送付", "資料です")));
  }

  static DovecotPop* server;
  static bool started;
  static std::vector<std::pair<std::string, std::string>> users;
};
DovecotPop* Dovecot::server = nullptr;
bool Dovecot::started = false;
std::vector<std::pair<std::string, std::string>> Dovecot::users;

TEST_F(Dovecot, NewMailIsAnnouncedOnceAndMailsGoneFromTheServerLeaveTheList) {
  DeliverTwo("alice");
  AddAccount("127.0.0.1", "alice", "secret1", 0, SJ("会社"));
  ASSERT_TRUE(RunCheck());
  ASSERT_EQ(MailList().Count, 2) << Lines() << server->Log();
  EXPECT_NE(ShownText().find("会社に 2通きてます"), std::string::npos) << ShownText();
  EXPECT_NE(ShownText().find("会議のお知らせ"), std::string::npos) << ShownText();
  EXPECT_NE(ShownText().find("佐藤花子"), std::string::npos) << ShownText();

  // Not again, also not after a restart (the list is saved and read back).
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(ShownText(), "新着のメールはありません\n");
  MailList().Count = 0;
  ASSERT_EQ(MailList().LoadMailList(folder / kMailListFile), FileLoad::Loaded);
  ASSERT_EQ(MailList().Count, 2);
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(ShownText(), "新着のメールはありません\n");

  // One deleted elsewhere: it drops from the list; a third arrives: only it is new.
  ASSERT_EQ(server->Session("alice", "secret1", {"DELE 1"}), std::vector<std::string>{"+OK Marked to be deleted."});
  ASSERT_TRUE(server->Deliver("alice", FakePopServer::JapaneseMail("鈴木", "追加の件", "三通目")));
  ASSERT_TRUE(RunCheck());
  ASSERT_EQ(MailList().Count, 2);
  EXPECT_EQ(platform::SjisToUtf8(platform::FieldText(MailList().Item(0).Subject)), "資料送付");
  EXPECT_NE(ShownText().find("追加の件"), std::string::npos) << ShownText();
  EXPECT_EQ(MailList().Item(1).NewState, 4);  // listed again with the new one
}

TEST_F(Dovecot, ApopAndTlsLogIn) {
  DeliverTwo("bob");
  DeliverTwo("carol");
  AddAccount("127.0.0.1", "bob", "secret2", 1, "apop");
  AddAccount("127.0.0.1", "carol", "secret3", 2, "tls");
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(Lines().find("POP"), std::string::npos) << Lines() << server->Log();
  EXPECT_NE(ShownText().find("apopに 2通きてます"), std::string::npos) << ShownText();
  EXPECT_NE(ShownText().find("tlsに 2通きてます"), std::string::npos) << ShownText();
  const std::string log = test::ReadFile(folder / "Pop.Log");
  EXPECT_NE(log.find(" : APOP bob "), std::string::npos);
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(Dovecot, UntrustedCertificateFailsTheAccountBeforeThePassword) {
  platform::StreamSocket::SetTestCertificateAuthority("");
  DeliverTwo("dave");
  AddAccount("127.0.0.1", "dave", "secret4", 2, "tls");
  ASSERT_TRUE(RunCheck());
  EXPECT_NE(Lines().find("tlsのサーバー証明書を確認できないため、接続を中止しました"), std::string::npos) << Lines();
  EXPECT_EQ(MailList().Count, 0);
  EXPECT_EQ(test::ReadFile(folder / "Pop.Log").find("PASS"), std::string::npos);
  EXPECT_EQ(server->Log().find("user=<dave>"), std::string::npos) << "logged in";
}

TEST_F(Dovecot, WrongPasswordIsAskedForAgain) {
  DeliverTwo("erin");
  AddAccount("127.0.0.1", "erin", "wrong");
  newPassword = "secret5";
  ASSERT_TRUE(RunCheck());
  ASSERT_EQ(prompts.size(), 1u) << Lines() << test::ReadFile(folder / "Pop.Log");
  EXPECT_NE(prompts[0].text.find("-ERR"), std::string::npos);
  EXPECT_EQ(MailList().Count, 2) << Lines();
}

TEST_F(Dovecot, ListWithoutUidlAndSpamDeletedOnTheServer) {
  DeliverTwo("frank");
  ASSERT_TRUE(server->Deliver("frank", FakePopServer::JapaneseMail("迷惑", "当選しました", "クリック")));
  textLists().SpamList = {SJ("Subject\t当選\tO\tX\t")};
  AddAccount("127.0.0.1", "frank", "secret6");
  ASSERT_TRUE(RunCheck());
  ASSERT_EQ(MailList().Count, 2) << Lines() << test::ReadFile(folder / "Pop.Log");
  // Really gone: the server counts two.
  EXPECT_EQ(server->Session("frank", "secret6", {"STAT"}).at(0).substr(0, 5), "+OK 2");

  // Without UIDL the mails are recognised by sender, subject and id.
  MailAccounts().Item(0).UidlUsable = 0;
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(MailList().Count, 2);
  EXPECT_EQ(ShownText(), "新着のメールはありません\n");
  ASSERT_TRUE(server->Deliver("frank", FakePopServer::JapaneseMail("鈴木", "追加の件", "三通目")));
  ASSERT_TRUE(RunCheck());
  EXPECT_EQ(MailList().Count, 3);
  EXPECT_NE(ShownText().find("追加の件"), std::string::npos) << ShownText();
}

}  // namespace
}  // namespace lumetra
