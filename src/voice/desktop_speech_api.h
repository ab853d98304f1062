#pragma once
// What the desktop speech module ("lumetra-speech.so") offers the program.
// The module holds what needs Qt TextToSpeech (and through it
// speech-dispatcher's client): the program loads it when speech is first
// wanted, so a ticker that never speaks does not carry those libraries.
#include <QString>

namespace lumetra {

inline constexpr int kDesktopSpeechApiVersion = 1;
inline constexpr char kDesktopSpeechModule[] = "lumetra-speech.so";
inline constexpr char kDesktopSpeechEntry[] = "lumetra_desktop_speech";

// A speaker is made, used and deleted on the user-interface thread; it
// keeps its engine on a thread of its own.
struct DesktopSpeechApi {
  int version;  // kDesktopSpeechApiVersion
  bool (*available)();  // a speech engine is installed
  void* (*newSpeaker)();
  // A text is said to its end; only the newest text waits for it.
  void (*say)(void* speaker, const QString& text, int voiceType, int speed);
  void (*deleteSpeaker)(void* speaker);
};

}  // namespace lumetra

// The module's one export.
extern "C" const lumetra::DesktopSpeechApi* lumetra_desktop_speech();
