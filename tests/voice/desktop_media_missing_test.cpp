// Without the sound helper or the speech module (a broken installation) the
// program still runs: sound files give the beep, there is no desktop speech,
// and the reason can be told.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "voice/desktop_sound.h"
#include "voice/desktop_speech.h"
#include "voice/speech_module.h"
#include "voice_application.h"

namespace lumetra {
namespace {

TEST(DesktopMediaMissing, SoundsBeepAndThereIsNoSpeech) {
  test::TempFolder dir;
  test::WriteFile(dir / "not-a-module.so", "not a library");
  test::WriteFile(dir / "sound.wav", "RIFF");
  int beeps = 0;
  DesktopSound sound([&] { ++beeps; });
  sound.SetHelper(dir / "no-such-helper");
  sound.PlayFile(dir / "sound.wav");
  sound.PlayFile(dir / "sound.wav");
  EXPECT_EQ(beeps, 2);
  EXPECT_FALSE(sound.HelperRunning());

  SetSpeechModule(dir / "not-a-module.so");
  EXPECT_FALSE(DesktopSpeech::Available());
  DesktopSpeech speech;
  EXPECT_FALSE(speech.Load());
  speech.Speak("text", 0, 150);  // nothing, and no crash
  EXPECT_NE(SpeechModuleProblem().find("not-a-module.so"), std::string::npos);
}

}  // namespace
}  // namespace lumetra
