/*
 * Tests ReadAloud, which turns a headline into speech through one of three outputs: a speaking
 * character, a speech server over TCP, or an external speech program. The fixture installs a
 * character that records what it was asked to say, and hooks that report bar updating and a fixed
 * day. The speech server is aimed at a free port where nothing listens. Individual tests then turn
 * on the server, with a local listener that keeps each request's raw bytes, or the program, with a
 * shell script that writes its arguments to a numbered file. Checks cover repeat suppression, the
 * updating notice, switching off, falling back to the character, and when the program's ini file
 * is rewritten.
 */
#include "voice/read_aloud.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/settings.h"
#include "definitions/news_definition.h"
#include "platform/sjis_text.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "voice_application.h"

namespace lumetra {
namespace {

using namespace std::chrono;
using test::WaitUntil;

struct Said {
  std::string text;  // UTF-8
  int voiceType;
  int speed;
};

// Counts every Load in a counter shared with the fixture, so a test can see that the character is
// loaded once rather than per headline.
class RecordingCharacter final : public SpeakingCharacter {
 public:
  explicit RecordingCharacter(std::vector<Said>* said, int* loads) : said_(said), loads_(loads) {}
  bool Load() override {
    ++*loads_;
    loaded_ = true;
    return true;
  }
  void Unload() override { loaded_ = false; }
  bool Loaded() const override { return loaded_; }
  void Speak(const std::string& text, int voiceType, int speed) override {
    // Converted back from Shift_JIS so tests compare UTF-8 literals.
    said_->push_back({platform::SjisToUtf8(text), voiceType, speed});
  }

 private:
  std::vector<Said>* said_;
  int* loads_;
  bool loaded_ = false;
};

// What a speech server on 127.0.0.1 was sent, one request per connection.
class ServerStandIn : public QObject {
 public:
  // Port 0 lets the system pick a free port. Data is read only on disconnect, so each entry is one
  // whole request and each connection gives one entry.
  ServerStandIn() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
          requests.push_back(s->readAll().toStdString());
          s->deleteLater();
        });
      }
    });
  }
  uint16_t Port() const { return server_.serverPort(); }
  std::vector<std::string> requests;

 private:
  QTcpServer server_;
};

class ReadAloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings() = Settings("/nonexistent-program-folder");
    Settings& s = settings();
    // Only the character is on at first; the server and program tests turn their own output on.
    s.VoiceCharactor = true;
    s.VoiceSoftalk = false;
    s.VoiceBouyomi = false;
    s.VoiceCharactorType = 3;
    s.VoiceCharactorSpeed = 175;
    NewsList() = TIPlist5();
    for (int i = 0; i < 3; ++i) NewsList().Append(DefaultDefinition(i));
    voice.SetCharacter(std::make_unique<RecordingCharacter>(&said, &loads));
    // The day returned here matches the headlines' date stamp, which is why that stamp is read as
    // 今日.
    voice.SetHooks({[this](int) { return updating; }, [] { return 2026y / January / 5d; }});
    voice.Server().SetLimits(Limits(FreePort()));
  }

  // The probe closes on return, leaving a port with no listener; a request to it fails without
  // waiting.
  static uint16_t FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
  }
  static SpeechServerLimits Limits(uint16_t port) {
    SpeechServerLimits l;
    l.port = port;
    l.exchangeMs = 2000;
    return l;
  }
  std::vector<std::string> SaidTexts() const {
    std::vector<std::string> out;
    for (const Said& s : said) out.push_back(s.text);
    return out;
  }

  ReadAloud voice;
  std::vector<Said> said;
  int loads = 0;
  bool updating = false;
};

TEST_F(ReadAloudTest, TheCharacterSaysThePreparedHeadlineOnce) {
  // The date stamp becomes 今日 with the time in words, and the trailing full-width and plain blanks
  // are dropped.
  voice.SpeakHeadline(0, 1, SJ("★26.01.05 12:05 発表　 "));
  // The same headline again is not spoken twice.
  voice.SpeakHeadline(0, 1, SJ("★26.01.05 12:05 発表　 "));
  voice.SpeakHeadline(0, 1, SJ("★＜速報＞USA"));
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].text, "今日 12時5分 発表");
  EXPECT_EQ(said[0].voiceType, 3);
  EXPECT_EQ(said[0].speed, 175);
  // The ＜＞ marks vanish and the letters USA are read out in katakana.
  EXPECT_EQ(said[1].text, "速報ユーエスエー");
  EXPECT_EQ(loads, 1);
}

TEST_F(ReadAloudTest, WhileTheBarIsUpdatingItSaysSoOnce) {
  updating = true;
  voice.SpeakHeadline(0, 1, SJ("★一つ目"));
  // The notice is given once per updating spell; the second headline says nothing at all.
  voice.SpeakHeadline(0, 1, SJ("★二つ目"));
  NewsList().Item(2).AlwaysFetch = 1;  // always fetched: its headlines are read
  // The definition at index 2 is always fetched, so it is read despite the update.
  voice.SpeakHeadline(0, 2, SJ("★三つ目"));
  EXPECT_EQ(SaidTexts(), (std::vector<std::string>{"ニュースの更新中です、しばらくお待ちください。", "三つ目"}));
}

TEST_F(ReadAloudTest, OffSaysNothingAndLetsTheCharacterGo) {
  voice.SpeakHeadline(0, 1, SJ("★一つ目"));
  ASSERT_TRUE(voice.CharacterLoaded());
  settings().VoiceCharactor = false;
  voice.SpeakHeadline(0, 1, SJ("★二つ目"));
  // Switching off both silences the headline and unloads the character.
  EXPECT_FALSE(voice.CharacterLoaded());
  EXPECT_EQ(said.size(), 1u);
  // The menu turns it on again; the next headline is read.
  voice.Toggle();
  EXPECT_TRUE(settings().VoiceCharactor);
  voice.SpeakHeadline(0, 1, SJ("★二つ目"));
  EXPECT_EQ(said.size(), 2u);
}

TEST_F(ReadAloudTest, TheSpeechServerGetsTheHeadlineWithoutMarks) {
  ServerStandIn server;
  voice.Server().SetLimits(Limits(server.Port()));
  Settings& s = settings();
  s.VoiceBouyomi = true;
  s.VoiceCharactorSpeed3 = 120;
  s.VoiceCharactorVolume3 = 80;
  s.VoiceCharactorType = 9;  // out of range: the first voice
  voice.SpeakHeadline(0, 1, SJ("★見出し★　 "));
  // Sending is asynchronous, so the test waits for the listener to record the request.
  ASSERT_TRUE(WaitUntil([&] { return server.requests.size() == 1; }));
  const std::string& r = server.requests[0];
  EXPECT_EQ(static_cast<unsigned char>(r[2]), 120);
  EXPECT_EQ(static_cast<unsigned char>(r[6]), 80);
  // The out-of-range type 9 is sent as voice 0.
  EXPECT_EQ(static_cast<unsigned char>(r[8]), 0);
  // The stars go from both ends, but the trailing blanks stay, unlike in the character's text.
  EXPECT_EQ(r.substr(15), SJ("見出し　 "));
  EXPECT_TRUE(said.empty());
}

TEST_F(ReadAloudTest, ASpeechProgramNotOnThisMachineGivesWayToTheDesktop) {
  settings().VoiceBouyomi = true;  // nothing listens, its program is a Windows path
  voice.SpeakHeadline(0, 1, SJ("★サーバーなし"));
  // The failed connection shows only later, so the fallback speech is waited for.
  ASSERT_TRUE(WaitUntil([&] { return said.size() == 1; }));
  EXPECT_EQ(said[0].text, "サーバーなし");
  settings().VoiceBouyomi = false;
  settings().VoiceSoftalk = true;  // its program file is missing too
  voice.SpeakHeadline(0, 1, SJ("★プログラムなし"));
  // A missing program file is found at once, and the character speaks without a wait.
  EXPECT_EQ(SaidTexts(), (std::vector<std::string>{"サーバーなし", "プログラムなし"}));
}

TEST_F(ReadAloudTest, TheSpeechProgramGetsItsSettingsFileOnlyAfterAChange) {
  test::TempFolder dir;
  const std::string program = dir / "softalk.exe";
  // Each run writes its arguments to run-N, where N counts the run files already there, so
  // successive runs leave run-0, run-1 and run-2.
  test::WriteFile(program, "#!/bin/sh\nn=$(ls " + dir.path() + "/run-* 2>/dev/null | wc -l)\nprintf '%s\\n' \"$@\" > " +
                               dir.path() + "/run-$n\n");
  QFile::setPermissions(QString::fromStdString(program), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const std::string ini = dir / "softalk.ini";
  test::WriteFile(ini, SJ("lblW読音量\t1\r\nlblW読速度\t1\r\nopt声色3\tFalse\r\n"));
  Settings& s = settings();
  s.VoiceSoftalk = true;
  // Both outputs are on, and the program is chosen over the server.
  s.VoiceBouyomi = true;  // the program comes first
  s.VoiceSoftalkLocation = platform::Utf8ToSjis(program);
  s.VoiceCharactorVolume2 = 70;
  s.VoiceCharactorSpeed2 = 100;

  voice.SpeakHeadline(0, 1, SJ("★カタカナ見出し"));
  ASSERT_TRUE(WaitUntil([&] { return !voice.Program().Running(); }));
  // /V and /S carry the volume and speed settings, and /T the voice type. In the text after /W,
  // the katakana are turned into hiragana.
  EXPECT_EQ(test::ReadFile(dir / "run-0"), "/play\n/V:70\n/S:100\n/T:3\n/W:かたかな見出し\n");
  // Volume and speed take the settings' values, and the option for voice type 3 becomes True.
  EXPECT_EQ(platform::SjisToUtf8(test::ReadFile(ini)), "lblW読音量\t70\r\nlblW読速度\t100\r\nopt声色3\tTrue\r\n");

  // Unchanged values leave the file alone; a new speed rewrites it once.
  test::WriteFile(ini, SJ("lblW読速度\t1\r\n"));
  voice.SpeakHeadline(0, 1, SJ("★二つ目"));
  ASSERT_TRUE(WaitUntil([&] { return !voice.Program().Running() && QFile::exists(QString::fromStdString(dir / "run-1")); }));
  EXPECT_EQ(platform::SjisToUtf8(test::ReadFile(ini)), "lblW読速度\t1\r\n");
  s.VoiceCharactorSpeed2 = 130;
  voice.SpeakHeadline(0, 1, SJ("★三つ目"));
  ASSERT_TRUE(WaitUntil([&] { return !voice.Program().Running() && QFile::exists(QString::fromStdString(dir / "run-2")); }));
  // After the speed changes, the next run rewrites the line that is present with the new speed.
  EXPECT_EQ(platform::SjisToUtf8(test::ReadFile(ini)), "lblW読速度\t130\r\n");
  EXPECT_TRUE(said.empty());
}

}  // namespace
}  // namespace lumetra
