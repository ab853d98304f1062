#include "mail/mail_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/data_files.h"
#include "core/settings.h"
#include "platform/binary_io.h"
#include "platform/file_io.h"
#include "platform/save_reports.h"

namespace lumetra {

using platform::ByteReader;
using platform::ByteWriter;
using platform::FieldText;
using platform::TerminateField;

namespace {

MailAccount InitialAccount() {
  MailAccount a;
  std::memset(&a, 0, sizeof a);
  a.UidlUsable = 1;
  return a;
}

MailRecord InitialMail() {
  MailRecord m;
  std::memset(&m, 0, sizeof m);
  m.Reserved1241 = 255;
  m.Reserved1259 = settings().BackColor;
  m.Reserved1299 = -1;
  m.Reserved1301 = 120;
  return m;
}

// Copies the bytes of an older layout's field up to its terminator, at most
// `limit` of them. Passwords are scrambled bytes, so no character rules apply.
template <size_t N>
void TakeRaw(char (&field)[N], const char* from, size_t size, size_t limit) {
  size_t n = 0;
  while (n < size && n < limit && from[n] != '\0') ++n;
  std::memset(field, 0, N);
  std::memcpy(field, from, std::min(n, N - 1));
}

// Bytes of one stored account in a file of this version.
size_t StoredAccountSize(int32_t version) {
  if (version >= 206) return version == 207 ? kStoredAccountSize : 280;
  return version >= 137 ? 230 : 122;
}

bool ReadAccount(ByteReader& r, int32_t version, MailAccount& a) {
  if (version >= 206) return r.Read(&a, StoredAccountSize(version));
  if (version >= 137) {
    char b[230];
    if (!r.Read(b, sizeof b)) return false;
    TakeRaw(a.UserName, b, 32, 31);
    TakeRaw(a.Server, b + 32, 82, 81);
    TakeRaw(a.Password, b + 114, 32, 31);
    std::memcpy(&a.MailerNo, b + 146, 2);
    TakeRaw(a.DisplayName, b + 148, 81, 80);
    if (version >= 204) a.AccountFlags = static_cast<uint8_t>(b[229]);
    return true;
  }
  // The oldest layout read its pieces over one another: the password keeps
  // the last of three reads, the mailer number the second of two.
  char b[122];
  if (!r.Read(b, sizeof b)) return false;
  std::memcpy(a.UserName, b, 25);
  std::memcpy(a.Server, b + 25, 29);
  std::memcpy(a.Password, b + 66, 20);
  std::memcpy(&a.MailerNo, b + 88, 2);
  std::memcpy(a.DisplayName, b + 90, 32);
  return true;
}

}  // namespace

std::string ScramblePassword(std::string_view text, std::string_view key) {
  std::string out(text);
  if (key.empty()) return out;
  for (size_t p = 1; p <= out.size(); ++p)
    out[p - 1] = static_cast<char>(out[p - 1] ^ (static_cast<unsigned char>(key[p % key.size()]) & 31));
  return out;
}

TIPlist4::TIPlist4() : RecordList(InitialAccount()) {}

FileLoad TIPlist4::LoadAccounts(const std::string& path) {
  Count = 0;
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return platform::PathExists(path) ? FileLoad::Refused : FileLoad::Missing;
  ByteReader r(*bytes);
  int32_t n = 0, version = 0;
  // A newer version, or a file that does not hold every account it counts,
  // is refused as a whole: the accounts that were there would be lost at
  // the next save.
  if (!r.Get(n) || !r.Get(version) || version >= 208 || n < 0 ||
      static_cast<size_t>(n) > r.Remaining() / StoredAccountSize(version))
    return FileLoad::Refused;
  for (int32_t i = 0; i < n; ++i) {
    MailAccount a = InitialAccount();
    ReadAccount(r, version, a);
    if (version < 204) a.AccountFlags = 0;
    a.ErrorShown = 0;
    a.MessageCount = 0;
    a.UidlUsable = 1;
    TerminateField(a.UserName);
    TerminateField(a.Server);
    TerminateField(a.Password);
    TerminateField(a.DisplayName);
    Append(a);
  }
  return FileLoad::Loaded;
}

bool TIPlist4::SaveAccounts(const std::string& path) {
  if (!SetAsideRefusedFile(path)) return false;
  if (Count < 0) Count = 0;
  ByteWriter w;
  w.Put<int32_t>(Count);
  w.Put<int32_t>(kAccountsVersion);
  for (int i = 0; i < Count; ++i) w.Write(&Item(i), kStoredAccountSize);
  if (!platform::SaveUserFile(path, w.Bytes())) return false;
  NoteDataFileWritten(path);
  return true;
}

std::string TIPlist4::ShownName(int index) {
  const MailAccount& a = Item(index);
  std::string name = FieldText(a.DisplayName);
  return name.empty() ? FieldText(a.Server) : name;
}

TMaillist::TMaillist() : RecordList(InitialMail()) {}

FileLoad TMaillist::LoadMailList(const std::string& path) {
  Count = 0;
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return platform::PathExists(path) ? FileLoad::Refused : FileLoad::Missing;
  ByteReader r(*bytes);
  int32_t n = 0, version = 0;
  // Only the one version there is, and only whole: a cut list would forget
  // which mails were seen.
  if (!r.Get(n) || !r.Get(version) || version != kMailListVersion || n < 0 ||
      static_cast<size_t>(n) > r.Remaining() / sizeof(MailRecord))
    return FileLoad::Refused;
  for (int32_t i = 0; i < n; ++i) {
    MailRecord m;
    r.Get(m);
    TerminateField(m.From);
    TerminateField(m.ReplyTo);
    TerminateField(m.To);
    TerminateField(m.Subject);
    TerminateField(m.DateText);
    TerminateField(m.MessageId);
    TerminateField(m.Uid);
    TerminateField(m.Mailer);
    TerminateField(m.BodyLine);
    TerminateField(m.Boundary);
    Append(m);
  }
  return FileLoad::Loaded;
}

bool TMaillist::SaveMailList(const std::string& path) {
  if (!SetAsideRefusedFile(path)) return false;
  if (Count < 0) Count = 0;
  ByteWriter w;
  w.Put<int32_t>(Count);
  w.Put<int32_t>(kMailListVersion);
  for (int i = 0; i < Count; ++i) w.Put(Item(i));
  if (!platform::SaveUserFile(path, w.Bytes())) return false;
  NoteDataFileWritten(path);
  return true;
}

TIPlist4& MailAccounts() {
  static TIPlist4 list;
  return list;
}

TMaillist& MailList() {
  static TMaillist list;
  return list;
}

namespace {
void NoteLoad(const std::string& path, FileLoad result) {
  switch (result) {
    case FileLoad::Loaded: NoteDataFileLoaded(path); break;
    case FileLoad::Missing: NoteDataFileAbsent(path); break;
    case FileLoad::Refused: NoteDataFileRefused({path, {}, false}); break;
  }
}
}  // namespace

void LoadAccountsAtStart(const std::string& dataFolder) {
  const std::string path = platform::JoinPath(dataFolder, kAccountsFile);
  NoteLoad(path, MailAccounts().LoadAccounts(path));
}

void LoadMailListAtStart(const std::string& dataFolder) {
  const std::string path = platform::JoinPath(dataFolder, kMailListFile);
  NoteLoad(path, MailList().LoadMailList(path));
}

bool SaveAccountsFile(const std::string& dataFolder) {
  const std::string path = platform::JoinPath(dataFolder, kAccountsFile);
  // A file that did not load stays as it is while there are no accounts to
  // keep; with accounts, SaveAccounts first puts it aside.
  if (DataFileRefused(path) && MailAccounts().Count <= 0) return false;
  return MailAccounts().SaveAccounts(path);
}

bool SaveMailListFile(const std::string& dataFolder) {
  return MailList().SaveMailList(platform::JoinPath(dataFolder, kMailListFile));
}

bool SaveMailFilesAtShutdown(const std::string& dataFolder) {
  // A file refused at start-up and not replaced since is kept for recovery.
  bool saved = true;
  if (!DataFileRefused(platform::JoinPath(dataFolder, kAccountsFile))) saved = SaveAccountsFile(dataFolder);
  if (!DataFileRefused(platform::JoinPath(dataFolder, kMailListFile))) saved = SaveMailListFile(dataFolder) && saved;
  return saved;
}

}  // namespace lumetra
