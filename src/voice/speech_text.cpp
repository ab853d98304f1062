#include "voice/speech_text.h"

#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

using platform::IsSjisLeadByte;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(std::string_view s, size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// "YY.MM.DD" at `at`, not glued to other digits. Digits never occur as the
// second byte of a double-byte character, so the neighbours can be tested
// byte-wise.
bool DateAt(std::string_view s, size_t at) {
  if (at + 8 > s.size()) return false;
  for (size_t k : {0, 1, 3, 4, 6, 7})
    if (!IsDigit(s[at + k])) return false;
  if (s[at + 2] != '.' || s[at + 5] != '.') return false;
  if (at > 0 && IsDigit(s[at - 1])) return false;
  if (at + 8 < s.size() && IsDigit(s[at + 8])) return false;
  return true;
}

bool TimeAt(std::string_view s, size_t at) {
  if (at + 5 > s.size()) return false;
  if (!IsDigit(s[at]) || !IsDigit(s[at + 1]) || s[at + 2] != ':' || !IsDigit(s[at + 3]) || !IsDigit(s[at + 4]))
    return false;
  if (at > 0 && IsDigit(s[at - 1])) return false;
  if (at + 5 < s.size() && IsDigit(s[at + 5])) return false;
  return true;
}

std::string DateWords(int year, int month, int day, std::chrono::year_month_day today) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // A date the calendar lacks (2月30日) is still read out, never as a
  // neighbour of today.
  if (date.ok() && today.ok()) {
    static const char* const kNear[] = {"おととい", "きのう", "今日", "あした", "あさって"};
    const auto diff = (sys_days(date) - sys_days(today)).count();
    if (diff >= -2 && diff <= 2) return SJ(kNear[diff + 2]);
  }
  return std::to_string(month) + SJ("月") + std::to_string(day) + SJ("日");
}

// One pass over the characters; `match` says how many bytes a match at a
// position takes (0 for none) and appends its words.
template <typename Match>
std::string ReplaceEach(std::string_view s, Match match) {
  std::string out;
  out.reserve(s.size() + 16);
  size_t i = 0;
  while (i < s.size()) {
    if (size_t used = match(s, i, out)) {
      i += used;
      continue;
    }
    const size_t step = IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    out.append(s.substr(i, step));
    i += step;
  }
  return out;
}

std::string ReplaceAll(std::string_view s, const std::string& from, const std::string& to) {
  return ReplaceEach(s, [&](std::string_view t, size_t at, std::string& out) -> size_t {
    if (t.compare(at, from.size(), from) != 0) return 0;
    out += to;
    return from.size();
  });
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string SpeechDateWords(std::string_view text, std::chrono::year_month_day today) {
  std::string dated = ReplaceEach(text, [&](std::string_view s, size_t at, std::string& out) -> size_t {
    if (!DateAt(s, at)) return 0;
    const int month = TwoDigits(s, at + 3), day = TwoDigits(s, at + 6);
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    out += DateWords(2000 + TwoDigits(s, at), month, day, today);
    return 8;
  });
  return ReplaceEach(dated, [](std::string_view s, size_t at, std::string& out) -> size_t {
    if (!TimeAt(s, at)) return 0;
    const int hour = TwoDigits(s, at), minute = TwoDigits(s, at + 3);
    if (hour >= 24 || minute >= 60) return 0;
    out += std::to_string(hour) + SJ("時") + std::to_string(minute) + SJ("分");
    return 5;
  });
}

std::string UpdatingText() { return std::string(12, ' ') + SJ("ニュースの更新中です、しばらくお待ちください。"); }

std::string WithoutStars(std::string_view text) { return ReplaceAll(text, SJ("★"), ""); }

std::string TrimWideBlanks(std::string_view text) {
  const std::string wide = SJ("　");
  size_t begin = 0, end = text.size();
  for (;;) {
    if (begin < end && text[begin] == ' ') {
      ++begin;
    } else if (StartsWith(text.substr(begin, end - begin), wide)) {
      begin += wide.size();
    } else {
      break;
    }
  }
  // From the end only whole characters may go: find the last character that
  // is not a blank by walking forward.
  size_t keep = begin, i = begin;
  while (i < end) {
    const size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < end ? 2 : 1;
    const std::string_view ch = text.substr(i, step);
    if (ch != " " && ch != wide) keep = i + step;
    i += step;
  }
  return std::string(text.substr(begin, keep - begin));
}

std::string CharacterText(std::string_view text) {
  std::string t = ReplaceAll(text, SJ("＜"), "");
  t = ReplaceAll(t, SJ("＞"), "");
  t = ReplaceAll(t, "ADSL", SJ("エーディエスエル"));
  t = ReplaceAll(t, "USA", SJ("ユーエスエー"));
  t = ReplaceAll(t, "yen", SJ("円"));
  t = ReplaceAll(t, SJ("…"), SJ("　"));
  // Two bytes or less is no headline (a lone mark).
  if (TrimWideBlanks(t).empty() || t.size() <= 2) return {};
  std::string_view rest = t;
  const std::string star = SJ("★");
  if (StartsWith(rest, star)) rest.remove_prefix(star.size());
  return TrimWideBlanks(rest);
}

std::string ToHiragana(std::string_view text, size_t maxBytes) {
  std::string out(text.substr(0, platform::SjisPrefixLength(text, maxBytes)));
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(out[i]);
    if (!IsSjisLeadByte(lead)) continue;
    const unsigned char trail = static_cast<unsigned char>(out[i + 1]);
    if (lead == 0x83 && trail >= 0x40 && trail <= 0x93) {
      // ァ (83 40) .. ミ (83 7E) and ム (83 80) .. ン (83 93) sit in the same
      // order as ぁ (82 9F) .. ん (82 F1); 83 7F is unused. ヴ, ヵ and ヶ
      // have no hiragana in code page 932 and stay.
      const int cell = trail < 0x7F ? trail - 0x40 : trail - 0x41;
      out[i] = static_cast<char>(0x82);
      out[i + 1] = static_cast<char>(0x9F + cell);
    }
    ++i;
  }
  return out;
}

}  // namespace lumetra
