#pragma once
// The check of the distribution page: once a day (triggered when a bar is
// created) and on the user's request, the page named by the definition
// file's server address is fetched in fetch mode 2 for a bar. Its "Latest:"
// date decides whether the set is newer than the installed one; a newer page
// lands in "newsurl.dat" and the page-check window's 1028 installs it
// (announcement_file.h). When the primary server does not answer at all, the
// secondary is asked once.
#include <memory>

#include "retrieval/patrol_clock.h"

namespace lumetra {

class THttpCheck;
struct StepReport;

inline constexpr char kDefinitionSetTitle[] = "ニュース定義ファイル";  // UTF-8; SJ() at use

class DefinitionSetCheck {
 public:
  DefinitionSetCheck(THttpCheck& fetcher, PatrolClock& clock);
  ~DefinitionSetCheck();

  // DailyCheck: when the bar's patrol runs at its normal pace, no daily
  // check was triggered in this round and the last check lies before
  // today, posts the daily message (1228) to the bar.
  void DailyCheck(int bar);
  // The bar's 1228: today becomes the date of the last check, and an
  // automatic check starts.
  void OnDailyMessage(int bar);
  // CheckNow: starts a check for `bar` unless one runs; false when none
  // could start (a check runs, no fetcher, the bar does not exist).
  bool CheckNow(int bar, bool automatic);
  // The menu's "ニュース定義ファイルの更新": the installed date is forgotten,
  // so the server's set is installed whatever its date; a manual check.
  bool CheckOnRequest(int bar);

  bool Running() const { return running_; }
  bool DailyTriggered() const { return dailyTriggered_; }
  // Bar 0's round ended: the daily check may be triggered again.
  void RoundEnded() { dailyTriggered_ = false; }

  // The fetcher's report of a mode-2 step.
  void StepFinished(const StepReport& report);
  // The window closes: no further step.
  void Stop();

 private:
  void CheckStep();
  void End();

  THttpCheck& fetcher_;
  PatrolClock& clock_;
  std::unique_ptr<PatrolTimer> retry_;
  int bar_ = 0;
  bool running_ = false;
  bool automatic_ = false;
  bool secondary_ = false;  // the primary server gave no answer
  bool dailyTriggered_ = false;
  bool stopped_ = false;
};

}  // namespace lumetra
