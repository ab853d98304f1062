/*
 * Decides which news definition each bar fetches next, and when, and hands each choice to the
 * THttpCheck fetcher. Bar 0 patrols in rounds: the round driver ticks, OnRoundTick advances to the
 * next candidate, and SelectAndBegin starts the fetch. The other bars fetch their own definition
 * whenever their patrol timers fire. stepRunning_ stays set from the selection until the fetcher
 * calls StepFinished, which re-arms the bar, follows a pending redirection, or lets a request made
 * meanwhile go first. When the fetcher is busy, work is retried later rather than queued. Stop
 * makes every handler return at once and makes ArmPatrol do nothing.
 */
#include "retrieval/patrol_scheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "definitions/news_definition.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "retrieval/fetch_text.h"
#include "retrieval/definition_set_check.h"
#include "retrieval/fetch_status.h"
#include "retrieval/http_check.h"

namespace lumetra {

// One single-shot patrol timer per bar, plus one round driver and one step timer shared by all
// bars. Bar 0 alone starts in round mode.
PatrolScheduler::PatrolScheduler(THttpCheck& fetcher, PatrolClock& clock) : fetcher_(fetcher), clock_(clock) {
  for (int b = 0; b < kBarCount; ++b) {
    patrolTimers_[b] = clock_.MakeTimer([this, b] { OnPatrolTimer(b); });
    bars_[b].fetchMode = b == 0 ? FetchMode::Round : FetchMode::Own;
  }
  roundDriver_ = clock_.MakeTimer([this] { OnRoundTick(); });
  stepTimer_ = clock_.MakeTimer([this] { OnStepTimer(); });
}

PatrolScheduler::~PatrolScheduler() = default;

// Clamps the interval to between 1 and 1440 minutes and caps the product at the int maximum. For
// example, 0 minutes becomes 1; 120 minutes with a minuteMs of 60000 gives 7,200,000 ms.
int PatrolScheduler::NormalInterval(int bar) const {
  const int minutes = std::clamp(bars_[Clamp(bar)].intervalMinutes, 1, 24 * 60);
  return static_cast<int>(std::min<long long>(static_cast<long long>(minutes) * timings_.minuteMs, 0x7FFFFFFF));
}

// Arming clears the bar's wait for the line, and a negative delay is treated as 0.
void PatrolScheduler::ArmPatrol(int bar, int ms) {
  if (stopped_) return;
  waitingForLine_[Clamp(bar)] = false;
  patrolTimers_[Clamp(bar)]->Start(std::max(ms, 0));
}

bool PatrolScheduler::Offline() const { return app().LocalAddress == kOfflineAddress; }

bool PatrolScheduler::AnyPatrolOn() const {
  return std::any_of(bars_.begin(), bars_.end(), [](const PatrolBar& b) { return b.exists && b.patrolOn; });
}

// A running round counts as activity for every caller except the round itself (exceptBar 0). Board
// work in any bar, and a redirection still to follow, count for all callers.
bool PatrolScheduler::OtherActivityPending(int exceptBar) const {
  if (exceptBar != 0 && roundDriver_->IsActive()) return true;
  for (const PatrolBar& b : bars_)
    if (b.exists && b.client && b.client->BoardWorkRunning()) return true;
  return fetcher_.RedirectPending();
}

// Sponsored definitions always qualify; others qualify only when patrol is set to 1 and they are
// not search definitions. Either way, a blank address rules a definition out.
bool PatrolScheduler::IsPatrollable(int index) const {
  TIPlist5& list = NewsList();
  if (index < 0 || index >= list.Count) return false;
  const NewsDefinition& def = list.Item(index);
  const bool chosen = def.Sponsor != 0 || (def.Patrol == 1 && def.Category != kCategorySearch);
  return chosen && !TrimBlanks(FieldText(def.Url)).empty();
}

// For bar 0, a definition that another existing bar shows is left to that bar; search definitions
// are exempt from this. The other bars always fetch what they show.
bool PatrolScheduler::NotShownElsewhere(int bar, int index) const {
  if (bar != 0) return true;
  TIPlist5& list = NewsList();
  if (index >= 0 && index < list.Count && list.Item(index).Category == kCategorySearch) return true;
  for (int b = 1; b < kBarCount; ++b)
    if (bars_[b].exists && bars_[b].definition == index) return false;
  return true;
}

// Sponsored definitions go into every round, also when a bar shows them.
bool PatrolScheduler::RoundCandidate(int index) const {
  return IsPatrollable(index) && (NewsList().Item(index).Sponsor != 0 || NotShownElsewhere(0, index));
}

// Returns the list count when no candidate remains at or after `from`, which is how a round's end
// is recognised.
int PatrolScheduler::AdvanceRound(int from) const {
  const int count = NewsList().Count;
  for (int i = std::max(from, 0); i < count; ++i)
    if (RoundCandidate(i)) return i;
  return count;
}

void PatrolScheduler::StartBar(int bar) {
  if (stopped_) return;
  PatrolBar& model = bars_[Clamp(bar)];
  model.exists = true;
  // The first patrol after a bar comes up fetches afresh what has no server
  // date to go by.
  TIPlist5& list = NewsList();
  // This clears the date for the whole list, not only for this bar's definitions.
  for (int i = 0; i < list.Count; ++i) {
    NewsDefinition& def = list.Item(i);
    if ((def.Patrol && !def.ServerDated) || def.Sponsor) def.LastModified = 0;
  }
  model.fetchMode = bar == 0 ? FetchMode::Round : FetchMode::Own;
  model.patrolPosition = bar == 0 ? 0 : model.definition;
  model.lastFetched = -1;
  // The first step runs as soon as the event loop has it, not inside the
  // caller: a start-up must not wait for a network or a message box.
  ArmPatrol(bar, 0);
}

void PatrolScheduler::StopBar(int bar) {
  bar = Clamp(bar);
  patrolTimers_[bar]->Stop();
  bars_[bar].exists = false;
  if (bar == 0) roundDriver_->Stop();
}

// Also stops the round driver and the step timer, so a step already begun still reports to
// StepFinished, which then returns.
void PatrolScheduler::Stop() {
  stopped_ = true;
  for (auto& t : patrolTimers_) t->Stop();
  roundDriver_->Stop();
  stepTimer_->Stop();
}

void PatrolScheduler::SetInterval(int bar, int minutes) {
  bar = Clamp(bar);
  bars_[bar].intervalMinutes = minutes;
  if (bars_[bar].exists && patrolTimers_[bar]->IsActive()) ArmPatrol(bar, NormalInterval(bar));
}

// Stopped at once, so a handler that returns early leaves the timer idle until it is armed again.
void PatrolScheduler::OnPatrolTimer(int bar) {
  bar = Clamp(bar);
  patrolTimers_[bar]->Stop();
  if (stopped_ || app().QuitAllowed) return;
  // A program left running for days checks the distribution page daily.
  if (!fetcher_.DefinitionSets().Running()) fetcher_.DefinitionSets().DailyCheck(bar);
  // A busy fetcher or other pending work re-arms this bar after busyRetryMs instead of queueing
  // the request.
  if (fetcher_.Busy() || OtherActivityPending(-1)) {
    ArmPatrol(bar, timings_.busyRetryMs);
    return;
  }
  barInHand_ = bar;
  if (bars_[bar].fetchMode == FetchMode::Round)
    OnRoundTick();
  else
    OnStepTimer();
}

void PatrolScheduler::OnRoundTick() {
  roundDriver_->Stop();
  if (stopped_ || app().QuitAllowed) return;
  // roundRetrying_ records that the round is only waiting for the fetcher, not between ticks.
  if (fetcher_.Busy() || OtherActivityPending(0)) {
    roundRetrying_ = true;
    roundDriver_->Start(timings_.roundRetryMs);
    return;
  }
  roundRetrying_ = false;
  // The board-work hook may take the tick for itself; the round then resumes on the next tick.
  if (hooks_.boardWorkTick && hooks_.boardWorkTick()) {
    roundDriver_->Start(timings_.roundTickMs);
    return;
  }
  PatrolBar& bar = bars_[0];
  const int count = NewsList().Count;
  if (count == 0) {
    // The selection reports the empty list.
    barInHand_ = 0;
    OnStepTimer();
    return;
  }
  int position = AdvanceRound(bar.patrolPosition);
  // Prevents fetching the same definition twice in a row. For example, with candidates 3 and 5, a
  // tick fetches 3 and sets lastFetched to 3. On the next tick AdvanceRound(3) returns 3 again, so
  // the search restarts at 4 and finds 5.
  if (position < count && position == bar.lastFetched) position = AdvanceRound(position + 1);
  bar.patrolPosition = position;
  if (position < count) {
    bar.lastFetched = position;
    // The driver is restarted before the step begins, and while it runs it counts as pending
    // activity for the other bars.
    roundDriver_->Start(timings_.roundTickMs);
    barInHand_ = 0;
    OnStepTimer();
    return;
  }
  EndRound();
}

void PatrolScheduler::EndRound() {
  PatrolBar& bar = bars_[0];
  bar.patrolPosition = 0;
  // A new round fetches everything again, also a definition that happened
  // to be the last one of this round.
  bar.lastFetched = -1;
  fetcher_.RenewSoundPermission();
  const int normal = NormalInterval(0);
  if (bar.exists) {
    // Definitions skipped off line bring the round back after at most offlineWaitMs.
    // waitingForLine_ lets LineChanged start it at once when the line returns.
    if (offlineSkipped_) {
      ArmPatrol(0, std::min(normal, timings_.offlineWaitMs));
      waitingForLine_[0] = true;
    } else if (!patrolTimers_[0]->IsActive())
      ArmPatrol(0, normal);  // a round that fetched nothing still comes again
  }
  offlineSkipped_ = false;
  fetcher_.DefinitionSets().RoundEnded();
  if (hooks_.roundEnded) hooks_.roundEnded();
}

void PatrolScheduler::OnStepTimer() {
  // Guards against re-entry from handlers that run inside SelectAndBegin.
  if (inStepTimer_) return;
  stepTimer_->Stop();
  if (stopped_ || app().QuitAllowed) return;
  if (stepRunning_) {
    // The retry is left to the timer only while some patrol is on; otherwise the request is
    // dropped.
    if (AnyPatrolOn()) stepTimer_->Start(timings_.stepRetryMs);
    return;
  }
  inStepTimer_ = true;
  stepRunning_ = true;
  SelectAndBegin();
  inStepTimer_ = false;
}

int PatrolScheduler::Choose(int bar) {
  PatrolBar& model = bars_[bar];
  TIPlist5& list = NewsList();
  // During a board refresh the position is kept unchanged, even when it is -1 or past the end.
  if (BoardRefreshRunning()) return model.patrolPosition;
  for (int i = std::max(model.patrolPosition, 0); i < list.Count; ++i) {
    if (IsPatrollable(i) && (list.Item(i).Sponsor != 0 || NotShownElsewhere(bar, i))) {
      model.patrolPosition = i;
      return i;
    }
  }
  // With no patrollable definition left, the first definition with any address is taken: first
  // from the current item (bar 0) or the bar's start index, then from 0. The result is -1 only
  // when no definition has an address.
  const int start = bar == 0 ? list.CurrentIndex : model.startIndex;
  for (int from : {std::max(start, 0), 0}) {
    for (int i = from; i < list.Count; ++i) {
      if (!TrimBlanks(FieldText(list.Item(i).Url)).empty()) {
        model.patrolPosition = i;
        return i;
      }
    }
  }
  return -1;
}

void PatrolScheduler::NothingToFetch(int bar) {
  PatrolBar& model = bars_[bar];
  // A round that is still ticking ends through EndRound, so this leaves the bar's timer alone.
  if (bar == 0 && model.fetchMode == FetchMode::Round && roundDriver_->IsActive()) return;  // the round goes on
  model.fetchMode = bar == 0 ? FetchMode::Round : FetchMode::Own;
  if (model.exists) ArmPatrol(bar, NormalInterval(bar));
}

void PatrolScheduler::SelectAndBegin() {
  if (selecting_) return;
  selecting_ = true;
  // Clears selecting_ on every return below, including the early ones.
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{selecting_};

  const int b = barInHand_;
  PatrolBar& bar = bars_[b];
  if (!bar.exists || !bar.patrolOn) {
    stepTimer_->Stop();
    stepRunning_ = false;
    return;
  }
  if (hooks_.connectionUsable && !hooks_.connectionUsable()) {
    stepRunning_ = false;
    stepTimer_->Start(timings_.stepRetryMs);
    return;
  }
  TIPlist5& list = NewsList();
  if (list.Count == 0) {
    stepRunning_ = false;
    StopBar(b);
    platform::ShowPrompt({SJ("ニュースファイルが見つかりません！"), platform::PromptButtons::OkCancel,
                          platform::PromptIcon::Error, platform::PromptAnswer::Ok, {}});
    if (bar.client) bar.client->CloseForEmptyList();
    return;
  }

  const bool redirect = fetcher_.RedirectPending();
  int index = -1;
  if (redirect) {
    index = fetcher_.RedirectIndex();
  } else {
    switch (bar.fetchMode) {
      case FetchMode::Round: index = Choose(b); break;
      // The index one past the last definition stands for the definition-set page, and it is
      // accepted only in that mode.
      case FetchMode::DefinitionSet: index = list.Count; break;
      case FetchMode::Secondary: index = bar.secondaryDefinition; break;
      case FetchMode::Own: index = bar.definition; break;
    }
  }
  const bool setCheck = !redirect && bar.fetchMode == FetchMode::DefinitionSet;
  if (index < 0 || index > list.Count || (index == list.Count && !setCheck)) {
    stepRunning_ = false;
    NothingToFetch(b);
    return;
  }

  // Off line only the network waits: local files and this machine's own
  // servers are fetched as ever.
  if (Offline() && THttpCheck::NeedsNetwork(THttpCheck::DefinitionAddress(index))) {
    stepRunning_ = false;
    // The status is set and reported only when it changes, so repeated offline skips do not keep
    // notifying the bars.
    if (index < list.Count && fetchStatuses().Of(index).phase != FetchPhase::Offline) {
      fetchStatuses().Set(index, {FetchPhase::Offline});
      TellFetchStatus(index);
    }
    // Inside a round the skipped definition is passed over and the round driver moves on; EndRound
    // then schedules the offline retry.
    if (b == 0 && bar.fetchMode == FetchMode::Round && roundDriver_->IsActive()) {
      offlineSkipped_ = true;  // the round moves on
      return;
    }
    ArmPatrol(b, timings_.offlineWaitMs);
    waitingForLine_[b] = true;
    return;
  }

  // Bars 1-5 leave a page alone until one interval after it last changed.
  if (b != 0 && !redirect && index < list.Count) {
    const double lastModified = list.Item(index).LastModified;
    if (lastModified != 0) {
      // Whole milliseconds: a page exactly one interval old is due.
      const long long ageMs = std::llround((clock_.Now() - lastModified) * 86400000.0);
      const int normal = NormalInterval(b);
      if (ageMs < normal) {
        const long long rest = std::clamp<long long>(normal - ageMs, timings_.stepRetryMs, normal);
        bar.fetchMode = FetchMode::Own;
        stepRunning_ = false;
        ArmPatrol(b, static_cast<int>(rest));
        return;
      }
    }
  }

  if (hooks_.beforeFetch) hooks_.beforeFetch();
  // stepRunning_ remains set from here until the fetcher reports through StepFinished.
  stepTimer_->Stop();
  fetcher_.BeginStep(b, index);
}

// Bars that were waiting for the line are started at once. Bar 0's refresh is deferred to
// StepFinished when a step is running.
void PatrolScheduler::LineChanged() {
  if (stopped_ || Offline()) return;
  for (int b = 1; b < kBarCount; ++b)
    if (waitingForLine_[b] && bars_[b].exists) ArmPatrol(b, 0);
  if (!bars_[0].exists || !bars_[0].patrolOn) return;
  if (!RefreshAll()) refreshWhenIdle_ = true;
}

void PatrolScheduler::StepFinished(const StepReport& report) {
  stepRunning_ = false;
  if (stopped_) return;
  if (refreshWhenIdle_) {
    // The line came while this step ran: the refresh comes after it.
    refreshWhenIdle_ = false;
    QTimer::singleShot(0, this, [this] {
      if (!RefreshAll()) refreshWhenIdle_ = true;
    });
  }
  const int b = Clamp(report.bar);
  PatrolBar& bar = bars_[b];
  if (!bar.exists) {
    // A bar that closed meanwhile: its redirection must not hold up the others.
    fetcher_.ClearRedirect();
    bar.fetchMode = b == 0 ? FetchMode::Round : FetchMode::Own;
    return;
  }
  // The redirection is followed on the same bar after stepRetryMs, but only while none has been
  // followed yet. Otherwise it is cleared below.
  if (fetcher_.RedirectPending() && fetcher_.RedirectsFollowed() == 0) {
    barInHand_ = b;
    stepTimer_->Start(timings_.stepRetryMs);
    return;
  }
  fetcher_.ClearRedirect();
  // The bar asked for another fetch while this step ran (it was switched to
  // another definition, or wants its own page): that request waited for
  // this step and comes next, rather than giving way to the normal interval.
  const bool askedMeanwhile = bar.fetchMode != report.fetchMode ||
                              (bar.fetchMode == FetchMode::Own && bar.definition != report.index);
  if (askedMeanwhile) {
    // The waiting request is run after busyRetryMs rather than after a full interval.
    ArmPatrol(b, timings_.busyRetryMs);
    return;
  }
  ArmPatrol(b, NormalInterval(b));
  // Resetting the mode here ends a one-off secondary or definition-set fetch once it has been
  // made.
  bar.fetchMode = b == 0 ? FetchMode::Round : FetchMode::Own;
}

void PatrolScheduler::TellFetchStatus(int index) {
  for (PatrolBar& bar : bars_)
    if (bar.exists && bar.client) bar.client->FetchStatusChanged(index);
}

// Waits in a nested event loop, polling every 20 ms, for the running step to end, for at most
// updateNowWaitMs. updating_ turns away a second call made during the wait. If the fetcher is
// still busy when the wait ends, OnPatrolTimer retries after busyRetryMs.
bool PatrolScheduler::UpdateNow(int bar) {
  bar = Clamp(bar);
  if (updating_ || stopped_) return false;
  updating_ = true;
  if (fetcher_.Busy() || stepRunning_) {
    QEventLoop loop;
    QTimer poll, limit;
    connect(&poll, &QTimer::timeout, &loop, [&] {
      if ((!fetcher_.Busy() && !stepRunning_) || app().QuitAllowed || stopped_) loop.quit();
    });
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    limit.setSingleShot(true);
    limit.start(timings_.updateNowWaitMs);
    loop.exec();
  }
  if (app().QuitAllowed || stopped_) {
    updating_ = false;
    return false;
  }
  PatrolBar& model = bars_[bar];
  TIPlist5& list = NewsList();
  if (model.definition >= 0 && model.definition < list.Count) {
    // Clearing the date and forcing the request bypass both the stored-date check and the
    // fetcher's repeat guard for this definition.
    list.Item(model.definition).LastModified = 0;
    fetcher_.ForceNextRequest(model.definition);
  }
  model.fetchMode = FetchMode::Own;
  OnPatrolTimer(bar);
  updating_ = false;
  return true;
}

void PatrolScheduler::TickRoundNow() {
  // A round that is already ticking is left as it is; otherwise the next tick is made immediately.
  if (stopped_ || !bars_[0].exists || roundDriver_->IsActive()) return;
  roundDriver_->Start(0);
}

// Returns false while a step is under way, so that the caller can defer the refresh. Otherwise
// every patrollable definition is fetched afresh from the start of a new round.
bool PatrolScheduler::RefreshAll() {
  if (stopped_ || fetcher_.Busy() || stepRunning_) return false;
  TIPlist5& list = NewsList();
  for (int i = 0; i < list.Count; ++i)
    if (IsPatrollable(i)) list.Item(i).LastModified = 0;
  PatrolBar& bar = bars_[0];
  bar.patrolPosition = 0;
  bar.lastFetched = -1;
  bar.fetchMode = FetchMode::Round;
  // When the round driver is already running, the reset position is simply picked up by its next
  // tick.
  if (bar.exists && !roundDriver_->IsActive()) OnPatrolTimer(0);
  return true;
}

}  // namespace lumetra
