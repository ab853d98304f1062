/*
 * Sends event sounds through one process-wide output, built lazily as DesktopSound with the beep
 * stored by SetSystemBeep; tests swap it with SetSoundOutput. Each event checks BeepGo and its own
 * flag before PlayEventSound maps the index to a settings path.
 */
#include "voice/event_sounds.h"

#include "core/settings.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "voice/desktop_sound.h"
#include "voice/speech_text.h"

namespace lumetra {

namespace {

struct Outputs {
  std::function<void()> beep;
  std::unique_ptr<SoundOutput> output;
};

Outputs& outputs() {
  // Never destroyed: its Qt objects must not outlive the application.
  static Outputs* o = new Outputs;
  return *o;
}

SoundOutput& Output() {
  Outputs& o = outputs();
  // Built with the beep known at first use; a later SetSystemBeep passes the new one on.
  if (!o.output) o.output = std::make_unique<DesktopSound>(o.beep);
  return *o.output;
}

}  // namespace

std::unique_ptr<SoundOutput> SetSoundOutput(std::unique_ptr<SoundOutput> output) {
  // Swapping in nullptr leaves no output, so the next Output() builds a fresh DesktopSound.
  std::swap(outputs().output, output);
  return output;
}

void SetSystemBeep(std::function<void()> beep) {
  Outputs& o = outputs();
  o.beep = beep;
  // Only a DesktopSound takes the new beep; any other output keeps its own.
  if (auto* desktop = dynamic_cast<DesktopSound*>(o.output.get())) desktop->SetBeep(std::move(beep));
}

std::string EventSoundPath(int index) {
  // An index out of range gives an empty path, which PlayEventSound treats like a missing file.
  if (index < 0 || index >= kSoundCount) return {};
  // The settings keep the table from 1 ("SoundFileName1" is index 0).
  return platform::SjisToUtf8(TrimWideBlanks(settings().SoundFileName[index + 1]));
}

void PlayEventSound(int index, bool fallback) {
  const std::string path = EventSoundPath(index);
  if (!path.empty() && platform::FileExists(path)) {
    Output().PlayFile(path);
  } else if (fallback) {
    Output().Beep();
  }
}

void SoundStartUp(bool splashShown) {
  if (!settings().BeepGo || !splashShown) return;
  PlayEventSound(kSoundStartUp, false);
}

void SoundHeadlinesShown(bool barQuiet) {
  if (!settings().BeepGo || barQuiet) return;
  PlayEventSound(kSoundHeadlinesShown, false);
}

void SoundKeywordFound(bool silent) {
  if (!settings().BeepGo || silent) return;
  PlayEventSound(kSoundKeywordFound, true);
}

}  // namespace lumetra
