#include "retrieval/definition_set_check.h"

#include <cctype>
#include <cmath>

#include "core/app_state.h"
#include "core/messages.h"
#include "definitions/news_definition.h"
#include "platform/fixed_text.h"
#include "platform/message_port.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "retrieval/fetch_text.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"

namespace lumetra {
namespace {

using platform::TrimBlanks;

constexpr int kRetryMs = 1000;

// The shipped addresses lie under the reserved ".example" domain: until a
// user or a package names a real distribution server, nothing is asked of
// any name server.
bool PlaceholderServer(const std::string& address) {
  std::string host = SplitAddress(TrimBlanks(address)).host;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host.empty() || host == "example" || (host.size() > 8 && host.ends_with(".example"));
}

}  // namespace

DefinitionSetCheck::DefinitionSetCheck(THttpCheck& fetcher, PatrolClock& clock)
    : fetcher_(fetcher), clock_(clock), retry_(clock.MakeTimer([this] { CheckStep(); })) {}

DefinitionSetCheck::~DefinitionSetCheck() = default;

void DefinitionSetCheck::DailyCheck(int bar) {
  if (stopped_ || dailyTriggered_ || bar < 0 || bar >= kBarCount) return;
  PatrolScheduler& patrol = fetcher_.Patrol();
  const PatrolBar& model = patrol.Bar(bar);
  if (!model.exists || !model.window || model.fetchMode == FetchMode::DefinitionSet) return;
  // The bar's first step (armed at once when it comes up) or its regular
  // pace; not while its patrol is retrying.
  const int interval = patrol.PatrolTimerInterval(bar);
  if (interval != 0 && interval != patrol.NormalInterval(bar)) return;
  const double yesterday = std::floor(clock_.Now()) - 1;
  if (yesterday < NewsList().CheckDate) return;
  dailyTriggered_ = true;
  platform::PostMessage(model.window, to_bar::kDefinitionUpdateNow, 0, 0);
}

void DefinitionSetCheck::OnDailyMessage(int bar) {
  NewsList().CheckDate = std::floor(clock_.Now());
  CheckNow(bar, true);
}

bool DefinitionSetCheck::CheckOnRequest(int bar) {
  NewsList().SetDate = 0;
  return CheckNow(bar, false);
}

bool DefinitionSetCheck::CheckNow(int bar, bool automatic) {
  if (running_ || stopped_ || fetcher_.Stopped() || bar < 0 || bar >= kBarCount) return false;
  if (!fetcher_.Patrol().Bar(bar).exists) return false;
  running_ = true;
  automatic_ = automatic;
  secondary_ = false;
  bar_ = bar;
  fetcher_.ClearRedirect();
  CheckStep();
  return true;
}

void DefinitionSetCheck::CheckStep() {
  retry_->Stop();
  if (!running_) return;
  if (stopped_ || app().QuitAllowed) {
    End();
    return;
  }
  PatrolScheduler& patrol = fetcher_.Patrol();
  PatrolBar& model = patrol.Bar(bar_);
  if (!model.exists) {
    End();
    return;
  }
  const bool normalPace = !patrol.PatrolTimerActive(bar_) || patrol.PatrolTimerInterval(bar_) == patrol.NormalInterval(bar_);
  if (fetcher_.Busy() || patrol.StepTimerActive() || (bar_ == 0 && patrol.RoundRunning()) || !normalPace) {
    retry_->Start(kRetryMs);
    return;
  }
  TIPlist5& list = NewsList();
  const std::string& server = secondary_ ? list.SecondaryServer : list.PrimaryServer;
  if (PlaceholderServer(server)) {
    if (!automatic_ && !secondary_) platform::ShowMessage(SJ("ニュース定義ファイルの配布元が設定されていないため、更新できません。"));
    End();
    return;
  }
  // The scratch slot past the last definition carries the page's address.
  const int scratch = list.Count;
  list.Init(scratch);
  NewsDefinition& d = list.Item(scratch);
  SetFieldText(d.Title, SJ(kDefinitionSetTitle));
  SetFieldText(d.Url, server);
  SetFieldText(d.StartMarker, "Latest:");
  model.fetchMode = FetchMode::DefinitionSet;
  patrol.OnPatrolTimer(bar_);
}

void DefinitionSetCheck::StepFinished(const StepReport& report) {
  if (!running_ || report.fetchMode != FetchMode::DefinitionSet) return;
  switch (report.result) {
    case StepResult::UpToDate:
      // Only a check the user asked for says so.
      if (!automatic_) {
        const PatrolBar& bar0 = fetcher_.Patrol().Bar(0);
        if (bar0.exists && bar0.window) platform::PostMessage(bar0.window, to_bar::kNoUpdate, 0, 0);
      }
      End();
      return;
    case StepResult::Failed:
    case StepResult::Skipped:
      // No answer at all from the primary server: the secondary once.
      if (!secondary_ && report.status == 0 && !NewsList().SecondaryServer.empty()) {
        secondary_ = true;
        retry_->Start(kRetryMs);
        return;
      }
      End();
      return;
    case StepResult::Redirected: return;  // the next step follows it
    default: End(); return;               // a new page is being installed (1028), or nothing changed
  }
}

void DefinitionSetCheck::End() {
  retry_->Stop();
  running_ = false;
  automatic_ = false;
  secondary_ = false;
}

void DefinitionSetCheck::Stop() {
  stopped_ = true;
  End();
}

}  // namespace lumetra
