#pragma once
// The walk of a forecast page (definitions of category 18): four marked
// sections, in this order,
//   header    from "cat-pass" to "contents-start" (the announcement; the
//             cell after its end adds the area's name to the title)
//   today     "<!---Today--->" ... "<!---/Today--->"
//   tomorrow  "<!---Tomorrow--->" ... "<!---/Tomorrow--->"
//   the week  "<!---週間" ... "<!---/週間"
// Every cell is normalised and read by the day or week machine
// (weather_cells.h) into a working copy of the bar's store. At the end of the
// week the eight day headlines are emitted, the title goes into the history,
// and the copy becomes the bar's store; a page that stops before that leaves
// the store as it was.
#include <array>

#include "extraction/extraction_hooks.h"
#include "extraction/weather_cells.h"
#include "extraction/weather_store.h"
#include "retrieval/headline_store.h"

namespace lumetra {

class ForecastWalk final : public WeatherWalk {
 public:
  void Begin(WeatherParse& parse) override;
  void Line(WeatherParse& parse, const std::string& lowerLine) override;
  void Cell(WeatherParse& parse, const HeadlineRows& rows) override;
  bool TdOnly(const WeatherParse& parse) const override;
  bool TakePictureText(const WeatherParse& parse) const override;
  void Finish(WeatherParse& parse) override;

 private:
  enum class Section { Header, Today, Tomorrow, Week, Done };
  // One parse of one bar (parses of different bars may nest while one yields).
  struct Walk {
    Section section = Section::Header;
    bool inSection = false;
    bool sectionDone = false;  // the header or the week just ended: the next cell completes it
    int cellState = 0;
    WeekMachine week;
    WeatherStore store;
    bool emitted = false;
  };
  Walk& Of(const WeatherParse& parse);
  const Walk& Of(const WeatherParse& parse) const;
  void EndSection(WeatherParse& parse, Walk& w);
  void Complete(WeatherParse& parse, Walk& w, const std::string& text);
  void Emit(WeatherParse& parse, Walk& w);

  std::array<Walk, kBarSlots> walks_;
};

// The walk the parser uses unless another is installed (extraction_hooks.h).
ForecastWalk& BuiltInForecastWalk();

}  // namespace lumetra
