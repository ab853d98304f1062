#include "dialogs/option_effects_ui.h"

#include "core/bar_table.h"
#include "core/main_window_calls.h"
#include "core/options_listeners.h"
#include "mail/mail_files.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "ticker/bar_list.h"
#include "ticker/bar_settings.h"
#include "ticker/news_monitor.h"
#include "ticker/ticker_bar.h"

namespace lumetra {

namespace {

void ApplyToBar(const AppliedOptions& a) {
  BarSlot& slot = bars()[a.bar];
  TNewsMonitor* monitor = NewsMonitorOf(a.bar);
  // A new interval restarts the waiting patrol timer with it.
  if (slot.PatrolInterval != a.slotBefore.PatrolInterval)
    if (THttpCheck* check = PageCheck(); check && monitor && check->Patrol().Bar(a.bar).exists)
      check->Patrol().SetInterval(a.bar, slot.PatrolInterval);
  if (!monitor || monitor->Leaving()) {
    if (a.lineMode >= 0 && a.lineMode <= 2) slot.LineMode = a.lineMode;
    return;
  }
  if (a.lineMode != slot.LineMode) {
    // The bar scales its thickness, saves itself and draws its definition again.
    monitor->SetLineMode(a.lineMode);
  } else if (slot.FontName != a.slotBefore.FontName || slot.VerticalFontName != a.slotBefore.VerticalFontName ||
             slot.RightFit != a.slotBefore.RightFit || slot.BottomFit != a.slotBefore.BottomFit) {
    monitor->Relayout();
    monitor->RestartTicker();
  }
  // Bars 1-5 keep their values in their own key: kept now, not only when the bar closes.
  if (a.bar != 0) SaveBarSettings(a.bar, slot, monitor->Facts(), settings().NewsMonitorAutoMove);
}

void FollowSwitches(SubsystemPorts& ports, const AppliedOptions& a) {
  const Settings& s = settings();
  // The connection monitor and the background watchers take their switches
  // over at once.
  DialUpSettingsChanged();
  WatcherSettingsChanged();

  if (s.MailCheckGo) {
    if (!ports.mail->WindowExists())
      ports.mail->CreateWindow();
    else if (s.MailInterval != a.before.MailInterval)
      ports.mail->IntervalChanged();
  } else if (ports.mail->WindowExists()) {
    ports.mail->CloseWindow();
  }

  // A bar set visible that is not open comes up, with no definition chosen yet.
  if (s.NewsMonitorVisible[static_cast<size_t>(a.bar)] && ports.news->Available() && ports.news->Bar(a.bar) == 0) {
    bars()[a.bar].Definition = -1;
    ports.news->OpenBar(a.bar);
  }
}

}  // namespace

void ApplyOptionsToProgram(SubsystemPorts* ports, const AppliedOptions& a) {
  const Settings& s = settings();
  ApplyToBar(a);
  if (ports) FollowSwitches(*ports, a);
  // Errors at start and repeated ones are not shown again until a mail of
  // the account is read.
  if (s.MailIgnoreConnectErrors && !a.before.MailIgnoreConnectErrors)
    for (int i = 0; i < MailAccounts().Count; ++i) MailAccounts().Item(i).ErrorShown = 1;
  NotifyOptionsApplied({a.before, s, a.bar});
  OptionsApplied();
}

}  // namespace lumetra
