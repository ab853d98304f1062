#pragma once
// The desktop's audio: sound files are played by the sound helper
// (lumetra-sound), a process started with the first sound and let go when
// no sound has come for a while, so the audio libraries are not held all
// day. One sound at a time; without the helper a sound file gives the beep.
#include <QTimer>
#include <functional>
#include <memory>

#include "voice/event_sounds.h"

class QProcess;

namespace lumetra {

// The helper is told to end this long after the last sound was asked for.
inline constexpr int kSoundHelperIdleMs = 20000;

class DesktopSound final : public SoundOutput {
 public:
  explicit DesktopSound(std::function<void()> beep);
  ~DesktopSound() override;
  DesktopSound(const DesktopSound&) = delete;
  DesktopSound& operator=(const DesktopSound&) = delete;

  void PlayFile(const std::string& path) override;
  void Beep() override;
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  // Tests: the helper to run (default: beside the program, or in its
  // libexec folder); helpers started so far; a helper is running.
  void SetHelper(std::string path) { helperPath_ = std::move(path); }
  int HelpersStarted() const { return started_; }
  bool HelperRunning() const;
  // Ends the helper's input now, as the idle time does.
  void LetHelperGo();

 private:
  bool StartHelper();

  std::function<void()> beep_;
  std::string helperPath_;
  std::unique_ptr<QProcess> helper_;
  bool inputOpen_ = false;
  int started_ = 0;
  QTimer idle_;
};

}  // namespace lumetra
