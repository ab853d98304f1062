#include "voice/desktop_sound.h"

#include <QFileInfo>
#include <QProcess>

#include "core/app_state.h"
#include "core/shipped_files.h"
#include "voice/sound_helper_protocol.h"

namespace lumetra {

namespace {

void Dismiss(std::unique_ptr<QProcess>& helper) {
  if (!helper) return;
  helper->disconnect();
  if (helper->state() != QProcess::NotRunning) {
    helper->kill();
    helper->waitForFinished(1000);
  }
  helper.release()->deleteLater();
}

}  // namespace

DesktopSound::DesktopSound(std::function<void()> beep) : beep_(std::move(beep)) {
  idle_.setSingleShot(true);
  idle_.setInterval(kSoundHelperIdleMs);
  idle_.callOnTimeout([this] { LetHelperGo(); });
}

DesktopSound::~DesktopSound() { Dismiss(helper_); }

bool DesktopSound::HelperRunning() const { return helper_ && helper_->state() != QProcess::NotRunning; }

bool DesktopSound::StartHelper() {
  const std::string path =
      helperPath_.empty() ? HelperProgramPath(app().ProgramFolder, kSoundHelperProgram) : helperPath_;
  if (!QFileInfo(QString::fromStdString(path)).isExecutable()) return false;
  helper_ = std::make_unique<QProcess>();
  QProcess* h = helper_.get();
  // Audio back ends talk much when there is no sound server; the program's
  // own output stays readable.
  h->setStandardOutputFile(QProcess::nullDevice());
  h->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(h, &QProcess::errorOccurred, h, [this, h](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || helper_.get() != h) return;
    Dismiss(helper_);
    Beep();
  });
  QObject::connect(h, &QProcess::finished, h, [this, h] {
    if (helper_.get() == h) Dismiss(helper_);
  });
  h->start(QString::fromStdString(path), {});
  inputOpen_ = true;
  ++started_;
  return true;
}

void DesktopSound::PlayFile(const std::string& path) {
  const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  if (absolute.contains('\n')) {  // cannot be said on the helper's line
    Beep();
    return;
  }
  // A helper whose input has ended may still be playing out its sound: the
  // new sound takes its place.
  if (helper_ && !inputOpen_) Dismiss(helper_);
  if (!helper_ && !StartHelper()) {
    Beep();
    return;
  }
  helper_->write((absolute + '\n').toUtf8());
  idle_.start();
}

void DesktopSound::LetHelperGo() {
  idle_.stop();
  if (!helper_ || !inputOpen_) return;
  inputOpen_ = false;
  helper_->closeWriteChannel();
}

void DesktopSound::Beep() {
  if (beep_) beep_();
}

}  // namespace lumetra
