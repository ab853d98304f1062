#pragma once
// The sound helper's player (lumetra-sound). Plays sound files through Qt
// Multimedia: QSoundEffect for WAV files, a short-lived media player for
// other formats and for large files. One sound at a time; a file that is not
// audio ends in an error that is ignored.
#include <QObject>
#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace lumetra {

// WAV files above this size are streamed by the media player instead of
// being loaded whole.
inline constexpr qint64 kLargestSoundEffect = 8ll << 20;

class MediaSoundPlayer final : public QObject {
 public:
  MediaSoundPlayer();
  ~MediaSoundPlayer() override;
  // Stops the sound playing, if any, and starts this one.
  void PlayFile(const QString& path);
  int SoundsHeld() const { return (effect_ ? 1 : 0) + (player_ ? 1 : 0); }
  // A sound is being heard (not merely loading, or stuck without a device).
  bool Playing() const;
  // Called when a sound has ended by itself (played out or failed).
  void OnEnded(std::function<void()> ended) { ended_ = std::move(ended); }

 private:
  void StopAll();
  void Ended();

  std::function<void()> ended_;
  std::unique_ptr<QSoundEffect> effect_;
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> audio_;
};

}  // namespace lumetra
