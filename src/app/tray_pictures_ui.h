#pragma once
// Lumetra's tray pictures, drawn here with soft shading (no image files to
// ship). Layout of the built-in list: 0 normal,
// 1 checking, 2 new mail, 3 not connected, 4 keyword hit, 5 and 6 the idle
// wink, 7 empty, 8 pop-up mode off.
#include <QIcon>
#include <QImage>
#include <array>
#include <string>

#include "core/settings.h"
#include "core/tray_logic.h"

namespace lumetra {

QImage DrawTrayImage(int index, int size);
QIcon BuiltInTrayImage(int index);
// A picture file (.ico, .png, …) with all the sizes it holds; null when it cannot be read.
QIcon LoadIconFile(const std::string& path);
// The eight pictures in TrayPicture order from each picture's mode and file.
std::array<QIcon, kTrayPictureCount> LoadTrayPictures(const Settings& s);

}  // namespace lumetra
