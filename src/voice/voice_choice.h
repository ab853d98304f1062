#pragma once
// How a voice type and a speed map onto what a speech engine offers. Plain
// rules, shared by the program and its desktop media module.
#include <string>
#include <vector>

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

}  // namespace lumetra
