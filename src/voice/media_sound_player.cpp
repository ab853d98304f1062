#include "voice/media_sound_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace lumetra {

MediaSoundPlayer::MediaSoundPlayer() {
  // Qt's GStreamer back end crashes in the media player's constructor when
  // GStreamer's base plugins are not installed; the FFmpeg back end needs
  // only the libraries Qt Multimedia itself depends on. Chosen before the
  // first sound, unless the user chose one.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

MediaSoundPlayer::~MediaSoundPlayer() { StopAll(); }

void MediaSoundPlayer::StopAll() {
  // Deleted later: a sound may end from inside its own signal.
  if (effect_) {
    effect_->disconnect(this);
    effect_->stop();
    effect_.release()->deleteLater();
  }
  if (player_) {
    player_->disconnect(this);
    player_->stop();
    player_.release()->deleteLater();
    audio_.release()->deleteLater();
  }
}

bool MediaSoundPlayer::Playing() const {
  if (effect_) return effect_->status() == QSoundEffect::Ready && effect_->isPlaying();
  return player_ && player_->playbackState() == QMediaPlayer::PlayingState &&
         (player_->mediaStatus() == QMediaPlayer::BufferedMedia || player_->mediaStatus() == QMediaPlayer::BufferingMedia);
}

void MediaSoundPlayer::Ended() {
  StopAll();
  if (ended_) ended_();
}

void MediaSoundPlayer::PlayFile(const QString& path) {
  StopAll();
  const QFileInfo info(path);
  const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  if (info.suffix().compare("wav", Qt::CaseInsensitive) == 0 && info.size() <= kLargestSoundEffect) {
    effect_ = std::make_unique<QSoundEffect>();
    QSoundEffect* e = effect_.get();
    connect(e, &QSoundEffect::statusChanged, this, [this, e] {
      if (e->status() == QSoundEffect::Error && effect_.get() == e) Ended();
    });
    connect(e, &QSoundEffect::playingChanged, this, [this, e] {
      if (!e->isPlaying() && e->status() == QSoundEffect::Ready && effect_.get() == e) Ended();
    });
    e->setSource(url);
    e->play();
    return;
  }
  audio_ = std::make_unique<QAudioOutput>();
  player_ = std::make_unique<QMediaPlayer>();
  QMediaPlayer* p = player_.get();
  p->setAudioOutput(audio_.get());
  connect(p, &QMediaPlayer::errorOccurred, this, [this, p] {
    if (player_.get() == p) Ended();
  });
  connect(p, &QMediaPlayer::mediaStatusChanged, this, [this, p](QMediaPlayer::MediaStatus status) {
    if ((status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) && player_.get() == p) Ended();
  });
  p->setSource(url);
  p->play();
}

}  // namespace lumetra
