// The desktop speech module's export: the speaker behind plain calls, so the
// program needs none of the speech libraries until it loads this.
#include "voice/desktop_speech_api.h"
#include "voice/media_speaker.h"

namespace lumetra {
namespace {

MediaSpeaker* Speaker(void* s) { return static_cast<MediaSpeaker*>(s); }

const DesktopSpeechApi kApi = {
    kDesktopSpeechApiVersion,
    [] { return MediaSpeaker::Available(); },
    [] { return static_cast<void*>(new MediaSpeaker); },
    [](void* s, const QString& text, int voiceType, int speed) { Speaker(s)->Say(text, voiceType, speed); },
    [](void* s) { delete Speaker(s); },
};

}  // namespace
}  // namespace lumetra

extern "C" __attribute__((visibility("default"))) const lumetra::DesktopSpeechApi* lumetra_desktop_speech() {
  return &lumetra::kApi;
}
