/*
 * Runs one fetch of definition `index` on bar 0 and waits for its report. FetchDefinitionOnce sets
 * bar 0 up in Own mode, installs a hook that records each step report, starts the patrol step and
 * runs a local Qt event loop until the hook ends the wait; bar 0 is then stopped and the hooks
 * cleared.
 */
#include "retrieval/fetch_once.h"

#include <QEventLoop>

#include "core/bar_table.h"
#include "retrieval/patrol_scheduler.h"

namespace lumetra {

StepReport FetchDefinitionOnce(THttpCheck& check, int index) {
  PatrolScheduler& patrol = check.Patrol();
  PatrolBar& bar = patrol.Bar(0);
  bar.exists = true;
  bar.patrolOn = true;
  bar.definition = index;
  bar.fetchMode = FetchMode::Own;
  bar.intervalMinutes = bars()[0].PatrolInterval;

  StepReport last;
  last.index = index;
  // Returned unchanged when no step reports at all.
  last.problem = "the fetch did not start";
  bool done = false;
  QEventLoop loop;
  FetchHooks hooks;
  hooks.stepFinished = [&](const StepReport& report) {
    last = report;
    // A page-level redirection is fetched by the next step.
    if (check.RedirectPending() && check.RedirectsFollowed() == 0) return;
    done = true;
    loop.quit();
  };
  check.SetHooks(hooks);
  patrol.OnPatrolTimer(0);
  // The loop is entered only while a fetch is in flight; a step that reported at once, or never
  // started, returns without waiting.
  if (!done && check.Busy()) loop.exec();
  patrol.StopBar(0);
  check.SetHooks({});
  return last;
}

}  // namespace lumetra
