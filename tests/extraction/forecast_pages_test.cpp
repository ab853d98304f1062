// Forecast pages through the whole parser: the four sections, the store of
// day records, the eight headlines and the history, in Shift_JIS and EUC-JP;
// pages that stop early, differ in layout or carry absurd cells.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "extraction_fixture.h"
#include "iconv_reference.h"
#include "encodings/encodings.h"
#include "extraction/weather_store.h"

namespace lumetra::test {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const char* name) {
  std::ifstream in(fs::path(LUMETRA_SOURCE_DIR) / "tests/extraction/forecasts" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces only the first occurrence of `from`. When `from` is missing, EXPECT_NE fails the test
// and prints it. The text is then returned unchanged so the test can go on.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Turns Shift_JIS program text from the store and history into UTF-8, so expectations can be
// written readably.
std::string U8(const std::string& sjis) { return platform::SjisToUtf8(sjis); }

constexpr char kUrl[] = "http://forecast.example.jp/13/tokyo.html";

class ForecastPages : public ExtractionTest {
 protected:
  // A forecast definition of region `title` with the UTF-8 page `utf8` as
  // its cache, written in `encoding`.
  int Region(const std::string& title, const std::string& utf8, int encoding = kEncodingShiftJis,
             const std::string& url = kUrl) {
    // The edit sets the title to the bare region name, overriding AddDefinition's numbered title.
    // The store title and every history line therefore begin with exactly "東京" or "大阪".
    const int index = AddDefinition(
        url,
        [&](NewsDefinition& d) {
          d.Category = kCategoryWeather;
          d.EndTag = 5;  // "</td>,<br>"
          d.Encoding = static_cast<uint8_t>(encoding);
          SetFieldText(d.Title, SJ(title));
        },
        title);
    // The cache is written only after Append, because its path comes from the definition's index.
    Rewrite(index, utf8, encoding);
    return index;
  }
  // Only EUC-JP is written as EUC-JP. Any other encoding, UTF-8 included, is converted with CP932.
  void Rewrite(int index, const std::string& utf8, int encoding = kEncodingShiftJis) {
    WriteCache(index, Encode(encoding == kEncodingEucJp ? "EUC-JP" : "CP932", utf8));
  }
  // Sets the bar's edge before parsing, since the weekly-table flag checked by the tests depends
  // on it. Returns ParseDefinition's result, which is false for every broken page below.
  bool Parse(int index, int bar = 0, BarEdge edge = BarEdge::Bottom) {
    barHeadlines(bar).Edge = edge;
    return ParseDefinition(bar, index, false, false);
  }
  static std::vector<std::string> Texts(int bar = 0) {
    std::vector<std::string> out;
    for (const Shown& s : Headlines(bar)) out.push_back(s.text);
    return out;
  }
  // Each history line as its decoded text field followed by its address in angle brackets. The
  // other fields, such as the day, don't appear.
  static std::vector<std::string> History(int bar = 0) {
    std::vector<std::string> out;
    for (const std::string& line : barHeadlines(bar).LastHistoryLines)
      out.push_back(U8(FieldOf(line, kHistoryFieldText)) + " <" + FieldOf(line, kHistoryFieldAddress) + ">");
    return out;
  }
  // Lists every day record, filled or not. Its length always shows the store's size, nine in the
  // cases below.
  static std::vector<std::string> Dates(int bar = 0) {
    std::vector<std::string> out;
    for (const WeatherDay& d : barWeather(bar).Days) out.push_back(U8(d.Date));
    return out;
  }
  // The base SetUp resets only headlines, so every bar's weather store is also emptied. Without
  // this, one test's week could leak into the next.
  void SetUp() override {
    ExtractionTest::SetUp();
    for (int bar = 0; bar < kBarSlots; ++bar) barWeather(bar) = WeatherStore();
  }
};

// Headlines for a docked bar. The first two days show four period rain chances and temperature
// differences in brackets. Later days show one percentage. Missing values appear as "-" or "--".
// Every line ends with a full-width space. There are eight lines, though the store holds nine
// days.
const std::vector<std::string> kTokyoDocked = {
    "5日(木) 晴｜曇晴｜曇 0/10/20/30 15℃[+2] 6℃[-1]　",
    "6日(金) 曇：雨曇：雨 10/50/60/20 12℃[-3] 7℃[+1]　",
    "7日(土) 晴晴 10％ 16℃ 5℃　",
    "8日(日) 雨→曇雨→曇 80％ 11℃ 8℃　",
    "9日(月) 曇｜晴曇｜晴 30％ 13℃ 6℃　",
    "10日(火) 雪雪 70％ 5℃ -2℃　",
    "11日(水) 晴：雨晴：雨 40％ 14℃ 4℃　",
    "12日(木) 曇曇 - -- --　",
};

// Parses the Shift_JIS fixture on a docked bar 0. Every headline must link to the page's address,
// and the bar must be marked as weather.
TEST_F(ForecastPages, AShiftJisPageGivesEightDayHeadlinesTheStoreAndTheHistory) {
  const int index = Region("東京", Fixture("tokyo.html"));
  ASSERT_TRUE(Parse(index));
  EXPECT_EQ(Texts(), kTokyoDocked);
  for (const Shown& s : Headlines()) EXPECT_EQ(s.link, kUrl);
  EXPECT_TRUE(barHeadlines(0).Weather);

  const WeatherStore& store = barWeather(0);
  // The announcement, the area's name after the header, the week's title cell.
  EXPECT_EQ(U8(store.Title), "東京 12月5日11時00分気象庁発表 東京地方 ( 東京 )  東京地方");
  EXPECT_EQ(Dates(), (std::vector<std::string>{" 5日(木)", " 6日(金)", " 7日(土)", " 8日(日)", " 9日(月)", " 10日(火)",
                                               " 11日(水)", " 12日(木)", " 13日(金)"}));
  EXPECT_EQ(U8(store.Days[0].Wind), "北の風→北西の風");
  EXPECT_EQ(U8(store.Days[0].Waves), "0．5メートル");
  EXPECT_EQ(U8(store.Days[1].Wind), "北東の風");
  // The ninth day is stored but not shown. Its rain chance is filled while its weather stays
  // empty.
  EXPECT_EQ(store.Days[8].RainChance, "20");  // filled, not shown
  EXPECT_TRUE(store.Days[8].Weather.empty());
  EXPECT_EQ(store.Source, kUrl);

  // The title first (cut before "( "), then the days; the footer after the
  // week ("12月99日") is never read.
  std::vector<std::string> expected = {"東京 12月5日11時00分気象庁発表 東京地方 <" + std::string(kUrl) + ">"};
  // The history is the title line followed by each docked headline, all with the page's address.
  for (const std::string& t : kTokyoDocked) expected.push_back(t + " <" + kUrl + ">");
  EXPECT_EQ(History(), expected);
}

// On a floating bar, units and the ％ sign are dropped and the weather word appears once. Day 7
// reads "晴 10 16 5". Bar 2 also gets the weekly table.
TEST_F(ForecastPages, OnAFloatingBarTheHeadlinesCarryNoUnitsAndBarsOneToFiveShowTheTable) {
  const int index = Region("東京", Fixture("tokyo.html"));
  ASSERT_TRUE(Parse(index, 2, BarEdge::Float));
  const std::vector<std::string> texts = Texts(2);
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[2], "7日(土) 晴 10 16 5　");
  EXPECT_EQ(texts[5], "10日(火) 雪 70 5 -2　");
  EXPECT_TRUE(barWeather(2).WeeklyTable);

  // Bar 0 never shows the table; a docked bar clears it; an unknown edge keeps it.
  ASSERT_TRUE(Parse(index, 0, BarEdge::Float));
  EXPECT_FALSE(barWeather(0).WeeklyTable);
  // An Unknown edge leaves the table as the previous parse set it. Top then clears it, and Float
  // sets it again.
  ASSERT_TRUE(Parse(index, 2, BarEdge::Unknown));
  EXPECT_TRUE(barWeather(2).WeeklyTable);
  ASSERT_TRUE(Parse(index, 2, BarEdge::Top));
  EXPECT_FALSE(barWeather(2).WeeklyTable);
  ASSERT_TRUE(Parse(index, 2, BarEdge::Float));
  EXPECT_TRUE(barWeather(2).WeeklyTable);
  // Any other definition switches the table off.
  const int news = AddDefinition("http://news.example.jp/");
  WriteCache(news, SJ("<a href=\"a.html\">天気ではない普通の見出しです</a>\n"));
  Parse(news, 2, BarEdge::Float);
  EXPECT_FALSE(barWeather(2).WeeklyTable);
  EXPECT_FALSE(barHeadlines(2).Weather);
}

// The EUC-JP fixture has six columns and no area-name cell after the header. "--" fills the
// periods and differences it lacks. Days from the 7th on carry no weekday.
TEST_F(ForecastPages, AnEucJpPageWithSixColumnsAndNoAreaNameAfterTheHeader) {
  const int index = Region("大阪", Fixture("osaka.html"), kEncodingEucJp, "http://forecast.example.jp/27/");
  ASSERT_TRUE(Parse(index));
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "5日(木) 晴→曇晴→曇 --/--/10/20 14℃[0] --[--]　",
                         "6日(金) 雨｜曇雨｜曇 80/70/60/50 10℃[-4] 8℃[+2]　",
                         "7日 晴晴 10％ 15℃ 6℃　",
                         "8日 晴｜曇晴｜曇 20％ 14℃ 5℃　",
                         "9日 曇曇 40％ 12℃ 7℃　",
                         "10日 雨雨 80％ 10℃ 8℃　",
                         "11日 曇：雨曇：雨 50％ 13℃ 6℃　",
                         "12日 晴晴 10％ 16℃ 7℃　",
                     }));
  // The header ends at today's marker when no cell with the area's name came;
  // the history's address is the page's own <base>.
  EXPECT_EQ(U8(barWeather(0).Title), "大阪 5日17時気象台発表  大阪府");
  ASSERT_FALSE(History().empty());
  EXPECT_EQ(History()[0], "大阪 5日17時気象台発表  大阪府 <http://forecast.example.jp/kinki/>");
}

// Removes three days' cells from each of four rows. The Osaka week then has five days, and five
// headlines.
TEST_F(ForecastPages, AShortWeekGivesHeadlinesOnlyForItsDays) {
  std::string page = Fixture("osaka.html");
  for (const char* cell : {"<td>12月10日</td><td>12月11日</td><td>12月12日</td>", "<td>雨</td><td>くもり一時雨</td><td>晴れ</td>",
                           "<td><span class=\"high\">10</span><br><span class=\"low\">8</span></td><td><span class=\"high\">13</span><br><span class=\"low\">6</span></td><td><span class=\"high\">16</span><br><span class=\"low\">7</span></td>", "<td>80</td><td>50</td><td>10</td>"})
    page = Replaced(page, cell, "");
  const int index = Region("大阪", page);
  // An earlier, longer week of the same region leaves nothing behind.
  barWeather(0).Days[7].Date = SJ(" 12日");
  barWeather(0).Days[7].Weather = SJ("雪");
  barWeather(0).Source = kUrl;
  ASSERT_TRUE(Parse(index));
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[4], "9日 曇曇 40％ 12℃ 7℃　");
  EXPECT_EQ(Dates(), (std::vector<std::string>{" 5日(木)", " 6日(金)", " 7日", " 8日", " 9日", "", "", "", ""}));
}

// A good Tokyo parse comes first. Each broken or truncated page must then return false, show no
// headlines and leave that parse's title and days untouched.
TEST_F(ForecastPages, APageThatStopsBeforeTheWeeksEndKeepsThePreviousTable) {
  const std::string page = Fixture("tokyo.html");
  const int index = Region("東京", page);
  ASSERT_TRUE(Parse(index));
  const WeatherStore before = barWeather(0);

  struct Case {
    const char* name;
    std::string page;
  };
  // The cases cover pages missing the week's end marker, pages cut inside a section, a missing
  // tomorrow section, an unrelated page, a different layout and an empty file.
  const std::vector<Case> cases = {
      {"no end of the week", Replaced(page, "<!---/週間天気--->", "")},
      {"cut inside the weekly table", page.substr(0, page.find("<tr><td>降水確率(%)"))},
      {"cut inside today", page.substr(0, page.find("最低[前日差]"))},
      {"no tomorrow section", page.substr(0, page.find("<!---Tomorrow--->")) + page.substr(page.find("<!---週間"))},
      {"no sections at all", "<html><body><a href=\"x.html\">天気のページが移転しました</a></body></html>"},
      {"another layout",
       "<div class=\"cat-pass\">天気</div><p>気象庁発表</p>\n<!-- contents-start -->\n<ul><li>明日は晴れ</li><li>降水確率"
       "１０％</li></ul>\n<!---週間--->\n<div>晴れ</div><div>雨</div>\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rewrite(index, c.page);
    EXPECT_FALSE(Parse(index));
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(barWeather(0).Title, before.Title);
    EXPECT_EQ(barWeather(0).Days, before.Days);
  }
}

// Oversized cells are cut to the lengths asserted below. The high temperature keeps 10 digits. The
// low temperature keeps "-" and 9 digits. The rain chance keeps 12 characters, and the date a
// blank and 9 digits. Wind stops at kWindCapacity, and all eight headlines are still produced.
TEST_F(ForecastPages, AbsurdCellsAreCutToTheirFieldsAndNothingBreaks) {
  std::string page = Fixture("tokyo.html");
  page = Replaced(page, "<td><span class=\"high\">16</span><br><span class=\"low\">5</span></td>",
                  "<td><span>" + std::string(5000, '9') + "</span><br><span>-99999999999999999999</span></td>");
  page = Replaced(page, "<td>10</td>", "<td>" + std::string(3000, '1') + "%</td>");
  page = Replaced(page, "北東の風", std::string(2000, 'x') + "北東の風");
  page = Replaced(page, "12月7日<br>(土)", "12月" + std::string(400, '7') + "日");
  const int index = Region("東京", page);
  ASSERT_TRUE(Parse(index));
  const WeatherStore& s = barWeather(0);
  EXPECT_EQ(s.Days[2].HighTemp, std::string(10, '9'));
  EXPECT_EQ(s.Days[2].LowTemp, "-999999999");
  EXPECT_EQ(s.Days[2].RainChance, std::string(12, '1'));
  EXPECT_EQ(s.Days[2].Date, " " + std::string(9, '7'));
  EXPECT_EQ(s.Days[1].Wind.size(), kWindCapacity);
  EXPECT_EQ(Texts().size(), 8u);
}

// A failed parse of another region keeps Tokyo's source. After a good Osaka parse, the ninth
// record is a default WeatherDay, so nothing of Tokyo's week carries over.
TEST_F(ForecastPages, AnotherRegionStartsFromEmptyRecordsAndABackgroundParseLeavesTheStore) {
  const int tokyo = Region("東京", Fixture("tokyo.html"));
  ASSERT_TRUE(Parse(tokyo));
  // Osaka's page without its week's end: nothing of it is shown, and nothing
  // of Tokyo's week mixes into its records later.
  std::string osaka = Fixture("osaka.html");
  const int region = Region("大阪", Replaced(osaka, "<!---/週間天気予報--->", ""), kEncodingShiftJis,
                            "http://forecast.example.jp/27/");
  EXPECT_FALSE(Parse(region));
  EXPECT_EQ(barWeather(0).Source, kUrl);
  Rewrite(region, osaka);
  ASSERT_TRUE(Parse(region));
  EXPECT_EQ(barWeather(0).Days[8], WeatherDay());
  // The keyword watch's parse of Tokyo in the background does not touch Osaka's store.
  const WeatherStore shown = barWeather(0);
  // The third argument true parses in the background. It returns true and fills Background with
  // eight headlines while leaving the shown store's source and days as they were.
  EXPECT_TRUE(ParseDefinition(0, tokyo, true, false));
  EXPECT_EQ(barWeather(0).Source, shown.Source);
  EXPECT_EQ(barWeather(0).Days, shown.Days);
  EXPECT_EQ(barHeadlines(0).Background.size(), 8u);
}

}  // namespace
}  // namespace lumetra::test
