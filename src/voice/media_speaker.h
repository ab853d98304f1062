#pragma once
// Part of the desktop media module. The desktop's speech through Qt
// TextToSpeech (speech-dispatcher on Linux). The engine lives on a thread of
// its own: connecting to speech-dispatcher may start the server and take
// seconds, and the bars must keep scrolling meanwhile. A text is said to its
// end; only the newest text waits for it.
#include <QString>
#include <memory>

class QThread;

namespace lumetra {

class MediaSpeaker {
 public:
  MediaSpeaker();
  ~MediaSpeaker();
  MediaSpeaker(const MediaSpeaker&) = delete;
  MediaSpeaker& operator=(const MediaSpeaker&) = delete;

  // A speech engine is installed.
  static bool Available();

  void Say(const QString& text, int voiceType, int speed);

 private:
  struct State;
  QThread* thread_;
  std::shared_ptr<State> state_;
};

}  // namespace lumetra
