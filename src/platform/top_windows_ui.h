#pragma once
// The X11 side of the desktop's windows, through Qt's own X connection:
// the top-level windows (the window manager's _NET_CLIENT_LIST, or the root
// window's mapped children without one), closing one politely, and whether
// the X server's own screen saver is on. Without X11 there are no windows
// and no screen saver.
#include <string>
#include <vector>

#include "platform/top_windows.h"

namespace lumetra::platform {

// The other programs' top-level windows, topmost first (in the window
// manager's stacking order when it keeps one); this program's own windows
// are left out.
std::vector<TopWindow> TopLevelWindows();
// Asks the window to close, as its close button would: through the window
// manager when it offers that, else by the window's own delete protocol.
void CloseTopLevelWindow(uint32_t id);
// The search of ChooseWindow over the present windows: the window found
// (0 when none); a closing search closes the window it chose.
uint32_t FindOrCloseWindows(const std::string& text, WindowSearch search, int bannerHeight);

// The X server's screen saver (MIT-SCREEN-SAVER) is on or cycling.
bool X11ScreenSaverOn();

}  // namespace lumetra::platform
