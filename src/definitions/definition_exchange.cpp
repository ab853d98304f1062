/*
 * Reads and writes the definition exchange files ".nud" and ".nu2", runs colour-set imports for a
 * bar, and turns each outcome into a Shift_JIS message. ReadDefinitionFile checks the whole file
 * and converts each older record layout to the current NewsDefinition before ImportDefinitions
 * touches the list. ImportDefinitions matches each record by address and group, or else by title,
 * then compares, adds or replaces it, or keeps flags, depending on the mode. After a non-compare
 * import, withdrawn definitions are removed, the list is saved with a backup copy, every menu is
 * marked dirty, and the handler set through SetMenusChangedHandler is called.
 */
#include "definitions/definition_exchange.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "core/data_files.h"
#include "platform/binary_io.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra {

using platform::ByteReader;
using platform::ByteWriter;
using platform::SjisEqualsIgnoreCase;

namespace {

// A function-local static, empty until a handler is set; every caller checks it before calling.
std::function<void()>& MenusChanged() {
  static std::function<void()> handler;
  return handler;
}

// Only a dot after the last '/' counts, so "dir.v2/file" has no extension; "/a/B.NU2" gives
// ".nu2", dot included.
std::string LowerExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return platform::SjisAsciiLower(path.substr(dot));
}

// An unsigned 32-bit sum that wraps modulo 2^32, which is what the checksums compare.
uint32_t ByteSum(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

template <size_t N>
void TakeText(char (&field)[N], const char* bytes, size_t size) {
  std::string_view text(bytes, size);
  SetFieldText(field, text.substr(0, text.find('\0')));
}

template <typename T>
T TakeValue(const char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Layouts before the 514-byte record are Lumetra's own: shorter address and
// title, the markers and page date, then the flags in the order the current
// record keeps them.
NewsDefinition ConvertRecord(const char* b, int version, int index) {
  // Fields an older layout lacks keep these defaults.
  NewsDefinition d = DefaultDefinition(index);
  const size_t size = static_cast<size_t>(NudRecordSize(version));
  // Layouts of 497 bytes and more are copied raw over the start of the record; a 497-byte record
  // stops before ExpiryDate, so the fields from there on keep their defaults.
  if (size >= 497) {
    const size_t copied = size == 497 ? offsetof(NewsDefinition, ExpiryDate) : size;
    std::memcpy(&d, b, copied);
  } else {
    // The 375- and 388-byte layouts are read at fixed offsets, and only the 388-byte one carries
    // the flags at bytes 375–386.
    TakeText(d.Url, b, 151);
    TakeText(d.Title, b + 151, 51);
    TakeText(d.StartMarker, b + 202, 81);
    TakeText(d.EndMarker, b + 283, 81);
    d.LastModified = TakeValue<double>(b + 364);
    d.HasNew = static_cast<uint8_t>(b[373]);
    d.Seen = static_cast<uint8_t>(b[374]);
    if (size == 388) {
      d.ShowInMenu = static_cast<uint8_t>(b[375]);
      d.Patrol = static_cast<uint8_t>(b[376]);
      d.ServerDated = static_cast<uint8_t>(b[377]);
      d.Encoding = static_cast<uint8_t>(b[378]);
      d.UseCookie = static_cast<uint8_t>(b[379]);
      d.Category = static_cast<uint8_t>(b[380]);
      d.Favourite = static_cast<uint8_t>(b[381]);
      d.GroupId = TakeValue<int32_t>(b + 382);
      d.EndTag = static_cast<uint8_t>(b[386]);
    }
  }
  d.Reserved472 = 0;
  // Fields newer than an older file's format are zeroed, not taken from whatever bytes sat there.
  if (version < kDefinitionsVersion) d.Region = d.Channel = d.MinChars = 0;
  // Every text field is terminated, so a raw copy without a NUL cannot run into the next field.
  platform::TerminateField(d.Url);
  platform::TerminateField(d.Title);
  platform::TerminateField(d.StartMarker);
  platform::TerminateField(d.EndMarker);
  platform::TerminateField(d.MainUrl);
  return d;
}

struct DefinitionFile {
  int32_t count = 0;  // as the header says
  std::vector<NewsDefinition> records;
};

// Reads every record the file holds; nothing, with the reason, for a file
// that is not whole. A ".nu2" of version 7 or later must also pass its
// record and file checksums.
std::optional<DefinitionFile> ReadDefinitionFile(const std::string& path, bool nu2, ImportRefusal& refusal) {
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) {
    refusal = ImportRefusal::Unreadable;
    return std::nullopt;
  }
  // Whatever stops the reading from here on is damage.
  refusal = ImportRefusal::Damaged;
  ByteReader r(*bytes);
  DefinitionFile file;
  int32_t version = 0;
  // A version outside 0–99 means the bytes are not of this format at all, not a later program's
  // file.
  if (!r.Get(file.count) || !r.Get(version) || version < 0 || version > kLatestPlausibleVersion) {
    refusal = ImportRefusal::NotExchangeFile;
    return std::nullopt;
  }
  const int recordSize = NudRecordSize(version);
  // NudRecordSize gives 0 above the current version, which marks a later program's file.
  if (recordSize == 0) {
    refusal = ImportRefusal::NewerVersion;
    return std::nullopt;
  }
  if (file.count < 0) return std::nullopt;
  const bool checked = nu2 && version >= 7;
  uint32_t running = 0;
  if (nu2) {
    size_t header = 0;
    // The extra header grows with the version: 4 bytes from 2, 8 more from 7, 8 more from 8, so a
    // version 9 file skips 20 bytes.
    if (version >= 2) header += 4;
    if (version >= 7) header += 8;
    if (version >= 8) header += 8;
    if (!r.Skip(header)) return std::nullopt;
    if (version >= 10) {
      if (r.Remaining() < 2 * kServerAddressSize) return std::nullopt;
      running -= ByteSum(r.Peek(2 * kServerAddressSize).data(), 2 * kServerAddressSize);
      r.Skip(2 * kServerAddressSize);
    }
    int32_t sponsorInterval = 0;
    if (version >= 11 && !r.Get(sponsorInterval)) return std::nullopt;
    if (version >= 13 && !r.Skip(8 + kServerAddressSize)) return std::nullopt;
    // The unscrambled stored sum is added, and the server-address bytes, the sponsor interval and
    // each record's byte sum are subtracted; the file passes only when the total is 0, so the
    // stored sum must equal all of those added together.
    if (checked) {
      uint32_t stored = 0;
      if (!r.Get(stored)) return std::nullopt;
      running += ScrambleChecksum(stored);
      if (version >= 11) running -= static_cast<uint32_t>(sponsorInterval);
    }
  }
  // A checked file puts a 4-byte checksum before each record.
  const size_t entry = static_cast<size_t>(recordSize) + (checked ? 4 : 0);
  const int32_t available = static_cast<int32_t>(std::min<size_t>(r.Remaining() / entry, INT32_MAX));
  const int32_t n = std::clamp(file.count, 0, available);
  // A file cut short is not taken in part.
  if (n != file.count) return std::nullopt;
  file.records.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    uint32_t recordSum = 0;
    if (checked) {
      r.Get(recordSum);
      recordSum = ScrambleChecksum(recordSum);
    }
    std::string_view raw = r.Peek(static_cast<size_t>(recordSize));
    r.Skip(raw.size());
    if (checked) {
      const uint32_t sum = ByteSum(raw.data(), raw.size());
      if (recordSum != sum) return std::nullopt;
      running -= sum;
    }
    file.records.push_back(ConvertRecord(raw.data(), version, i));
  }
  if (checked && running != 0) return std::nullopt;
  refusal = ImportRefusal::None;
  return file;
}

// Bar 0 and any out-of-range bar use the list's CurrentIndex; the others use their own field. A
// reference is returned so callers can assign through it.
int& CurrentDefinitionOf(int bar) {
  if (bar <= 0 || bar >= kBarCount) return NewsList().CurrentIndex;
  return bars()[bar].Definition;
}

// By address, the URL (ignoring case) and the GroupId must both match; by title, only the title
// must. Indexes come in ascending order.
std::vector<int> Matches(TIPlist5& list, const NewsDefinition& record, bool byAddress) {
  std::vector<int> found;
  const std::string url = FieldText(record.Url), title = FieldText(record.Title);
  for (int j = 0; j < list.Count; ++j) {
    const NewsDefinition& d = list.Item(j);
    if (byAddress ? (SjisEqualsIgnoreCase(FieldText(d.Url), url) && d.GroupId == record.GroupId)
                  : SjisEqualsIgnoreCase(FieldText(d.Title), title))
      found.push_back(j);
  }
  return found;
}

// Offers the second of two or more definitions with the record's address (or
// title) for deletion, as long as the user agrees.
void OfferDuplicateDeletion(TIPlist5& list, const NewsDefinition& record, int recordNumber) {
  // The search is repeated after each deletion because DeleteDefinition shifts indexes; address
  // duplicates are handled before title duplicates, and the first match is always kept.
  for (;;) {
    auto same = Matches(list, record, true);
    const char* what = "のＵＲＬがだぶったニュースがあります、削除しますか？（削除しない場合は後で必ず変更してください）";
    if (same.size() < 2) {
      same = Matches(list, record, false);
      what = "のタイトルがだぶったニュースがあります、削除しますか？（削除しない場合は後で必ず変更してください）";
    }
    if (same.size() < 2) return;
    const int j = same[1];
    const NewsDefinition& d = list.Item(j);
    platform::PromptRequest request;
    request.text = "No." + std::to_string(recordNumber) + "&" + std::to_string(j) + FieldText(d.Title) + "(" +
                   FieldText(d.Url) + ") " + SJ(what);
    request.caption = SJ("たぶりニュースの確認");
    request.buttons = platform::PromptButtons::YesNo;
    request.icon = platform::PromptIcon::Warning;
    request.defaultAnswer = platform::PromptAnswer::No;
    if (platform::ShowPrompt(request) != platform::PromptAnswer::Yes) return;
    list.DeleteDefinition(j);
  }
}

// Only texts, encoding and end tag count; flags and dates do not, so a user's own state is not
// reported as a difference.
bool DiffersForCompare(const NewsDefinition& a, const NewsDefinition& b) {
  return std::strcmp(a.Url, b.Url) != 0 || std::strcmp(a.Title, b.Title) != 0 ||
         std::strcmp(a.StartMarker, b.StartMarker) != 0 || std::strcmp(a.EndMarker, b.EndMarker) != 0 ||
         a.Encoding != b.Encoding || a.EndTag != b.EndTag;
}

// Copies the user's flags from `from` into `into`; the two calls below use opposite directions.
void KeepUserFlags(NewsDefinition& into, const NewsDefinition& from) {
  into.HasNew = from.HasNew;
  into.Seen = from.Seen;
  into.ShowInMenu = from.ShowInMenu;
  into.Patrol = from.Patrol;
  into.Favourite = from.Favourite;
}

}  // namespace

// For example, version 4 gives 497 bytes, and anything above the current version gives 0.
int NudRecordSize(int version) {
  if (version < 0 || version > kDefinitionsVersion) return 0;
  if (version <= 2) return 375;
  if (version == 3) return 388;
  if (version <= 5) return 497;
  if (version <= 11) return kShortDefinitionSize;
  return kDefinitionSize;
}

// The previous handler is returned so the caller can put it back.
std::function<void()> SetMenusChangedHandler(std::function<void()> handler) {
  std::function<void()> previous = std::move(MenusChanged());
  MenusChanged() = std::move(handler);
  return previous;
}

void NotifyMenusChanged() {
  if (MenusChanged()) MenusChanged()();
}

// Returns true only in compare mode when the file differs from the list; every other path returns
// false and reports through `outcome`.
bool ImportDefinitions(const std::string& path, int mode, int bar, DefinitionImportResult* outcome) {
  DefinitionImportResult ignored;
  DefinitionImportResult& result = outcome ? *outcome : ignored;
  result = {};
  const std::string ext = LowerExtension(path);
  if (ext != ".nud" && ext != ".nu2") {
    result.refusal = ImportRefusal::NotExchangeFile;
    return false;
  }
  TIPlist5& list = NewsList();
  if (list.Count <= 0) {
    result.refusal = ImportRefusal::NoDefinitions;
    return false;
  }
  auto file = ReadDefinitionFile(path, ext == ".nu2", result.refusal);
  if (!file) return false;
  // In compare mode, a count that differs from the list's is already a difference.
  if (mode == kImportCompare &&
      (file->count != list.Count || static_cast<int>(file->records.size()) != list.Count))
    return true;

  for (int i = 0; i < static_cast<int>(file->records.size()); ++i) {
    NewsDefinition record = file->records[static_cast<size_t>(i)];
    // Duplicates are offered for deletion before matching, so the match is found in the list as it
    // stands afterwards.
    if (mode != kImportCompare) OfferDuplicateDeletion(list, record, i);
    int match = -1;
    if (auto byAddress = Matches(list, record, true); !byAddress.empty())
      match = byAddress.front();
    else if (auto byTitle = Matches(list, record, false); !byTitle.empty())
      match = byTitle.front();

    if (mode == kImportCompare) {
      // A board record counts only when the list's definition at the same position is in the board
      // group.
      if (record.Category == kCategoryBoard && (i >= list.Count || list.Item(i).GroupId != kBoardGroupId)) continue;
      if (match < 0 || DiffersForCompare(list.Item(match), record)) return true;
      continue;
    }
    // In keep-flags mode, sponsor records are ignored.
    if (mode == kImportKeepFlags && record.Sponsor) continue;
    // An address without ':' has no scheme and is skipped.
    if (!std::strchr(record.Url, ':')) {
      ++result.skipped;
      continue;
    }

    if (match < 0) {
      // A new record marked withdrawn is not added.
      if (record.Withdrawn || record.WithdrawnOnImport) {
        ++result.skipped;
        continue;
      }
      record.LastModified = 0;
      record.HasNew = 0;
      record.Seen = 0;
      // The bar ends up on the last record added.
      CurrentDefinitionOf(bar) = list.Append(record);
      ++result.added;
    } else if (mode == kImportUser) {
      NewsDefinition& existing = list.Item(match);
      if (record.Sponsor && !existing.Sponsor) {
        ++result.skipped;
        continue;
      }
      KeepUserFlags(record, existing);
      record.LastModified = 0;
      existing = record;
      ++result.replaced;
    } else {
      KeepUserFlags(list.Item(match), record);
      for (int b = 0; b < kBarCount; ++b) {
        int& current = CurrentDefinitionOf(b);
        if (current != i) continue;
        current = match;
        if (bars()[b].DefinitionName.empty()) bars()[b].DefinitionName = FieldText(list.Item(match).Title);
      }
    }
  }
  if (mode == kImportCompare) return false;

  // The index is not advanced after a deletion, because the next definition moves into the same
  // place.
  for (int i = 0; i < list.Count;) {
    const NewsDefinition& d = list.Item(i);
    if (d.Withdrawn || d.WithdrawnOnImport)
      list.DeleteDefinition(i);
    else
      ++i;
  }
  const std::string saved = platform::JoinPath(app().DataFolder, "NewsUrl.USR");
  result.saved = list.SaveDefinitions(saved);
  // The backup is copied only from a file that was saved.
  if (result.saved) CopyToBackup(saved, platform::JoinPath(app().DataFolder, "NewsBak.NU2"));
  for (int i = 0; i < list.Count; ++i) list.Item(i).MenuDirty = 1;
  if (MenusChanged()) MenusChanged()();
  return false;
}

bool ExportDefinitions(const std::string& path, const std::vector<int>& indexes) {
  TIPlist5& list = NewsList();
  std::vector<int> chosen;
  for (int index : indexes)
    if (index >= 0 && index < list.Count) chosen.push_back(index);
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  ByteWriter w;
  w.Put<int32_t>(static_cast<int32_t>(chosen.size()));
  w.Put<int32_t>(kExportVersion);
  for (int index : chosen) w.Put(list.Item(index));
  return platform::WriteFileAtomically(path, w.Bytes());
}

ColourImportResult ImportColours(const std::string& path, int bar) {
  TIPlist6& list = ColourList();
  ColourImportResult result = list.ImportColourSets(path);
  // With nothing imported, no bar changes and nothing is saved.
  if (result.imported == 0) return result;
  // The bar, or bar 0 when out of range, takes the last imported set by index and by name.
  if (bar < 0 || bar >= kBarCount) bar = 0;
  bars()[bar].ColourSet = result.lastIndex;
  bars()[bar].ColourSetName = FieldText(list.Item(result.lastIndex).Name);
  result.saved = list.SaveColourSets(platform::JoinPath(app().DataFolder, "NewsCol.USR"));
  return result;
}

namespace {

// The file name after the last '/', in Japanese corner brackets, in Shift_JIS.
std::string FileNameText(const std::string& path) {
  const size_t slash = path.rfind('/');
  return SJ("「") + platform::Utf8ToSjis(slash == std::string::npos ? path : path.substr(slash + 1)) + SJ("」");
}

std::string Count(int n) { return std::to_string(n) + SJ(" 件"); }

// `what`: what the file holds ("ニュース定義" or "色設定").
std::string RefusalText(const std::string& path, ImportRefusal refusal, const char* what, const char* kind) {
  const std::string name = FileNameText(path);
  std::string why;
  switch (refusal) {
    case ImportRefusal::None: return {};
    case ImportRefusal::NotExchangeFile: why = name + SJ("は") + SJ(kind) + SJ("ではありません。"); break;
    case ImportRefusal::Unreadable: why = name + SJ("を読み込めません（ファイルがないか、読む権限がありません）。"); break;
    case ImportRefusal::Damaged: why = name + SJ("は壊れています（途中で切れているか、内容が合いません）。"); break;
    case ImportRefusal::NewerVersion:
      why = name + SJ("は新しい版の Lumetra で作られたファイルのため、この版では読めません。");
      break;
    case ImportRefusal::NoDefinitions:
      why = SJ("ニュース定義の一覧が読み込まれていないため、") + name + SJ("を取り込めません。");
      break;
  }
  return why + SJ("何も取り込まず、") + SJ(what) + SJ("の一覧は変わっていません。");
}

std::string TakenText(const std::string& path, const char* what, int taken, int added, int replaced, int skipped,
                      bool saved, const char* listFile) {
  const std::string name = FileNameText(path);
  std::string text;
  // An empty file and a file whose records were all skipped get different sentences.
  if (taken == 0)
    text = skipped == 0 ? name + SJ("には") + SJ(what) + SJ("が入っていませんでした。")
                        : name + SJ("には取り込める") + SJ(what) + SJ("がありませんでした。");
  else
    text = name + SJ("から") + SJ(what) + SJ("を ") + Count(taken) + SJ("取り込みました（追加 ") + Count(added) +
           SJ("、置き換え ") + Count(replaced) + SJ("）。");
  if (skipped > 0) text += SJ("\n取り込めないもの ") + Count(skipped) + SJ("は飛ばしました。");
  if (taken > 0 && !saved)
    text += SJ("\nただし「") + listFile + SJ("」を保存できませんでした。取り込んだ内容は覚えておき、次に保存するときに"
                                           "もう一度保存します。");
  return text;
}

}  // namespace

std::string DefinitionImportText(const std::string& path, const DefinitionImportResult& result) {
  if (result.refusal != ImportRefusal::None)
    return RefusalText(path, result.refusal, "ニュース定義", "ニュース定義ファイル（.NUD、.NU2）");
  // The total taken is added plus replaced.
  return TakenText(path, "ニュース定義", result.added + result.replaced, result.added, result.replaced,
                   result.skipped, result.saved, "NewsUrl.USR");
}

std::string ColourImportText(const std::string& path, const ColourImportResult& result) {
  if (result.refusal != ImportRefusal::None)
    return RefusalText(path, result.refusal, "色設定", "色設定ファイル（.NCD、.NC2）");
  // `imported` includes replaced sets, so 5 imported with 2 replaced reports 3 added.
  return TakenText(path, "色設定", result.imported, result.imported - result.replaced, result.replaced,
                   result.skipped, result.saved, "NewsCol.USR");
}

std::string ExportText(const std::string& path, const char* what, int count) {
  // The full path follows on its own line.
  return SJ(what) + SJ("を ") + Count(count) + FileNameText(path) + SJ("に書き出しました。\n") +
         platform::Utf8ToSjis(path);
}

}  // namespace lumetra
