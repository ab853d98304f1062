#include "voice/desktop_speech.h"

#include <QLocale>
#include <QMetaObject>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>
#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/sjis_text.h"

namespace lumetra {

namespace {

bool Contains(const std::string& text, const char* part) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(part) != std::string::npos;
}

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

double SpeechRate(int speed) { return std::clamp((speed - 150) / 100.0, -1.0, 1.0); }

// Everything of the engine happens on the worker's thread; the user
// interface thread only leaves the newest request and knocks once. The
// state both threads touch is shared, so a thread that is still stuck in
// connecting when the program ends never reaches freed memory.
class DesktopSpeech::Worker {
 public:
  struct Job {
    QString text;
    int voiceType = 0;
    int speed = 150;
  };

  Worker() : thread_(new QThread), state_(std::make_shared<State>()) {
    thread_->setObjectName("speech");
    state_->context = new QObject;
    state_->context->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, state_->context, &QObject::deleteLater);
    thread_->start();
  }

  ~Worker() {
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

  void Post(Job job) {
    std::lock_guard lock(state_->mutex);
    state_->pending = std::move(job);
    if (state_->knocked) return;
    state_->knocked = true;
    QMetaObject::invokeMethod(state_->context, [state = state_] { Serve(*state); }, Qt::QueuedConnection);
  }

 private:
  struct State {
    QObject* context = nullptr;
    std::mutex mutex;
    std::optional<Job> pending;
    bool knocked = false;
    // The worker thread's own.
    std::unique_ptr<QTextToSpeech> engine;
    QList<QVoice> voices;
    std::vector<VoiceOffer> offers;
  };

  static void Serve(State& st) {
    if (!EnsureEngine(st)) return;
    std::optional<Job> job;
    {
      std::lock_guard lock(st.mutex);
      st.knocked = false;
      // A headline being said is said to its end; the newest text waits
      // for it (see the engine's state change below).
      if (st.engine->state() == QTextToSpeech::Speaking) return;
      job = std::move(st.pending);
      st.pending.reset();
    }
    if (!job) return;
    const VoiceChoice choice = ChooseVoice(job->voiceType, st.offers);
    if (choice.voice >= 0 && choice.voice < st.voices.size()) {
      st.engine->setVoice(st.voices[choice.voice]);
    } else if (!st.voices.isEmpty()) {
      st.engine->setVoice(st.voices.front());
    }
    st.engine->setPitch(choice.pitch);
    st.engine->setRate(SpeechRate(job->speed));
    st.engine->setVolume(1.0);
    st.engine->say(job->text);
  }

  static bool EnsureEngine(State& st) {
    if (st.engine) return st.engine->state() != QTextToSpeech::Error;
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) return false;
    st.engine = std::make_unique<QTextToSpeech>(engines.contains("speechd") ? QString("speechd") : QString());
    if (st.engine->state() == QTextToSpeech::Error) return false;
    QObject::connect(st.engine.get(), &QTextToSpeech::stateChanged, st.engine.get(), [&st](QTextToSpeech::State s) {
      if (s == QTextToSpeech::Ready) Serve(st);
    });
    for (const QLocale& locale : st.engine->availableLocales()) {
      if (locale.language() == QLocale::Japanese) {
        st.engine->setLocale(locale);
        break;
      }
    }
    st.voices = st.engine->availableVoices();
    st.offers.clear();
    for (const QVoice& v : st.voices) {
      VoiceOffer offer;
      offer.name = v.name().toStdString();
      offer.gender = v.gender() == QVoice::Male     ? VoiceOffer::Gender::Male
                     : v.gender() == QVoice::Female ? VoiceOffer::Gender::Female
                                                    : VoiceOffer::Gender::Unknown;
      st.offers.push_back(std::move(offer));
    }
    return true;
  }

  QThread* thread_;
  std::shared_ptr<State> state_;
};

DesktopSpeech::DesktopSpeech() = default;
DesktopSpeech::~DesktopSpeech() = default;

bool DesktopSpeech::Available() { return !QTextToSpeech::availableEngines().isEmpty(); }

bool DesktopSpeech::Load() {
  if (!worker_ && Available()) worker_ = std::make_unique<Worker>();
  return worker_ != nullptr;
}

void DesktopSpeech::Unload() { worker_.reset(); }

bool DesktopSpeech::Loaded() const { return worker_ != nullptr; }

void DesktopSpeech::Speak(const std::string& text, int voiceType, int speed) {
  if (!worker_) return;
  worker_->Post(Worker::Job{platform::SjisToQString(text), voiceType, speed});
}


}  // namespace lumetra
