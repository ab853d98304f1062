#pragma once
// Reading headlines aloud: each headline that starts on bar 0 is prepared
// (dates and times into words, the "being updated" text, the repeat guard)
// and handed to one of three back-ends: the command-line speech program
// ("VoiceSoftalk"), the local speech server ("VoiceBouyomi") or the speaking
// character, which on Linux is the desktop's speech. A chosen speech
// program that is not on this machine (its file missing and, for the
// server, nothing listening) gives way to the desktop's speech.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "voice/speaking_character.h"
#include "voice/speech_program.h"
#include "voice/speech_server.h"

namespace lumetra {

struct ReadAloudHooks {
  // The bar's news is being fetched right now (a step or bar 0's round).
  std::function<bool(int bar)> barUpdating;
  // Today, for the date words; the local date when empty.
  std::function<std::chrono::year_month_day()> today;
};

class ReadAloud {
 public:
  ReadAloud();
  ~ReadAloud();

  void SetHooks(ReadAloudHooks hooks) { hooks_ = std::move(hooks); }
  // The speaking character; by default the desktop's speech.
  void SetCharacter(std::unique_ptr<SpeakingCharacter> character);
  SpeechServerClient& Server() { return server_; }
  SpeechProgramRunner& Program() { return program_; }

  // A headline (program text, as the strip shows it) starts on `bar`, which
  // shows definition `definition`.
  void SpeakHeadline(int bar, int definition, const std::string& text);
  // Readies the character when read-aloud is on and no speech program is
  // chosen (before speaking, from the bar menu, when the options close).
  bool LoadCharacter();
  // Read-aloud switched off, the options dialog, the screen saver.
  void UnloadCharacter();
  bool CharacterLoaded() const;
  // The bar menu's "読み上げする": read-aloud on or off.
  void Toggle();
  // Shutdown: the speech programs this program started are closed.
  void CloseSpeechPrograms();

  const std::string& LastSpoken() const { return last_; }

 private:
  void SpeakThroughProgram(const std::string& program, const std::string& text);
  void SpeakThroughServer(const std::string& program, const std::string& text);
  void SpeakThroughCharacter(const std::string& text);

  ReadAloudHooks hooks_;
  std::unique_ptr<SpeakingCharacter> character_;
  SpeechServerClient server_;
  SpeechProgramRunner program_;
  std::string last_;
  bool programValuesWritten_ = false;
  SpeechProgramValues programValues_;
};

// The program's one read-aloud; made at first use on the user-interface
// thread.
ReadAloud& readAloud();

}  // namespace lumetra
