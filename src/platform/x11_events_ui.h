#pragma once
// What the X server tells the program without being asked: the keyboard's
// modifier state (XKB state events, which every client hears whatever has
// the focus) and whether a window is wholly covered by others (visibility
// events). Reading either costs no request and no wait. On other window
// systems the answers fall back to asking (Shift) or to "not covered".
#include <functional>

class QWidget;

namespace lumetra::platform {

// Before the application object exists. The bars repaint a sliver many times
// a second; through shared memory every repaint waits for the X server to
// answer before the next, while inside the request it is simply sent, and
// the server scrolls the window's picture on its side. So window pictures go
// inside the requests (unless the user chose otherwise with QT_XCB_NO_MITSHM).
void PrepareX11Connection();

// Whether a Shift key is held down anywhere on the desktop.
bool ShiftKeyDown();

// `onChange` hears, from now on, whether the top-level `window` is wholly
// covered by other windows. The watch ends with the window.
void WatchCovered(QWidget* window, std::function<void(bool covered)> onChange);

}  // namespace lumetra::platform
