/*
 * Holds one process-wide MainWindowCalls that the main window installs. Other windows reach the
 * main window through the wrappers here, and each wrapper does nothing while its callback or the
 * window handle is unset. Installing replaces the whole set, and the previous set is discarded.
 */
#include "core/main_window_calls.h"

#include "core/app_state.h"
#include "core/messages.h"

namespace lumetra {
namespace {
MainWindowCalls& Calls() {
  static MainWindowCalls calls;
  return calls;
}
}  // namespace

void InstallMainWindowCalls(MainWindowCalls calls) { Calls() = std::move(calls); }

platform::WindowHandle MainWindowHandle() { return Calls().mainWindow; }

void Timer2Check() {
  if (Calls().timer2Check) Calls().timer2Check();
}

void DisableBars(int kind) {
  if (Calls().disableBars) Calls().disableBars(kind);
}

void PostAppButton(int kind, int restoreFlag) {
  // Nothing is posted once quitting is allowed, or before a handle has been installed.
  if (app().QuitAllowed || Calls().mainWindow == 0) return;
  // The kind goes through intptr_t first, so a negative kind is sign-extended into the wide
  // WParam.
  platform::PostMessage(Calls().mainWindow, to_main::kAppButton, static_cast<platform::WParam>(static_cast<intptr_t>(kind)),
                        restoreFlag);
}

void OptionsDialogClosed() {
  if (Calls().optionsDialogClosed) Calls().optionsDialogClosed();
}

void WatcherSettingsChanged() {
  if (Calls().watcherSettingsChanged) Calls().watcherSettingsChanged();
}

void DialUpSettingsChanged() {
  if (Calls().dialUpSettingsChanged) Calls().dialUpSettingsChanged();
}

void OptionsApplied() {
  if (Calls().optionsApplied) Calls().optionsApplied();
}

}  // namespace lumetra
