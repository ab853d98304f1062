/*
 * Keeps settings in a registry-like store and reads and writes them as text in the Windows
 * registry editor's version 5 format. Each RegistryStore holds one root's keys in a map keyed by
 * the lower-cased, normalized path; each key keeps the spelling it was first created with and its
 * values in insertion order, with names and strings converted by Utf8ToSjis on reading and
 * SjisToUtf8 on writing. Registry is a handle with at most one open key on a shared store: writes
 * go into the store and mark it dirty, and closing the key or deleting one saves the file. Files
 * that are damaged or cannot be read set a protect flag that stops later saves from overwriting
 * them.
 */
#include "platform/registry.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file_io.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"

namespace lumetra::platform {
namespace {

// Parse requires this as the first non-empty line, after an optional UTF-8 byte-order mark.
// Serialize writes it, and REGEDIT4 imports are rewritten to begin with it.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Only ASCII letters change, and bytes of 0x80 and above stay as they are, so a multibyte name
// keeps its length. SubKeyNames relies on that length.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// ASCII-only, like Lower. Value names and the root prefix of key lines are matched with it.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "\SOFTWARE\\TARVO\" -> "SOFTWARE\TARVO"
std::string Normalize(std::string_view key) {
  std::string out;
  bool pendingSep = false;
  for (char c : key) {
    if (c == '\\' || c == '/') {
      // A separator only becomes pending once something has been written, so leading ones vanish.
      // One still pending at the end is never emitted.
      pendingSep = !out.empty();
      continue;
    }
    if (pendingSep) out.push_back('\\');
    pendingSep = false;
    out.push_back(c);
  }
  return out;
}

const char* RootName(RootKey root) {
  switch (root) {
    case RootKey::CurrentUser: return "HKEY_CURRENT_USER";
    case RootKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RootKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
  }
  // Reached only for a value outside the three enumerators.
  return "HKEY_CURRENT_USER";
}

// Only backslash and quote are escaped. ParseQuoted undoes this by taking whatever follows a
// backslash literally.
std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Lowercase pairs joined by commas on one line, e.g. bytes 0x01 0xAB give "01,ab". Parse also
// accepts uppercase digits and lines wrapped with a trailing backslash.
std::string HexList(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// A control byte such as a newline would break the line-based format, so Serialize writes such
// strings as hex(1) instead of quoting them.
bool HasControl(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// A registry string ends at its first zero character, also when the file
// carries more after it.
std::string UpToZero(const std::string& text) { return text.substr(0, text.find('\0')); }

// Parses `"text"` at s[pos], advancing pos past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view s, size_t& pos) {
  // Fails when pos is not at a quote, when a backslash is the last character, or when no closing
  // quote follows. On success pos ends just past the closing quote.
  if (pos >= s.size() || s[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '\\') {
      if (++pos >= s.size()) return std::nullopt;
      out.push_back(s[pos]);
    } else if (c == '"') {
      ++pos;
      return out;
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

// Spaces and tabs around pairs are skipped, and a trailing comma is accepted: "01, ab ," gives two
// bytes. An empty input gives an empty string. A lone digit, or a space inside a pair such as "1
// 2", fails.
std::optional<std::string> ParseHexList(std::string_view s) {
  std::string out;
  size_t i = 0;
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    if (i + 1 >= s.size()) return std::nullopt;
    int hi = hexValue(s[i]), lo = hexValue(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size()) {
      if (s[i] != ',') return std::nullopt;
      ++i;
    }
  }
  return out;
}

// Bytes are read as little-endian pairs, an odd last byte is ignored, and reading stops at the
// first zero unit. So 41 00 42 00 00 00 gives "AB" before conversion.
std::string Utf16ToSjisBytes(std::string_view utf16le) {
  QString text;
  for (size_t i = 0; i + 1 < utf16le.size(); i += 2) {
    char16_t ch = static_cast<unsigned char>(utf16le[i]) | (static_cast<unsigned char>(utf16le[i + 1]) << 8);
    if (ch == 0) break;
    text.append(QChar(ch));
  }
  return QStringToSjis(text);
}

constexpr std::string_view kAnsiHeader = "REGEDIT4";

// What Windows' registry editor writes, made into the UTF-8 text this store
// reads: version 5 exports are UTF-16LE with a byte-order mark; "REGEDIT4"
// exports are in the system's code page (932 on a Japanese system). nullopt
// for anything else.
std::optional<std::string> WindowsExportAsUtf8(std::string_view bytes) {
  // FF FE is the UTF-16LE byte-order mark. The rest is taken as whole 16-bit units, and its first
  // line is expected to be kHeader itself.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    bytes.remove_prefix(2);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size() / 2));
    return text.toStdString();
  }
  if (bytes.substr(0, kAnsiHeader.size()) == kAnsiHeader) {
    // The REGEDIT4 line is swapped for kHeader so that Parse's header check passes; only the
    // remainder is converted from the code page.
    std::string text(kHeader);
    text += SjisToUtf8(bytes.substr(kAnsiHeader.size()));
    return text;
  }
  return std::nullopt;
}

}  // namespace

// There is one store per RootKey value, indexed by its enum value; it is created on the first call
// and shared by every Registry of that root. Only the current-user store reads a file.
RegistryStore& RegistryStore::For(RootKey root) {
  static RegistryStore* stores[3] = {nullptr, nullptr, nullptr};
  int index = static_cast<int>(root);
  if (!stores[index]) {
    stores[index] = new RegistryStore;  // lives for the whole process
    stores[index]->root_ = root;
    if (root == RootKey::CurrentUser) stores[index]->LoadFile(DefaultFilePath());
  }
  return *stores[index];
}

std::string RegistryStore::DefaultFilePath() {
  // Follows the XDG rule: when XDG_CONFIG_HOME is unset or empty, ~/.config is used as the base.
  QByteArray config = qgetenv("XDG_CONFIG_HOME");
  QString base = config.isEmpty() ? QDir::homePath() + "/.config" : QString::fromLocal8Bit(config);
  return (base + "/TARVO/Lumetra.reg").toStdString();
}

void RegistryStore::Clear() {
  // Marks the store dirty so that a following Save writes the now empty store.
  keys_.clear();
  dirty_ = true;
}

bool RegistryStore::LoadFile(const std::string& path) {
  // All state is reset before reading, so a failed load never leaves keys from an earlier file.
  path_ = path;
  keys_.clear();
  dirty_ = false;
  protect_ = protectReported_ = false;
  unreadable_ = false;
  auto bytes = ReadWholeFile(path);
  if (!bytes) {
    if (!PathExists(path)) return true;  // no file yet: every value takes its default
    // Present but unreadable is not "absent": the user's settings are in
    // there, so this run must not write defaults over them.
    unreadable_ = protect_ = true;
    std::fprintf(stderr,
                 "lumetra: the settings file %s cannot be read; built-in settings are used and the file is "
                 "not written in this run\n",
                 path.c_str());
    return false;
  }
  // A settings export brought from Windows is read as it is; keys of other
  // roots and value types this program never writes are passed over there.
  const auto exported = WindowsExportAsUtf8(*bytes);
  // Windows exports are parsed leniently (foreign), and the program's own files strictly.
  auto parsed = exported ? Parse(*exported, root_, true) : Parse(*bytes, root_);
  if (!parsed) {
    // The copy is named after the file plus ".corrupt-" and the local time as yyyyMMdd-hhmmss, so
    // repeated damage in later runs does not overwrite earlier copies.
    std::string aside = path + ".corrupt-" +
                        QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss").toStdString();
    bool kept = CopyFileAtomically(path, aside);
    // Saving is allowed again only once the damaged content is safe in the copy. If the copy
    // failed, this run never writes over the file.
    protect_ = !kept;
    std::fprintf(stderr, "lumetra: the settings file %s is damaged; defaults are used%s%s\n", path.c_str(),
                 kept ? " and the damaged file was kept as " : " (it could not be copied aside)",
                 kept ? aside.c_str() : "");
    return false;
  }
  keys_ = std::move(parsed->keys_);
  return true;
}

bool RegistryStore::Save() {
  // Nothing to write, no file, or read-only all count as success. Only protection and write
  // failures return false.
  if (!dirty_ || path_.empty() || readOnly_) return true;
  if (protect_) {
    // The protection message is printed once per load, not on every save attempt.
    if (!protectReported_)
      std::fprintf(stderr, "lumetra: the settings file %s is left as it is; settings are not saved\n",
                   path_.c_str());
    protectReported_ = true;
    return false;
  }
  // Everything before the last slash, so the settings folder is created on first save.
  std::string folder = path_.substr(0, path_.rfind('/'));
  MakeDirectories(folder);
  // A failure keeps the store dirty: the next save writes it.
  if (!SaveUserFile(path_, Serialize())) {
    std::fprintf(stderr, "lumetra: cannot write the settings file %s\n", path_.c_str());
    return false;
  }
  dirty_ = false;
  return true;
}

bool RegistryStore::SaveAs(const std::string& path) const { return WriteFileAtomically(path, Serialize()); }

// Keys come out in the map's order of lower-cased paths, and values within a key in insertion
// order. The unnamed value is written as @.
std::string RegistryStore::Serialize() const {
  std::string out(kHeader);
  out += "\n\n";
  for (const auto& [lower, key] : keys_) {
    out += "[";
    out += RootName(root_);
    if (!key.spelling.empty()) out += "\\" + SjisToUtf8(key.spelling);
    out += "]\n";
    for (const auto& [name, value] : key.values) {
      out += name.empty() ? std::string("@") : Quote(SjisToUtf8(name));
      out += "=";
      switch (value.type) {
        case RegType::DWord: {
          char buf[16];
          // Always eight hex digits, which Parse insists on; e.g. 255 gives "dword:000000ff".
          std::snprintf(buf, sizeof buf, "dword:%08x", value.dword);
          out += buf;
          break;
        }
        case RegType::String:
          if (HasControl(value.bytes)) {
            QString text = SjisToQString(value.bytes);
            std::string utf16(reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2);
            // The two zero bytes end the string as a UTF-16 terminator; Utf16ToSjisBytes stops
            // there on reading.
            utf16.append(2, '\0');
            out += "hex(1):" + HexList(utf16);
          } else {
            out += Quote(SjisToUtf8(value.bytes));
          }
          break;
        case RegType::Binary: out += "hex:" + HexList(value.bytes); break;
      }
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

// Splits the text into lines without CR, checks the header, then reads key lines and value lines.
// Any malformed line rejects the whole file. With foreign set, keys of other roots and unknown
// value kinds are skipped instead.
std::optional<RegistryStore> RegistryStore::Parse(std::string_view text, RootKey root, bool foreign) {
  RegistryStore store;
  store.root_ = root;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  {
    size_t start = 0;
    // The loop condition and the break together yield a final empty line after a trailing newline
    // and end exactly once.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string line(text.substr(start, end - start));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      if (end == text.size()) break;
      start = end + 1;
    }
  }
  size_t i = 0;
  while (i < lines.size() && lines[i].empty()) ++i;
  if (i >= lines.size() || lines[i] != kHeader) return std::nullopt;
  ++i;
  const std::string rootName = RootName(root);
  Key* current = nullptr;
  bool skipping = false;  // inside a key of another root (foreign exports only)
  for (; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 2) return std::nullopt;
      std::string path = line.substr(1, line.size() - 2);
      // Key names never hold control characters: such a line is damage.
      if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return std::nullopt;
      // A path is ours if it starts with the root name in any case and is followed by its end or a
      // backslash. "hkey_current_user\Software" qualifies; "HKEY_CURRENT_USERX" does not. A
      // leading '-' marks a deletion entry in exports.
      std::string rest = path.substr(std::min(rootName.size(), path.size()));
      const bool ours = path[0] != '-' && EqualNoCase(path.substr(0, rootName.size()), rootName) &&
                        (rest.empty() || rest[0] == '\\');
      if (!ours) {
        if (!foreign) return std::nullopt;
        current = nullptr;
        skipping = true;
        continue;
      }
      skipping = false;
      // "\Software\\App" becomes "Software\App". A repeated key line reuses the same Key and
      // appends to its values.
      std::string sjis = Utf8ToSjis(Normalize(rest));
      store.CreateKey(sjis);
      current = store.FindKey(sjis);
      continue;
    }
    // Joined continuation lines of long hex values.
    while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) line = line.substr(0, line.size() - 1) + lines[++i];
    if (skipping) continue;
    // A value line before any key line counts as damage.
    if (!current) return std::nullopt;
    size_t pos = 0;
    std::string name;
    if (line[0] == '@') {
      pos = 1;
    } else {
      auto quoted = ParseQuoted(line, pos);
      if (!quoted) return std::nullopt;
      name = Utf8ToSjis(UpToZero(*quoted));
    }
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    std::string_view data = std::string_view(line).substr(pos + 1);
    RegValue value;
    if (!data.empty() && data[0] == '"') {
      size_t p = 0;
      auto quoted = ParseQuoted(data, p);
      // The closing quote must end the line; any text after it is damage.
      if (!quoted || p != data.size()) return std::nullopt;
      value.type = RegType::String;
      value.bytes = Utf8ToSjis(UpToZero(*quoted));
    } else if (data.substr(0, 6) == "dword:") {
      std::string digits(data.substr(6));
      // Exactly eight hex digits, so the value fits in 32 bits.
      if (digits.size() != 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
      value.type = RegType::DWord;
      value.dword = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    } else if (data.substr(0, 4) == "hex:") {
      auto bytes = ParseHexList(data.substr(4));
      if (!bytes) return std::nullopt;
      value.type = RegType::Binary;
      value.bytes = *bytes;
    } else if (data.substr(0, 7) == "hex(1):") {
      auto bytes = ParseHexList(data.substr(7));
      if (!bytes) return std::nullopt;
      value.type = RegType::String;
      // hex(1) is a UTF-16LE string, the form Serialize uses for strings with control characters.
      value.bytes = Utf16ToSjisBytes(*bytes);
    } else if (foreign) {
      continue;  // expandable strings, lists, 64-bit numbers, deletions
    } else {
      return std::nullopt;
    }
    // A repeated name is appended again. Find and Set then see only the first one.
    current->values.emplace_back(std::move(name), std::move(value));
  }
  // CreateKey marked the new store dirty, but its content matches the file, so it is cleared.
  store.dirty_ = false;
  return store;
}

RegistryStore::Key* RegistryStore::FindKey(std::string_view key) {
  // Lookup uses the same normalizing and lower-casing as CreateKey, so "software/app" finds
  // "Software\App".
  auto it = keys_.find(Lower(Normalize(key)));
  return it == keys_.end() ? nullptr : &it->second;
}

const RegistryStore::Key* RegistryStore::FindKey(std::string_view key) const {
  auto it = keys_.find(Lower(Normalize(key)));
  return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryStore::KeyExists(std::string_view key) const { return FindKey(key) != nullptr; }

// Creates every prefix as well, so "A\B\C" adds "a", "a\b" and "a\b\c". An existing entry keeps
// its first spelling, and only new entries mark the store dirty. An empty path creates the root
// entry "", written as the bare root name.
void RegistryStore::CreateKey(std::string_view key) {
  std::string path = Normalize(key);
  // Parents exist whenever a child does, as in the real registry.
  size_t pos = 0;
  for (;;) {
    size_t next = path.find('\\', pos);
    std::string part = path.substr(0, next);
    std::string lower = Lower(part);
    if (!keys_.count(lower)) {
      keys_[lower].spelling = part;
      dirty_ = true;
    }
    if (next == std::string::npos) break;
    pos = next + 1;
  }
}

bool RegistryStore::DeleteKey(std::string_view key) {
  std::string lower = Lower(Normalize(key));
  // The empty path is refused, so the root entry cannot be deleted this way.
  if (lower.empty()) return false;
  auto it = keys_.find(lower);
  if (it == keys_.end()) return false;
  std::string prefix = lower + "\\";
  // Starting at the key in sorted order, entries are erased while they are the key or begin with
  // its path plus a backslash.
  while (it != keys_.end() && (it->first == lower || it->first.compare(0, prefix.size(), prefix) == 0))
    it = keys_.erase(it);
  dirty_ = true;
  return true;
}

const RegValue* RegistryStore::Find(std::string_view key, std::string_view name) const {
  const Key* k = FindKey(key);
  if (!k) return nullptr;
  for (const auto& [n, v] : k->values)
    if (EqualNoCase(n, name)) return &v;
  return nullptr;
}

// Creates the key and its parents if needed. A value whose name matches in any case is replaced in
// place and keeps its stored name spelling; otherwise the value is appended. The store is marked
// dirty even if nothing changed.
void RegistryStore::Set(std::string_view key, std::string_view name, RegValue value) {
  CreateKey(key);
  Key* k = FindKey(key);
  dirty_ = true;
  for (auto& [n, v] : k->values)
    if (EqualNoCase(n, name)) {
      v = std::move(value);
      return;
    }
  k->values.emplace_back(std::string(name), std::move(value));
}

bool RegistryStore::Remove(std::string_view key, std::string_view name) {
  Key* k = FindKey(key);
  if (!k) return false;
  for (auto it = k->values.begin(); it != k->values.end(); ++it)
    if (EqualNoCase(it->first, name)) {
      k->values.erase(it);
      dirty_ = true;
      return true;
    }
  return false;
}

std::vector<std::string> RegistryStore::ValueNames(std::string_view key) const {
  std::vector<std::string> out;
  if (const Key* k = FindKey(key))
    for (const auto& [n, v] : k->values) out.push_back(n);
  return out;
}

std::vector<std::string> RegistryStore::SubKeyNames(std::string_view key) const {
  std::vector<std::string> out;
  std::string lower = Lower(Normalize(key));
  std::string prefix = lower.empty() ? "" : lower + "\\";
  // Paths with a given prefix are adjacent in sorted order, so the scan starts at lower_bound and
  // stops at the first mismatch. For the root the prefix is empty and every entry is scanned.
  for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    std::string rest = it->first.substr(prefix.size());
    // Only direct children are listed. The name is cut from the stored spelling, which has the
    // same length as its lower-cased path.
    if (!rest.empty() && rest.find('\\') == std::string::npos)
      out.push_back(it->second.spelling.substr(it->second.spelling.size() - rest.size()));
  }
  return out;
}

// ---------------------------------------------------------------------------

Registry::Registry(RootKey root) : store_(RegistryStore::For(root)) {}

// A change left pending when the handle goes away is saved here.
Registry::~Registry() { CloseKey(); }

// The previous key is closed, and so saved, first. A missing key fails unless canCreate is set; a
// created key is saved when it is closed.
bool Registry::OpenKey(std::string_view key, bool canCreate) {
  CloseKey();
  if (!store_.KeyExists(key)) {
    if (!canCreate) return false;
    store_.CreateKey(key);
  }
  current_ = Normalize(key);
  open_ = true;
  return true;
}

void Registry::CloseKey() {
  // Saving happens only when a key was open, because writes without an open key throw and change
  // nothing.
  if (open_ && store_.Dirty()) store_.Save();
  open_ = false;
  current_.clear();
}

bool Registry::KeyExists(std::string_view key) const { return store_.KeyExists(key); }

bool Registry::DeleteKey(std::string_view key) {
  bool ok = store_.DeleteKey(key);
  // Deletions are saved at once, not deferred to CloseKey.
  if (ok) store_.Save();
  return ok;
}

bool Registry::ValueExists(std::string_view name) const { return open_ && store_.Find(current_, name) != nullptr; }

std::optional<RegType> Registry::GetDataType(std::string_view name) const {
  const RegValue* v = open_ ? store_.Find(current_, name) : nullptr;
  if (!v) return std::nullopt;
  return v->type;
}

const RegValue& Registry::Get(std::string_view name, RegType type) const {
  // Throws when no key is open, when the value is missing, or when it has another type, so reading
  // a string value as an integer throws instead of converting.
  const RegValue* v = open_ ? store_.Find(current_, name) : nullptr;
  if (!v || v->type != type)
    throw RegistryError("Invalid data type for '" + std::string(name) + "'");
  return *v;
}

int32_t Registry::ReadInteger(std::string_view name) const {
  // The stored 32 bits are reinterpreted, so dword ffffffff reads as -1.
  return static_cast<int32_t>(Get(name, RegType::DWord).dword);
}

bool Registry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

std::string Registry::ReadString(std::string_view name) const { return Get(name, RegType::String).bytes; }

std::string Registry::ReadBinaryData(std::string_view name) const { return Get(name, RegType::Binary).bytes; }

double Registry::ReadDateTime(std::string_view name) const {
  const std::string& bytes = Get(name, RegType::Binary).bytes;
  // Dates are the eight raw bytes of a double in host byte order, as WriteDateTime stores them;
  // any other length throws.
  if (bytes.size() != sizeof(double)) throw RegistryError("Invalid data type for '" + std::string(name) + "'");
  double value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

void Registry::WriteInteger(std::string_view name, int32_t value) {
  if (!open_) throw RegistryError("no key is open");
  // Negative numbers are stored as their 32-bit pattern, so -1 is written as dword ffffffff.
  store_.Set(current_, name, RegValue{RegType::DWord, static_cast<uint32_t>(value), {}});
}

void Registry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

void Registry::WriteString(std::string_view name, std::string_view value) {
  if (!open_) throw RegistryError("no key is open");
  store_.Set(current_, name, RegValue{RegType::String, 0, std::string(value)});
}

void Registry::WriteBinaryData(std::string_view name, std::string_view bytes) {
  if (!open_) throw RegistryError("no key is open");
  store_.Set(current_, name, RegValue{RegType::Binary, 0, std::string(bytes)});
}

void Registry::WriteDateTime(std::string_view name, double value) {
  char bytes[sizeof(double)];
  std::memcpy(bytes, &value, sizeof value);
  WriteBinaryData(name, std::string_view(bytes, sizeof bytes));
}

// Returns false when no key is open or no value of that name exists.
bool Registry::DeleteValue(std::string_view name) { return open_ && store_.Remove(current_, name); }

std::vector<std::string> Registry::GetValueNames() const {
  return open_ ? store_.ValueNames(current_) : std::vector<std::string>{};
}

}  // namespace lumetra::platform
