#pragma once
// The desktop's audio through Qt Multimedia: QSoundEffect for WAV files, a
// short-lived media player for other formats and for large files. One sound
// at a time; a file that is not audio ends in an error that is ignored.
#include <QObject>
#include <functional>
#include <memory>

#include "voice/event_sounds.h"

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace lumetra {

// WAV files above this size are streamed by the media player instead of
// being loaded whole.
inline constexpr qint64 kLargestSoundEffect = 8ll << 20;

class DesktopSound final : public QObject, public SoundOutput {
 public:
  explicit DesktopSound(std::function<void()> beep);
  ~DesktopSound() override;
  void PlayFile(const std::string& path) override;
  void Beep() override;
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  // Sounds still playing or loading (at most one).
  int SoundsHeld() const { return (effect_ ? 1 : 0) + (player_ ? 1 : 0); }

 private:
  void StopAll();

  std::function<void()> beep_;
  std::unique_ptr<QSoundEffect> effect_;
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> audio_;
};

}  // namespace lumetra
