#pragma once
// The speaking character: the back-end used when neither speech program is
// chosen. On Linux it is the desktop's own speech (speech-dispatcher); tests
// put a recorder in its place.
#include <string>

namespace lumetra {

class SpeakingCharacter {
 public:
  virtual ~SpeakingCharacter() = default;
  // Prepares the speech engine; false when there is none.
  virtual bool Load() = 0;
  // Stops speaking and lets the engine go.
  virtual void Unload() = 0;
  virtual bool Loaded() const = 0;
  // Says `text` (program text) in voice `voiceType` (0-5) at `speed`
  // ("VoiceCharactorSpeed") once it has finished what it is saying; a newer
  // text replaces one that still waits.
  virtual void Speak(const std::string& text, int voiceType, int speed) = 0;
};

}  // namespace lumetra
