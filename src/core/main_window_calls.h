#pragma once
// Calls that other windows make on the main window. Their libraries lie below
// the main window's, so they reach it through these entry points, which the
// main window fills in when it is created; before that (and in tests that
// build no main window) each call does nothing.
#include <functional>

#include "platform/message_port.h"

namespace lumetra {

struct MainWindowCalls {
  platform::WindowHandle mainWindow = 0;
  std::function<void()> timer2Check;
  std::function<void(int kind)> disableBars;
  std::function<void()> optionsDialogClosed;
  std::function<void()> watcherSettingsChanged;
  std::function<void()> dialUpSettingsChanged;
  std::function<void()> optionsApplied;
};

void InstallMainWindowCalls(MainWindowCalls calls);
platform::WindowHandle MainWindowHandle();

// The mail check, the page check and the found-URL list changed state: the
// tray icon returns to idle when no reason for attention is left.
void Timer2Check();
// A closing window, just before it hides itself: the bars take no input until
// the to_main::kAppButton that follows.
void DisableBars(int kind);
// Posts to_main::kAppButton (kind, restore flag) to the main window, unless the
// program is shutting down.
void PostAppButton(int kind, int restoreFlag);
// The options dialog closed: hot keys registered anew, tray pictures reloaded.
void OptionsDialogClosed();
// The options changed "ScrCheckGo2" or "BunnerCloseGo_": each background
// watcher starts or ends as its setting now says.
void WatcherSettingsChanged();
// The options changed the dial-up settings ("DialUpConnect", "AutoDialOpen",
// ...): the connection monitor takes them over (turning "DialUpConnect" on
// loads the remote-access service and makes the monitor's window).
void DialUpSettingsChanged();
// The options dialog applied new settings: the tray's pictures and menu, and
// the hot keys, follow them at once.
void OptionsApplied();

}  // namespace lumetra
