#include "extraction/forecast_walk.h"

#include "core/bar_placement.h"
#include "definitions/news_definition.h"
#include "extraction/page_line.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {
namespace {

struct Markers {
  const char* start;
  const char* end;
};
// Compared with the lower-cased line.
const std::array<Markers, 4>& SectionMarkers() {
  static const std::string weekStart = SJ("<!---週間"), weekEnd = SJ("<!---/週間");
  static const std::array<Markers, 4> markers = {{{"cat-pass", "contents-start"},
                                                  {"<!---today--->", "<!---/today--->"},
                                                  {"<!---tomorrow--->", "<!---/tomorrow--->"},
                                                  {weekStart.c_str(), weekEnd.c_str()}}};
  return markers;
}

std::string DefinitionField(int index, bool title) {
  if (index < 0 || index >= NewsList().Count) return {};
  const NewsDefinition& d = NewsList().Item(index);
  return title ? FieldText(d.Title) : std::string(Trimmed(FieldText(d.Url)));
}

}  // namespace

ForecastWalk& BuiltInForecastWalk() {
  static ForecastWalk walk;
  return walk;
}

ForecastWalk::Walk& ForecastWalk::Of(const WeatherParse& parse) {
  return walks_[static_cast<size_t>(ValidBar(parse.Bar()) ? parse.Bar() : 0)];
}
const ForecastWalk::Walk& ForecastWalk::Of(const WeatherParse& parse) const {
  return walks_[static_cast<size_t>(ValidBar(parse.Bar()) ? parse.Bar() : 0)];
}

void ForecastWalk::Begin(WeatherParse& parse) {
  Walk& w = Of(parse);
  w = Walk();
  const std::string source = DefinitionField(parse.Definition(), false);
  // A background parse (keyword watch) never touches the bar's store; a page
  // of another definition starts from empty records, so that no day of
  // another region shows under this one's title.
  const WeatherStore& shown = barWeather(parse.Bar());
  if (!parse.Background() && shown.Source == source) w.store = shown;
  w.store.Source = source;
  w.store.Title.clear();
}

void ForecastWalk::Line(WeatherParse& parse, const std::string& lower) {
  Walk& w = Of(parse);
  if (w.section == Section::Done) return;
  // Today begins while the header still waits for the cell that completes
  // it: the header ends without it, so that today is not missed.
  if (w.section == Section::Header && w.sectionDone && lower.find(SectionMarkers()[1].start) != std::string::npos)
    Complete(parse, w, {});
  const Markers& m = SectionMarkers()[static_cast<size_t>(w.section)];
  const bool started = lower.find(m.start) != std::string::npos;
  if (w.inSection && lower.find(m.end) != std::string::npos) EndSection(parse, w);
  if (started && !w.sectionDone) {
    w.inSection = true;
    parse.SetAreaState(ParseArea::Inside);
    parse.SetAcceptShort(true);
    // The week is read whole: columns of an earlier, longer week do not stay.
    if (w.section == Section::Week) std::fill(w.store.Days.begin() + 2, w.store.Days.end(), WeatherDay());
  }
}

void ForecastWalk::EndSection(WeatherParse& parse, Walk& w) {
  w.inSection = false;
  w.cellState = 0;
  switch (w.section) {
    case Section::Header:
      w.sectionDone = true;
      parse.SetAreaState(ParseArea::SectionEnded);
      break;
    case Section::Today:
      w.section = Section::Tomorrow;
      break;
    case Section::Tomorrow:
      w.section = Section::Week;
      w.week = WeekMachine();
      break;
    case Section::Week:
      w.sectionDone = true;
      w.section = Section::Done;
      parse.SetAreaState(ParseArea::SectionEnded);
      break;
    case Section::Done:
      break;
  }
}

void ForecastWalk::Cell(WeatherParse& parse, const HeadlineRows& rows) {
  Walk& w = Of(parse);
  const std::string raw(Trimmed(rows[0]));
  if (w.sectionDone) {
    // The header is completed by the next cell with text: the area's name.
    if (w.section == Section::Header && raw.empty()) return;
    Complete(parse, w, raw);
    return;
  }
  const std::string text = NormaliseWeatherCell(raw, w.cellState);
  switch (w.section) {
    case Section::Header:
      if (HasText(text, SJ("発表"))) w.store.Title = DefinitionField(parse.Definition(), true) + " " + text;
      break;
    case Section::Today:
    case Section::Tomorrow:
      DayCell(w.store.Days[w.section == Section::Today ? 0 : 1], w.cellState, text);
      break;
    case Section::Week:
      if (w.inSection) {
        WeekCell(w.store, w.week, text);
        w.cellState = w.week.state;
      }
      break;
    case Section::Done:
      break;
  }
}

// The cell after the header's or the week's end.
void ForecastWalk::Complete(WeatherParse& parse, Walk& w, const std::string& text) {
  if (w.section == Section::Done) {
    Emit(parse, w);
    return;
  }
  const std::string name(Trimmed(ReplaceAll(text, SJ("　"), "")));
  // The announcement and the area's name stay apart.
  if (!name.empty() && !w.store.Title.empty() && w.store.Title.back() != ' ') w.store.Title += ' ';
  w.store.Title += name + " ";
  w.section = Section::Today;
  w.cellState = 0;
  w.sectionDone = false;
  parse.SetAreaState(ParseArea::SeekingStart);
}

void ForecastWalk::Emit(WeatherParse& parse, Walk& w) {
  if (w.emitted) return;
  w.emitted = true;
  w.sectionDone = false;
  if (!parse.Background()) parse.AddHistoryLine(WeatherTitleForHistory(w.store.Title), parse.BaseAddress(), false);
  const bool docked = barHeadlines(parse.Bar()).Edge != BarEdge::Float;
  for (int k = 0; k < kShownWeatherDays; ++k) {
    const WeatherDay& day = w.store.Days[static_cast<size_t>(k)];
    // A week shorter than eight days leaves records without a date.
    if (Trimmed(day.Date).empty()) continue;
    parse.EmitHeadline(WeatherHeadline(day, k, docked));
  }
  if (!parse.Background()) {
    WeatherStore& shown = barWeather(parse.Bar());
    w.store.WeeklyTable = shown.WeeklyTable;
    shown = w.store;
  }
  parse.EndParse();
}

bool ForecastWalk::TdOnly(const WeatherParse& parse) const {
  const Walk& w = Of(parse);
  return w.section < Section::Week || (w.section == Section::Week && w.cellState <= 10);
}

bool ForecastWalk::TakePictureText(const WeatherParse& parse) const {
  const Walk& w = Of(parse);
  return w.section != Section::Header && w.section != Section::Done && w.cellState == 1;
}

void ForecastWalk::Finish(WeatherParse& parse) {
  Walk& w = Of(parse);
  // The page ended right after the week: nothing more came to complete it.
  if (w.section == Section::Done && w.sectionDone) Emit(parse, w);
  // A floating extra bar shows the weekly table; a docked bar scrolls. While
  // the edge is not known yet the bar keeps what it showed.
  const BarEdge edge = barHeadlines(parse.Bar()).Edge;
  WeatherStore& shown = barWeather(parse.Bar());
  if (edge == BarEdge::Float)
    shown.WeeklyTable = parse.Bar() != 0;
  else if (edge != BarEdge::Unknown)
    shown.WeeklyTable = false;
}

}  // namespace lumetra
