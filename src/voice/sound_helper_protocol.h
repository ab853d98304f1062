#pragma once
// What the program and its sound helper (lumetra-sound) say to each other:
// the program writes one absolute path (UTF-8) per line on the helper's
// standard input; a new path stops the sound playing and starts its own.
// When its input ends the helper lets the sound play out and ends.
namespace lumetra {

inline constexpr char kSoundHelperProgram[] = "lumetra-sound";

// After the input ends, a sound that will not end (a broken audio back
// end, a stream that never finishes) is cut off after this long.
inline constexpr int kSoundPlayOutLimitMs = 5 * 60 * 1000;

}  // namespace lumetra
