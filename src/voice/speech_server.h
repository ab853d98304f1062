#pragma once
// The local speech server back-end: a program on this machine that listens
// on 127.0.0.1 port 50001 and speaks what it is sent. One request is one
// connection: a 15-byte little-endian header and the text in Shift_JIS.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QProcess;
class QTcpSocket;

namespace lumetra {

inline constexpr uint16_t kSpeechServerPort = 50001;
inline constexpr size_t kSpeechServerMaxText = 8192;

// The request bytes: command 1 (speak), speed, tone -1 (the server's own),
// volume, voice, text encoding 2 (Shift_JIS), the text's length, the text
// (cut to 8192 bytes, never inside a double-byte character).
std::string SpeechServerRequest(std::string_view text, int speed, int volume, int voice);

struct SpeechServerLimits {
  uint16_t port = kSpeechServerPort;
  int exchangeMs = 5000;         // connecting and handing the request over
  int programMinWaitMs = 5000;   // a server program just started gets this long first
  int programMaxWaitMs = 20000;  // then it is tried every retryMs until this
  int retryMs = 500;
};

// Sends requests one at a time. A request that comes while one is under way
// waits in a single place (a newer one replaces it), so nothing piles up
// behind a server that is slow or never reads.
class SpeechServerClient : public QObject {
 public:
  SpeechServerClient();
  ~SpeechServerClient() override;

  void SetLimits(const SpeechServerLimits& limits) { limits_ = limits; }

  // `program`: the server's program file (UTF-8 path), started hidden when
  // nothing listens; empty or missing for none. `unreachable` runs when
  // nothing listens and there is no program to start.
  void Send(std::string request, const std::string& program, std::function<void()> unreachable = {});

  bool Busy() const { return active_; }
  // Ends the exchange, drops the waiting request and closes the server
  // program if this client started it (shutdown).
  void Stop();
  bool ProgramStarted() const;

 private:
  struct Request {
    std::string bytes;
    std::string program;
    std::function<void()> unreachable;
  };
  void Begin(Request request);
  void Connect();
  void OnConnected();
  void OnRefused();
  void Finish();

  SpeechServerLimits limits_;
  std::unique_ptr<QTcpSocket> socket_;
  std::unique_ptr<QProcess> program_;
  QElapsedTimer programClock_;
  QTimer deadline_;
  QTimer retry_;
  bool active_ = false;
  bool connected_ = false;
  uint64_t serial_ = 0;  // the connection that socket signals belong to
  Request current_;
  std::unique_ptr<Request> waiting_;
};

}  // namespace lumetra
