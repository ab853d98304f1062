#pragma once
// Forecast regions for bar tests: weather definitions in the test's list
// with the forecast page fixtures of the extraction tests as their caches.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "definitions/news_definition.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "support/test_support.h"

namespace lumetra::test {

// The fixture `name` (tests/extraction/forecasts, UTF-8) in Shift_JIS.
inline std::string ForecastPage(const char* name) {
  std::ifstream in(std::filesystem::path(LUMETRA_SOURCE_DIR) / "tests/extraction/forecasts" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return platform::Utf8ToSjis(text.str());
}

inline void WriteForecastCache(int index, const std::string& bytes) {
  WriteFile(NewsList().CachePath(index), bytes);
}

// A weather definition named `title`, with `page` (a fixture name) as its
// cache when given.
inline int AddForecastRegion(const char* title, const char* file, const char* page = nullptr) {
  NewsDefinition d = DefaultDefinition(0);
  d.Category = kCategoryWeather;
  d.EndTag = 5;  // "</td>,<br>"
  platform::SetFieldText(d.Title, SJ(title));
  platform::SetFieldText(d.Url, std::string("file:///nowhere/forecast/") + file + ".html");
  const int index = NewsList().Append(d);
  if (page) WriteForecastCache(index, ForecastPage(page));
  return index;
}

}  // namespace lumetra::test
