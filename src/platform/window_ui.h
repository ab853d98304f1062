#pragma once
// Window helpers shared by every form.
#include <QColor>

class QRegion;
class QWidget;

namespace lumetra::platform {

// Bring one of the program's windows to the front, across programs as far as
// the window manager allows.
void ForceForeground(QWidget* window);

// The lowest opacity a window is given; at it (or in mode 1) the window's
// key colour turns see-through instead.
inline constexpr int kColourKeyOpacity = 10;

// Applies an opacity (clamped to 10-255) to a top-level window: 255 opaque,
// below it translucent (with a compositing window manager), and at 10, or
// in mode 1, every pixel of `keyColour` see-through (a mask of the rest,
// within `region` when one is given). There is no glass frame on this
// desktop, so `glass` changes nothing. True when it was applied.
bool SetWindowAlpha(QWidget* window, int opacity, int mode, bool glass, const QRegion* region, QColor keyColour);

// For a form's destructor: its fields stop telling it anything. A field that
// has the focus reports "editing finished" while the widgets are taken
// down, when the form's own members are already gone.
void SilenceFields(QWidget* form);

}  // namespace lumetra::platform
