#include "extraction/page_scanner.h"

#include <array>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "definitions/colour_sets.h"
#include "encodings/encodings.h"
#include "extraction/cache_lines.h"
#include "extraction/parse_definition.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

// ---- Per-bar parse state ---------------------------------------------------

bool& barAcceptShort(int bar) {
  static std::array<bool, kBarSlots> flags{};
  return flags[static_cast<size_t>(ValidBar(bar) ? bar : 0)];
}

TableState& barTable(int bar) {
  static std::array<TableState, kBarSlots> tables;
  return tables[static_cast<size_t>(ValidBar(bar) ? bar : 0)];
}

RowSplitOptions SplitOptionsFor(const ParseRun& run) {
  RowSplitOptions o;
  const NewsDefinition& d = run.definition;
  const BarSlot& slot = bars()[static_cast<size_t>(ValidBar(run.bar) ? run.bar : 0)];
  o.endTagIsLink = d.EndTag == 0 || d.EndTag >= kEndTagCount;
  o.endTagIsRow = d.EndTag == 1;
  o.lineMode = slot.LineMode;
  const int colourSet = slot.ColourSet;
  o.skinLayout = (colourSet >= 0 && colourSet < ColourList().Count) ? ColourList().Item(colourSet).SkinLayout : 0;
  o.announcement = run.index < 0;
  o.characterMode = barHeadlines(run.bar).CharacterMode;
  return o;
}

ParseOutcome RunPageParser(const ParseRun& run, CacheLines& lines) {
  ParseOutcome out;
  PageScanner scanner(run, out);
  scanner.Run(lines);
  return out;
}

// ---- The scanner -----------------------------------------------------------

PageScanner::PageScanner(const ParseRun& run, ParseOutcome& out)
    : run_(run),
      def_(run.definition),
      out_(out),
      bar_(barHeadlines(run.bar)),
      table_(barTable(run.bar)),
      acceptShort_(barAcceptShort(run.bar)) {
  url_ = std::string(Trimmed(FieldText(def_.Url)));
  rss_ = def_.Rss != 0;
  board_ = def_.BoardMode != 0;
  weather_ = def_.Category == kCategoryWeather && run.index >= 0;
  sponsored_ = def_.Sponsor != 0;
  tableLayout_ = TableLayoutOf(def_.TableMode);
  oricon_ = url_.find("oricon") != std::string::npos;
  commentsOn_ = !weather_ && !rss_;
  defaultStart_ = def_.StartTag == 0 || def_.StartTag >= kStartTagCount;
  startAlternatives_ = TagAlternatives(StartTagText(def_.StartTag), true);
  endAlternatives_ = TagAlternatives(EndTagText(def_.EndTag), false);
  startMarker_ = Marker::Parse(run.areaStart ? *run.areaStart : FieldText(def_.StartMarker));
  endMarker_ = Marker::Parse(FieldText(def_.EndMarker));
  base_ = MakePageBase(url_);
  area_ = (!weather_ && startMarker_.Empty()) ? ParseArea::Inside : ParseArea::SeekingStart;
  if (area_ == ParseArea::Inside) markerRun_.areaEntered = true;

  split_ = SplitOptionsFor(run);

  table_.Depth = 0;
  table_.Open = false;
  acceptShort_ = false;
  today_ = TodayDayNumber();
  lastYield_ = std::chrono::steady_clock::now();
}

void PageScanner::Run(CacheLines& lines) {
  if (weather_) weatherWalk()->Begin(*this);
  std::string raw;
  while (!stop_ && lines.Next(raw)) {
    if (!Step()) break;
    ++out_.linesRead;
    ProcessLine(raw);
  }
  if (weather_ && !out_.stopped && !run_.background) weatherWalk()->Finish(*this);
}

void PageScanner::SetAreaState(ParseArea area) {
  area_ = area;
  if (area == ParseArea::SectionEnded && Collecting()) CompleteCell();
}

void PageScanner::CompleteCell() {
  if (Collecting()) Complete(cur_);
}

void PageScanner::AddHistoryLine(const std::string& text, const std::string& address, bool keyword) {
  if (!run_.background && run_.index >= 0) out_.historyLines.push_back(HistoryLine(today_, {}, keyword, text, address));
}

// ---- Steps and yielding ----------------------------------------------------

bool PageScanner::Step() {
  steps_ += (kMaxParseSteps - steps_ < kStepReserve) ? 2 : 1;
  if (steps_ > kMaxParseSteps) stop_ = true;
  // Text from consecutive lines of the ranking site stays apart.
  if (oricon_ && Collecting() && !rows_[0].empty()) rows_[0] += ' ';
  const auto now = std::chrono::steady_clock::now();
  if (now - lastYield_ >= std::chrono::milliseconds(bar_.YieldIntervalMs)) {
    if (bar_.Yield && !bar_.Yield()) Abort();
    lastYield_ = std::chrono::steady_clock::now();
  }
  if (app().QuitAllowed || bar_.Closing) Abort();
  return !stop_;
}

void PageScanner::Abort() {
  stop_ = true;
  out_.stopped = true;
}

// ---- One line ----------------------------------------------------------------

void PageScanner::ProcessLine(std::string& raw) {
  // A UTF-16 page split at its line-feed bytes leaves the high byte of the
  // line feed at the start of the next line.
  if (def_.Encoding == kEncodingUtf16Le && !raw.empty() && raw[0] == '\0') raw.erase(0, 1);
  std::string text(Trimmed(DecodeToSjis(raw, def_.Encoding)));
  std::string lower = platform::SjisAsciiLower(text);
  ReplaceReferences(text, lower);
  line_.Assign(std::move(text));
  cur_ = 0;
  lineResume_ = 0;
  if (line_.Size() == 0) return;
  NoteRedirect();

  if (weather_) {
    weatherWalk()->Line(*this, line_.Lower());
    // Cells are read inside a section and after its end until the walk
    // says where to go on.
    if (!WeatherCellsRead() || stop_) return;
    ScanLine();
    return;
  }

  // A line that is one comment drops the headline being collected.
  if (commentsOn_ && line_.At(0, "<!--") && line_.Size() >= 7 && line_.Find("-->", 4) == line_.Size() - 3) {
    DropHeadline();
    carried_.clear();
    return;
  }

  size_t from = 0, endSearch = 0;
  if (!EnterArea(from, endSearch)) return;
  size_t end = line_.Size();
  bool areaEnds = false;
  if (!endMarker_.Empty()) {
    MarkerMatch m = MatchMarker(MarkerKind::End, endMarker_, line_, endSearch, markerRun_);
    if (m.position) {
      end = m.position - 1;
      areaEnds = true;
    }
  }
  if (from > 0 || end < line_.Size()) line_.Keep(from, end);
  ScanLine();
  if (areaEnds) {
    area_ = ParseArea::Past;
    // A headline is not continued in the next area.
    if (state_ != ScanState::SeekStart) DropHeadline();
  }
}

// False when the line lies outside the headline area. Otherwise `from` is
// where the area begins in the line and `endSearch` where the end marker is
// looked for.
bool PageScanner::EnterArea(size_t& from, size_t& endSearch) {
  if (area_ == ParseArea::Past) {
    // Without a start marker nothing can open the area again.
    if (startMarker_.Empty()) {
      stop_ = true;
      return false;
    }
    area_ = ParseArea::SeekingStart;
  }
  if (area_ != ParseArea::SeekingStart) return true;
  MarkerMatch m = MatchMarker(MarkerKind::Start, startMarker_, line_, 0, markerRun_);
  if (!m.position) return false;
  area_ = ParseArea::Inside;
  markerRun_.areaEntered = true;
  // The area begins at the marker, also on a page written as one line.
  from = m.position - 1;
  endSearch = from + m.length;
  return true;
}

void PageScanner::NoteRedirect() {
  size_t at = line_.Find("window.location.href", 0);
  if (at == kNotFound) at = line_.Find("meta http-equiv=\"refresh\"", 0);
  if (at == kNotFound) return;
  const std::string& text = line_.Text();
  size_t q = text.find_first_of("\"'", at + (line_.At(at, "window") ? 20 : 25));
  if (q == std::string::npos) return;
  size_t close = text.find(text[q], q + 1);
  if (close == std::string::npos) return;
  out_.redirect = text.substr(q + 1, close - q - 1);
}

// The rest of the line through the handler of the current state.
void PageScanner::ScanLine() {
  TakeBase();
  while (!stop_ && cur_ < line_.Size()) {
    if (weather_ && !WeatherCellsRead()) return;
    switch (state_) {
      case ScanState::SeekStart:
        if (!SeekStart()) return;
        break;
      case ScanState::InItem:
        ScanItem();
        break;
      default:
        ScanRows();
        break;
    }
  }
}

void PageScanner::TakeBase() {
  size_t at = line_.Find("<base", 0);
  if (at == kNotFound || !TagNameEnds(line_, at + 5)) return;
  Tag tag = ParseTag(line_, at + 5);
  for (const Attribute& a : tag.attributes)
    if (a.name == "href" && !Trimmed(a.value).empty()) base_ = MakePageBase(ResolveLink(base_, a.value));
}

}  // namespace lumetra
