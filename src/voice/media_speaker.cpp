#include "voice/media_speaker.h"

#include <QLocale>
#include <QMetaObject>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>
#include <mutex>
#include <optional>

#include "voice/voice_choice.h"

namespace lumetra {

namespace {

struct Job {
  QString text;
  int voiceType = 0;
  int speed = 150;
};

}  // namespace

// Everything of the engine happens on the speaker's thread; the user
// interface thread only leaves the newest request and knocks once. The
// state both threads touch is shared, so a thread that is still stuck in
// connecting when the program ends never reaches freed memory.
struct MediaSpeaker::State {
  QObject* context = nullptr;
  std::mutex mutex;
  std::optional<Job> pending;
  bool knocked = false;
  // The speaker thread's own.
  std::unique_ptr<QTextToSpeech> engine;
  QList<QVoice> voices;
  std::vector<VoiceOffer> offers;

  bool EnsureEngine() {
    if (engine) return engine->state() != QTextToSpeech::Error;
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) return false;
    engine = std::make_unique<QTextToSpeech>(engines.contains("speechd") ? QString("speechd") : QString());
    if (engine->state() == QTextToSpeech::Error) return false;
    QObject::connect(engine.get(), &QTextToSpeech::stateChanged, engine.get(), [this](QTextToSpeech::State s) {
      if (s == QTextToSpeech::Ready) Serve();
    });
    for (const QLocale& locale : engine->availableLocales()) {
      if (locale.language() == QLocale::Japanese) {
        engine->setLocale(locale);
        break;
      }
    }
    voices = engine->availableVoices();
    offers.clear();
    for (const QVoice& v : voices) {
      VoiceOffer offer;
      offer.name = v.name().toStdString();
      offer.gender = v.gender() == QVoice::Male     ? VoiceOffer::Gender::Male
                     : v.gender() == QVoice::Female ? VoiceOffer::Gender::Female
                                                    : VoiceOffer::Gender::Unknown;
      offers.push_back(std::move(offer));
    }
    return true;
  }

  void Serve() {
    if (!EnsureEngine()) return;
    std::optional<Job> job;
    {
      std::lock_guard lock(mutex);
      knocked = false;
      // A headline being said is said to its end; the newest text waits
      // for it (see the engine's state change above).
      if (engine->state() == QTextToSpeech::Speaking) return;
      job = std::move(pending);
      pending.reset();
    }
    if (!job) return;
    const VoiceChoice choice = ChooseVoice(job->voiceType, offers);
    if (choice.voice >= 0 && choice.voice < voices.size()) {
      engine->setVoice(voices[choice.voice]);
    } else if (!voices.isEmpty()) {
      engine->setVoice(voices.front());
    }
    engine->setPitch(choice.pitch);
    engine->setRate(SpeechRate(job->speed));
    engine->setVolume(1.0);
    engine->say(job->text);
  }
};

MediaSpeaker::MediaSpeaker() : thread_(new QThread), state_(std::make_shared<State>()) {
  thread_->setObjectName("speech");
  state_->context = new QObject;
  state_->context->moveToThread(thread_);
  QObject::connect(thread_, &QThread::finished, state_->context, &QObject::deleteLater);
  thread_->start();
}

MediaSpeaker::~MediaSpeaker() {
  QMetaObject::invokeMethod(
      state_->context,
      [state = state_] {
        state->engine.reset();
        QThread::currentThread()->quit();
      },
      Qt::QueuedConnection);
  // A speech server that does not answer may hold the thread for a while;
  // the program does not wait for it longer than this.
  if (thread_->wait(3000)) delete thread_;
}

bool MediaSpeaker::Available() { return !QTextToSpeech::availableEngines().isEmpty(); }

void MediaSpeaker::Say(const QString& text, int voiceType, int speed) {
  std::lock_guard lock(state_->mutex);
  state_->pending = Job{text, voiceType, speed};
  if (state_->knocked) return;
  state_->knocked = true;
  QMetaObject::invokeMethod(state_->context, [state = state_] { state->Serve(); }, Qt::QueuedConnection);
}

}  // namespace lumetra
