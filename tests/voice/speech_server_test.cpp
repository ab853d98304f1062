/*
 * Tests SpeechServerRequest and SpeechServerClient against a loopback listener or a server program
 * that the client starts. A request is a 15-byte little-endian header followed by the Shift_JIS
 * text. The client sends each request on its own connection. While one request is under way, at
 * most one more waits, and a newer one takes its place. When nothing listens, the client starts
 * the given program and keeps retrying until the program listens or the wait runs out. With no
 * program, it reports through the callback; Stop ends a started program.
 */
#include "voice/speech_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "platform/sjis_text.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "voice_application.h"

namespace lumetra {
namespace {

using test::WaitUntil;

// A speech server stand-in on 127.0.0.1: keeps what each connection sent
// until the client closed it, or never reads at all.
class Listener : public QObject {
 public:
  // Port 0 lets the system choose a free port, which Port() reads back.
  explicit Listener(bool reads = true) : reads_(reads) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        // sockets_ owns each accepted socket, so sockets live until the Listener is destroyed.
        sockets_.emplace_back(s);
        ++accepted;
        // With reads false, sockets are accepted but never read, and the client's bytes stay
        // unread.
        if (!reads_) continue;
        // Shared because both the readyRead and the disconnected handlers append to the same
        // buffer.
        auto bytes = std::make_shared<std::string>();
        connect(s, &QTcpSocket::readyRead, this, [s, bytes] { *bytes += s->readAll().toStdString(); });
        // A request is pushed to `received` only once the client closes its connection, after the
        // last bytes are read.
        connect(s, &QTcpSocket::disconnected, this, [this, s, bytes] {
          *bytes += s->readAll().toStdString();
          received.push_back(*bytes);
        });
      }
    });
  }
  uint16_t Port() const { return server_.serverPort(); }

  int accepted = 0;
  std::vector<std::string> received;

 private:
  bool reads_;
  QTcpServer server_;
  std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

// Reads n bytes at `at` as a little-endian number by shifting in from the highest byte down: 0x5C
// 0x00 gives 92.
uint32_t Le(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Short timings so that retries and waits for a program end within the tests' own time limits.
SpeechServerLimits Fast(uint16_t port) {
  SpeechServerLimits l;
  l.port = port;
  l.exchangeMs = 2000;
  l.programMinWaitMs = 200;
  l.programMaxWaitMs = 8000;
  l.retryMs = 100;
  return l;
}

// A port nothing listens on.
uint16_t FreePort() {
  // Binding port 0 gets a free port. The probe closes when it goes out of scope, so by return
  // nothing listens there.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST(SpeechServer, TheListenerReadsTheHeaderAndTheShiftJisText) {
  Listener listener;
  SpeechServerClient client;
  client.SetLimits(Fast(listener.Port()));
  const std::string text = SJ("今日の天気は晴れ");
  // The arguments are speed 92, volume 100 and voice 4; the tone is always 0xFFFF. The empty
  // program path means nothing is started.
  client.Send(SpeechServerRequest(text, 92, 100, 4), "");
  ASSERT_TRUE(WaitUntil([&] { return listener.received.size() == 1; }));
  const std::string& b = listener.received[0];
  // Header layout: 2 bytes command, 2 speed, 2 tone, 2 volume, 2 voice, 1 encoding, 4 text length.
  ASSERT_EQ(b.size(), 15 + text.size());
  EXPECT_EQ(Le(b, 0, 2), 1u);       // speak
  EXPECT_EQ(Le(b, 2, 2), 92u);      // speed
  EXPECT_EQ(Le(b, 4, 2), 0xFFFFu);  // tone: the server's own
  EXPECT_EQ(Le(b, 6, 2), 100u);     // volume
  EXPECT_EQ(Le(b, 8, 2), 4u);       // voice
  EXPECT_EQ(Le(b, 10, 1), 2u);      // Shift_JIS
  EXPECT_EQ(Le(b, 11, 4), text.size());
  EXPECT_EQ(b.substr(15), text);
  EXPECT_TRUE(WaitUntil([&] { return !client.Busy(); }));
}

TEST(SpeechServer, TextIsCutAt8192BytesNeverInsideACharacter) {
  struct Case {
    std::string text;
    size_t kept;
  } cases[] = {
      {std::string(10000, 'a'), 8192},
      {std::string(8191, 'a') + SJ("字"), 8191},
      {std::string(8190, 'a') + SJ("字"), 8192},
      {"", 0},
  };
  for (const Case& c : cases) {
    const std::string request = SpeechServerRequest(c.text, 0, 0, 0);
    EXPECT_EQ(request.size(), 15 + c.kept);
    EXPECT_EQ(Le(request, 11, 4), c.kept);
  }
  // Values beyond 16 bits are held at the ends of the range.
  const std::string r = SpeechServerRequest("x", 100000, -100000, 5);
  EXPECT_EQ(Le(r, 2, 2), 0x7FFFu);
  EXPECT_EQ(Le(r, 6, 2), 0x8000u);
}

TEST(SpeechServer, RequestsWhileOneIsUnderWayWaitInOnePlace) {
  Listener listener;
  SpeechServerClient client;
  client.SetLimits(Fast(listener.Port()));
  // "first" goes out at once, and "third" takes the waiting place from "second".
  client.Send(SpeechServerRequest("first", 1, 1, 1), "");
  client.Send(SpeechServerRequest("second", 1, 1, 1), "");
  client.Send(SpeechServerRequest("third", 1, 1, 1), "");
  ASSERT_TRUE(WaitUntil([&] { return listener.received.size() == 2 && !client.Busy(); }));
  // Another 200 ms, to confirm that no third connection arrives.
  test::RunEventsFor(200);
  ASSERT_EQ(listener.received.size(), 2u);
  EXPECT_EQ(listener.received[0].substr(15), "first");
  EXPECT_EQ(listener.received[1].substr(15), "third");
}

TEST(SpeechServer, AListenerThatNeverReadsHoldsNothingUp) {
  Listener listener(false);
  SpeechServerClient client;
  client.SetLimits(Fast(listener.Port()));
  for (int i = 0; i < 5; ++i) {
    // 8192 bytes that are never read. Each send must still clear Busy within 5000 ms, and each one
    // opens its own connection, so five are accepted.
    client.Send(SpeechServerRequest(std::string(8192, 'x'), 1, 1, 1), "");
    ASSERT_TRUE(WaitUntil([&] { return !client.Busy(); }, 5000)) << i;
  }
  EXPECT_EQ(listener.accepted, 5);
}

TEST(SpeechServer, NothingListeningAndNoProgramIsReported) {
  SpeechServerClient client;
  client.SetLimits(Fast(FreePort()));
  int unreachable = 0;
  // Nothing listens and the program path does not exist, so the callback runs once and no program
  // counts as started.
  client.Send(SpeechServerRequest("x", 1, 1, 1), "/nonexistent/BouyomiChan.exe", [&] { ++unreachable; });
  ASSERT_TRUE(WaitUntil([&] { return unreachable == 1; }));
  EXPECT_FALSE(client.Busy());
  EXPECT_FALSE(client.ProgramStarted());
}

// A server program: listens on the port only after a moment, writes what
// one connection sent into a file, then stays until it is ended.
std::string WriteServerProgram(const test::TempFolder& dir, uint16_t port, const std::string& out, bool listens) {
  // The script sleeps 0.3 s before binding, so the client first finds nothing there. It then
  // accepts one connection, reads until the client closes, and writes the bytes to `out`. It
  // sleeps 60 s either way, so it stays until ended.
  const std::string path = dir / "speech-server";
  std::string script = "#!/usr/bin/python3\nimport socket, time\n";
  if (listens) {
    script += "time.sleep(0.3)\ns = socket.socket()\ns.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
              "s.bind(('127.0.0.1', " + std::to_string(port) + "))\ns.listen(1)\nc, _ = s.accept()\ndata = b''\n"
              "while True:\n    d = c.recv(65536)\n    if not d: break\n    data += d\n"
              "open('" + out + "', 'wb').write(data)\n";
  }
  script += "time.sleep(60)\n";
  test::WriteFile(path, script);
  QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

TEST(SpeechServer, TheServerProgramIsStartedWhenNothingListensAndClosedAtTheEnd) {
  test::TempFolder dir;
  const uint16_t port = FreePort();
  const std::string out = dir / "received";
  const std::string program = WriteServerProgram(dir, port, out, true);
  SpeechServerClient client;
  client.SetLimits(Fast(port));
  // The callback fails the test if the client ever reports the server unreachable.
  client.Send(SpeechServerRequest(SJ("起動を待つ"), 1, 2, 3), program, [] { FAIL() << "the program was there"; });
  ASSERT_TRUE(WaitUntil([&] { return client.ProgramStarted(); }));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QString::fromStdString(out)); }, 10000));
  // The file can exist before its bytes are written, so the test waits for the full header and
  // text.
  ASSERT_TRUE(WaitUntil([&] { return test::ReadFile(out).size() == 15 + SJ("起動を待つ").size(); }));
  EXPECT_EQ(test::ReadFile(out).substr(15), SJ("起動を待つ"));
  client.Stop();
  EXPECT_FALSE(client.ProgramStarted());
}

TEST(SpeechServer, AServerProgramThatNeverListensIsGivenUpOn) {
  test::TempFolder dir;
  const uint16_t port = FreePort();
  const std::string program = WriteServerProgram(dir, port, "", false);
  SpeechServerClient client;
  SpeechServerLimits limits = Fast(port);
  // The script never listens; a 700 ms maximum makes the client give up on it quickly. Both sends
  // must then clear Busy within 5000 ms.
  limits.programMaxWaitMs = 700;
  client.SetLimits(limits);
  client.Send(SpeechServerRequest("a", 1, 1, 1), program);
  client.Send(SpeechServerRequest("b", 1, 1, 1), program);
  ASSERT_TRUE(WaitUntil([&] { return !client.Busy(); }, 5000));
  client.Stop();
  EXPECT_FALSE(client.ProgramStarted());
}

}  // namespace
}  // namespace lumetra
