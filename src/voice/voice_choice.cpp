/*
 * Turns a voice type and a speed setting into what a speech engine needs. ChooseVoice picks an
 * offer by its place among one gender (through NthOf) or by a "robo" name (through Contains);
 * otherwise it asks for the engine's default voice (-1) at a pitch set per type.
 */
#include "voice/voice_choice.h"

#include <algorithm>
#include <cctype>

namespace lumetra {

namespace {

bool Contains(const std::string& text, const char* part) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(part) != std::string::npos;
}

// n counts from 0. With fewer than n + 1 voices of that gender the first one is taken, and with
// none -1: for offers [Female, Male], Female and n = 1 give 0.
int NthOf(const std::vector<VoiceOffer>& offers, VoiceOffer::Gender gender, int n) {
  int seen = 0, first = -1;
  for (int i = 0; i < static_cast<int>(offers.size()); ++i) {
    if (offers[i].gender != gender) continue;
    if (first < 0) first = i;
    if (seen++ == n) return i;
  }
  return first;
}

}  // namespace

VoiceChoice ChooseVoice(int voiceType, const std::vector<VoiceOffer>& offers) {
  using G = VoiceOffer::Gender;
  switch (voiceType) {
    case 1:
      if (int v = NthOf(offers, G::Female, 1); v >= 0) return {v, 0.3};
      return {-1, 0.8};
    case 2:
      if (int v = NthOf(offers, G::Male, 0); v >= 0) return {v, 0.0};
      return {-1, -0.1};
    case 3:
      if (int v = NthOf(offers, G::Male, 1); v >= 0) return {v, -0.3};
      return {-1, -0.5};
    case 4:
      for (int i = 0; i < static_cast<int>(offers.size()); ++i)
        if (Contains(offers[i].name, "robo")) return {i, 0.0};
      return {-1, -1.0};
    case 5:
      return {-1, 0.25};
    default:
      if (int v = NthOf(offers, G::Female, 0); v >= 0) return {v, 0.0};
      return {-1, 0.5};
  }
}

// Speed 175 gives 0.25; speed 25 gives -1.25, which is held at -1.
double SpeechRate(int speed) { return std::clamp((speed - 150) / 100.0, -1.0, 1.0); }

}  // namespace lumetra
