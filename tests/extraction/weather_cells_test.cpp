// The cells of a forecast page one by one: the normalisation, the day and
// week machines, and the headline of one day.
#include <gtest/gtest.h>

#include <vector>

#include "extraction/weather_cells.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

std::string U8(const std::string& sjis) { return platform::SjisToUtf8(sjis); }

TEST(WeatherCells, NormalisationTurnsWordsIntoMarksAndDigitsHalfWidth) {
  struct Case {
    const char* cell;
    int state;
    const char* stored;
  };
  const std::vector<Case> cases = {
      {"晴れ時々曇り", 1, "晴｜曇"},
      {"くもり一時雨", 1, "曇：雨"},
      {"雨後止む", 1, "雨→曇"},
      {"曇り後晴れ", 15, "曇後晴"},  // "後" stays in the cells at states 15 and 17
      {"曇り後晴れ", 17, "曇後晴"},
      {"曇り後晴れ", 16, "曇→晴"},
      {"３０％", 5, "30"},
      {"30 %", 5, "30"},
      {"発表なし", 30, "-"},
      {"---", 20, "--"},
      {"（１２）　北 の 風", 10, "(12)北の風"},
      {"－３℃", 18, "－3℃"},  // a full-width minus is no digit: it stays
      {"", 3, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(NormaliseWeatherCell(SJ(c.cell), c.state)), c.stored) << c.cell << " at " << c.state;
}

TEST(WeatherCells, HasTextFindsWholeCharactersOnly) {
  EXPECT_TRUE(HasText(SJ("12月5日"), SJ("月")));
  // "ぁい" is 82 9F 82 A2: its middle bytes 9F 82 spell a kanji that the text does not hold.
  const std::string text = SJ("ぁ") + SJ("い");
  const std::string straddling = text.substr(1, 2);
  EXPECT_FALSE(HasText(text, straddling));
  EXPECT_TRUE(HasText(text, SJ("い")));
}

// Feeds UTF-8 cells through the day machine.
WeatherDay ReadDay(const std::vector<const char*>& cells, int* finalState = nullptr, WeatherDay day = {}) {
  int state = 0;
  for (const char* cell : cells) DayCell(day, state, NormaliseWeatherCell(SJ(cell), state));
  if (finalState) *finalState = state;
  return day;
}

TEST(WeatherCells, TheDayMachineReadsDateWeatherTemperaturesRainWindAndWaves) {
  int state = 0;
  const WeatherDay day = ReadDay({"ページの見出し", "12月5日(木)", "晴れ時々曇り", "関係のないセル", "最高[前日差] 15℃ [+2]",
                                  "最低[前日差] 6℃ [-1]", "降水確率", "0％", "10％", "", "20％", "30％", "40％", "風",
                                  "北の風　後　北西の風", "波", "０．５メートル", "まだ続くセル"},
                                 &state);
  EXPECT_EQ(state, 13);
  EXPECT_EQ(U8(day.Date), " 5日(木)");
  EXPECT_EQ(U8(day.Weather), "晴｜曇");
  EXPECT_EQ(U8(day.HighTemp), "15℃[+2]");
  EXPECT_EQ(U8(day.LowTemp), "6℃[-1]");
  EXPECT_EQ(U8(day.RainChance), "0/10/20/30");  // a fifth period is not read
  EXPECT_EQ(U8(day.Wind), "北の風→北西の風");
  EXPECT_EQ(U8(day.Waves), "0．5メートル");
}

TEST(WeatherCells, ADateStartsTheDayAfreshAndLongValuesAreCut) {
  WeatherDay old;
  old.Weather = SJ("雪");
  old.Laundry = SJ("よく乾く");
  old.SunRiseSet = "6:40/16:28";
  old.HighTemp = "30";
  // A second date before the weather replaces the first; nothing of the old day stays.
  const WeatherDay day = ReadDay({"12月5日", "12月6日(金)", "晴れ", "最高[前日差]100/100/100/100"}, nullptr, old);
  EXPECT_EQ(U8(day.Date), " 6日(金)");
  EXPECT_EQ(U8(day.Weather), "晴");
  EXPECT_EQ(day.HighTemp, "100/100/10");  // ten characters
  EXPECT_TRUE(day.Laundry.empty());
  EXPECT_TRUE(day.SunRiseSet.empty());
  const WeatherDay rainy =
      ReadDay({"12月6日", "雨", "最高[前日差]1", "最低[前日差]0", "降水確率", "100", "100", "100", "100"});
  EXPECT_EQ(rainy.RainChance, "100/100/100/");  // twelve characters
  // A date of more than ten characters is cut, a double-byte character kept whole.
  EXPECT_EQ(U8(ReadDay({"12月１２日（木曜日）祝日"}).Date), " 12日(木曜日)祝");
}

struct WeekResult {
  WeatherStore store;
  int state = 0;
};

WeekResult ReadWeek(const std::vector<const char*>& cells) {
  WeekResult r;
  WeekMachine m;
  for (const char* cell : cells) {
    WeekCell(r.store, m, NormaliseWeatherCell(SJ(cell), m.state));
    r.state = m.state;
  }
  return r;
}

std::vector<std::string> Column(const WeatherStore& s, std::string WeatherDay::*field) {
  std::vector<std::string> out;
  for (int k = 2; k < kWeatherDays; ++k) out.push_back(U8(s.Days[static_cast<size_t>(k)].*field));
  return out;
}

TEST(WeatherCells, TheWeekMachineReadsSixColumnsRowByRow) {
  const WeekResult r = ReadWeek({"週間天気予報", "東京地方", "5日発表",                                   // title row
                                 "日付", "12月7日(土)", "12月8日(日)", "12月9日(月)", "12月10日(火)", "12月11日(水)",
                                 "12月12日(木)",                                                          // dates
                                 "天気", "晴れ", "雨後止む", "曇り", "雪", "晴れ一時雨", "曇り時々晴れ",   // weather
                                 "最高/最低", "気温", "16", "5", "11", "8", "13", "6", "5", "-2", "14", "4", "---", "---",
                                 "降水確率(%)", "10", "80", "30", "70", "40", "発表なし"});
  EXPECT_EQ(U8(r.store.Title), " 東京地方");
  EXPECT_EQ(Column(r.store, &WeatherDay::Date),
            (std::vector<std::string>{" 7日(土)", " 8日(日)", " 9日(月)", " 10日(火)", " 11日(水)", " 12日(木)", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::Weather),
            (std::vector<std::string>{"晴", "雨→曇", "曇", "雪", "晴：雨", "曇｜晴", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::HighTemp), (std::vector<std::string>{"16", "11", "13", "5", "14", "--", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::LowTemp), (std::vector<std::string>{"5", "8", "6", "-2", "4", "--", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::RainChance), (std::vector<std::string>{"10", "80", "30", "70", "40", "-", ""}));
}

TEST(WeatherCells, ASeventhColumnPushesNoLabelOrValueIntoTheNextRow) {
  const WeekResult r = ReadWeek({"週間", "東京", "発表", "日付", "12月7日", "12月8日", "12月9日", "12月10日", "12月11日",
                                 "12月12日", "12月13日",  // seven dates: the label comes at state 10
                                 "天気", "晴れ", "雨", "曇り", "雪", "晴れ", "雨", "曇り",
                                 "最高/最低気温", "16", "5", "11", "8", "13", "6", "5", "-2", "14", "4", "9", "3",
                                 "15", "7",  // a seventh column of temperatures
                                 "降水確率", "10", "80", "30", "70", "40", "50", "20"});
  EXPECT_EQ(Column(r.store, &WeatherDay::Date),
            (std::vector<std::string>{" 7日", " 8日", " 9日", " 10日", " 11日", " 12日", " 13日"}));
  // The label "天気" is no day's weather; six columns of weather are read.
  EXPECT_EQ(Column(r.store, &WeatherDay::Weather), (std::vector<std::string>{"晴", "雨", "曇", "雪", "晴", "雨", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::HighTemp), (std::vector<std::string>{"16", "11", "13", "5", "14", "9", ""}));
  // The seventh temperatures are no chances of rain; all seven chances are read.
  EXPECT_EQ(Column(r.store, &WeatherDay::RainChance),
            (std::vector<std::string>{"10", "80", "30", "70", "40", "50", "20"}));
  EXPECT_EQ(r.state, 36);
}

TEST(WeatherCells, RowLabelsPutAShortWeekBackOnItsRows) {
  // Three columns: every row is cut short, its label moves the machine on.
  const WeekResult r = ReadWeek({"週間", "東京", "発表", "日付", "12月7日", "12月8日", "12月9日", "天気", "晴れ", "雨",
                                 "曇り", "気温", "16", "5", "11", "8", "13", "6", "降水確率", "10", "80", "30"});
  EXPECT_EQ(Column(r.store, &WeatherDay::Date), (std::vector<std::string>{" 7日", " 8日", " 9日", "", "", "", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::Weather), (std::vector<std::string>{"晴", "雨", "曇", "", "", "", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::LowTemp), (std::vector<std::string>{"5", "8", "6", "", "", "", ""}));
  EXPECT_EQ(Column(r.store, &WeatherDay::RainChance), (std::vector<std::string>{"10", "80", "30", "", "", "", ""}));
}

TEST(WeatherCells, TheHeadlineOfADayOnDockedAndFloatingBars) {
  WeatherDay day;
  day.Date = SJ(" 8日(日)");
  day.Weather = SJ("晴");
  day.RainChance = "20";
  day.HighTemp = "25";
  day.LowTemp = "15";
  EXPECT_EQ(U8(WeatherHeadline(day, 3, true)), "8日(日) 晴晴 20％ 25℃ 15℃　");
  EXPECT_EQ(U8(WeatherHeadline(day, 3, false)), "8日(日) 晴 20 25 15　");
  // Today and tomorrow carry no units (the page writes them into the values).
  EXPECT_EQ(U8(WeatherHeadline(day, 1, true)), "8日(日) 晴晴 20 25 15　");

  struct Case {
    const char* rain;
    const char* high;
    const char* low;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"-", "--", "--", "8日(日) 晴晴 - -- --　"},             // no forecast: no units
      {"30-40", "5", "-2", "8日(日) 晴晴 30-40 5℃ -2℃　"},     // below zero keeps its unit
      {"", "", "", "8日(日) 晴晴   　"},
  };
  for (const Case& c : cases) {
    day.RainChance = c.rain;
    day.HighTemp = c.high;
    day.LowTemp = c.low;
    EXPECT_EQ(U8(WeatherHeadline(day, 4, true)), c.shown);
  }
}

TEST(WeatherCells, TheHistoryTitleEndsBeforeItsFirstBracketAndBlank) {
  EXPECT_EQ(U8(WeatherTitleForHistory(SJ("東京 5日発表 東京地方 ( 東京 )  週間"))), "東京 5日発表 東京地方");
  EXPECT_EQ(U8(WeatherTitleForHistory(SJ("( 東京 ) 天気"))), "( 東京 ) 天気");  // not at the very start
  EXPECT_EQ(U8(WeatherTitleForHistory(SJ(" 大阪(府) "))), "大阪(府)");
}

}  // namespace
}  // namespace lumetra
