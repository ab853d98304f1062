/*
 * Keeps the news-definition list: it loads and saves the checksummed definition file, deletes
 * definitions while keeping indexes on the same records, names cache files, and holds the lookup
 * tables and the address-template formatter that definitions use. A load reads the header, then
 * for each record a scrambled sum followed by its bytes. A running total over the server fields,
 * the sponsor interval and all records must come out to zero. A save renews each record's Salt and
 * Sponsor before summing, so the stored sums match the bytes written. Only NewsList tracks the
 * bars; HoldingList and the FileLoads probe do not.
 */
#include "definitions/news_definition.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "core/data_files.h"
#include "platform/binary_io.h"
#include "platform/file_io.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::ByteReader;
using platform::ByteWriter;

namespace {

// One generator for the whole program, seeded once from std::random_device on first use.
std::mt19937& Random() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

// Salt is drawn from 0 ... 2147483646 and Sponsor from 1 ... 127, so a renewed sponsored record
// never turns ordinary (0).
uint32_t NewSalt() { return std::uniform_int_distribution<uint32_t>(0, 2147483646u)(Random()); }
uint8_t NewSponsor() { return static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 127)(Random())); }

// Plain byte total with 32-bit wrap-around, so sums can be added and subtracted in any order.
uint32_t ByteSum(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

// Consumes the whole fixed-width field, and the sum covers every byte including padding after the
// terminator. The text stops at the first NUL and keeps at most size - 1 bytes, e.g. 128
// characters from a 129-byte server field.
std::string ReadFixedText(ByteReader& r, size_t size, uint32_t* sum) {
  std::string_view bytes = r.Peek(size);
  if (sum) *sum = ByteSum(bytes.data(), bytes.size());
  r.Skip(bytes.size());
  std::string text(bytes.substr(0, bytes.find('\0')));
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

// Fields of the record from MainUrl on, as a fresh record has them.
void SetTailDefaults(NewsDefinition& d) {
  // Zeroes bytes 514 ... 735, then sets the two non-zero defaults; a short record read over this
  // keeps them as its tail.
  auto* bytes = reinterpret_cast<unsigned char*>(&d);
  std::memset(bytes + kShortDefinitionSize, 0, kDefinitionSize - kShortDefinitionSize);
  d.Reserved715 = -1;
  d.MenuDirty = 1;
}

// Text fields read from a file always end inside their arrays, so no reader
// runs off a damaged record.
void TerminateTexts(NewsDefinition& d) {
  platform::TerminateField(d.Url);
  platform::TerminateField(d.Title);
  platform::TerminateField(d.StartMarker);
  platform::TerminateField(d.EndMarker);
  platform::TerminateField(d.MainUrl);
}

// Backs off over UTF-8 continuation bytes (10xxxxxx) so a character is never split, e.g. a 3-byte
// character at bytes 250-252 with limit 251 is dropped whole, leaving 250 bytes.
std::string Utf8Prefix(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

// Each mask byte is below 32, so only the low five bits of each byte of `value` change.
uint32_t ScrambleChecksum(uint32_t value) {
  const uint32_t k1 = static_cast<unsigned char>(kChecksumKey[1]) & 31;
  const uint32_t k2 = static_cast<unsigned char>(kChecksumKey[2]) & 31;
  const uint32_t k3 = static_cast<unsigned char>(kChecksumKey[3]) & 31;
  return value ^ (k1 | (k2 << 8) | (k3 << 16) | (k1 << 24));
}

// Every byte is zeroed first, so byte-wise comparison and checksums see defined bytes; a negative
// index is titled "News 0".
NewsDefinition DefaultDefinition(int index) {
  NewsDefinition d;
  std::memset(&d, 0, sizeof d);
  SetFieldText(d.Title, "News " + std::to_string(std::max(index, 0)));
  d.ShowInMenu = 1;
  d.Patrol = 1;
  d.Salt = NewSalt();
  d.Reserved715 = -1;
  d.MenuDirty = 1;
  return d;
}

void TIPlist5::Init(int index) { Item(index) = DefaultDefinition(index); }

// A negative Count is treated as 0, so Append on an empty list returns 0.
int TIPlist5::Append(const NewsDefinition& definition) {
  if (Count < 0) Count = 0;
  Item(Count) = definition;
  return Count++;
}

// Out-of-range indexes are ignored. The cache file goes first because CachePath reads the title
// still at `index`.
void TIPlist5::DeleteDefinition(int index) {
  if (index < 0 || index >= Count) return;
  platform::RemoveFile(CachePath(index));
  // Each record moved down gets LastModified 0, so its next fetch counts as new.
  for (int i = index; i + 1 < Count; ++i) {
    NewsDefinition moved = Item(i + 1);
    moved.LastModified = 0;
    Item(i) = moved;
  }
  // Indexes at or after the deleted one drop by one, never below 1: CurrentIndex 5 with 3 deleted
  // gives 4, and CurrentIndex 2 with 2 deleted gives 1.
  auto follow = [index](int& current) {
    if (current >= index) {
      --current;
      if (current <= 1) current = 1;
    }
  };
  follow(CurrentIndex);
  if (TracksBars)
    for (int bar = 1; bar < kBarCount; ++bar) follow(bars()[bar].Definition);
  --Count;
}

bool TIPlist5::LoadDefinitions(const std::string& path) {
  if (!ReadDefinitionFile(path)) return false;
  // The index only advances past kept records, because a deletion moves the next record into slot
  // i.
  for (int i = 0; i < Count;) {
    if (Item(i).Withdrawn)
      DeleteDefinition(i);
    else
      ++i;
  }
  return true;
}

// The probe is a separate list without TracksBars, so reading touches neither the program's list
// nor any bar index.
bool TIPlist5::FileLoads(const std::string& path) {
  TIPlist5 probe;
  return probe.ReadDefinitionFile(path);
}

bool TIPlist5::ReadDefinitionFile(const std::string& path) {
  // Count stays 0 until every record has passed, so each early return leaves the list empty.
  Count = 0;
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return false;
  ByteReader r(*bytes);
  int32_t n = 0, version = 0;
  if (!r.Get(n) || !r.Get(version)) return false;
  // Version 11 adds the sponsor interval, 13 the board date and menu address.
  if (version < 10 || version > kDefinitionsVersion) return false;

  // Defaults come from the current fields, so an older file lacking these entries keeps the values
  // the list already has.
  int32_t currentIndex = 0, sponsorInterval = SponsorInterval;
  double setDate = 0, checkDate = 0, boardDate = BoardListDate;
  uint32_t serverSum1 = 0, serverSum2 = 0, stored = 0;
  if (!r.Get(currentIndex) || !r.Get(setDate) || !r.Get(checkDate)) return false;
  // Both server fields must be present in full before either is read.
  if (r.Remaining() < 2 * kServerAddressSize) return false;
  std::string primary = ReadFixedText(r, kServerAddressSize, &serverSum1);
  std::string secondary = ReadFixedText(r, kServerAddressSize, &serverSum2);
  if (version >= 11 && !r.Get(sponsorInterval)) return false;
  std::string boardMenu = BoardMenuUrl;
  if (version >= 13) {
    if (!r.Get(boardDate) || r.Remaining() < kServerAddressSize) return false;
    boardMenu = ReadFixedText(r, kServerAddressSize, nullptr);
  }
  if (!r.Get(stored)) return false;

  CurrentIndex = currentIndex;
  SetDate = setDate;
  CheckDate = checkDate;
  PrimaryServer = primary;
  SecondaryServer = secondary;
  SponsorInterval = sponsorInterval;
  BoardListDate = boardDate;
  BoardMenuUrl = boardMenu.empty() ? std::string(kDefaultBoardMenuUrl) : boardMenu;

  // The unscrambled total must equal the server-field bytes, the sponsor interval (version 11 on)
  // and every record's bytes; each is subtracted, and 0 must remain. The board date and menu
  // address are not part of it.
  uint32_t running = ScrambleChecksum(stored);
  if (version >= 11) running -= static_cast<uint32_t>(sponsorInterval);
  running -= serverSum1 + serverSum2;

  // Each record needs 4 sum bytes plus its size, e.g. 7400 remaining bytes of 736-byte records
  // allow at most 10.
  const size_t recordSize = version <= 11 ? kShortDefinitionSize : kDefinitionSize;
  // A count that the bytes cannot hold is damage, not a reason to allocate.
  if (n < 0 || static_cast<size_t>(n) > r.Remaining() / (4 + recordSize)) return false;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t recordSum = 0;
    // The record's own sum must equal its byte total alone.
    r.Get(recordSum);
    recordSum = ScrambleChecksum(recordSum);
    NewsDefinition d;
    // Defaults come first because a short record overwrites only its first 514 bytes.
    SetTailDefaults(d);
    r.Read(&d, recordSize);
    const uint32_t bytesSum = ByteSum(&d, recordSize);
    recordSum -= bytesSum;
    running -= bytesSum;
    if (recordSum != 0) {
      Count = 0;
      return false;
    }
    // These fields are cleared after the sums were taken, whatever bytes the file held; text
    // termination also happens only after summing.
    if (version < 14) d.Region = d.Channel = d.MinChars = 0;
    d.Reserved472 = 0;
    TerminateTexts(d);
    Item(i) = d;
  }
  if (running != 0) return false;
  Count = n;
  return true;
}

bool TIPlist5::SaveDefinitions(const std::string& path) {
  // Nothing is written unless SetAsideRefusedFile succeeds.
  if (!SetAsideRefusedFile(path)) return false;
  if (Count < 0) Count = 0;
  ByteWriter w;
  w.Put<int32_t>(Count);
  w.Put<int32_t>(kDefinitionsVersion);
  w.Put<int32_t>(CurrentIndex);
  w.Put(SetDate);
  w.Put(CheckDate);
  // Only the two server fields start the total; the board date and menu address that follow are
  // left out, matching the reader.
  const size_t serversAt = w.Bytes().size();
  w.PutFixedText(PrimaryServer, kServerAddressSize);
  w.PutFixedText(SecondaryServer, kServerAddressSize);
  uint32_t sum = ByteSum(w.Bytes().data() + serversAt, 2 * kServerAddressSize);
  w.Put<int32_t>(SponsorInterval);
  w.Put(BoardListDate);
  w.PutFixedText(BoardMenuUrl, kServerAddressSize);

  sum += static_cast<uint32_t>(SponsorInterval);
  for (int i = 0; i < Count; ++i) {
    NewsDefinition& d = Item(i);
    // Renewed in the list itself before summing, so each sum covers exactly the bytes written in
    // the second pass.
    d.Salt = NewSalt();
    if (d.Sponsor) d.Sponsor = NewSponsor();
    sum += ByteSum(&d, sizeof d);
  }
  // The total precedes the records, hence the two passes.
  w.Put(ScrambleChecksum(sum));
  for (int i = 0; i < Count; ++i) {
    const NewsDefinition& d = Item(i);
    w.Put(ScrambleChecksum(ByteSum(&d, sizeof d)));
    w.Put(d);
  }
  if (!platform::SaveUserFile(path, w.Bytes())) return false;
  NoteDataFileWritten(path);
  return true;
}

namespace {
std::string CacheFile(NewsDefinition& d, const char* extension) {
  std::string folder = platform::JoinPath(app().DataFolder, "News");
  if (!platform::DirectoryExists(folder)) platform::MakeDirectories(folder);
  // The title is one file name: "/" and "\" are replaced as well, so a title
  // never reaches into another folder, and the name (with its extension)
  // stays within the file system's limit so ".dat" and ".lst" never meet.
  std::string title = FieldText(d.Title);
  SanitizeFileName(title, 0);
  // Mode 0 replaces all table characters; the name is cut to 255 minus the extension's length,
  // e.g. 251 bytes before ".dat".
  std::string name = Utf8Prefix(platform::SjisToUtf8(title), 255 - std::strlen(extension));
  return platform::JoinPath(folder, name + extension);
}
}  // namespace

std::string TIPlist5::CachePath(int index) { return CacheFile(Item(index), ".dat"); }
std::string TIPlist5::ListPath(int index) { return CacheFile(Item(index), ".lst"); }

TIPlist5& NewsList() {
  // Built on first use with TracksBars set; HoldingList leaves it false, so deleting from it never
  // moves bar indexes.
  static TIPlist5 list = [] {
    TIPlist5 l;
    l.TracksBars = true;
    return l;
  }();
  return list;
}

TIPlist5& HoldingList() {
  static TIPlist5 list;
  return list;
}

// Works on copies: Salt is zeroed and any non-zero Sponsor counts as 1, because SaveDefinitions
// renews both; every other byte must match.
bool SameDefinition(const NewsDefinition& a, const NewsDefinition& b) {
  NewsDefinition x = a, y = b;
  x.Salt = y.Salt = 0;
  x.Sponsor = x.Sponsor ? 1 : 0;
  y.Sponsor = y.Sponsor ? 1 : 0;
  return std::memcmp(&x, &y, sizeof x) == 0;
}

bool SanitizeFileName(std::string& text, int mode) {
  // `mode` picks a suffix of the eleven characters: 0 all, 1 without "/", 2 without "/" and "\";
  // mode 3 leaves only "\" allowed. Negative modes act as 0, and modes of 11 or more replace
  // nothing.
  static constexpr std::string_view kTable = "/\\:,;?\"<>|*";
  std::string set;
  if (mode == 3)
    set = std::string(kTable.substr(2)) + "/";
  else
    set = std::string(kTable.substr(static_cast<size_t>(std::clamp(mode, 0, static_cast<int>(kTable.size())))));
  const std::string original = text;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead byte with a following byte skips both, since a Shift_JIS trail byte can equal "\".
    if (platform::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (set.find(text[i]) != std::string::npos) text[i] = '_';
  }
  // The colon returns only when the backslash was kept (modes 2 and 3), e.g. "C:\a?b" in mode 2
  // becomes "C:\a_b" and returns false.
  if (text.size() >= 3 && text[2] == '\\' && text[1] == '_' && original[1] == ':') text[1] = ':';
  return text == original;
}

// Built once; CategoryCode compares against the names exactly as stored here.
const std::vector<CategoryEntry>& Categories() {
  static const std::vector<CategoryEntry> table = [] {
    const std::pair<const char*, int> rows[] = {
        {"主要", 1},           {"天気予報", 18},       {"社会", 2},
        {"国際", 3},           {"政治", 4},            {"訃報", 22},
        {"産業", 5},           {"経済", 6},            {"マーケット", 21},
        {"エンターテイメント", 7}, {"日記", 31},       {"テレビ番組", 34},
        {"映画", 8},           {"音楽", 9},            {"スポーツ", 10},
        {"家電・ＡＶ", 11},    {"ファッション", 12},   {"生活", 19},
        {"科学・自然", 20},    {"アニメ・特撮", 26},   {"２ちゃんねる", 27},
        {"スポンサー", 23},    {"検索", 32},           {"その他", 0},
        {"ゲーム", 13},        {"コンピュータ", 14},   {"エンタープライズ", 25},
        {"ソフトウェア", 15},  {"ブロードバンド", 16}, {"携帯・モバイル", 29},
        {"セキュリティ", 17},  {"｢何か｣用", 24},       {"ネットでお買い物", 28},
        {"掲示板", 30},        {"ブログ(Blog)", 33},
    };
    std::vector<CategoryEntry> t;
    for (const auto& [name, code] : rows) t.push_back({SJ(name), code});
    return t;
  }();
  return table;
}

// An unknown code gets the name of the code-0 entry.
std::string CategoryName(int code) {
  for (const CategoryEntry& e : Categories())
    if (e.code == code) return e.name;
  return SJ("その他");
}

int CategoryCode(std::string_view name) {
  for (const CategoryEntry& e : Categories())
    if (e.name == name) return e.code;
  return -1;
}

namespace {
// A definition stores an index into these tables, so entries must keep their positions.
const char* const kStartTags[kStartTagCount] = {"<a>",  "<tr>", "<em>", "<td>", "<div>",          "<p>",     "<li>",
                                                "<hr>", "<span>", "<b>", "<br>", "<h1>,<h2>,<h3>", "<strong>"};
const char* const kEndTags[kEndTagCount] = {"</a>",   "</tr>",  "</em>", "<br>", "</td>", "</td>,<br>", "</div>",
                                            "</p>",   "</li>",  "</small>", "</span>", "</b>", "</b>,<br>",
                                            "</h1>,</h2>,</h3>", "</strong>"};

struct ChannelRow {
  const char* name;
  const char* code;
};
// Channel stores the position in this table; the code becomes TvListingAddress's last argument.
const ChannelRow kChannels[kChannelCount] = {
    {"地上波", "g"},        {"UHF・BSアナログ", "s"},     {"BSデジタル1", "d1"},   {"BSデジタル2", "d1"},
    {"CS ニュース", "c13"}, {"CS J SPORTS", "c5"},        {"CS 総合", "c11"},      {"CS ドキュメンタリー", "c12"},
    {"CS 音楽", "c6"},      {"CS 邦楽・カラオケ", "c7"},  {"CS 洋画", "c2"},       {"CS 邦画", "c3"},
    {"CS ドラマ・バラエテ", "c8"}, {"CS 海外ドラマ", "c9"}, {"CS アニメ", "c10"},  {"CS 趣味・通販", "c14"},
    {"CS 公営競技", "c15"}, {"CS PPV", "c1"},
};
}  // namespace

std::string StartTagText(int index) { return kStartTags[index >= 0 && index < kStartTagCount ? index : 0]; }
std::string EndTagText(int index) { return kEndTags[index >= 0 && index < kEndTagCount ? index : 0]; }

// Matches whole entries only, so "<h1>" alone is not found.
int StartTagIndex(std::string_view text) {
  for (int i = 0; i < kStartTagCount; ++i)
    if (text == kStartTags[i]) return i;
  return -1;
}

int EndTagIndex(std::string_view text) {
  for (int i = 0; i < kEndTagCount; ++i)
    if (text == kEndTags[i]) return i;
  return -1;
}

// Codes follow table order from 2, so the 46 names get 2 ... 47.
const std::vector<RegionEntry>& Regions() {
  static const std::vector<RegionEntry> table = [] {
    const char* const names[] = {"青森", "岩手", "宮城", "秋田", "山形",   "福島", "茨城", "栃木", "群馬", "埼玉",
                                 "千葉", "東京", "神奈川", "新潟", "富山", "石川", "福井", "山梨", "長野", "岐阜",
                                 "静岡", "愛知", "三重", "滋賀", "京都",   "大阪", "兵庫", "奈良", "和歌山", "鳥取",
                                 "島根", "岡山", "広島", "山口", "徳島",   "香川", "愛媛", "高知", "福岡", "佐賀",
                                 "長崎", "熊本", "大分", "宮崎", "鹿児島", "沖縄"};
    std::vector<RegionEntry> t;
    int code = 2;
    for (const char* name : names) t.push_back({SJ(name), code++});
    return t;
  }();
  return table;
}

std::string ChannelName(int index) {
  if (index < 0 || index >= kChannelCount) return {};
  std::string name = SJ(kChannels[index].name);
  name.resize(platform::SjisPrefixLength(name, 20));
  return name;
}

std::string ChannelCode(int index) { return index >= 0 && index < kChannelCount ? kChannels[index].code : ""; }

// A specifier is "%", an optional "n:" index, "-", a width, ".precision", then "s" or "S". Without
// an index each specifier takes the argument after the previous one, e.g. "%1:s-%s" with "06",
// "032", "0" gives "032-0".
std::string FormatTemplate(std::string_view pattern, const std::vector<std::string>& arguments) {
  constexpr int kMaxWidth = 1024;  // a damaged template must not ask for megabytes of padding
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    auto number = [&](long& value) {
      size_t start = j;
      value = 0;
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9')
        value = std::min(value * 10 + (pattern[j++] - '0'), 100000000L);
      return j > start;
    };
    long value = 0, width = -1, precision = -1;
    size_t index = next;
    bool left = false;
    bool hasNumber = number(value);
    // Digits before ":" are an index, not a width; "-" counts only when no width digits precede
    // it.
    if (hasNumber && j < pattern.size() && pattern[j] == ':') {
      index = static_cast<size_t>(value);
      ++j;
      hasNumber = false;
    }
    if (!hasNumber && j < pattern.size() && pattern[j] == '-') {
      left = true;
      ++j;
    }
    if (hasNumber)
      width = value;
    else if (number(value))
      width = value;
    if (j < pattern.size() && pattern[j] == '.') {
      ++j;
      if (number(value)) precision = value;
    }
    // For an unfillable specifier only "%" is written and scanning resumes after it, so the rest
    // appears literally.
    if (j >= pattern.size() || (pattern[j] != 's' && pattern[j] != 'S') || index >= arguments.size()) {
      out += pattern[i];  // not a specifier this formatter fills: keep it as written
      continue;
    }
    std::string text = arguments[index];
    // "%.2s" of "032" gives "03"; "%5s" of "ab" gives "   ab", "%-5s" gives "ab   ".
    if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text.resize(static_cast<size_t>(precision));
    const size_t w = static_cast<size_t>(std::min<long>(std::max<long>(width, 0), kMaxWidth));
    if (text.size() < w) {
      if (left)
        text.append(w - text.size(), ' ');
      else
        text.insert(0, w - text.size(), ' ');
    }
    out += text;
    next = index + 1;
    i = j;
  }
  return out;
}

// Arguments are indexed 0 ... 6 in the order listed; Region 5 becomes "05".
std::string TvListingAddress(const NewsDefinition& definition, const QDate& today, bool fromRedirect) {
  const QString date = today.toString(fromRedirect ? "yyyy/MM/dd" : "yyyyMMdd");
  char region[8];
  std::snprintf(region, sizeof region, "%02d", definition.Region);
  return FormatTemplate(FieldText(definition.Url),
                        {"06", "032", "0", "24", date.toStdString(), region, ChannelCode(definition.Channel)});
}

}  // namespace lumetra
