/*
 * Tests the settings store that reads and writes registry-editor text files. It round-trips each
 * value type through Serialize and Parse, and imports exports made on Windows, in UTF-16LE or in
 * the REGEDIT4 code-page form. It also covers damaged, unreadable, missing and read-only files,
 * and a save cut short by killing a forked child. Key and value names are looked up without regard
 * to case, while the written text keeps the spelling first used. The Registry object tests share
 * the process-wide current-user store, which the fixture clears before each test.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sjis_text.h"
#include "support/test_support.h"

namespace lumetra::platform {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

RegistryStore Sample() {
  RegistryStore store;
  // This key is written with a leading backslash and the next one without, yet both name one key:
  // PopUpGo is found below under the path without it.
  store.Set("\\SOFTWARE\\TARVO\\Lumetra\\Options", "PopUpGo", {RegType::DWord, 1, {}});
  // All 32 bits set, so the round trip must keep the DWORD unsigned and whole.
  store.Set("SOFTWARE\\TARVO\\Lumetra\\Options", "Negative", {RegType::DWord, 0xFFFFFFFFu, {}});
  store.Set("SOFTWARE\\TARVO\\Lumetra\\Options", "Font", {RegType::String, 0, SJ("ＭＳ ゴシック")});
  // Embedded quotes, inner backslashes and a trailing backslash all need escaping in the quoted
  // form, and Parse must restore them exactly.
  store.Set("SOFTWARE\\TARVO\\Lumetra\\Options", "Quotes", {RegType::String, 0, "C:\\a \"b\"\\"});
  // CR, LF and tab inside a string must survive even though the file itself is line based.
  store.Set("SOFTWARE\\TARVO\\Lumetra\\Options", "Lines", {RegType::String, 0, "one\r\ntwo\ttab"});
  // An empty string and, below, an empty binary value must keep their types after a round trip,
  // not vanish or turn into another type.
  store.Set("SOFTWARE\\TARVO\\Lumetra\\Options", "Empty", {RegType::String, 0, ""});
  // The length argument keeps the leading zero byte, which a plain char* constructor would treat
  // as the end of the data.
  store.Set("SOFTWARE\\TARVO\\Lumetra\\FileDate0", "0", {RegType::Binary, 0, std::string("\x00\x01\xff\x80", 4)});
  store.Set("SOFTWARE\\TARVO\\Lumetra\\FileDate0", "NoBytes", {RegType::Binary, 0, ""});
  // An empty value name is the key's default value, written in regedit form as @. The double space
  // checks that data is not trimmed or collapsed.
  store.Set("SOFTWARE\\Classes\\.NUD", "", {RegType::String, 0, "Lumetra  File"});
  // A key with no values must still be written and exist after parsing.
  store.CreateKey("SOFTWARE\\TARVO\\Lumetra\\NewsMonitor-3");
  return store;
}

TEST(RegistryStore, EveryValueTypeSurvivesTheFile) {
  RegistryStore store = Sample();
  // Serializing the parsed store and comparing it with the first text proves that the round trip
  // loses nothing and that the output is the same each time.
  auto parsed = RegistryStore::Parse(store.Serialize(), RootKey::CurrentUser);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Serialize(), store.Serialize());
  const char* options = "SOFTWARE\\TARVO\\Lumetra\\Options";
  // "popupgo" and "NEGATIVE" differ in case from the written names, which shows that value lookups
  // ignore case.
  EXPECT_EQ(parsed->Find(options, "popupgo")->dword, 1u);
  EXPECT_EQ(parsed->Find(options, "NEGATIVE")->dword, 0xFFFFFFFFu);
  EXPECT_EQ(parsed->Find(options, "Font")->bytes, SJ("ＭＳ ゴシック"));
  EXPECT_EQ(parsed->Find(options, "Quotes")->bytes, "C:\\a \"b\"\\");
  EXPECT_EQ(parsed->Find(options, "Lines")->bytes, "one\r\ntwo\ttab");
  EXPECT_EQ(parsed->Find(options, "Empty")->type, RegType::String);
  // The key path is given in lower case here, so key lookups ignore case as well.
  EXPECT_EQ(parsed->Find("software\\tarvo\\lumetra\\filedate0", "0")->bytes, std::string("\x00\x01\xff\x80", 4));
  EXPECT_EQ(parsed->Find("SOFTWARE\\TARVO\\Lumetra\\FileDate0", "NoBytes")->type, RegType::Binary);
  EXPECT_EQ(parsed->Find("SOFTWARE\\Classes\\.NUD", "")->bytes, "Lumetra  File");
  EXPECT_TRUE(parsed->KeyExists("SOFTWARE\\TARVO\\Lumetra\\NewsMonitor-3"));
  // Names keep the spelling they were first written with.
  EXPECT_NE(store.Serialize().find("\"PopUpGo\"=dword:00000001"), std::string::npos);
  EXPECT_NE(store.Serialize().find("\\Lumetra\\Options]"), std::string::npos);
}

// A hand-edited export with a byte-order mark, a ; comment, a hex value continued onto the next
// line by a trailing backslash, a hex(1) string in UTF-16 and an @ default value.
TEST(RegistryStore, ReadsWhatRegeditWrites) {
  std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
      "; exported by hand\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tarvo\\Lumetra\\Options]\r\n"
      "\"Bin\"=hex:01,02,\\\r\n  03\r\n"
      "\"Wide\"=hex(1):41,00,42,00,00,00\r\n"
      "@=\"default\"\r\n";
  auto parsed = RegistryStore::Parse(text, RootKey::CurrentUser);
  ASSERT_TRUE(parsed);
  // The continuation joins 01,02 with 03. hex(1) bytes 41 00 42 00 00 00 come back as "AB",
  // without the closing zero.
  EXPECT_EQ(parsed->Find("SOFTWARE\\TARVO\\LUMETRA\\OPTIONS", "bin")->bytes, "\x01\x02\x03");
  EXPECT_EQ(parsed->Find("SOFTWARE\\TARVO\\LUMETRA\\OPTIONS", "Wide")->bytes, "AB");
  EXPECT_EQ(parsed->Find("SOFTWARE\\TARVO\\LUMETRA\\OPTIONS", "")->bytes, "default");
}

// Builds UTF-16LE text with the FF FE byte-order mark. Each QChar is one UTF-16 code unit and is
// written low byte first, so 'A' (0x0041) becomes 41 00.
std::string Utf16Le(const QString& text) {
  std::string bytes("\xFF\xFE");
  for (QChar c : text) {
    bytes.push_back(static_cast<char>(c.unicode() & 0xFF));
    bytes.push_back(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

// Settings brought from Windows: the registry editor's export in UTF-16LE
// with a byte-order mark, or in the code page for "REGEDIT4"; keys of other
// roots and value types the program never writes are passed over.
TEST(RegistryStore, LoadsExportsWrittenOnWindows) {
  // This export mixes entries the store must pass over with the Options values it keeps. Those
  // entries are a HKEY_LOCAL_MACHINE key, an expandable-string hex(2) value, a hex(b) value and a
  // [-...] removal line.
  const QString unicode = QString::fromUtf8(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"X\"=dword:00000001\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\TARVO\\Lumetra\\Options]\r\n"
      "\"PopUpGo\"=dword:00000000\r\n"
      "\"FontName\"=\"ＭＳ Ｐゴシック\"\r\n"
      "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n\r\n"
      "[-HKEY_CURRENT_USER\\Software\\TARVO\\Gone]\r\n");
  // The same settings in REGEDIT4 form, with the font name as code-page bytes. FontName must read
  // back byte-equal from both files.
  const std::string ansi = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\TARVO\\Lumetra\\Options]\r\n\"FontName\"=\"" +
                           SJ("ＭＳ Ｐゴシック") + "\"\r\n\"PopUpGo\"=dword:00000000\r\n";
  // Each encoding is loaded from a fresh temporary folder, so the two runs share no files.
  for (const std::string& bytes : {Utf16Le(unicode), ansi}) {
    TempFolder dir;
    WriteFile(dir / "Lumetra.reg", bytes);
    RegistryStore store;
    ASSERT_TRUE(store.LoadFile(dir / "Lumetra.reg"));
    const char* options = "SOFTWARE\\TARVO\\Lumetra\\Options";
    ASSERT_NE(store.Find(options, "PopUpGo"), nullptr);
    EXPECT_EQ(store.Find(options, "PopUpGo")->dword, 0u);
    EXPECT_EQ(store.Find(options, "FontName")->bytes, SJ("ＭＳ Ｐゴシック"));
    EXPECT_EQ(store.Find(options, "Path"), nullptr);
    EXPECT_FALSE(store.KeyExists("SOFTWARE\\Other"));
    // Saved again in the program's own form.
    EXPECT_TRUE(store.SaveAs(dir / "again.reg"));
    // rfind with position 0 is a starts-with test. Whatever encoding was read, SaveAs writes the
    // version 5.00 header as plain single-byte text first.
    EXPECT_EQ(ReadFile(dir / "again.reg").rfind("Windows Registry Editor Version 5.00", 0), 0u);
  }
}

TEST(RegistryStore, DamagedFileIsKeptAsideAndDefaultsAreUsed) {
  // Each text breaks the format in one way: no header, a value before any key, a short dword, an
  // unterminated string, a bad hex digit, a key under another root, an unclosed key bracket, or a
  // cut-off last line.
  const char* damaged[] = {
      "not a registry file\n",
      "Windows Registry Editor Version 5.00\n\n\"Orphan\"=dword:00000001\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:1\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=\"unterminated\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=hex:0g\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:000000",  // truncated
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    TempFolder dir;
    std::string path = dir / "Lumetra.reg";
    WriteFile(path, text);
    RegistryStore store;
    // A failed load leaves the store empty and puts exactly one byte-identical copy of the damaged
    // file aside under a Lumetra.reg.corrupt- name.
    EXPECT_FALSE(store.LoadFile(path));
    EXPECT_FALSE(store.KeyExists("A"));
    QStringList aside = QDir(QString::fromStdString(dir.path())).entryList({"Lumetra.reg.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFile(dir / aside[0].toStdString()), text);
    // Saving afterwards writes a sound file; the damaged one is still kept.
    store.Set("A", "Y", {RegType::DWord, 2, {}});
    EXPECT_TRUE(store.Save());
    RegistryStore again;
    EXPECT_TRUE(again.LoadFile(path));
    EXPECT_EQ(again.Find("A", "Y")->dword, 2u);
  }
}

// A file that is there but cannot be read holds the user's settings: it is
// not taken for absent and written over with defaults. The store runs as an
// ordinary user in a child process (root reads anything).
TEST(RegistryStore, UnreadableFileIsKeptAndNotWritten) {
  TempFolder dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string path = dir / "Lumetra.reg";
  const std::string original = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000007\n";
  WriteFile(path, original);
  ::chmod(path.c_str(), 0222);  // writable, not readable
  // The check runs in a forked child so it can drop privileges without affecting the test process.
  // Exit codes 3 and 4 tell which step went wrong, and only 0 means Save refused to write.
  const pid_t child = ::fork();
  if (child == 0) {
    // When running as root, the child switches to group and user 65534, since root reads a
    // mode-0222 file anyway.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    RegistryStore store;
    // LoadFile must fail and must also mark the store Unreadable, which is what makes the later
    // Save refuse.
    if (store.LoadFile(path) || !store.Unreadable()) ::_exit(4);
    store.Set("A", "X", {RegType::DWord, 1, {}});
    ::_exit(store.Save() ? 5 : 0);  // refuses to write
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(ReadFile(path), original);
  // A single file in the folder means no corrupt- copy and no leftover temporary file were made.
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), 1);

  // A folder where the file should be is kept alike.
  TempFolder other;
  // A directory at the file's path counts as unreadable too, not as absent.
  ASSERT_EQ(::mkdir((other / "Lumetra.reg").c_str(), 0700), 0);
  RegistryStore store;
  EXPECT_FALSE(store.LoadFile(other / "Lumetra.reg"));
  EXPECT_TRUE(store.Unreadable());
}

TEST(RegistryStore, ReadOnlyStoreNeverWrites) {
  TempFolder dir;
  const std::string path = dir / "Lumetra.reg";
  RegistryStore store;
  // A missing file loads as an empty store and still records the path that Save would use.
  ASSERT_TRUE(store.LoadFile(path));
  store.SetReadOnly(true);
  store.Set("A", "X", {RegType::DWord, 1, {}});
  // With read-only set, Save reports success but creates no file, while the value stays readable
  // in memory.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
  EXPECT_EQ(store.Find("A", "X")->dword, 1u);  // kept in memory
}

TEST(RegistryStore, AStringEndsAtItsFirstZeroAndComesBackUnchanged) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded zero bytes in the std::string. The literal is split after \x16
  // because a hex escape would otherwise swallow the following "cd".
  const std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                           "\"Na\0me\"=\"ab\0\x16" "cd\"\n\"Y\"=\"\x16\"\n"s;
  auto parsed = RegistryStore::Parse(text, RootKey::CurrentUser);
  ASSERT_TRUE(parsed);
  ASSERT_NE(parsed->Find("A", "Na"), nullptr);
  // Both the name and the data end at their first zero byte, so "Na\0me" is found as "Na" and
  // "ab\0..." reads as "ab". A lone 0x16 with no zero before it survives.
  EXPECT_EQ(parsed->Find("A", "Na")->bytes, "ab");
  EXPECT_EQ(parsed->Find("A", "Y")->bytes, "\x16");
  const std::string written = parsed->Serialize();
  auto again = RegistryStore::Parse(written, RootKey::CurrentUser);
  ASSERT_TRUE(again);
  // Serializing what was parsed, parsing it again and serializing once more must give the same
  // text, so the cut-down values re-parse stably.
  EXPECT_EQ(again->Serialize(), written);
}

// Found by fuzzing: a key name with a zero byte read back as another key.
TEST(RegistryStore, AKeyNameWithControlCharactersIsDamage) {
  using namespace std::string_literals;
  // A zero byte, 0x01 and a tab in a key name each make Parse fail, with the default arguments and
  // with the third argument true.
  for (const std::string key : {"A\0B"s, "A\x01"s, "A\tB"s}) {
    const std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + key + "]\n\"X\"=dword:00000001\n";
    EXPECT_FALSE(RegistryStore::Parse(text, RootKey::CurrentUser));
    EXPECT_FALSE(RegistryStore::Parse(text, RootKey::CurrentUser, true));
  }
}

TEST(RegistryStore, MissingFileGivesAnEmptyStore) {
  TempFolder dir;
  RegistryStore store;
  // Unlike an unreadable file, a missing one loads successfully as an empty store.
  EXPECT_TRUE(store.LoadFile(dir / "none.reg"));
  EXPECT_TRUE(store.ValueNames("SOFTWARE").empty());
}

// A process killed in the middle of a save leaves the old file or the new
// one, never a mixture.
TEST(RegistryStore, KilledDuringSaveLeavesAWholeFile) {
  TempFolder dir;
  std::string path = dir / "Lumetra.reg";
  RegistryStore old;
  old.SetFilePath(path);
  old.Set("A", "Version", {RegType::DWord, 1, {}});
  ASSERT_TRUE(old.Save());
  const std::string oldText = ReadFile(path);

  RegistryStore big;
  big.SetFilePath(path);
  big.Set("A", "Version", {RegType::DWord, 2, {}});
  // Eight MiB of data (8u << 20 = 8,388,608 bytes) make the save last long enough to be killed
  // part way through.
  big.Set("A", "Bulk", {RegType::Binary, 0, std::string(8u << 20, '\x5a')});
  const std::string newText = big.Serialize();

  // The child is killed after 0, 2, 20 and 80 ms, so different stages of the save are hit.
  for (int delayUs : {0, 2000, 20000, 80000}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The forked child holds a copy of big. _exit skips the parent's atexit handlers and test
      // teardown.
      big.Save();
      ::_exit(0);
    }
    ::usleep(delayUs);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::string now = ReadFile(path);
    EXPECT_TRUE(now == oldText || now == newText) << "size " << now.size();
    // When the save finished before the kill, the old text is written back, so the next delay
    // again starts from the old file.
    if (now == newText) WriteFile(path, oldText);
  }
}

class RegistryObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registry objects work on the process-wide current-user store, so clearing it keeps keys from
    // leaking between tests.
    RegistryStore::For(RootKey::CurrentUser).Clear();
  }
};

TEST_F(RegistryObject, TypedReadsFailOnMissingOrOtherType) {
  Registry reg;
  // OpenKey with create false fails on a missing key, and with create true it makes the key.
  EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\X", false));
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\X", true));
  reg.WriteString("Name", "text");
  reg.WriteInteger("Number", -5);
  reg.WriteDateTime("When", 45000.25);
  EXPECT_EQ(reg.ReadInteger("NUMBER"), -5);
  // ReadBool on the integer -5 gives true, since the value is not zero.
  EXPECT_TRUE(reg.ReadBool("Number"));
  // 45000.25 is a day count with a quarter day, and it must read back exactly.
  EXPECT_DOUBLE_EQ(reg.ReadDateTime("when"), 45000.25);
  // Typed reads throw RegistryError both when the stored type differs and when the value is
  // missing.
  EXPECT_THROW(reg.ReadInteger("Name"), RegistryError);
  EXPECT_THROW(reg.ReadString("Number"), RegistryError);
  EXPECT_THROW(reg.ReadString("Missing"), RegistryError);
  EXPECT_TRUE(reg.DeleteValue("name"));
  EXPECT_FALSE(reg.ValueExists("Name"));
}

TEST_F(RegistryObject, ClosingAKeyWritesTheFile) {
  {
    Registry reg;
    reg.OpenKey("\\SOFTWARE\\TARVO\\Lumetra\\Options", true);
    // Destroying reg at the end of the scope is what writes the file at DefaultFilePath. The fresh
    // store reads it back, with the value name in a different case.
    reg.WriteBool("SetupQ", true);
  }
  RegistryStore fresh;
  ASSERT_TRUE(fresh.LoadFile(RegistryStore::DefaultFilePath()));
  EXPECT_EQ(fresh.Find("SOFTWARE\\TARVO\\Lumetra\\Options", "SetUpQ")->dword, 1u);
}

TEST_F(RegistryObject, DeleteKeyTakesItsSubkeys) {
  Registry reg;
  reg.OpenKey("\\A\\B\\C", true);
  reg.WriteInteger("X", 1);
  reg.OpenKey("\\A\\BB", true);
  // Deleting \a\b in lower case removes B and its subkey C but leaves the sibling BB, so matching
  // stops at key boundaries.
  EXPECT_TRUE(reg.DeleteKey("\\a\\b"));
  EXPECT_FALSE(reg.KeyExists("\\A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists("\\A\\BB"));
}

}  // namespace
}  // namespace lumetra::platform
