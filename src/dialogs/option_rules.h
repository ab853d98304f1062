#pragma once
// The plain side of the options dialog "ｵﾌﾟｼｮﾝ設定": its tree of pages, the
// number fields with their ranges, and the sliders whose positions are not
// the stored numbers (speech speed and volume by back-end, the dodging
// sensitivity). The dialog (option_set_ui.h) only calls these.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace lumetra {

// The pages in page-control order.
enum class OptionPage {
  General = 0, Sound = 1, Log = 2, Mail = 3, Accounts = 4, InternetAssist = 5, Connection = 6, Icons = 7,
  Headlines = 8, Clock = 9, Placement = 10, Browsers = 11, Popup = 12, Boards = 13,
};
inline constexpr int kOptionPageCount = 14;

// A node of the tree: its caption (UTF-8) and page; group nodes show page 0.
struct OptionTreeNode {
  const char* caption;
  int page;  // -1: a group node
  std::vector<OptionTreeNode> children;
};
const std::vector<OptionTreeNode>& OptionTree();
// The page a node selects (group nodes: page 0).
inline int PageOfNode(const OptionTreeNode& node) { return node.page < 0 ? 0 : node.page; }
// The heading shown over a page (UTF-8).
const char* OptionPageTitle(int page);

// A number field: the value when the text is a whole number (blanks around
// it allowed) inside [lo, hi]; nothing otherwise, and the old value stays.
struct NumberRange {
  int lo;
  int hi;
};
std::optional<int> NumberInRange(std::string_view text, NumberRange range);

namespace option_ranges {
inline constexpr NumberRange kMailInterval{1, 60};
inline constexpr NumberRange kPatrolInterval{1, 320};
inline constexpr NumberRange kHistory{10, 500};
inline constexpr NumberRange kPort{1, 65535};
inline constexpr NumberRange kSeconds{0, 3600};
inline constexpr NumberRange kColumnChars{0, 1000};
inline constexpr NumberRange kBannerHeight{1, 4096};
inline constexpr NumberRange kDialSeconds{0, 3600};
inline constexpr NumberRange kDialRetries{0, 999};
inline constexpr NumberRange kPopupFontSize{1, 100};
inline constexpr NumberRange kPopupWidth{40, 1600};
inline constexpr NumberRange kPopupLines{1, 100};
inline constexpr NumberRange kPopupWait{0, 10000};
inline constexpr NumberRange kBoardDays{0, 365};
inline constexpr NumberRange kMailFontSize{6, 72};
}  // namespace option_ranges

// The speech back-end the sound page edits: "(Softalk)", "(棒読みちゃん)",
// or neither (the speaking character).
enum class VoiceBackend { Agent, Softalk, Bouyomi };
VoiceBackend VoiceBackendOf(bool softalk, bool bouyomi);

struct SliderRange {
  int lo;
  int hi;
};
// "スピード": the slider's range and position for the back-end, and the
// stored speed a position gives (agent × 25, Softalk × 2, BouyomiChan as is).
SliderRange SpeedSliderRange(VoiceBackend backend);
int SpeedSliderPosition(const Settings& s, VoiceBackend backend);
void StoreSpeedSlider(Settings& s, VoiceBackend backend, int position);
// "音量": Softalk and BouyomiChan only (the agent has none).
SliderRange VolumeSliderRange();
int VolumeSliderPosition(const Settings& s, VoiceBackend backend);
void StoreVolumeSlider(Settings& s, VoiceBackend backend, int position);
// The file the character field shows for the back-end.
std::string& VoiceFile(Settings& s, VoiceBackend backend);
// "声色": 0 "女性1" ... 5 "中性"; any other stored value selects "女性1".
int VoiceTypeButton(int stored);

// "感度" (鈍感-敏感, 0-10): "AutoMoveLimit" = 10 − position.
int AutoMoveSliderPosition(int limit);
int AutoMoveLimitFor(int position);

}  // namespace lumetra
