// The mail account file, the seen-mail file and password scrambling.
#include "mail/mail_files.h"

#include <gtest/gtest.h>

#include "core/data_files.h"
#include "core/settings.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

using platform::FieldText;
using platform::SetFieldText;

template <typename T>
void PutLE(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string Header(int32_t count, int32_t version) {
  std::string out;
  PutLE(out, count);
  PutLE(out, version);
  return out;
}

// A field of an older layout: the text, zero-padded to the field's size.
std::string Field(const std::string& text, size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, '\0');
  return out;
}

MailAccount Account(const std::string& user, const std::string& server, const std::string& display) {
  MailAccount a;
  std::memset(&a, 0, sizeof a);
  SetFieldText(a.UserName, user);
  SetFieldText(a.Server, server);
  SetFieldText(a.Password, ScramblePassword("secret1"));
  SetFieldText(a.DisplayName, display);
  a.MailerNo = 1;
  a.AccountFlags = 0x40;
  a.AuthType = 1;
  a.Paused = 1;
  a.UidlUsable = 1;
  return a;
}

// The inputs cover the empty password, one character, a 31-character run and multibyte Shift_JIS
// text. For each one, scrambling keeps the length, changes every non-empty input, and undoes
// itself when applied a second time.
TEST(Passwords, ScramblingTwiceGivesThePasswordBack) {
  for (const std::string& plain : {std::string(), std::string("a"), std::string("secret1"), std::string(31, 'Z'),
                                   SJ("日本語のパスワード")}) {
    const std::string scrambled = ScramblePassword(plain);
    EXPECT_EQ(scrambled.size(), plain.size());
    if (!plain.empty()) {
      EXPECT_NE(scrambled, plain);
    }
    EXPECT_EQ(ScramblePassword(scrambled), plain);
  }
  // Position p (from 1) takes key character p mod length, low five bits.
  const std::string expected = {'a' ^ 2, 'a' ^ 1, 'a' ^ 2};
  EXPECT_EQ(ScramblePassword("aaa", "AB"), expected);
  // For the built-in key, position 1 uses kPasswordKey[1 mod 30].
  EXPECT_EQ(ScramblePassword("x", kPasswordKey), std::string(1, static_cast<char>('x' ^ (kPasswordKey[1] & 31))));
  // The key's length of 30 sets the modulus in the position rule.
  EXPECT_EQ(std::string(kPasswordKey).size(), 30u);
}

// Each test gets a fresh temporary folder holding the account file and the seen-mail file.
class MailFiles : public ::testing::Test {
 protected:
  test::TempFolder folder;
  std::string accounts = folder / "Maccount.USR";
  std::string mails = folder / "Maccount.DAT";
};

TEST_F(MailFiles, SavingWritesVersion207WithoutTheRunTimeFields) {
  TIPlist4 list;
  list.Append(Account("alice", "pop.example.jp", SJ("会社")));
  list.Append(Account("bob", "192.0.2.1", ""));
  // These run-time fields are set away from their defaults before saving, so the load below can
  // show what comes back.
  list.Item(0).ErrorShown = 1;
  list.Item(0).MessageCount = 99;
  list.Item(0).UidlUsable = 0;
  ASSERT_TRUE(list.SaveAccounts(accounts));
  const std::string bytes = test::ReadFile(accounts);
  // The file is an 8-byte header followed by two version-207 records of 282 bytes each: 8 + 564 =
  // 572 bytes.
  ASSERT_EQ(bytes.size(), 8u + 2 * 282);
  EXPECT_EQ(bytes.substr(0, 8), Header(2, 207));
  MailAccount first = list.Item(0);
  // The saved record matches the first 282 bytes of the in-memory account byte for byte. Zeroing
  // the whole struct in Account makes this comparison cover only defined bytes.
  EXPECT_EQ(std::memcmp(bytes.data() + 8, &first, 282), 0);

  TIPlist4 loaded;
  ASSERT_EQ(loaded.LoadAccounts(accounts), FileLoad::Loaded);
  ASSERT_EQ(loaded.Count, 2);
  // After loading, ErrorShown and MessageCount read 0 and UidlUsable reads 1, whatever was in
  // memory when the file was saved.
  EXPECT_EQ(loaded.Item(0).ErrorShown, 0);
  EXPECT_EQ(int32_t{loaded.Item(0).MessageCount}, 0);
  EXPECT_EQ(loaded.Item(0).UidlUsable, 1);
  EXPECT_EQ(ScramblePassword(FieldText(loaded.Item(0).Password)), "secret1");
  EXPECT_EQ(loaded.Item(1).AuthType, 1);
  EXPECT_EQ(loaded.ShownName(0), SJ("会社"));
  // With no display name, the shown name falls back to the server.
  EXPECT_EQ(loaded.ShownName(1), "192.0.2.1");
}

// Versions 137 to 205 share a 230-byte layout: user 32, server 82, password 32, a 2-byte mailer
// number, display 81 and one flags byte. Versions 136 and below, negative ones included, use a
// 122-byte layout: user 25, server 29, 12 skipped bytes, password 20, four more bytes, then
// display 32.
TEST_F(MailFiles, OlderVersionsLoadByTheirLayouts) {
  const std::string password = ScramblePassword("pw");
  MailAccount a = Account("user206", "pop206.example", "disp206");
  // The 206 record is the first 280 bytes of a 207 record. Its password is the scrambled
  // "secret1", which is why the password check below skips it.
  std::string r206(reinterpret_cast<const char*>(&a), 280);
  // The 34-character user name fills all 32 bytes with no terminator, yet it loads as its first 31
  // characters.
  std::string r230 = Field("user205-with-a-name-longer-than-31", 32) + Field("pop205.example", 82) +
                     Field(password, 32) + std::string("\x01\x00", 2) + Field("disp205", 81) + "\x07";
  std::string r122 = Field("user136", 25) + Field("pop136.example", 29) + Field("ignored10", 10) +
                     Field("ig", 2) + Field(password, 20) + std::string("\x05\x00", 2) +
                     std::string("\x00\x00", 2) + Field("disp136", 32);
  ASSERT_EQ(r230.size(), 230u);
  ASSERT_EQ(r122.size(), 122u);
  const struct {
    int32_t version;
    std::string record;
    const char* user;
    const char* server;
    const char* display;
    int mailer, flags;
  } cases[] = {
      {206, r206, "user206", "pop206.example", "disp206", 1, 0x40},
      {205, r230, "user205-with-a-name-longer-than", "pop205.example", "disp205", 1, 7},
      {203, r230, "user205-with-a-name-longer-than", "pop205.example", "disp205", 1, 0},
      {137, r230, "user205-with-a-name-longer-than", "pop205.example", "disp205", 1, 0},
      {136, r122, "user136", "pop136.example", "disp136", 0, 0},
      {-3, r122, "user136", "pop136.example", "disp136", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The file holds two copies of the record and only the second is checked, so the stride
    // between records is tested too. AuthType and Paused were 1 in the 206 source but load as 0.
    test::WriteFile(accounts, Header(2, c.version) + c.record + c.record);
    TIPlist4 list;
    ASSERT_EQ(list.LoadAccounts(accounts), FileLoad::Loaded);
    ASSERT_EQ(list.Count, 2);
    const MailAccount& got = list.Item(1);
    EXPECT_EQ(FieldText(got.UserName), c.user);
    EXPECT_EQ(FieldText(got.Server), c.server);
    EXPECT_EQ(FieldText(got.DisplayName), c.display);
    EXPECT_EQ(got.MailerNo, c.mailer);
    EXPECT_EQ(got.AccountFlags, c.flags);
    EXPECT_EQ(got.AuthType, 0);  // standard login
    EXPECT_EQ(got.Paused, 0);
    EXPECT_EQ(got.UidlUsable, 1);
    if (c.version != 206) {
      EXPECT_EQ(ScramblePassword(FieldText(got.Password)), "pw");
    }
  }
  // A newer version (208) is refused, and the list that held one account is left empty. A file
  // that does not exist reports Missing.
  test::WriteFile(accounts, Header(1, 208) + std::string(282, 'x'));
  TIPlist4 newer;
  newer.Append(Account("x", "y", "z"));
  EXPECT_EQ(newer.LoadAccounts(accounts), FileLoad::Refused);
  EXPECT_EQ(newer.Count, 0);
  EXPECT_EQ(newer.LoadAccounts(folder / "none.USR"), FileLoad::Missing);
}

TEST_F(MailFiles, MailListGrowsBySparesAndKeepsOnlyWholeRecords) {
  // The background colour setting is copied into each new spare record, in Reserved1259 as checked
  // below.
  settings().BackColor = 0x123456;
  TMaillist list;
  for (int i = 0; i < 8; ++i) {
    // Item(Count) returns the initialised spare just past the end, which serves as the template
    // for the next record.
    MailRecord m = list.Item(list.Count);
    SetFieldText(m.Subject, SJ("件名") + std::to_string(i));
    m.MessageNo = i + 1;
    list.Append(m);
  }
  ASSERT_EQ(list.Capacity(), 16);  // appending the eighth initialised the spare at 8
  TMaillist fresh;
  // Count is set by hand with capacity still 8, so asking for Item(8) grows the list to 16 while
  // Count stays 8.
  fresh.Count = 8;
  EXPECT_EQ(fresh.Capacity(), 8);
  const MailRecord& spare = fresh.Item(8);
  EXPECT_EQ(fresh.Capacity(), 16);
  EXPECT_EQ(fresh.Count, 8);
  EXPECT_EQ(spare.Reserved1241, 255);
  EXPECT_EQ(int16_t{spare.Reserved1299}, -1);
  EXPECT_EQ(int32_t{spare.Reserved1301}, 120);
  EXPECT_EQ(int32_t{spare.Reserved1259}, 0x123456);
  EXPECT_EQ(int32_t{spare.MessageNo}, 0);

  ASSERT_TRUE(list.SaveMailList(mails));
  std::string bytes = test::ReadFile(mails);
  // The mail file holds 8 records of 1305 bytes after a header whose version is 1.
  ASSERT_EQ(bytes.size(), 8u + 8 * 1305);
  EXPECT_EQ(bytes.substr(0, 8), Header(8, 1));
  TMaillist loaded;
  ASSERT_EQ(loaded.LoadMailList(mails), FileLoad::Loaded);
  ASSERT_EQ(loaded.Count, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(std::memcmp(&loaded.Item(i), &list.Item(i), 1305), 0) << i;

  // A list that does not hold what its header promises, or of another
  // version, is refused as a whole: saving what was there would forget the
  // rest of the mails seen.
  for (const std::string& damaged : {Header(1000000, 1) + bytes.substr(8, 2 * 1305 + 100),
                                     Header(8, 1) + bytes.substr(8, 8 * 1305 - 1), Header(8, 2) + bytes.substr(8),
                                     Header(-1, 1), bytes.substr(0, 6)}) {
    // The damaged files cover these cases: a count of a million backed by only about two records,
    // one byte short, version 2, a count of -1, and a header cut to 6 bytes. A refused load leaves
    // an empty list whose capacity has not grown with the claimed count.
    test::WriteFile(mails, damaged);
    ASSERT_EQ(loaded.LoadMailList(mails), FileLoad::Refused);
    EXPECT_EQ(loaded.Count, 0);
    EXPECT_LE(loaded.Capacity(), 16);
  }
}

// Files refused at start-up must survive shutdown untouched. A file that loaded, or was absent, is
// written back from memory instead. A missing mail file therefore comes out as the empty Header(0,
// 1).
TEST_F(MailFiles, RefusedFilesAreKeptAtShutdown) {
  TIPlist4 two;
  two.Append(Account("alice", "pop.example.jp", SJ("会社")));
  two.Append(Account("bob", "pop.example.com", ""));
  ASSERT_TRUE(two.SaveAccounts(accounts));
  const std::string goodAccounts = test::ReadFile(accounts);
  const std::string noMails = Header(0, 1);
  const struct {
    const char* what;
    std::string accounts, mails;  // as found at start; empty: no file
    bool accountsKept, mailsKept;
  } cases[] = {
      {"a newer account file", Header(1, 300) + std::string(500, 'n'), "", true, false},
      {"an account file cut short", goodAccounts.substr(0, goodAccounts.size() - 1), noMails, true, false},
      {"a mail list of another version", goodAccounts, Header(0, 7), false, true},
      {"a mail list cut short", goodAccounts, Header(2, 1) + std::string(1305, '\0'), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one warning and fresh lists, so the lists and warnings left by the
    // previous case are cleared first.
    ForgetDataFiles();
    platform::RemoveFile(accounts);
    platform::RemoveFile(mails);
    if (!c.accounts.empty()) test::WriteFile(accounts, c.accounts);
    if (!c.mails.empty()) test::WriteFile(mails, c.mails);
    LoadAccountsAtStart(folder.path());
    LoadMailListAtStart(folder.path());
    EXPECT_EQ(MailAccounts().Count, c.accountsKept ? 0 : 2);
    // The mail list is empty in every case, either because the file holds no mails or because it
    // was refused.
    EXPECT_EQ(MailList().Count, 0);
    SaveMailFilesAtShutdown(folder.path());
    // A good account file is rewritten with identical bytes.
    EXPECT_EQ(test::ReadFile(accounts), c.accountsKept ? c.accounts : goodAccounts);
    EXPECT_EQ(test::ReadFile(mails), c.mailsKept ? c.mails : noMails);
    // The user hears of it.
    const std::vector<std::string> warnings = DataFileWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    // The warning names the file that was refused.
    EXPECT_NE(warnings[0].find(c.accountsKept ? "Maccount.USR" : "Maccount.DAT"), std::string::npos);
  }
  ForgetDataFiles();
}

// Every truncation (refused as a whole) and every single-byte change.
template <typename Check>
void Sweep(const std::string& valid, Check check) {
  // Every proper prefix, from 0 bytes to one short, must be refused. Single-byte changes are not
  // required to fail; the check only has to keep its bounds.
  for (size_t n = 0; n < valid.size(); ++n) EXPECT_EQ(check(valid.substr(0, n)), FileLoad::Refused) << n << " bytes";
  for (size_t i = 0; i < valid.size(); ++i)
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string changed = valid;
      changed[i] = static_cast<char>(changed[i] ^ flip);
      check(changed);
    }
}

TEST_F(MailFiles, DamagedAccountFilesLoadWithinTheirBytes) {
  TIPlist4 source;
  source.Append(Account("alice", "pop.example.jp", SJ("会社")));
  source.Append(Account("bob", "pop.example.com", ""));
  ASSERT_TRUE(source.SaveAccounts(accounts));
  Sweep(test::ReadFile(accounts), [&](const std::string& bytes) {
    test::WriteFile(accounts, bytes);
    TIPlist4 list;
    const FileLoad result = list.LoadAccounts(accounts);
    // The smallest record layout is 122 bytes, so no file can yield more records than its size
    // divided by 122.
    EXPECT_LE(list.Count, static_cast<int>(bytes.size() / 122));
    EXPECT_LE(list.Capacity(), 64);
    for (int i = 0; i < list.Count; ++i) {
      const MailAccount& a = list.Item(i);
      // Whatever the bytes, each text field is terminated at its last index, and UidlUsable is
      // reset to 1.
      EXPECT_EQ(a.UserName[81], 0);
      EXPECT_EQ(a.Server[81], 0);
      EXPECT_EQ(a.Password[31], 0);
      EXPECT_EQ(a.DisplayName[80], 0);
      EXPECT_EQ(a.UidlUsable, 1);
    }
    return result;
  });
}

TEST_F(MailFiles, DamagedMailFilesLoadWithinTheirBytes) {
  TMaillist source;
  // Item(0) on an empty list supplies an initialised record to fill in.
  MailRecord m = source.Item(0);
  SetFieldText(m.From, "someone@example.jp");
  SetFieldText(m.Subject, SJ("お知らせ"));
  source.Append(m);
  ASSERT_TRUE(source.SaveMailList(mails));
  Sweep(test::ReadFile(mails), [&](const std::string& bytes) {
    test::WriteFile(mails, bytes);
    TMaillist list;
    const FileLoad result = list.LoadMailList(mails);
    EXPECT_LE(list.Count, 1);
    // The file claims a single record, so the capacity must not grow past the initial 8 whatever
    // the count bytes say.
    EXPECT_LE(list.Capacity(), 8);
    if (list.Count == 1) {
      EXPECT_EQ(list.Item(0).Subject[120], 0);
      EXPECT_EQ(list.Item(0).Boundary[117], 0);
    }
    return result;
  });
}

}  // namespace
}  // namespace lumetra
