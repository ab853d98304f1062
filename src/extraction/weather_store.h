#pragma once
// The per-bar store of a weather forecast: the area title and nine day
// records (0 today, 1 tomorrow, 2-8 the columns of the weekly table; 0-7 are
// shown). The forecast walk (forecast_walk.h) fills it, the scrolling
// headlines are made from it, and the weekly table draws it. Each bar also
// has the switches of the table's optional rows.
#include <array>
#include <string>
#include <string_view>

namespace lumetra {

// Capacities of the fields, in characters (a double-byte character counts once).
inline constexpr size_t kDateCapacity = 10;
inline constexpr size_t kWeatherCapacity = 20;
inline constexpr size_t kRainCapacity = 12;
inline constexpr size_t kTemperatureCapacity = 10;
inline constexpr size_t kLaundryCapacity = 100;
inline constexpr size_t kWindCapacity = 160;
inline constexpr size_t kRowValueCapacity = 100;  // waves, sun, moon, tides

struct WeatherDay {
  std::string Date;        // " 5日(木)": a blank and the text after "月"
  std::string Weather;     // normalised: 晴｜曇, 曇：雨, 雨→曇 ...
  std::string RainChance;  // today and tomorrow: the periods joined by "/"
  std::string HighTemp;
  std::string LowTemp;
  std::string Laundry;
  std::string Wind;   // today and tomorrow only
  std::string Waves;  // today and tomorrow only
  std::string SunRiseSet;
  std::string MoonRiseSet;
  std::string HighTide;
  std::string LowTide;

  bool operator==(const WeatherDay&) const = default;
};

inline constexpr int kWeatherDays = 9;
inline constexpr int kShownWeatherDays = 8;

struct WeatherStore {
  std::string Title;
  std::array<WeatherDay, kWeatherDays> Days{};
  // The address of the definition whose page filled the store; a page of
  // another definition starts from empty records.
  std::string Source;
  // The bar shows the weekly table (floating bars 1-5 showing a forecast).
  bool WeeklyTable = false;
};

// Bars 0-5 (any other number: bar 0's).
WeatherStore& barWeather(int bar);

// `text` cut to `capacity` characters, never half a double-byte character.
std::string CutToCharacters(std::string_view text, size_t capacity);

// The optional rows of the weekly table. Wind and waves are the bar's
// "NewsMonitorKaze" / "NewsMonitorNami" settings; the others are switches
// of the bar kept for the run (off unless switched on).
struct WeatherRows {
  bool SecondWeather = false;
  bool Laundry = false;
  bool SunRiseSet = false;
  bool MoonRiseSet = false;
  bool Wind = false;
  bool Waves = false;
  bool HighTide = false;
  bool LowTide = false;
  // The number of rows switched on (E).
  int Count() const;
};

// The hidden switches of bar `bar` (its wind and waves flags are ignored here).
WeatherRows& weatherRowSwitches(int bar);
// All eight switches of bar `bar`, wind and waves from the settings.
WeatherRows WeatherRowsOf(int bar);

}  // namespace lumetra
