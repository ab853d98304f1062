/*
 * Holds one weather store and one set of row switches for each bar slot, in function-local statics
 * that last for the run. A bar number that is not valid uses slot 0.
 */
#include "extraction/weather_store.h"

#include "core/settings.h"
#include "platform/fixed_text.h"
#include "retrieval/headline_store.h"

namespace lumetra {

namespace {
size_t Slot(int bar) { return static_cast<size_t>(ValidBar(bar) ? bar : 0); }
}  // namespace

WeatherStore& barWeather(int bar) {
  static std::array<WeatherStore, kBarSlots> stores;
  return stores[Slot(bar)];
}

std::string CutToCharacters(std::string_view text, size_t capacity) {
  size_t i = 0, characters = 0;
  while (i < text.size() && characters < capacity) {
    // A lead byte counts with its trail as one character, and a lead byte at the very end counts
    // alone. Example: capacity 2 on "AあB" keeps "Aあ", which is three bytes.
    const size_t step = platform::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    i += step;
    ++characters;
  }
  return std::string(text.substr(0, i));
}

int WeatherRows::Count() const {
  return SecondWeather + Laundry + SunRiseSet + MoonRiseSet + Wind + Waves + HighTide + LowTide;
}

WeatherRows& weatherRowSwitches(int bar) {
  static std::array<WeatherRows, kBarSlots> switches;
  return switches[Slot(bar)];
}

WeatherRows WeatherRowsOf(int bar) {
  WeatherRows rows = weatherRowSwitches(bar);
  rows.Wind = settings().NewsMonitorKaze[Slot(bar)];
  rows.Waves = settings().NewsMonitorNami[Slot(bar)];
  return rows;
}

}  // namespace lumetra
