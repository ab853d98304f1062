/*
 * Splits a received distribution page into section files in the data folder and, once the closing
 * marker is seen, decodes the base64 parts and imports the embedded definition set.
 * ProcessAnnouncementFile reads the page line by line as a small state machine. Header lines set
 * server addresses in NewsList() and open the output file for a following text or encoded section,
 * whose lines are copied until its end marker. DecodeBase64File then turns the .b64 files written
 * on the way into the rich text and the definition set file. The two flags below are shared: a
 * call is refused while another runs or while the announcement window is open.
 */
#include "retrieval/announcement_file.h"

#include <cstdio>
#include <optional>
#include <memory>
#include <string_view>

#include "core/data_files.h"
#include "definitions/default_set.h"
#include "definitions/definition_exchange.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "retrieval/http_check.h"

namespace lumetra {
namespace {

// Set for the length of one ProcessAnnouncementFile call and cleared by its Release guard on every
// return path.
bool g_busy = false;
// Changed only through SetAnnouncementWindowOpen; while true, ProcessAnnouncementFile answers Busy
// without touching any file.
bool g_windowOpen = false;

// Deleter that closes the stream when a File is destroyed, reset or reassigned; the null handle
// from a failed fopen is skipped.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Binary mode, so the "\r\n" written after each copied line lands unchanged; an existing file is
// truncated, and a null File comes back when it cannot be opened.
File OpenForWriting(const std::string& path) { return File(std::fopen(path.c_str(), "wb")); }

// The rest of the line after `marker`, trimmed and cut to an address field.
std::string AddressAfter(std::string_view line, size_t at, size_t markerLength) {
  // The 12 every caller passes is the length of "NewsServer1:", "NewsServer2:" and "BoardServer:",
  // so "xNewsServer1:  host/p " with at = 1 gives "host/p".
  std::string value(platform::TrimBlanks(line.substr(at + markerLength)));
  // A longer address is cut to one byte short of kServerAddressSize, not refused.
  if (value.size() > kServerAddressSize - 1) value.resize(kServerAddressSize - 1);
  return value;
}

// Standard base64 alphabet to its 6-bit value; -1 for anything else, which the decoder treats as
// an error ('=' is handled by the caller).
int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Header reads marker lines; Text copies lines until "End:"; Encoded copies base64 lines until an
// "All End" marker.
enum class Section { Header, Text, Encoded };

}  // namespace

void SetAnnouncementWindowOpen(bool open) { g_windowOpen = open; }
bool AnnouncementWindowOpen() { return g_windowOpen; }

// Decodes four characters at a time, each group giving one to three bytes by its padding: "TWE="
// is 19, 22, 4, pad, whose 24 bits give 'M' (77) and 'a' (97) and no third byte.
bool DecodeBase64File(const std::string& source, const std::string& target, int64_t maxBytes) {
  std::optional<std::string> text = platform::ReadWholeFile(source);
  File out = OpenForWriting(target);
  // The target is opened before this check, so it is created empty even when the source cannot be
  // read.
  if (!text || !out) return false;
  std::string decoded;
  int group[4];
  int filled = 0;
  bool ok = true;
  for (unsigned char c : *text) {
    if (c == '\r' || c == '\n') continue;
    // -2 marks padding so the group check can tell '=' apart from an invalid character.
    int v = c == '=' ? -2 : Base64Value(c);
    if (v == -1) {
      ok = false;
      break;
    }
    group[filled++] = v;
    if (filled < 4) continue;
    filled = 0;
    // Padding only at the end of a group: "xx==" or "xxx=".
    if (group[0] < 0 || group[1] < 0 || (group[2] < 0 && group[3] >= 0)) {
      ok = false;
      break;
    }
    // Padding positions count as zero bits.
    const uint32_t bits = (static_cast<uint32_t>(group[0]) << 18) | (static_cast<uint32_t>(group[1]) << 12) |
                          (static_cast<uint32_t>(group[2] < 0 ? 0 : group[2]) << 6) |
                          static_cast<uint32_t>(group[3] < 0 ? 0 : group[3]);
    decoded.push_back(static_cast<char>(bits >> 16));
    if (group[2] >= 0) decoded.push_back(static_cast<char>(bits >> 8));
    if (group[2] >= 0 && group[3] >= 0) decoded.push_back(static_cast<char>(bits));
    // Checked after each group, so decoding stops at most three bytes past maxBytes.
    if (static_cast<int64_t>(decoded.size()) > maxBytes) {
      ok = false;
      break;
    }
  }
  // One to three leftover characters mean the input ended inside a group.
  if (filled != 0) ok = false;
  // Written even when ok is false, so a failed decode leaves its partial output in the target.
  std::fwrite(decoded.data(), 1, decoded.size(), out.get());
  // A failed flush counts as failure too.
  return std::fflush(out.get()) == 0 && ok;
}

AnnouncementResult ProcessAnnouncementFile(const std::string& folder, double latestDate) {
  // Starts as NothingUpdated and becomes Installed only once "All End2:" is reached.
  AnnouncementResult result;
  if (g_busy || g_windowOpen) {
    result.outcome = AnnouncementOutcome::Busy;
    return result;
  }
  g_busy = true;
  struct Release {
    ~Release() { g_busy = false; }
  } release;
  auto path = [&](const char* name) { return platform::JoinPath(folder, name); };
  // Removed first so the previous announcement's text and rich base64 do not outlive a page that
  // lacks them.
  platform::RemoveFile(path(kAnnouncementText));
  platform::RemoveFile(path(kAnnouncementRich64));

  // A missing or unreadable page reads as an empty one.
  const std::string page = platform::ReadWholeFile(path(kDefinitionSetPage)).value_or(std::string());
  // Header lines write the server fields straight into this shared list, which is saved at the
  // end.
  TIPlist5& list = NewsList();
  Section section = Section::Header;
  File out;
  bool finished = false;
  std::string_view rest = page;
  // At most kMaxAnnouncementLines lines; the loop also ends with the page or at "All End2:".
  for (int read = 0; read < kMaxAnnouncementLines && !rest.empty() && !finished; ++read) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without '\n' is taken whole and leaves nothing to read.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Copies the current line to the open section file with a CRLF end; does nothing when no file
    // is open, as after "All End:" or a failed open.
    auto write = [&] {
      if (!out) return;
      std::fwrite(line.data(), 1, line.size(), out.get());
      std::fputs("\r\n", out.get());
    };
    switch (section) {
      case Section::Header: {
        size_t at;
        // All three address markers are tried on every header line before the section markers, so
        // one line may set an address and also open a section.
        if ((at = line.find("NewsServer1:")) != std::string_view::npos) list.PrimaryServer = AddressAfter(line, at, 12);
        if ((at = line.find("NewsServer2:")) != std::string_view::npos) list.SecondaryServer = AddressAfter(line, at, 12);
        if ((at = line.find("BoardServer:")) != std::string_view::npos) list.BoardMenuUrl = AddressAfter(line, at, 12);
        if (line.find("Infomation:") != std::string_view::npos) {
          out = OpenForWriting(path(kAnnouncementText));
          section = Section::Text;
        } else if (line.find("Infomation News:") != std::string_view::npos) {
          out = OpenForWriting(path(kAnnouncementNews));
          section = Section::Text;
        } else if (line.find("NewsUrl:") != std::string_view::npos) {
          platform::RemoveFile(path(kDefinitionSet64));
          out = OpenForWriting(path(kDefinitionSet64));
          section = Section::Encoded;
        }
        // Checked after every header line, so an empty or blank board address always falls back to
        // kDefaultBoardMenuUrl.
        if (platform::TrimBlanks(list.BoardMenuUrl).empty()) list.BoardMenuUrl = kDefaultBoardMenuUrl;
        break;
      }
      case Section::Text:
        // Any line holding "End:" anywhere, "All End:" included, closes the text section.
        if (line.find("End:") != std::string_view::npos) {
          out.reset();
          section = Section::Header;
        } else {
          write();
        }
        break;
      case Section::Encoded:
        // The encoded section starts in the definition set's base64 file; from here on its lines
        // go to the rich text's base64 file instead.
        if (line.find("Infomation2:") != std::string_view::npos) {
          platform::RemoveFile(path(kAnnouncementRich64));
          out = OpenForWriting(path(kAnnouncementRich64));
        } else if (line.find("All End:") != std::string_view::npos) {
          out.reset();  // lines up to the next section have nowhere to go
        } else if (line.find("All End2:") != std::string_view::npos) {
          finished = true;
        } else {
          write();
        }
        break;
    }
  }
  // The last section file is closed so its data is flushed before the decoding below reads it.
  out.reset();
  // Without "All End2:" the result stays NothingUpdated and the section files written so far are
  // kept.
  if (!finished) return result;

  result.outcome = AnnouncementOutcome::Installed;
  // The old decoded files go first, so a failed decode below never leaves a previous set or rich
  // text in their place.
  platform::RemoveFile(path(kDefinitionSetFile));
  platform::RemoveFile(path(kAnnouncementRich));
  if (platform::FileExists(path(kAnnouncementRich64)) &&
      !DecodeBase64File(path(kAnnouncementRich64), path(kAnnouncementRich)))
    platform::RemoveFile(path(kAnnouncementRich));  // the plain text is shown instead
  bool setDecoded = false;
  if (platform::FileExists(path(kDefinitionSet64))) {
    setDecoded = DecodeBase64File(path(kDefinitionSet64), path(kDefinitionSetFile));
    // A set cut short is never imported in part.
    if (!setDecoded) {
      platform::RemoveFile(path(kDefinitionSetFile));
      result.setDamaged = true;
    }
  }
  // A block that decodes to no bytes at all counts as no set, not as a damaged one.
  if (setDecoded && platform::ReadWholeFile(path(kDefinitionSetFile)).value_or(std::string()).empty()) {
    platform::RemoveFile(path(kDefinitionSetFile));  // an empty block: no set came
    setDecoded = false;
  }
  if (setDecoded) {
    // A set that decodes but does not load is reported as damaged and not imported.
    if (TIPlist5::FileLoads(path(kDefinitionSetFile))) {
      ImportDefinitions(path(kDefinitionSetFile), kImportUser);
      result.setImported = true;
    } else {
      result.setDamaged = true;
    }
  }
  const std::string file = path(kDefinitionsFile);
  // The list is saved only when the data file is not refused and the list is not empty; the backup
  // follows only a successful save.
  if (!DataFileRefused(file) && list.Count > 0 && list.SaveDefinitions(file))
    CopyToBackup(file, path(kDefinitionsBackupFile));
  // The installed set's date moves on only with a set that came in whole,
  // or with a page that carried none: a damaged set is fetched again.
  if (!result.setDamaged) list.SetDate = latestDate;
  return result;
}

}  // namespace lumetra
