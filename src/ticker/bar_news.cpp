#include "ticker/bar_news.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/app_state.h"
#include "core/messages.h"
#include "definitions/news_definition.h"
#include "extraction/page_line.h"
#include "extraction/parse_definition.h"
#include "extraction/weather_store.h"
#include "platform/sjis_text.h"
#include "retrieval/fetch_status.h"
#include "retrieval/headline_store.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "ticker/bar_attachments.h"
#include "ticker/bar_definitions.h"
#include "ticker/bar_list.h"
#include "ticker/light_str.h"
#include "ticker/line_navigation.h"
#include "ticker/line_renderer.h"
#include "ticker/news_monitor.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {

// What the patrol asks of this bar.
class BarNews::PatrolClient final : public PatrolBarClient {
 public:
  explicit PatrolClient(TNewsMonitor& bar) : bar_(bar) {}
  void ParseDefinition(int index, bool own) override {
    QPointer<TNewsMonitor> bar(&bar_);
    bar_.News().ParseDefinition(index, !own);
    if (!bar || !own || !barAttachments().headlinesUpdated) return;
    barAttachments().headlinesUpdated(bar_.Number(), !bar_.isVisible());
  }
  void ResetHeadlineCounters() override { barHeadlines(bar_.Number()).SponsorCounter = 0; }
  void FetchStatusChanged(int index) override { bar_.News().FollowFetchStatus(index); }
  void RefreshNow() override { bar_.News().ParseDefinition(bar_.News().DefinitionIndex(), false); }
  void CloseForEmptyList() override {
    // Not inside the patrol's own step: the bar ends its thread and goes.
    QPointer<TNewsMonitor> bar(&bar_);
    QTimer::singleShot(0, &bar_, [bar] {
      if (bar) bar->FormClose();
    });
  }

 private:
  TNewsMonitor& bar_;
};

BarNews::BarNews(TNewsMonitor& bar) : bar_(bar), patrolClient_(std::make_unique<PatrolClient>(bar)) {}

BarNews::~BarNews() = default;

int BarNews::DefinitionIndex() const {
  return bar_.Number() == 0 ? NewsList().CurrentIndex : bar_.Bar().Slot().Definition;
}

void BarNews::ShowDefinition(int index) {
  TIPlist5& list = NewsList();
  if (index < 0 || index >= list.Count) return;
  BarSlot& s = bar_.Bar().Slot();
  if (bar_.Number() == 0)
    list.CurrentIndex = index;
  else
    s.Definition = index;
  s.DefinitionName = FieldText(list[index].Title);
  if (PatrolBar* model = PatrolModel()) {
    model->definition = index;
    if (bar_.Number() != 0) model->startIndex = index;
  }
  shown_ = index;
  ParseDefinition(index, false);
}

void BarNews::ParseDefinition(int index, bool background) {
  TIPlist5& list = NewsList();
  if (index >= list.Count || bar_.Leaving()) return;
  TLightStr& t = *bar_.LightStr1;
  BarHeadlines& lists = barHeadlines(bar_.Number());
  lists.Window = bar_.Handle();
  // The run-out line lets the last headline leave the strip completely.
  const QFontMetrics metrics(t.TextFont());
  const int star =
      std::max(1, t.IsVertical() ? metrics.height() : metrics.horizontalAdvance(platform::SjisToQString(SJ("★"))));
  lists.WidthInStars = t.Length() / star;
  lists.Yield = [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !app().QuitAllowed;
  };
  QPointer<TNewsMonitor> self(&bar_);
  lists.Redraw = [self] {
    // After the parse: a withdrawn definition was deleted, the indexes moved.
    QTimer::singleShot(0, self, [self] {
      if (self) self->ShowDefinition(self->DefinitionIndex());
    });
  };
  lists.Edge = bar_.Bar().Edge;
  const THttpCheck* check = PageCheck();
  const bool found =
      lumetra::ParseDefinition(bar_.Number(), index, background, true, check ? check->PartnerHost() : std::string());
  if (!self || background || bar_.Leaving()) return;
  // A missing page cache leaves the lists as they were.
  if (found || (lists.LinkDefinition == index && !lists.Lines.empty())) {
    placeholder_ = -1;
    t.WeatherMode = lists.Weather;
    FollowWeatherView();
    SetHeadlines(lists.Lines, lists.Links);
    return;
  }
  ShowPlaceholder(index);
}

void BarNews::ShowPlaceholder(int index) {
  // Nothing cached yet: the site's name and why its page is not there, until
  // it arrives; its link is the page to browse.
  TIPlist5& list = NewsList();
  if (index < 0 || index >= list.Count) return;
  TLightStr& t = *bar_.LightStr1;
  NewsDefinition& d = list[index];
  t.WeatherMode = d.Category == kCategoryWeather;
  if (t.WeatherMode) {
    // Until its page arrives a region's table holds its name alone, never
    // the days of the region shown before.
    WeatherStore& store = barWeather(bar_.Number());
    const std::string source(Trimmed(FieldText(d.Url)));
    if (store.Source != source) {
      const bool table = store.WeeklyTable;
      store = WeatherStore();
      store.Source = source;
      store.Title = FieldText(d.Title);
      store.WeeklyTable = table;
    }
  }
  FollowWeatherView();
  std::string link = FieldText(d.MainUrl);
  if (link.empty()) link = FieldText(d.Url);
  // The run-out lets the line cross the bar once at a time rather than
  // follow itself round.
  const BarHeadlines& lists = barHeadlines(bar_.Number());
  placeholder_ = index;
  SetHeadlines({TitleLineText(index, false), std::string(static_cast<size_t>(std::max(lists.WidthInStars, 0) + 4), ' ')},
               {link, {}});
}

void BarNews::FollowFetchStatus(int index) {
  if (bar_.Leaving() || index != DefinitionIndex()) return;
  TLightStr& t = *bar_.LightStr1;
  if (t.ShowStrings().empty()) return;
  if (placeholder_ == index) {
    // Only the site's line is on the strip: it starts again with the news.
    if (TitleLineText(index, false) != t.ShowStrings()[0]) ShowPlaceholder(index);
    return;
  }
  BarHeadlines& lists = barHeadlines(bar_.Number());
  if (lists.LinkDefinition != index || lists.Lines.empty()) return;
  // The headlines keep running; the title line says the news the next time
  // it comes in.
  std::string line = TitleLineText(index, true);
  if (line == t.ShowStrings()[0]) return;
  lists.Lines[0] = line;
  t.SetShowString(0, std::move(line));
}

void BarNews::SetHeadlines(std::vector<std::string> lines, std::vector<std::string> links) {
  TLightStr& t = *bar_.LightStr1;
  t.StopShow();
  t.SetShowStrings(std::move(lines));
  links_ = std::move(links);
  lastLineIndex_ = -1;
  RestartTicker();
}

void BarNews::FollowWeatherView() {
  TickerBar& b = bar_.Bar();
  const bool table = bar_.LightStr1->WeatherMode && barWeather(bar_.Number()).WeeklyTable;
  if (table == b.WeeklyTable) return;
  b.WeeklyTable = table;
  bar_.TaskBarModeToEdge();
  bar_.Relayout();
  bar_.UpDateBarcl();
}

void BarNews::RestartTicker() {
  TLightStr& t = *bar_.LightStr1;
  // The headline on screen is drawn again from its start.
  if (t.ShowIndex() >= 0) t.SetCurrentLine(t.ShowIndex() - 1);
  t.Relayout();
  t.SetShowLoop(true);
  t.StartShow();
  if (TScrollThread* thread = bar_.Bar().Thread) thread->Running = t.ShowActive() ? 1 : 0;
}

void BarNews::NewsChange(int direction) {
  if (bar_.Number() == 0)
    ShowDefinition(NextNewsIndex(NewsList(), DefinitionIndex(), direction, CurrentBarsView()));
  else
    ShowDefinition(DefinitionIndex());
  FetchShownDefinition();
}

void BarNews::JumpHeadline(bool forward) {
  TLightStr& t = *bar_.LightStr1;
  const int count = static_cast<int>(t.ShowStrings().size());
  const HeadlineJump jump = lumetra::JumpHeadline(t.ShowIndex(), count, forward);
  if (jump.switchSite) {
    NewsChange(forward ? 1 : 0);
    return;
  }
  // The wanted headline is drawn next, at once.
  t.StopShow();
  t.SetCurrentLine(jump.target - 1);
  t.Relayout();
  t.StartShow();
  RenderNextLine(bar_.Bar(), t);
  if (TScrollThread* thread = bar_.Bar().Thread) thread->Running = t.ShowActive() ? 1 : 0;
}

void BarNews::OnLineNext(int index) {
  TickerBar& b = bar_.Bar();
  if (!b.LayoutInProgress) bar_.LightStr1->SetLightColor(HeadlineColour(index, b.NewsColour1, b.NewsColour2));
  // A round is over when the lines start again from the title.
  const bool roundDone = index == 0 && lastLineIndex_ > 0;
  lastLineIndex_ = index;
  if (moveOnAfterRound_ && roundDone) platform::PostMessage(bar_.Handle(), to_bar::kNavigate, 1, 0);
  TIPlist5& list = NewsList();
  const int shown = DefinitionIndex();
  if (shown >= 0 && shown < list.Count && list[shown].HasNew) list[shown].Seen = 1;
}

void BarNews::RecollectPatrolled() {
  // Every patrolled definition again: the one shown on the strip, the others
  // for the keyword watch.
  TIPlist5& list = NewsList();
  for (int i = 0; i < list.Count && !bar_.Leaving(); ++i) {
    const NewsDefinition& d = list[i];
    const bool patrolled = d.Sponsor != 0 || (d.Patrol && d.Category != kCategorySearch);
    if (!patrolled) continue;
    if (i == DefinitionIndex())
      ParseDefinition(i, false);
    else if (bar_.Number() == 0)
      ParseDefinition(i, true);
  }
}

PatrolBar* BarNews::PatrolModel() const {
  THttpCheck* check = PageCheck();
  return check ? &check->Patrol().Bar(bar_.Number()) : nullptr;
}

void BarNews::ArmPatrol() {
  PatrolBar* model = PatrolModel();
  if (!model) return;
  // Round for bar 0, Own for the others; the first step runs at once.
  model->patrolOn = true;
  model->definition = DefinitionIndex();
  model->startIndex = DefinitionIndex();
  model->intervalMinutes = bar_.Bar().Slot().PatrolInterval;
  model->window = bar_.Handle();
  model->client = patrolClient_.get();
  PageCheck()->Patrol().StartBar(bar_.Number());
}

void BarNews::FetchShownDefinition() {
  PatrolBar* model = PatrolModel();
  if (!model || !model->exists) return;
  model->fetchMode = FetchMode::Own;
  PageCheck()->Patrol().OnPatrolTimer(bar_.Number());
}

void BarNews::RememberShownName() {
  TIPlist5& list = NewsList();
  const int shown = DefinitionIndex();
  if (shown >= 0 && shown < list.Count) bar_.Bar().Slot().DefinitionName = FieldText(list[shown].Title);
}

void BarNews::LeavePatrol() {
  if (PatrolBar* model = PatrolModel()) {
    PageCheck()->Patrol().StopBar(bar_.Number());
    model->client = nullptr;
  }
}

}  // namespace lumetra
