/*
 * Wraps the speech module's function table. Load makes one speaker when an engine is installed,
 * Speak converts Shift JIS text and hands it over, and Unload, also run by the destructor, returns
 * the speaker to the module.
 */
#include "voice/desktop_speech.h"

#include "platform/sjis_text.h"
#include "voice/speech_module.h"

namespace lumetra {

DesktopSpeech::DesktopSpeech() = default;
DesktopSpeech::~DesktopSpeech() { Unload(); }

bool DesktopSpeech::Available() {
  const DesktopSpeechApi* module = SpeechModule();
  return module && module->available();
}

bool DesktopSpeech::Load() {
  // A second Load keeps the speaker it already has.
  if (!speaker_ && Available()) speaker_ = SpeechModule()->newSpeaker();
  return speaker_ != nullptr;
}

void DesktopSpeech::Unload() {
  if (!speaker_) return;
  SpeechModule()->deleteSpeaker(speaker_);
  speaker_ = nullptr;
}

bool DesktopSpeech::Loaded() const { return speaker_ != nullptr; }

void DesktopSpeech::Speak(const std::string& text, int voiceType, int speed) {
  if (speaker_) SpeechModule()->say(speaker_, platform::SjisToQString(text), voiceType, speed);
}

}  // namespace lumetra
