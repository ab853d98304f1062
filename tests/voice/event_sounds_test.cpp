/*
 * Tests the event sounds in two layers. The rules for when an event plays a file, beeps or stays
 * quiet are checked through a recording SoundOutput that the fixture installs and later restores.
 * How the table of sound files maps to settings paths is checked the same way. The desktop player
 * DesktopSound runs against its real helper program, once with bad files and a burst of requests,
 * and once against a running sound server. Those tests check that one helper serves many sounds,
 * ends after being let go, and is started again on demand.
 */
#include "voice/event_sounds.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/sjis_text.h"
#include "support/http_test_server.h"
#include "support/sound_server.h"
#include "support/test_support.h"
#include "voice/desktop_sound.h"
#include "voice_application.h"

namespace lumetra {
namespace {

// Puts each played path, or "beep", into a vector that the fixture owns, so a test can compare the
// exact sequence.
class RecordingOutput final : public SoundOutput {
 public:
  explicit RecordingOutput(std::vector<std::string>* log) : log_(log) {}
  void PlayFile(const std::string& path) override { log_->push_back(path); }
  void Beep() override { log_->push_back("beep"); }

 private:
  std::vector<std::string>* log_;
};

class EventSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    settings() = Settings(dir.path());
    // The previous output is kept and put back in TearDown, so the recorder does not outlive this
    // fixture.
    previous = SetSoundOutput(std::make_unique<RecordingOutput>(&played));
  }
  void TearDown() override { SetSoundOutput(std::move(previous)); }
  // Gives sound `index` an existing file; returns its path.
  std::string Present(int index) {
    const std::string path = dir / ("sound" + std::to_string(index) + ".wav");
    test::WriteFile(path, "RIFF");
    // Setting slots sit one past the sound indexes. Settings keep Shift_JIS, hence the conversion.
    settings().SoundFileName[index + 1] = platform::Utf8ToSjis(path);
    return path;
  }

  test::TempFolder dir;
  std::vector<std::string> played;
  std::unique_ptr<SoundOutput> previous;
};

TEST_F(EventSounds, EachEventFollowsItsConditions) {
  struct Case {
    const char* name;
    bool beepGo;
    bool filePresent;
    std::function<void()> event;
    int index;
    const char* expected;  // "file", "beep" or ""
  } cases[] = {
      {"start-up", true, true, [] { SoundStartUp(true); }, kSoundStartUp, "file"},
      {"start-up, file deleted: silent", true, false, [] { SoundStartUp(true); }, kSoundStartUp, ""},
      {"start-up, no splash", true, true, [] { SoundStartUp(false); }, kSoundStartUp, ""},
      {"start-up, BeepGo off", false, true, [] { SoundStartUp(true); }, kSoundStartUp, ""},
      {"headlines shown", true, true, [] { SoundHeadlinesShown(false); }, kSoundHeadlinesShown, "file"},
      {"headlines shown, no file: silent", true, false, [] { SoundHeadlinesShown(false); }, kSoundHeadlinesShown, ""},
      {"headlines shown, quiet bar", true, true, [] { SoundHeadlinesShown(true); }, kSoundHeadlinesShown, ""},
      {"keyword", true, true, [] { SoundKeywordFound(false); }, kSoundKeywordFound, "file"},
      {"keyword, no file: beep", true, false, [] { SoundKeywordFound(false); }, kSoundKeywordFound, "beep"},
      {"keyword, silent request", true, true, [] { SoundKeywordFound(true); }, kSoundKeywordFound, ""},
      {"keyword, BeepGo off", false, true, [] { SoundKeywordFound(false); }, kSoundKeywordFound, ""},
  };
  for (const Case& c : cases) {
    // A program folder that does not exist means the default sound files are missing, so a case
    // without Present has no file at all.
    settings() = Settings(dir.path() + "/nowhere");
    settings().BeepGo = c.beepGo;
    const std::string file = c.filePresent ? Present(c.index) : std::string();
    played.clear();
    c.event();
    // "file" is resolved to the path written for this case; "beep" and "" are compared as they
    // are.
    const std::string expected = std::string(c.expected) == "file" ? file : c.expected;
    // The rules hold per event. Start-up needs the splash and BeepGo, and a missing file gives
    // silence. A keyword with a missing file beeps, but not on a silent request.
    EXPECT_EQ(played, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected}) << c.name;
  }
}

TEST_F(EventSounds, TheTableMapsIndexesToTheSettingsAndTrimsBlanks) {
  settings() = Settings("/opt/lumetra");
  // Without a setting, each sound defaults to a file under the program folder's data/sounds.
  EXPECT_EQ(EventSoundPath(kSoundNewMail), "/opt/lumetra/data/sounds/NewMail1.wav");
  EXPECT_EQ(EventSoundPath(kSoundStartUp), "/opt/lumetra/data/sounds/lumetra.wav");
  EXPECT_EQ(EventSoundPath(kSoundKeywordFound), "/opt/lumetra/data/sounds/HitNews.wav");
  settings().SoundFileName[8] = SJ(" /tmp/音.wav ");
  EXPECT_EQ(EventSoundPath(kSoundStartUp), "/tmp/音.wav");
  // Indexes outside 0..kSoundCount-1 give an empty path instead of reading past the table.
  EXPECT_EQ(EventSoundPath(-1), "");
  EXPECT_EQ(EventSoundPath(kSoundCount), "");
  // A folder is no sound file.
  settings().SoundFileName[8] = platform::Utf8ToSjis(dir.path());
  PlayEventSound(kSoundStartUp, true);
  // The folder exists, but it is not played; the recorder sees a beep.
  EXPECT_EQ(played, std::vector<std::string>{"beep"});
}

// The desktop's audio with files that are not sound, or too many at once:
// one helper takes them all, nothing hangs, and the helper ends once let go
// (this machine may have no audio device at all, which must be just as
// quiet); the next sound starts a helper again.
TEST(DesktopSound, BadFilesAndBurstsGoToOneHelperThatEndsWhenLetGo) {
  test::TempFolder dir;
  test::WriteFile(dir / "text.wav", "this is not a sound");
  test::WriteFile(dir / "empty.wav", "");
  test::WriteFile(dir / "noise.mp3", std::string(4096, '\x55'));
  // A well-formed WAV holding only silence, so the burst mixes files that the helper can decode
  // with files it cannot.
  std::string wav = "RIFF" + std::string("\x24\x10\x00\x00", 4) + "WAVEfmt " + std::string("\x10\0\0\0\1\0\1\0", 8) +
                    std::string("\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0", 12) + "data" + std::string("\0\x10\0\0", 4) +
                    std::string(4096, '\0');
  test::WriteFile(dir / "silence.wav", wav);
  int beeps = 0;
  DesktopSound sound([&] { ++beeps; });
  sound.SetHelper(SOUND_HELPER);
  // Forty requests go out in a row without waiting, to check that they all queue on one helper.
  for (int round = 0; round < 10; ++round)
    for (const char* name : {"text.wav", "empty.wav", "noise.mp3", "silence.wav"}) sound.PlayFile(dir / name);
  test::RunEventsFor(1500);
  EXPECT_EQ(sound.HelpersStarted(), 1);
  EXPECT_TRUE(sound.HelperRunning());
  // Unplayable files are left to the helper; they do not fall back to the beep, which is used only
  // when there is no helper at all.
  EXPECT_EQ(beeps, 0);
  sound.LetHelperGo();
  EXPECT_TRUE(test::WaitUntil([&] { return !sound.HelperRunning(); }, 15000));
  sound.PlayFile(dir / "silence.wav");
  // The next sound starts a new helper at once, before any event loop runs.
  EXPECT_EQ(sound.HelpersStarted(), 2);
  sound.Beep();
  // Beep goes straight to the callback, not through a helper.
  EXPECT_EQ(beeps, 1);
}

// Through a real sound server: the sound reaches it as a stream, and once
// let go the helper ends when the sound has played out (not at its limit).
TEST(DesktopSound, ASoundReachesARealSoundServerAndTheHelperEndsAfterIt) {
  if (!test::SoundServer::Installed()) GTEST_SKIP() << test::SoundServer::kNotInstalled;
  test::SoundServer server;
  ASSERT_TRUE(server.Start()) << server.Problem();
  ::setenv("PULSE_SERVER", server.Address().c_str(), 1);
  test::TempFolder dir;
  const std::string samples(8000 * 2, '\x10');  // one second, 8 kHz, 16 bits, mono
  std::string wav = "RIFF" + std::string("\x24\x3e\x00\x00", 4) + "WAVEfmt " + std::string("\x10\0\0\0\1\0\1\0", 8) +
                    std::string("\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0", 12) + "data" + std::string("\0\x3e\0\0", 4) +
                    samples;
  test::WriteFile(dir / "second.wav", wav);
  int beeps = 0;
  {
    DesktopSound sound([&] { ++beeps; });
    sound.SetHelper(SOUND_HELPER);
    sound.PlayFile(dir / "second.wav");
    EXPECT_TRUE(test::WaitUntil([&] { return server.StreamsPlaying() > 0; }, 10000)) << "no stream reached the server";
    sound.LetHelperGo();
    EXPECT_TRUE(test::WaitUntil([&] { return !sound.HelperRunning(); }, 10000));
    // The helper ends only after its stream has closed, so no stream is left on the server.
    EXPECT_EQ(server.StreamsPlaying(), 0);
  }
  EXPECT_EQ(beeps, 0);
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace lumetra
