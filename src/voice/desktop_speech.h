#pragma once
// The desktop's speech through Qt TextToSpeech (speech-dispatcher on Linux).
// The engine lives on a thread of its own: connecting to speech-dispatcher
// may start the server and take seconds, and the bars must keep scrolling
// meanwhile. A text is said to its end; only the newest text waits for it.
#include <memory>
#include <string>
#include <vector>

#include "voice/speaking_character.h"

namespace lumetra {

// What the engine offers, as far as the choice of a voice needs it.
struct VoiceOffer {
  std::string name;
  enum class Gender { Male, Female, Unknown } gender = Gender::Unknown;
};

struct VoiceChoice {
  int voice = -1;      // index into the offers; -1 the engine's default voice
  double pitch = 0.0;  // -1 .. 1
};

// The six voice types ("女性1", "女性2", "男性1", "男性2", "ロボット",
// "中性"): the first and second female or male voice where the engine tells
// genders, a robot voice where one is named so; otherwise the default voice
// at a pitch that sets the types apart. Other numbers count as "女性1".
VoiceChoice ChooseVoice(int voiceType, const std::vector<VoiceOffer>& offers);

// "VoiceCharactorSpeed" (slider position × 25, 150 normal) as a rate -1 .. 1.
double SpeechRate(int speed);

class DesktopSpeech final : public SpeakingCharacter {
 public:
  DesktopSpeech();
  ~DesktopSpeech() override;

  // A speech engine is installed.
  static bool Available();

  bool Load() override;
  void Unload() override;
  bool Loaded() const override;
  void Speak(const std::string& text, int voiceType, int speed) override;

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace lumetra
