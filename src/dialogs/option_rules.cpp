/*
 * Plain helpers behind the options dialog: the page tree and titles, parsing of number fields, and
 * conversions between slider positions and the stored speech and dodging settings. Nothing here
 * keeps state beyond the static tree and title table. The dialog reads positions from a Settings
 * object and writes them back through the Store functions, which clamp the position first.
 */
#include "dialogs/option_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lumetra {

// Built once, on first use; the order here is the tree's order, not page order.
const std::vector<OptionTreeNode>& OptionTree() {
  static const std::vector<OptionTreeNode> tree = {
      {"一般機能",
       -1,
       {{"全般", 0, {}},
        {"音設定", 1, {}},
        {"接続", 6, {}},
        {"メール機能", 3, {}},
        {"アカウント設定", 4, {}},
        {"ヘッドラインニュース", 8, {{"ウィンドウの配置", 10, {}}}},
        {"時刻合わせ", 9, {}},
        {"ログ機能", 2, {}},
        {"ブラウザ設定", 11, {}},
        {"先読みポップアップ", 12, {}},
        {"２ちゃんねる", 13, {}}}},
      {"拡張機能", -1, {{"インターネットアシスト機能", 5, {}}}},
      {"エキスパート", -1, {{"アイコン", 7, {}}}},
  };
  return tree;
}

const char* OptionPageTitle(int page) {
  static const char* const titles[kOptionPageCount] = {
      "一般設定全般", "音設定",       "送受信ログ設定",   "メール設定", "メールアカウント",
      "インターネットアシスト", "接続", "アイコン",       "ヘッドラインニュース", "時刻合わせ",
      "ウィンドウの配置", "ブラウザ設定", "先読みポップアップ", "２ちゃんねる"};
  // Any page outside 0..13 gets the first title.
  return page >= 0 && page < kOptionPageCount ? titles[page] : titles[0];
}

std::optional<int> NumberInRange(std::string_view text, NumberRange range) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long long value = 0;
  // Parsing into long long means a number past int's range is refused by the range test rather
  // than wrapping. For example, " +42 " in 1..60 gives 42, while "12a" fails because parsing stops
  // before the end.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < range.lo || value > range.hi) return std::nullopt;
  return static_cast<int>(value);
}

VoiceBackend VoiceBackendOf(bool softalk, bool bouyomi) {
  // Softalk wins when both boxes are set.
  if (softalk) return VoiceBackend::Softalk;
  if (bouyomi) return VoiceBackend::Bouyomi;
  return VoiceBackend::Agent;
}

SliderRange SpeedSliderRange(VoiceBackend backend) {
  switch (backend) {
    case VoiceBackend::Agent: return {1, 10};      // 25 ... 250
    case VoiceBackend::Softalk: return {1, 150};   // 2 ... 300
    case VoiceBackend::Bouyomi: return {50, 300};  // as the program takes it
  }
  return {1, 10};
}

int SpeedSliderPosition(const Settings& s, VoiceBackend backend) {
  const SliderRange r = SpeedSliderRange(backend);
  int position = 0;
  switch (backend) {
    // Division truncates: a stored 130 gives position 5, which stores back as 125. A stored 0 is
    // clamped up to position 1.
    case VoiceBackend::Agent: position = s.VoiceCharactorSpeed / 25; break;
    case VoiceBackend::Softalk: position = s.VoiceCharactorSpeed2 / 2; break;
    case VoiceBackend::Bouyomi: position = s.VoiceCharactorSpeed3; break;
  }
  return std::clamp(position, r.lo, r.hi);
}

void StoreSpeedSlider(Settings& s, VoiceBackend backend, int position) {
  const SliderRange r = SpeedSliderRange(backend);
  position = std::clamp(position, r.lo, r.hi);
  switch (backend) {
    case VoiceBackend::Agent: s.VoiceCharactorSpeed = position * 25; break;
    case VoiceBackend::Softalk: s.VoiceCharactorSpeed2 = position * 2; break;
    case VoiceBackend::Bouyomi: s.VoiceCharactorSpeed3 = position; break;
  }
}

SliderRange VolumeSliderRange() { return {0, 100}; }

int VolumeSliderPosition(const Settings& s, VoiceBackend backend) {
  // Any back-end other than BouyomiChan reads the Softalk volume.
  const int volume = backend == VoiceBackend::Bouyomi ? s.VoiceCharactorVolume3 : s.VoiceCharactorVolume2;
  return std::clamp(volume, VolumeSliderRange().lo, VolumeSliderRange().hi);
}

void StoreVolumeSlider(Settings& s, VoiceBackend backend, int position) {
  position = std::clamp(position, VolumeSliderRange().lo, VolumeSliderRange().hi);
  // The agent stores no volume.
  if (backend == VoiceBackend::Softalk) s.VoiceCharactorVolume2 = position;
  if (backend == VoiceBackend::Bouyomi) s.VoiceCharactorVolume3 = position;
}

std::string& VoiceFile(Settings& s, VoiceBackend backend) {
  switch (backend) {
    case VoiceBackend::Softalk: return s.VoiceSoftalkLocation;
    case VoiceBackend::Bouyomi: return s.VoiceBouyomiLocation;
    case VoiceBackend::Agent: break;
  }
  return s.VoiceCharactorName;
}

int VoiceTypeButton(int stored) { return stored >= 0 && stored <= 5 ? stored : 0; }

// A limit outside 0..10 does not survive a round trip: 12 shows at position 0, which stores 10.
int AutoMoveSliderPosition(int limit) { return std::clamp(10 - limit, 0, 10); }
int AutoMoveLimitFor(int position) { return 10 - std::clamp(position, 0, 10); }

}  // namespace lumetra
