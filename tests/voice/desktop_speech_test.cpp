/*
 * Checks the desktop speech in two ways. The first is pure arithmetic: which offered voice and
 * pitch each of the program's voice types gets, and how a reading speed becomes a rate. The second
 * runs end to end against a private speech-dispatcher whose log is searched for the text that
 * arrived and for audio being produced. When the dispatcher or its espeak-ng module is absent, or
 * it never opens its socket, the second test is skipped rather than failed.
 */
#include "voice/desktop_speech.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdlib>

#include "platform/sjis_text.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "voice_application.h"

#if defined(__SANITIZE_ADDRESS__)
// libspeechd parses the server's long voice list with strstr, which
// AddressSanitizer's checking wrapper makes take minutes.
extern "C" const char* __asan_default_options() { return "intercept_strstr=0"; }
#endif

namespace lumetra {
namespace {

using G = VoiceOffer::Gender;

// Types 0 to 5 take a voice by gender from the offers, or the robot voice, or no voice with a
// raised pitch; type 7 is past the table and is chosen like type 0.
TEST(DesktopSpeechVoices, SixTypesOnWhatTheEngineOffers) {
  // Indexes 0 to 3 alternate male and female, so female voices sit at 1 and 3 and male voices at 0
  // and 2; the robot voice is index 4.
  const std::vector<VoiceOffer> gendered = {
      {"m-a", G::Male}, {"f-a", G::Female}, {"m-b", G::Male}, {"f-b", G::Female}, {"Robosoft", G::Unknown}};
  // No offer has a gender here, so every type gets voice -1 and only the pitch tells them apart.
  const std::vector<VoiceOffer> plain = {{"Japanese", G::Unknown}, {"Japanese+Adam", G::Unknown}};
  struct Case {
    int type;
    const std::vector<VoiceOffer>* offers;
    // Index into the offers, -1 where no offered voice is expected.
    int voice;
    double pitch;
  } cases[] = {
      {0, &gendered, 1, 0.0}, {1, &gendered, 3, 0.3}, {2, &gendered, 0, 0.0},  {3, &gendered, 2, -0.3},
      {4, &gendered, 4, 0.0}, {5, &gendered, -1, 0.25}, {7, &gendered, 1, 0.0},
      // Without genders or a robot, pitch sets the types apart.
      {0, &plain, -1, 0.5}, {1, &plain, -1, 0.8}, {2, &plain, -1, -0.1}, {3, &plain, -1, -0.5}, {4, &plain, -1, -1.0},
  };
  for (const Case& c : cases) {
    const VoiceChoice v = ChooseVoice(c.type, *c.offers);
    EXPECT_EQ(v.voice, c.voice) << c.type;
    EXPECT_DOUBLE_EQ(v.pitch, c.pitch) << c.type;
  }
  // 150 is the neutral speed at 0, 200 gives 0.5, and both 25 and 1000 end up at the ends of the
  // -1..1 range.
  EXPECT_DOUBLE_EQ(SpeechRate(150), 0.0);
  EXPECT_DOUBLE_EQ(SpeechRate(200), 0.5);
  EXPECT_DOUBLE_EQ(SpeechRate(25), -1.0);
  EXPECT_DOUBLE_EQ(SpeechRate(1000), 1.0);
}

// A real speech-dispatcher on a private socket, its espeak-ng module
// speaking to libao's null output: what the desktop's speech sends arrives
// and is turned into sound.
class PrivateSpeechDispatcher {
 public:
  PrivateSpeechDispatcher() {
    const char* module = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";
    if (!QFile::exists("/usr/bin/speech-dispatcher") || !QFile::exists(module)) {
      problem_ = "speech-dispatcher with espeak-ng is not installed";
      return;
    }
    QDir().mkpath(QString::fromStdString(dir_ / "conf/modules"));
    QDir().mkpath(QString::fromStdString(dir_ / "home"));
    QDir().mkpath(QString::fromStdString(dir_ / "log"));
    test::WriteFile(dir_ / "conf/modules/espeak-ng.conf", "");
    // LogLevel 5 makes the log carry the "DATA:|" lines and the "samples to audio" lines that the
    // test waits for.
    test::WriteFile(dir_ / "conf/speechd.conf", "LogLevel 5\nLogDir \"" + dir_ / "log" +
                                                    "\"\nAudioOutputMethod \"libao\"\n"
                                                    "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                                    "DefaultModule espeak-ng\nDefaultLanguage \"ja\"\n");
    // HOME is pointed at this folder below, so libao reads this file and uses its null driver; no
    // audio device is needed.
    test::WriteFile(dir_ / "home/.libao", "default_driver=null\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(dir_ / "home"));
    server_.setProcessEnvironment(env);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(QProcess::nullDevice());
    // Socket, configuration, pid file and log all live in the temporary folder, so this server
    // cannot meet or disturb a user's own dispatcher.
    server_.start("/usr/bin/speech-dispatcher",
                  {"-s", "-t", "60", "-C", QString::fromStdString(dir_ / "conf"), "-c", "unix_socket", "-S",
                   QString::fromStdString(Socket()), "-P", QString::fromStdString(dir_ / "pid"), "-L",
                   QString::fromStdString(dir_ / "log")});
    // The socket file appearing is the only sign of readiness; without it, problem_ makes the test
    // skip instead of hang.
    if (!test::WaitUntil([&] { return QFile::exists(QString::fromStdString(Socket())); }, 20000))
      problem_ = "speech-dispatcher did not start";
  }
  // terminate is tried first so the server can close down its modules; kill follows only if it is
  // still running after 3 s.
  ~PrivateSpeechDispatcher() {
    server_.terminate();
    if (!server_.waitForFinished(3000)) server_.kill();
    server_.waitForFinished(1000);
  }
  const std::string& Problem() const { return problem_; }
  std::string Socket() const { return dir_ / "sock"; }
  std::string Log() const { return test::ReadFile(dir_ / "log/speech-dispatcher.log"); }
  // The commands and texts clients sent, for a failure's message.
  std::string Sent() const {
    std::string out;
    const std::string log = Log();
    // Searching on from at + 1 moves past the current match. A last line without a newline is
    // taken to the end, because substr clamps the length.
    for (size_t at = log.find("DATA:|"); at != std::string::npos; at = log.find("DATA:|", at + 1))
      out += log.substr(at, log.find('\n', at) - at) + "\n";
    return out;
  }

 private:
  test::TempFolder dir_;
  QProcess server_;
  std::string problem_;
};

TEST(DesktopSpeech, SpeechDispatcherSpeaksTheHeadline) {
  PrivateSpeechDispatcher server;
  // libspeechd reads this variable when connecting, so it must be set before Load; it is removed
  // after the scope so later tests are not affected.
  if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
  ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + server.Socket()).c_str(), 1);
  {
    DesktopSpeech speech;
    ASSERT_TRUE(speech.Load());
    speech.Speak(SJ("最初の見出し"), 0, 150);
    speech.Speak(SJ("今日のニュースです"), 2, 200);  // replaces the first while the engine starts
    // The engine lists every voice of the server first, which takes seconds
    // (much longer under the sanitizers); the large log is read now and then.
    QElapsedTimer sinceRead;
    bool spoken = false;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          // Between reads the stored answer is returned, so the large log is read at most every
          // 300 ms; once true, the answer stays true.
          if (spoken || (sinceRead.isValid() && sinceRead.elapsed() < 300)) return spoken;
          sinceRead.start();
          const std::string log = server.Log();
          const size_t said = log.find("DATA:|今日のニュースです");
          // The audio line must come after the second text's DATA line, which proves that this
          // text, not the replaced one, was turned into sound.
          spoken = said != std::string::npos && log.find("samples to audio", said) != std::string::npos;
          return spoken;
        },
        120000))
        << "speech-dispatcher did not speak the text; what it was sent:\n" << server.Sent();
    const std::string log = server.Log();
    EXPECT_NE(log.find("SET SELF LANGUAGE ja"), std::string::npos);
    // Speed 200 is rate 0.5, and the dispatcher's scale runs to 100, hence 50.
    EXPECT_NE(log.find("SET SELF RATE 50"), std::string::npos);
    speech.Unload();
    EXPECT_FALSE(speech.Loaded());
  }
  ::unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
}  // namespace lumetra
