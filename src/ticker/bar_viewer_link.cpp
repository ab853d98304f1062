/*
 * Serves the viewer program's request for one definition. It defers the request while the page
 * checker is busy, drives one secondary patrol fetch, then parses the definition and posts the
 * result back. Request records the definition and the viewer's value and arms waitTimer_. WaitTick
 * polls Busy, switches the bar's patrol model to a secondary fetch and starts doneTimer_. DoneTick
 * polls once a second until Busy clears, then parses and posts kDefinitionReady. A request that
 * comes while the checker is busy or either timer is running is dropped.
 */
#include "ticker/bar_viewer_link.h"

#include <QTimer>

#include "core/messages.h"
#include "definitions/news_definition.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "ticker/bar_list.h"
#include "ticker/bar_news.h"
#include "ticker/news_monitor.h"

namespace lumetra {

BarViewerLink::BarViewerLink(TNewsMonitor& bar) : bar_(bar) {
  waitTimer_ = new QTimer(&bar);
  // Both timers are parented to the bar window, and their lambdas call back into this object.
  QObject::connect(waitTimer_, &QTimer::timeout, &bar, [this] { WaitTick(); });
  doneTimer_ = new QTimer(&bar);
  doneTimer_->setInterval(1000);
  QObject::connect(doneTimer_, &QTimer::timeout, &bar, [this] { DoneTick(); });
}

void BarViewerLink::Request(platform::WParam wParam, platform::LParam lParam) {
  window_ = static_cast<platform::WindowHandle>(lParam);
  // The window is stored before the busy check, so even a dropped request updates where replies
  // go.
  if (Busy() || waitTimer_->isActive() || doneTimer_->isActive()) return;
  // For example, wParam 0x00030007 gives definition 7 and value 3.
  definition_ = static_cast<int>(wParam & 0xFFFF);
  value_ = static_cast<int>((wParam >> 16) & 0xFFFF);
  waitTimer_->start(100);
}

void BarViewerLink::Stop() {
  waitTimer_->stop();
  doneTimer_->stop();
}

bool BarViewerLink::Busy() const {
  THttpCheck* check = PageCheck();
  // Having no page checker counts as busy, so the wait timer keeps polling.
  if (!check) return true;
  const PatrolScheduler& patrol = check->Patrol();
  const int number = bar_.Number();
  return check->Busy() || patrol.RoundRunning() || check->RedirectPending() ||
         (patrol.PatrolTimerActive(number) && patrol.PatrolTimerInterval(number) != patrol.NormalInterval(number));
}

void BarViewerLink::WaitTick() {
  if (Busy()) {
    // The first tick comes after 100 ms; later retries come every 500 ms.
    waitTimer_->start(500);
    return;
  }
  waitTimer_->stop();
  PatrolBar* model = bar_.PatrolModel();
  // Without an existing patrol model the wait ends with no fetch and no reply.
  if (!model || !model->exists) return;
  model->fetchMode = FetchMode::Secondary;
  model->secondaryDefinition = definition_;
  // The patrol tick is run at once rather than waiting for the bar's own timer.
  PageCheck()->Patrol().OnPatrolTimer(bar_.Number());
  doneTimer_->start();
}

void BarViewerLink::DoneTick() {
  if (Busy()) return;
  doneTimer_->stop();
  TIPlist5& list = NewsList();
  const int index = definition_;
  // An index outside the list ends the request with no reply.
  if (index < 0 || index >= list.Count) return;
  // The viewer reads what the parse leaves in the definition's files; the
  // bar then shows its own definition again.
  BarNews& news = bar_.News();
  news.ParseDefinition(index, false);
  // Parsing another definition would leave the bar's own state behind, so the bar's definition is
  // parsed again.
  if (index != news.DefinitionIndex()) news.ParseDefinition(news.DefinitionIndex(), false);
  list[index].Seen = 1;
  // The reply packs the value into the high word and the index into the low word (value 3, index 7
  // gives 196615) and passes the bar's handle in lParam.
  if (window_)
    platform::PostMessage(window_, to_viewer::kDefinitionReady,
                          static_cast<platform::WParam>(value_) * 65536 + static_cast<platform::WParam>(index),
                          static_cast<platform::LParam>(bar_.Handle()));
}

}  // namespace lumetra
