/*
 * Builds the speech server's request bytes and sends each request over a fresh localhost TCP
 * connection. Send starts a request or parks it as the single waiting one. Connect opens a socket
 * whose signals reach Finish or OnRefused on a later event-loop turn, guarded by a serial number.
 * A refused connection starts the server program if its file exists, then retries until
 * programMaxWaitMs. Finish clears the exchange and begins any waiting request.
 */
#include "voice/speech_server.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <algorithm>
#include <limits>

#include "platform/file_io.h"
#include "platform/fixed_text.h"

namespace lumetra {

namespace {

void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Values are clamped to int16, so 40000 becomes 32767.
int16_t Short(int value) {
  return static_cast<int16_t>(
      std::clamp(value, int{std::numeric_limits<int16_t>::min()}, int{std::numeric_limits<int16_t>::max()}));
}

}  // namespace

std::string SpeechServerRequest(std::string_view text, int speed, int volume, int voice) {
  // The length field counts only the bytes actually sent after the cut.
  const std::string_view body = text.substr(0, platform::SjisPrefixLength(text, kSpeechServerMaxText));
  std::string out;
  out.reserve(15 + body.size());
  // The header is five 2-byte fields, 1 byte and 4 bytes: 15 in all, matching the reserve.
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint16_t>(Short(speed)), 2);
  PutLe(out, static_cast<uint16_t>(int16_t{-1}), 2);
  PutLe(out, static_cast<uint16_t>(Short(volume)), 2);
  PutLe(out, static_cast<uint16_t>(Short(voice)), 2);
  out.push_back(2);
  PutLe(out, body.size(), 4);
  out.append(body);
  return out;
}

SpeechServerClient::SpeechServerClient() {
  deadline_.setSingleShot(true);
  retry_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { Finish(); });
  connect(&retry_, &QTimer::timeout, this, [this] { Connect(); });
}

SpeechServerClient::~SpeechServerClient() { Stop(); }

bool SpeechServerClient::ProgramStarted() const { return program_ && program_->state() != QProcess::NotRunning; }

void SpeechServerClient::Send(std::string request, const std::string& program, std::function<void()> unreachable) {
  Request r{std::move(request), program, std::move(unreachable)};
  if (active_) {
    waiting_ = std::make_unique<Request>(std::move(r));
    return;
  }
  Begin(std::move(r));
}

void SpeechServerClient::Begin(Request request) {
  current_ = std::move(request);
  active_ = true;
  deadline_.start(limits_.exchangeMs);
  Connect();
}

void SpeechServerClient::Connect() {
  connected_ = false;
  // A deferred step whose serial no longer matches is dropped, so an earlier socket cannot end a
  // later exchange.
  const uint64_t serial = ++serial_;
  // Socket signals end the exchange later, outside the socket's own call,
  // and only if it is still this connection's.
  auto later = [this, serial](void (SpeechServerClient::*step)()) {
    QTimer::singleShot(0, this, [this, serial, step] {
      if (serial == serial_) (this->*step)();
    });
  };
  socket_ = std::make_unique<QTcpSocket>();
  QTcpSocket* s = socket_.get();
  connect(s, &QTcpSocket::connected, this, [this] { OnConnected(); });
  connect(s, &QTcpSocket::bytesWritten, this, [s] {
    if (s->bytesToWrite() == 0) s->disconnectFromHost();
  });
  connect(s, &QTcpSocket::disconnected, this, [later] { later(&SpeechServerClient::Finish); });
  connect(s, &QTcpSocket::errorOccurred, this, [this, later](QAbstractSocket::SocketError error) {
    // A refusal before connecting may start the server. A remote close after connecting is the
    // normal end, which is left to disconnected.
    if (!connected_ && error == QAbstractSocket::ConnectionRefusedError) {
      later(&SpeechServerClient::OnRefused);
    } else if (!connected_ || error != QAbstractSocket::RemoteHostClosedError) {
      later(&SpeechServerClient::Finish);
    }
  });
  s->connectToHost(QHostAddress::LocalHost, limits_.port);
}

void SpeechServerClient::OnConnected() {
  connected_ = true;
  socket_->write(current_.bytes.data(), static_cast<qint64>(current_.bytes.size()));
}

void SpeechServerClient::OnRefused() {
  if (!active_) return;
  ++serial_;
  if (socket_) {
    socket_->disconnect(this);
    socket_.release()->deleteLater();
  }
  if (!ProgramStarted()) {
    if (current_.program.empty() || !platform::FileExists(current_.program)) {
      // It is copied first because Finish clears current_ and may begin the waiting request.
      auto unreachable = current_.unreachable;
      Finish();
      if (unreachable) unreachable();
      return;
    }
    program_ = std::make_unique<QProcess>();
    program_->setProgram(QString::fromStdString(current_.program));
    program_->setStandardInputFile(QProcess::nullDevice());
    program_->setStandardOutputFile(QProcess::nullDevice());
    program_->setStandardErrorFile(QProcess::nullDevice());
    program_->start();
    if (!program_->waitForStarted(2000)) {
      program_.reset();
      Finish();
      return;
    }
    programClock_.start();
  }
  // The program is starting up: give it its time, then knock every retryMs.
  const qint64 waited = programClock_.elapsed();
  if (waited >= limits_.programMaxWaitMs) {
    Finish();
    return;
  }
  // With the defaults and waited near 0: deadline 25000, retry max(500, 5000) = 5000. At waited
  // 6000 the retry is 500.
  deadline_.start(static_cast<int>(limits_.programMaxWaitMs - waited) + limits_.exchangeMs);
  retry_.start(std::max<qint64>(limits_.retryMs, limits_.programMinWaitMs - waited));
}

void SpeechServerClient::Finish() {
  if (!active_) return;
  ++serial_;
  deadline_.stop();
  retry_.stop();
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
    socket_.release()->deleteLater();
  }
  active_ = false;
  connected_ = false;
  current_ = {};
  if (waiting_) {
    Request next = std::move(*waiting_);
    waiting_.reset();
    Begin(std::move(next));
  }
}

void SpeechServerClient::Stop() {
  // Dropped first so that Finish does not begin it.
  waiting_.reset();
  Finish();
  if (program_) {
    program_->terminate();
    if (!program_->waitForFinished(1000)) {
      program_->kill();
      program_->waitForFinished(1000);
    }
    program_.reset();
  }
}

}  // namespace lumetra
