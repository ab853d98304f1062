#pragma once
// Headline text made ready for speaking: dates and times into words, the
// "being updated" text, and the clean-ups each speech back-end needs. Texts
// are program text (Shift_JIS); nothing here cuts a double-byte character.
#include <chrono>
#include <string>
#include <string_view>

namespace lumetra {

// Every date "YY.MM.DD" (year 2000 + YY, month 1-12, day 1-31) becomes
// "おととい", "きのう", "今日", "あした" or "あさって" when it lies two days
// either side of `today`, else month "月" day "日"; every time "HH:MM" (hour
// below 24, minute below 60) becomes hour "時" minute "分". Numbers are
// written without leading zeros. A date or time that is part of a longer run
// of digits ("2026.01.05", "123:45") is left as it stands.
std::string SpeechDateWords(std::string_view text, std::chrono::year_month_day today);

// Spoken instead of a headline while the bar's news is being fetched.
std::string UpdatingText();

// The text without any "★" (the ticker's headline mark).
std::string WithoutStars(std::string_view text);

// The text the speaking character says: "＜" and "＞" removed, "ADSL",
// "USA", "yen" and "…" replaced by their readings, and the headline's
// leading mark and blanks dropped. Empty when nothing is left to say.
std::string CharacterText(std::string_view text);

// Full-width katakana become hiragana (where code page 932 has the
// hiragana); the result is cut to `maxBytes`.
std::string ToHiragana(std::string_view text, size_t maxBytes = 1024);

// Blanks (ASCII and the full-width space) trimmed at both ends.
std::string TrimWideBlanks(std::string_view text);

}  // namespace lumetra
