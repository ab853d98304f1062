#pragma once
// The desktop's speech (speech-dispatcher through Qt TextToSpeech), spoken
// by the desktop speech module, which is loaded when the speech is.
#include <string>

#include "voice/speaking_character.h"
#include "voice/voice_choice.h"

namespace lumetra {

class DesktopSpeech final : public SpeakingCharacter {
 public:
  DesktopSpeech();
  ~DesktopSpeech() override;
  DesktopSpeech(const DesktopSpeech&) = delete;
  DesktopSpeech& operator=(const DesktopSpeech&) = delete;

  // A speech engine is installed (loads the module).
  static bool Available();

  bool Load() override;
  void Unload() override;
  bool Loaded() const override;
  void Speak(const std::string& text, int voiceType, int speed) override;

 private:
  void* speaker_ = nullptr;  // the module's
};

}  // namespace lumetra
