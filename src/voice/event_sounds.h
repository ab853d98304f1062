#pragma once
// Sound events: short sound files played when something happens, from the
// table of 14 sound files of the settings ("SoundFileName__" ...
// "SoundFileName14_", indexes 0-13). Playing is asynchronous; a new sound
// cuts off the one still playing.
#include <functional>
#include <memory>
#include <string>

namespace lumetra {

// The indexes that events play.
inline constexpr int kSoundNewMail = 1;        // "SoundFileName2__"
inline constexpr int kSoundNoNewMail = 4;      // "SoundFileName5__"
inline constexpr int kSoundPageChanged = 6;    // "SoundFileName7"
inline constexpr int kSoundStartUp = 7;        // "SoundFileName8"
inline constexpr int kSoundHeadlinesShown = 12;  // "SoundFileName13_"
inline constexpr int kSoundKeywordFound = 13;  // "SoundFileName14_"
inline constexpr int kSoundCount = 14;

// Where sounds go: the desktop's audio, or a recorder in tests.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // `path` in UTF-8; the file exists.
  virtual void PlayFile(const std::string& path) = 0;
  virtual void Beep() = 0;
};

// Replaces the output (nullptr: the desktop's audio again); returns the one
// it replaces.
std::unique_ptr<SoundOutput> SetSoundOutput(std::unique_ptr<SoundOutput> output);
// The system beep of the desktop's audio output (the window layer installs
// the desktop's bell; without one there is no beep).
void SetSystemBeep(std::function<void()> beep);

// The file of sound `index` (0-13) as a UTF-8 path; empty for none.
std::string EventSoundPath(int index);
// Plays sound `index` if its file exists; otherwise beeps when `fallback`.
void PlayEventSound(int index, bool fallback);

// The events, each with its own conditions ("BeepGo" is read here). The
// mail check applies its own (new mail sounds even with "BeepGo" off) and
// plays through PlayEventSound.

// Start-up, as the splash shows; a missing file stays silent.
void SoundStartUp(bool splashShown);
// Updated headlines are shown on a bar that is not quiet (hidden).
void SoundHeadlinesShown(bool barQuiet);
// A watched keyword was found; `silent` requests play nothing.
void SoundKeywordFound(bool silent);

}  // namespace lumetra
