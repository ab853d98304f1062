#include "voice/speech_text.h"

#include <gtest/gtest.h>

#include "platform/sjis_text.h"

namespace lumetra {
namespace {

using namespace std::chrono;

std::string U(const std::string& sjis) { return platform::SjisToUtf8(sjis); }

struct DateCase {
  const char* text;  // UTF-8
  year_month_day today;
  const char* spoken;
};

class DateWords : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateWords, AreSpokenAsTheyRelateToToday) {
  const DateCase& c = GetParam();
  EXPECT_EQ(U(SpeechDateWords(SJ(c.text), c.today)), c.spoken) << c.text;
}

constexpr year_month_day kJan5 = 2026y / January / 5d;
constexpr year_month_day kMar1 = 2026y / March / 1d;
constexpr year_month_day kNewYear = 2026y / January / 1d;

INSTANTIATE_TEST_SUITE_P(
    Table, DateWords,
    ::testing::Values(
        // The date opening the text, and after the ticker's mark.
        DateCase{"26.01.05 発表", kJan5, "今日 発表"}, DateCase{"★26.01.05 発表", kJan5, "★今日 発表"},
        DateCase{"26.01.05 発表", kMar1, "1月5日 発表"},
        DateCase{"会見は26.01.03に", kJan5, "会見はおとといに"}, DateCase{"会見は26.01.04に", kJan5, "会見はきのうに"},
        DateCase{"会見は26.01.06に", kJan5, "会見はあしたに"}, DateCase{"会見は26.01.07に", kJan5, "会見はあさってに"},
        DateCase{"会見は26.01.08に", kJan5, "会見は1月8日に"}, DateCase{"会見は26.01.02に", kJan5, "会見は1月2日に"},
        // Across the turn of the year and the end of a month.
        DateCase{"25.12.31まで", kNewYear, "きのうまで"}, DateCase{"25.12.30まで", kNewYear, "おとといまで"},
        DateCase{"26.03.02開始", 2026y / February / 28d, "あさって開始"},
        // A day the calendar lacks is read, never as a neighbour of today.
        DateCase{"26.02.30締切", 2026y / March / 1d, "2月30日締切"},
        // Invalid month or day, and dates glued to other digits, stay.
        DateCase{"26.13.05 発表", kJan5, "26.13.05 発表"}, DateCase{"26.01.32 発表", kJan5, "26.01.32 発表"},
        DateCase{"26.00.05 発表", kJan5, "26.00.05 発表"}, DateCase{"2026.01.05 発表", kJan5, "2026.01.05 発表"},
        DateCase{"26.01.051 発表", kJan5, "26.01.051 発表"}, DateCase{"26.01.0 発表", kJan5, "26.01.0 発表"},
        // Times.
        DateCase{"12:05 発表", kJan5, "12時5分 発表"}, DateCase{"午前0:30", kJan5, "午前0:30"},
        DateCase{"00:00から", kJan5, "0時0分から"}, DateCase{"23:59まで", kJan5, "23時59分まで"},
        DateCase{"25:10 発表", kJan5, "25:10 発表"}, DateCase{"12:60 発表", kJan5, "12:60 発表"},
        DateCase{"112:05", kJan5, "112:05"}, DateCase{"12:051", kJan5, "12:051"},
        // Both, twice, beside double-byte characters.
        DateCase{"26.01.05の12:05と26.01.06の09:30", kJan5, "今日の12時5分とあしたの9時30分"},
        DateCase{"表記なし", kJan5, "表記なし"}));

TEST(SpeechText, UpdatingTextBeginsWithTwelveBlanks) {
  EXPECT_EQ(U(UpdatingText()), std::string(12, ' ') + "ニュースの更新中です、しばらくお待ちください。");
}

TEST(SpeechText, CharacterTextTable) {
  struct Case {
    const char* text;
    const char* said;
  } cases[] = {
      {"★＜速報＞ADSLとUSAで100yen…", "速報エーディエスエルとユーエスエーで100円"},
      {"★ニュース　 ", "ニュース"},
      {" リンク見出し ", "リンク見出し"},  // a linked headline's framing, no mark to drop
      {"★", ""},                          // two bytes: nothing to say
      {"ab", ""},
      {"★＜＞　 ", ""},
      {"            ニュースの更新中です", "ニュースの更新中です"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(CharacterText(SJ(c.text))), c.said) << c.text;
}

TEST(SpeechText, StarsAndBlanks) {
  EXPECT_EQ(U(WithoutStars(SJ("★見出し★です★"))), "見出しです");
  EXPECT_EQ(U(TrimWideBlanks(SJ("　 見出し 　"))), "見出し");
  // 0x81 0x40 is the full-width space; a character whose second byte is
  // 0x81, followed by "@", is not one.
  const std::string tricky = "\x88\x81@";
  EXPECT_EQ(TrimWideBlanks(tricky), tricky);
}

TEST(SpeechText, KatakanaBecomeHiraganaWithinTheLimit) {
  EXPECT_EQ(U(ToHiragana(SJ("ァカミムンヴヶ漢字ABCｶﾅ"))), "ぁかみむんヴヶ漢字ABCｶﾅ");
  // Cut to the limit, never inside a double-byte character.
  EXPECT_EQ(ToHiragana(SJ("アイウ"), 5).size(), 4u);
  EXPECT_EQ(ToHiragana(std::string(2000, 'a')).size(), 1024u);
}

}  // namespace
}  // namespace lumetra
