#pragma once
// ProcessAnnouncementFile: the distribution page received in "newsurl.dat"
// carries new server addresses, an announcement text (plain, and rich text
// in base64), announcement news lines and, optionally, a whole definition
// set in base64. Its sections go to their files in the data folder; at
// "All End2:" the embedded set is imported (the user's choices kept), the
// list saved and backed up, and the installed set's date advanced. The
// caller then opens the announcement window and refreshes bar 0.
#include <cstdint>
#include <string>

namespace lumetra {

inline constexpr char kAnnouncementText[] = "Information.txt";
inline constexpr char kAnnouncementRich64[] = "Information.b64";
inline constexpr char kAnnouncementRich[] = "Information.rtf";
inline constexpr char kAnnouncementNews[] = "InformationNews.txt";
inline constexpr char kDefinitionSet64[] = "newsurl.b64";
inline constexpr char kDefinitionSetFile[] = "NewsUrl.nu2";

inline constexpr int kMaxAnnouncementLines = 20000;
// A decoded file beyond this is refused: far more than any definition set
// (some 20000 records) or announcement needs.
inline constexpr int64_t kMaxDecodedBytes = 16ll << 20;

enum class AnnouncementOutcome {
  Busy,            // already running, or the announcement window is open
  Installed,       // "All End2:" reached: open the window, refresh bar 0
  NothingUpdated,  // no "All End2:": bar 0 says nothing was updated (1026)
};

struct AnnouncementResult {
  AnnouncementOutcome outcome = AnnouncementOutcome::NothingUpdated;
  bool setImported = false;  // an embedded definition set decoded whole and was imported
  bool setDamaged = false;   // an embedded set whose base64 or checksums did not come out
};

// `latestDate`: the "Latest:" date of the received page (THttpCheck::LatestDate).
AnnouncementResult ProcessAnnouncementFile(const std::string& dataFolder, double latestDate);

// The announcement window is open: a further page waits until it closes.
void SetAnnouncementWindowOpen(bool open);
bool AnnouncementWindowOpen();

// Base64 (RFC 2045 alphabet, "=" padding; CR and LF skipped) from `source`
// into `target`. Stops at the first other character, keeping what it wrote,
// and fails then; fails too beyond `maxBytes`. Succeeds when the source ends
// at a group boundary.
bool DecodeBase64File(const std::string& source, const std::string& target, int64_t maxBytes = kMaxDecodedBytes);

}  // namespace lumetra
