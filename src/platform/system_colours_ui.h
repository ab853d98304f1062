#pragma once
// Colour settings as stored: 0x00BBGGRR, or a system colour (0x80000000 plus
// the index of a Windows system colour), which takes the desktop's colour of
// the same role from the application's palette.
#include <QColor>

namespace lumetra::platform {

QColor ColourFromSetting(int stored);

}  // namespace lumetra::platform
