// lumetra-sound: plays the program's sound files in a process of its own, so
// the program does not keep the audio libraries (Qt Multimedia, PulseAudio,
// the codecs) in memory between sounds. See sound_helper_protocol.h.
#include <unistd.h>

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <string>

#include "voice/media_sound_player.h"
#include "voice/sound_helper_protocol.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  lumetra::MediaSoundPlayer player;
  bool inputEnded = false;
  player.OnEnded([&] {
    if (inputEnded) app.quit();
  });

  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      input.setEnabled(false);
      inputEnded = true;
      // Without an audio device a sound "plays" without end: nothing to wait for.
      if (player.SoundsHeld() == 0 || QMediaDevices::audioOutputs().isEmpty()) app.quit();
      // Nor for a sound that is not heard (still loading after a while).
      auto* heard = new QTimer(&app);
      QObject::connect(heard, &QTimer::timeout, &app, [&, silentChecks = 0]() mutable {
        silentChecks = player.Playing() ? 0 : silentChecks + 1;
        if (silentChecks >= 3) app.quit();
      });
      heard->start(500);
      QTimer::singleShot(lumetra::kSoundPlayOutLimitMs, &app, &QCoreApplication::quit);
      return;
    }
    pending.append(buffer, static_cast<size_t>(got));
    const size_t last = pending.rfind('\n');
    if (last == std::string::npos) {
      if (pending.size() > 65536) pending.clear();  // no path is that long
      return;
    }
    // Only the newest complete line matters: each one stops the one before.
    const size_t begin = last == 0 ? std::string::npos : pending.rfind('\n', last - 1);
    const std::string path = pending.substr(begin == std::string::npos ? 0 : begin + 1,
                                            last - (begin == std::string::npos ? 0 : begin + 1));
    pending.erase(0, last + 1);
    if (!path.empty()) player.PlayFile(QString::fromStdString(path));
  });
  return app.exec();
}
