#include "voice/read_aloud.h"

#include <QDate>
#include <QFileInfo>

#include "core/settings.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "voice/desktop_speech.h"
#include "voice/speech_text.h"

namespace lumetra {

namespace {

std::chrono::year_month_day LocalToday() {
  const QDate d = QDate::currentDate();
  return std::chrono::year_month_day{std::chrono::year(d.year()), std::chrono::month(static_cast<unsigned>(d.month())),
                                     std::chrono::day(static_cast<unsigned>(d.day()))};
}

std::string ProgramPath(const std::string& setting) { return platform::SjisToUtf8(TrimWideBlanks(setting)); }

// The voice types run 0-5; anything else is taken as the first.
int VoiceType(int stored) { return stored >= 0 && stored <= 5 ? stored : 0; }

}  // namespace

ReadAloud::ReadAloud() : character_(std::make_unique<DesktopSpeech>()) {}

ReadAloud::~ReadAloud() = default;

void ReadAloud::SetCharacter(std::unique_ptr<SpeakingCharacter> character) {
  if (character_) character_->Unload();
  character_ = std::move(character);
}

void ReadAloud::SpeakHeadline(int bar, int definition, const std::string& text) {
  std::string t = SpeechDateWords(text, hooks_.today ? hooks_.today() : LocalToday());
  TIPlist5& list = NewsList();
  if (hooks_.barUpdating && hooks_.barUpdating(bar) && definition >= 0 && definition < list.Count &&
      !list.Item(definition).AlwaysFetch)
    t = UpdatingText();
  if (t == last_) return;
  last_ = t;

  const Settings& s = settings();
  if (!s.VoiceCharactor) {
    UnloadCharacter();
    return;
  }
  const std::string softalk = ProgramPath(s.VoiceSoftalkLocation);
  const std::string server = ProgramPath(s.VoiceBouyomiLocation);
  if (s.VoiceSoftalk && platform::FileExists(softalk)) {
    SpeakThroughProgram(softalk, t);
  } else if (s.VoiceBouyomi) {
    SpeakThroughServer(server, t);
  } else {
    SpeakThroughCharacter(t);
  }
}

void ReadAloud::SpeakThroughProgram(const std::string& program, const std::string& text) {
  const Settings& s = settings();
  const std::string spoken = WithoutStars(text);
  const SpeechProgramValues values{s.VoiceCharactorVolume2, s.VoiceCharactorSpeed2, s.VoiceCharactorType};
  if (!programValuesWritten_ || !(values == programValues_)) {
    programValuesWritten_ = true;
    programValues_ = values;
    const std::string ini = platform::JoinPath(QFileInfo(QString::fromStdString(program)).path().toStdString(),
                                               kSpeechProgramSettingsFile);
    if (platform::FileExists(ini)) {
      // The program reads its settings when it starts.
      program_.Close();
      if (auto bytes = platform::ReadWholeFile(ini))
        platform::WriteFileAtomically(ini, RewriteSpeechProgramSettings(*bytes, values));
    }
  }
  program_.Run(program, SpeechProgramArguments(program, spoken, values));
}

void ReadAloud::SpeakThroughServer(const std::string& program, const std::string& text) {
  const Settings& s = settings();
  const std::string request = SpeechServerRequest(WithoutStars(text), s.VoiceCharactorSpeed3, s.VoiceCharactorVolume3,
                                                  VoiceType(s.VoiceCharactorType));
  server_.Send(request, program, [this, text] {
    // No server here and none to start: the desktop speaks instead, as long
    // as read-aloud is still on.
    if (settings().VoiceCharactor) SpeakThroughCharacter(text);
  });
}

void ReadAloud::SpeakThroughCharacter(const std::string& text) {
  const std::string said = CharacterText(text);
  if (said.empty()) return;
  if (!character_->Loaded() && !character_->Load()) return;
  character_->Speak(said, VoiceType(settings().VoiceCharactorType), settings().VoiceCharactorSpeed);
}

bool ReadAloud::LoadCharacter() {
  const Settings& s = settings();
  if (!s.VoiceCharactor) return false;
  // With a speech program chosen the character stays away, unless that
  // program is not on this machine (then the desktop speaks for it).
  if (s.VoiceSoftalk && platform::FileExists(ProgramPath(s.VoiceSoftalkLocation))) return false;
  if (!s.VoiceSoftalk && s.VoiceBouyomi) return false;
  return character_->Loaded() || character_->Load();
}

void ReadAloud::UnloadCharacter() {
  if (character_->Loaded()) character_->Unload();
}

bool ReadAloud::CharacterLoaded() const { return character_->Loaded(); }

void ReadAloud::Toggle() {
  Settings& s = settings();
  s.VoiceCharactor = !s.VoiceCharactor;
  if (s.VoiceCharactor) {
    LoadCharacter();
    // The headline now scrolling is read at the next one, not skipped as a
    // repeat of what was said before read-aloud went off.
    last_.clear();
  } else {
    UnloadCharacter();
    program_.Close();
  }
}

void ReadAloud::CloseSpeechPrograms() {
  program_.Close();
  server_.Stop();
  UnloadCharacter();
}

ReadAloud& readAloud() {
  // Never destroyed: the shutdown closes what it started, and its Qt objects
  // must not outlive the application object in a static destructor.
  static ReadAloud* instance = new ReadAloud;
  return *instance;
}

}  // namespace lumetra
