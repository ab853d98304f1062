#pragma once
// Skin pictures chosen in the colour-set editor are copied into the data
// folder, so that a set keeps working when the original file moves and an
// exported ".NCD" carries it. Only BMP and PNG pictures of a sensible size
// under a name that stays inside the data folder are taken; an animated skin
// (base_frame_delay.bmp) comes with all its frames.
#include <string>

namespace lumetra {

// Pictures wider or higher than this are refused: no bar is that long
// across a skin's text rectangle, and a fixed-size skin takes the picture's size.
inline constexpr int kMaxSkinPictureSide = 4096;
// Files larger than this are not read at all.
inline constexpr long long kMaxSkinPictureBytes = 64LL * 1024 * 1024;

struct SkinPictureResult {
  bool ok = false;
  std::string path;     // UTF-8: the picture (frame 1 of an animation) in the data folder
  std::string message;  // program text: why it was refused
};

// `source` is the chosen file (UTF-8). A relative path is taken from the
// data folder and may not climb out of it. A picture that is already in the
// data folder stays where it is; another is copied there, under its own
// name unless a different file has that name (then "-2", "-3", ... is added).
SkinPictureResult InstallSkinPicture(const std::string& source, const std::string& dataFolder);

}  // namespace lumetra
