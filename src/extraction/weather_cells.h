#pragma once
// The cells of a forecast page: the fixed normalisation every cell goes
// through, the machine that reads today's and tomorrow's cells into a day
// record, the one that reads the weekly table row by row, and the headline
// of one day. Program text in and out.
#include <string>
#include <string_view>

#include "extraction/weather_store.h"

namespace lumetra {

// 晴れ→晴, 曇り/くもり→曇, 一時→：, 発表なし→-, 時々→｜, 後→→ (not in the
// cells at state 15 or 17), ---→--, 止む→曇, blanks and "%" / "％" removed,
// full-width digits and brackets made half-width.
std::string NormaliseWeatherCell(std::string_view text, int cellState);

// `text` holds `pattern` at a character boundary.
bool HasText(std::string_view text, std::string_view pattern);

// Today's or tomorrow's cells, in page order: the date (a cell with "月"),
// the weather, the highest and lowest temperature (cells with "[前日差]"),
// after "降水確率" four periods of the chance of rain, after a cell with "風"
// the wind, after one with "波" the waves. Other cells are skipped. Reading
// a date starts the record afresh.
void DayCell(WeatherDay& day, int& state, const std::string& text);

// The weekly table, read row by row: a title row (its second cell joins the
// store's title), the dates, the row labelled "天気" (six columns read), the
// one labelled "気温" (highest and lowest of each of six columns, one cell
// each), the one labelled "降水" (seven columns). The labels put the machine
// back on its row; a seventh date column, or a seventh column of
// temperatures, is passed over instead of pushing its row's label or values
// into the next row.
struct WeekMachine {
  int state = 0;
  bool temperaturesFull = false;  // six columns of temperatures read, waiting for "降水"
};
void WeekCell(WeatherStore& store, WeekMachine& machine, const std::string& text);

// The scrolling headline of day `k` (0 today ... 7): date, weather, chance of
// rain, highest and lowest temperature, and a full-width blank. On a docked
// bar the weather comes twice (symbols, then words) and the weekly days carry
// their units, "％" and "℃", unless the value is a dash or empty.
std::string WeatherHeadline(const WeatherDay& day, int k, bool docked);

// The title as the history keeps it: cut before its first "( ".
std::string WeatherTitleForHistory(std::string_view title);

}  // namespace lumetra
