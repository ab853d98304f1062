/*
 * Tracks the outside window that gets the focus back when the program's dialogs close, and turns
 * each dialog event into taskbar, focus and dial-up effects. Handle keeps restore_ and shown_
 * between calls. DisableBarsApplies is a separate check for a closing window.
 */
#include "core/app_button.h"

namespace lumetra {

AppButtonEffects AppButton::Handle(int kind, int restoreFlag, const AppButtonWorld& w) {
  AppButtonEffects fx;
  if (kind == -1) {
    // Kind -1 records the active window only when nothing of ours is shown and no window is
    // remembered yet.
    if (!w.somethingVisible && restore_ == 0) restore_ = w.foreground;
    return fx;
  }
  fx.enableWindows = true;
  if (kind == 1 || kind == 2 || kind == 3) {
    if (restore_ == 0 || !w.somethingVisible) restore_ = w.foreground;
    if (kind == 3 && !w.somethingVisible) {
      fx.taskbarButton = -1;
      shown_ = false;
    } else {
      fx.taskbarButton = 1;
      shown_ = true;
    }
  } else if (!w.somethingVisible) {
    fx.taskbarButton = -1;
    shown_ = false;
    // The remembered window is handed back once, then cleared so that a later close does not
    // refocus it.
    if (restoreFlag == -1 && restore_ != 0) {
      fx.giveForeground = restore_;
      restore_ = 0;
    }
  }
  fx.raiseDialUp = w.mailWindowExists && w.mailBusy && w.dialUpExists && w.dialUpStacking == 0;
  return fx;
}

bool DisableBarsApplies(int kind, bool mainVisible, bool mailVisible, bool foundListVisible) {
  if (mainVisible && kind != 0) return false;
  if (mailVisible && kind != 3) return false;
  if (foundListVisible && kind != 19) return false;
  return true;
}

}  // namespace lumetra
