/*
 * Reads the cells of a forecast page into day records. NormaliseWeatherCell first rewrites each
 * cell. DayCell then moves a caller-held state through today's or tomorrow's cells, and WeekCell
 * moves a WeekMachine through the weekly table, filling records 2-8 of the store. Patterns match
 * only at Shift_JIS character boundaries, and the program's words are converted once into static
 * tables. WeatherHeadline joins one day's fields into a single scrolling headline.
 */
#include "extraction/weather_cells.h"

#include <array>
#include <vector>

#include "extraction/page_line.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

// The first place of `pattern` in `text` at a character boundary.
size_t FindText(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 0;
  // Stepping by whole characters keeps a trail byte from being taken as the start of a match.
  for (size_t i = 0; i + pattern.size() <= text.size();) {
    if (text.compare(i, pattern.size(), pattern) == 0) return i;
    i += platform::IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return std::string_view::npos;
}

// The text after the first `label`, trimmed.
std::string After(std::string_view text, std::string_view label) {
  const size_t at = FindText(text, label);
  // Empty when the label is absent, so a field read from such a cell stays empty.
  if (at == std::string_view::npos) return {};
  return std::string(Trimmed(text.substr(at + label.size())));
}

struct Words {
  std::string month = SJ("月"), weather = SJ("天気"), temperature = SJ("気温"), rain = SJ("降水");
  std::string announced = SJ("発表"), previousDay = SJ("[前日差]"), rainChance = SJ("降水確率");
  std::string wind = SJ("風"), waves = SJ("波"), percent = SJ("％"), degrees = SJ("℃");
  std::string fullSpace = SJ("　");
};
const Words& W() {
  static const Words words;
  return words;
}

// Normalisation pairs, applied in this order; the one for "後" is index 6.
const std::vector<std::pair<std::string, std::string>>& Replacements() {
  // Built once. Later pairs work on the output of earlier ones, so the order of the table matters.
  static const std::vector<std::pair<std::string, std::string>> pairs = [] {
    std::vector<std::pair<std::string, std::string>> p;
    const char* const table[][2] = {{"晴れ", "晴"}, {"曇り", "曇"}, {"くもり", "曇"}, {"一時", "："}, {"発表なし", "-"},
                                    {"時々", "｜"}, {"後", "→"},     {"---", "--"},   {"止む", "曇"}, {"　", ""},
                                    {" ", ""},      {"％", ""},      {"%", ""}};
    for (const auto& row : table) p.emplace_back(SJ(row[0]), SJ(row[1]));
    const char* const digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 0; d < 10; ++d) p.emplace_back(SJ(digits[d]), std::string(1, static_cast<char>('0' + d)));
    p.emplace_back(SJ("（"), "(");
    p.emplace_back(SJ("）"), ")");
    return p;
  }();
  return pairs;
}
// Must stay the index of the "後" pair in the table above, because NormaliseWeatherCell skips
// exactly this index.
constexpr size_t kLaterRule = 6;

void SetDate(WeatherDay& day, const std::string& text) {
  // Example: "12月5日(木)" gives " 5日(木)", cut to 10 characters.
  day.Date = CutToCharacters(" " + After(text, W().month), kDateCapacity);
}

bool IsDigitIn(std::string_view value) {
  for (char c : value)
    if (c >= '0' && c <= '9') return true;
  return false;
}

}  // namespace

bool HasText(std::string_view text, std::string_view pattern) { return FindText(text, pattern) != std::string_view::npos; }

std::string NormaliseWeatherCell(std::string_view text, int cellState) {
  std::string out(text);
  const auto& pairs = Replacements();
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i == kLaterRule && (cellState == 15 || cellState == 17)) continue;
    out = ReplaceAll(out, pairs[i].first, pairs[i].second);
  }
  return out;
}

void DayCell(WeatherDay& day, int& state, const std::string& text) {
  const Words& w = W();
  switch (state) {
    // A date is noticed only in states 0 and 1. Once the weather is read, a later date cell does
    // not restart the record.
    case 0:
    case 1:
      if (HasText(text, w.month)) {
        // A new date: nothing of the day read before belongs to it.
        day = WeatherDay();
        SetDate(day, text);
        state = 1;
      } else if (state == 1) {
        day.Weather = CutToCharacters(text, kWeatherCapacity);
        state = 2;
      }
      break;
    case 2:
      if (HasText(text, w.previousDay)) {
        day.HighTemp = CutToCharacters(After(text, w.previousDay), kTemperatureCapacity);
        state = 3;
      }
      break;
    case 3:
      if (HasText(text, w.previousDay)) {
        day.LowTemp = CutToCharacters(After(text, w.previousDay), kTemperatureCapacity);
        // Cleared here so that the periods read in states 5-8 are joined afresh.
        day.RainChance.clear();
        state = 4;
      }
      break;
    case 4:
      if (HasText(text, w.rainChance)) state = 5;
      break;
    case 5:
    case 6:
    case 7:
    case 8:
      if (!text.empty()) {
        // Four non-empty cells "10", "20", "30", "40" become "10/20/30/40". State 9 then waits for
        // the wind label.
        day.RainChance = CutToCharacters(day.RainChance.empty() ? text : day.RainChance + "/" + text, kRainCapacity);
        ++state;
      }
      break;
    case 9:
      if (HasText(text, w.wind)) state = 10;
      break;
    case 10:
      if (!text.empty()) {
        day.Wind = CutToCharacters(text, kWindCapacity);
        state = 11;
      }
      break;
    case 11:
      if (HasText(text, w.waves)) state = 12;
      break;
    case 12:
      if (!text.empty()) {
        day.Waves = CutToCharacters(text, kRowValueCapacity);
        state = 13;
      }
      break;
    // From state 13 on, the record is complete and every further cell is ignored.
    default:
      break;
  }
}

void WeekCell(WeatherStore& store, WeekMachine& m, const std::string& text) {
  const Words& w = W();
  int& s = m.state;
  const bool month = HasText(text, w.month), weather = HasText(text, w.weather);
  const bool temperature = HasText(text, w.temperature), rain = HasText(text, w.rain);
  auto day = [&store](int record) -> WeatherDay& { return store.Days[static_cast<size_t>(record)]; };

  if (m.temperaturesFull) {
    // A seventh column of temperatures: passed over up to the rain row.
    if (rain) {
      m.temperaturesFull = false;
      s = 29;
    }
    return;
  }
  // The first and third cells of the table are passed over; the second joins the title.
  if (s == 0 || s == 2) {
    ++s;
  } else if (s == 1) {
    store.Title += " " + text;
    s = 2;
  } else if (s >= 3 && s <= 10 && weather && !month) {
    // The weather row's label, also right after a seventh date.
    s = 10;
  } else if (s >= 3 && s <= 9) {
    // States 3-9 write the dates of records 2-8. Cells without "月" leave the state unchanged.
    if (month) {
      SetDate(day(s - 1), text);
      ++s;
    }
  } else if (s >= 10 && s <= 15) {
    if (temperature) {
      s = 17;
    } else if (!text.empty()) {
      // States 10-15 write the weather of records 2-7. At state 16 a seventh weather cell is
      // ignored until the temperature label arrives.
      day(s - 8).Weather = CutToCharacters(text, kWeatherCapacity);
      ++s;
    }
  } else if (s >= 17 && s <= 28) {
    if (rain) {
      s = 29;
    } else if (!text.empty()) {
      // Example: state 17 writes the highest of record 2, state 18 its lowest, and state 19 the
      // highest of record 3, up to state 28 for the lowest of record 7.
      if ((s - 17) % 2 == 0)
        day((s - 17) / 2 + 2).HighTemp = CutToCharacters(text, kTemperatureCapacity);
      else
        day((s - 18) / 2 + 2).LowTemp = CutToCharacters(text, kTemperatureCapacity);
      ++s;
      // Twelve values have been read, so further cells go to the branch at the top until the rain
      // label.
      if (s == 29) m.temperaturesFull = true;
    }
  } else if (s >= 29 && s <= 35) {
    if (!text.empty() && !rain) {
      // States 29-35 write records 2-8. State 36 reads nothing more.
      day(s - 27).RainChance = CutToCharacters(text, kRainCapacity);
      ++s;
    }
  }
  // The row labels put the machine back on its row.
  if (s >= 4 && s <= 9 && weather) s = 10;
  if (s >= 11 && s <= 16 && temperature) s = 17;
  if (s >= 18 && s <= 28 && rain) {
    s = 29;
    m.temperaturesFull = false;
  }
}

std::string WeatherHeadline(const WeatherDay& day, int k, bool docked) {
  const Words& w = W();
  // Units are added only on a docked bar, and only for the weekly days.
  const bool units = docked && k >= 2;
  // A dash stands for "no forecast"; a minus before digits is a temperature below zero.
  auto rainUnit = [&](const std::string& v) { return units && IsDigitIn(v) && v.find('-') == std::string::npos; };
  auto degreeUnit = [&](const std::string& v) { return units && IsDigitIn(v); };
  const std::string rain(Trimmed(day.RainChance)), high(Trimmed(day.HighTemp)), low(Trimmed(day.LowTemp));
  std::string text(Trimmed(day.Date));
  text += " " + day.Weather;
  // On a docked bar the weather is appended a second time, with no blank between the two.
  if (docked) text += day.Weather;
  // Example, docked with k = 3: rain "30", high "25" and low "-" give "30％ 25℃ -", since a value
  // without digits gets no unit.
  text += " " + rain + (rainUnit(rain) ? w.percent : "");
  text += " " + high + (degreeUnit(high) ? w.degrees : "");
  text += " " + low + (degreeUnit(low) ? w.degrees : "");
  return text + w.fullSpace;
}

std::string WeatherTitleForHistory(std::string_view title) {
  const size_t at = FindText(title, "( ");
  // A title that begins with "( " is kept whole, since the cut needs at least one character before
  // it.
  if (at != std::string_view::npos && at >= 1) title = title.substr(0, at);
  return std::string(Trimmed(title));
}

}  // namespace lumetra
