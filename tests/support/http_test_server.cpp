/*
 * Runs an HTTP or HTTPS server inside the test process on the caller's event loop. HttpTestServer
 * owns a Listener, a QTcpServer that wraps accepted descriptors in server-side TLS when given a
 * certificate, and makes one Connection per accepted socket. A Connection buffers input and parses
 * each complete header block into a ReceivedRequest. It asks the server's ReplyFor for a
 * ScriptedReply, records the request, and plays the reply's steps, resuming from timers or
 * bytesWritten signals. Because nothing runs on its own thread, tests advance it with WaitUntil or
 * RunEventsFor.
 */
#include "support/http_test_server.h"

#include <sys/socket.h>
#include <zlib.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lumetra::test {

// An already true condition returns without entering the loop; otherwise a nested loop polls every
// 2 ms so sockets and timers progress, and the final recheck decides the result.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  if (condition()) return true;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (condition() || clock.elapsed() >= timeoutMs) loop.quit();
  });
  tick.start(2);
  loop.exec();
  return condition();
}

// The single-shot timer is tied to the loop, which quits when it fires.
void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// ---- scripts ----

ScriptedReply& ScriptedReply::Send(const QByteArray& bytes) {
  // Steps are only recorded here; a Connection plays them when a matching request arrives.
  steps_.push_back({Step::kSend, bytes});
  return *this;
}

// Example: Status(404, "Status") sends "HTTP/1.1 404 Status\r\n".
ScriptedReply& ScriptedReply::Status(int code, const QByteArray& reason, const QByteArray& version) {
  return Send(version + " " + QByteArray::number(code) + " " + reason + "\r\n");
}

ScriptedReply& ScriptedReply::Header(const QByteArray& name, const QByteArray& value) {
  return Send(name + ": " + value + "\r\n");
}

ScriptedReply& ScriptedReply::EndHeader() { return Send("\r\n"); }

// Only stored; the Connection cuts the last piece short, so total need not be a multiple of the
// pattern size. Example: "ab" with 5 gives "ababa".
ScriptedReply& ScriptedReply::Repeat(const QByteArray& pattern, qint64 total) {
  steps_.push_back({Step::kRepeat, pattern, total});
  return *this;
}

ScriptedReply& ScriptedReply::Delay(int ms) {
  steps_.push_back({Step::kDelay, {}, 0, ms});
  return *this;
}

ScriptedReply& ScriptedReply::Stall() {
  steps_.push_back({Step::kStall, {}});
  return *this;
}

ScriptedReply& ScriptedReply::Reset() {
  steps_.push_back({Step::kReset, {}});
  return *this;
}

ScriptedReply& ScriptedReply::Close() {
  steps_.push_back({Step::kClose, {}});
  return *this;
}

// The reason is "OK" only for 200. Extra headers come before Content-Length, which is the body
// size in bytes; no Close follows, so the connection stays open.
ScriptedReply ScriptedReply::Page(const QByteArray& body, int code,
                                  const std::vector<std::pair<QByteArray, QByteArray>>& headers) {
  ScriptedReply r;
  r.Status(code, code == 200 ? "OK" : "Status");
  for (const auto& [name, value] : headers) r.Header(name, value);
  r.Header("Content-Length", QByteArray::number(body.size())).EndHeader().Send(body);
  return r;
}

ScriptedReply ScriptedReply::Redirect(int code, const QByteArray& location) {
  ScriptedReply r;
  // A body with Content-Length lets a client read the redirect fully and reuse the connection.
  const QByteArray body = "<html><body>moved</body></html>";
  r.Status(code, "Moved")
      .Header("Location", location)
      .Header("Content-Length", QByteArray::number(body.size()))
      .EndHeader()
      .Send(body);
  return r;
}

QByteArray ReceivedRequest::Header(const QByteArray& name) const {
  // Linear scan, so the first header with that name wins.
  for (const auto& [n, v] : headers)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

bool ReceivedRequest::HasHeader(const QByteArray& name) const {
  for (const auto& [n, v] : headers)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

TlsFiles MakeTestCertificate(const std::string& folder) {
  TlsFiles files{folder + "/cert.pem", folder + "/key.pem"};
  QProcess openssl;
  openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                            "-keyout", QString::fromStdString(files.key), "-out",
                            QString::fromStdString(files.certificate), "-days", "2", "-subj", "/CN=localhost",
                            "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
    ADD_FAILURE() << "openssl could not make a certificate: " << openssl.readAllStandardError().toStdString();
  return files;
}

// ---- the server ----

class HttpTestServer::Listener : public QTcpServer {
 public:
  // Without tls it behaves like a plain QTcpServer. The key is parsed as EC, the type
  // MakeTestCertificate creates; an unreadable file records a failure but the listener is still
  // built.
  Listener(QObject* parent, const TlsFiles* tls) : QTcpServer(parent) {
    if (!tls) return;
    tls_ = true;
    certificate_ = QSslCertificate(QByteArray::fromStdString(ReadFile(tls->certificate)));
    key_ = QSslKey(QByteArray::fromStdString(ReadFile(tls->key)), QSsl::Ec);
    if (certificate_.isNull() || key_.isNull()) ADD_FAILURE() << "test certificate or key unreadable";
  }

 protected:
  // The TLS handshake starts before the socket is queued, so nextPendingConnection hands out a
  // socket already negotiating; no client certificate is requested.
  void incomingConnection(qintptr fd) override {
    if (!tls_) {
      QTcpServer::incomingConnection(fd);
      return;
    }
    auto* socket = new QSslSocket(this);
    // A descriptor that cannot be adopted drops that connection.
    if (!socket->setSocketDescriptor(fd)) {
      delete socket;
      return;
    }
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->startServerEncryption();
    addPendingConnection(socket);
  }

 private:
  bool tls_ = false;
  QSslCertificate certificate_;
  QSslKey key_;
};

class HttpTestServer::Connection : public QObject {
 public:
  // Reparenting makes the socket die with this Connection, which itself dies with the server or
  // after disconnect.
  Connection(HttpTestServer* server, QTcpSocket* socket) : QObject(server), server_(server), socket_(socket) {
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { OnReadable(); });
    // Resumes a Repeat step that paused at the high-water mark once queued bytes start draining.
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
      if (busy_ && waitingForDrain_) {
        waitingForDrain_ = false;
        RunSteps();
      }
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
      ended_ = true;
      // deleteLater because this runs inside the socket's own signal.
      deleteLater();
    });
  }

 private:
  // A header block over 1 MiB without its blank line aborts the connection; Repeat stops queuing
  // while more than 1 MiB waits to be written.
  static constexpr qsizetype kMaxHead = 1 << 20;
  static constexpr qint64 kHighWater = 1 << 20;

  void OnReadable() {
    input_ += socket_->readAll();
    if (input_.size() > kMaxHead && input_.indexOf("\r\n\r\n") < 0) {
      ended_ = true;
      socket_->abort();
      return;
    }
    NextRequest();
  }

  // Handles one request at a time; bytes for the next one stay in input_ until the current reply
  // finishes and RunSteps calls back here.
  void NextRequest() {
    if (busy_ || ended_) return;
    qsizetype end = input_.indexOf("\r\n\r\n");
    if (end < 0) return;
    QByteArray head = input_.left(end);
    // The extra 4 drops the blank line that ends the header block.
    input_.remove(0, end + 4);
    ReceivedRequest request;
    // Splitting on LF and then dropping a trailing CR accepts both CR LF and bare LF lines.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& l : lines)
      if (l.endsWith('\r')) l.chop(1);
    request.line = lines.value(0);
    // Example: "GET /a?b=1 HTTP/1.1" gives method GET, target /a?b=1, version HTTP/1.1; missing
    // parts come out empty through value().
    QList<QByteArray> parts = request.line.split(' ');
    request.method = parts.value(0);
    request.target = parts.value(1);
    request.version = parts.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      qsizetype colon = lines[i].indexOf(':');
      // Lines without a colon, or starting with one, are skipped.
      if (colon <= 0) continue;
      request.headers.emplace_back(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    reply_ = server_->ReplyFor(request);
    server_->requests_.push_back(std::move(request));
    // Resets the playback position for the new reply.
    step_ = 0;
    repeatLeft_ = -1;
    busy_ = true;
    RunSteps();
  }

  // Plays from step_ onward and returns whenever it must wait for a timer, a drain or the end of
  // the connection; later calls continue at the same step.
  void RunSteps() {
    const auto& steps = reply_.steps();
    while (step_ < steps.size() && !ended_) {
      const ScriptedReply::Step& s = steps[step_];
      switch (s.kind) {
        case ScriptedReply::Step::kSend:
          // Counts bytes handed to the socket's buffer, not bytes that reached the client.
          server_->bytesSent_ += socket_->write(s.bytes);
          ++step_;
          break;
        case ScriptedReply::Step::kRepeat: {
          // -1 marks a Repeat not yet started; the remaining count survives pauses between calls.
          if (repeatLeft_ < 0) repeatLeft_ = s.count;
          while (repeatLeft_ > 0 && socket_->bytesToWrite() < kHighWater && !s.bytes.isEmpty()) {
            QByteArray piece;
            while (piece.size() < 65536 && piece.size() < repeatLeft_) piece += s.bytes;
            if (piece.size() > repeatLeft_) piece.truncate(repeatLeft_);
            server_->bytesSent_ += socket_->write(piece);
            repeatLeft_ -= piece.size();
          }
          // An empty pattern skips the step at once.
          if (repeatLeft_ > 0 && !s.bytes.isEmpty()) {
            waitingForDrain_ = true;  // continues on bytesWritten
            return;
          }
          repeatLeft_ = -1;
          ++step_;
          break;
        }
        case ScriptedReply::Step::kDelay:
          ++step_;
          // The timer is tied to this Connection, so it does not fire after deletion; if the
          // client hung up meanwhile, ended_ stops the replay and the reply is not counted as
          // completed.
          QTimer::singleShot(s.ms, this, [this] { RunSteps(); });
          return;
        case ScriptedReply::Step::kStall:
          // No more requests are served here, but the socket stays open.
          ended_ = true;
          return;
        case ScriptedReply::Step::kReset: {
          ended_ = true;
          // Flushing hands Qt's buffered bytes to the kernel before the linger option is set and
          // the socket aborted.
          socket_->flush();
          // SO_LINGER with zero time turns the close into a reset.
          struct linger l {1, 0};
          ::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l);
          socket_->abort();
          return;
        }
        case ScriptedReply::Step::kClose:
          ended_ = true;
          // disconnectFromHost closes only after pending data has been written.
          socket_->disconnectFromHost();
          return;
      }
    }
    // A reply counts as completed only when every step ran and the connection did not end.
    if (ended_) return;
    busy_ = false;
    ++server_->completed_;
    NextRequest();  // keep-alive: a pipelined request may be waiting
  }

  HttpTestServer* server_;
  QTcpSocket* socket_;
  QByteArray input_;
  ScriptedReply reply_;
  size_t step_ = 0;
  qint64 repeatLeft_ = -1;
  bool busy_ = false;
  bool ended_ = false;
  bool waitingForDrain_ = false;
};

// Compresses everything in one deflate call with Z_FINISH into a buffer sized by deflateBound,
// which is computed after init so it covers the chosen wrapper; a failed init returns an empty
// array.
QByteArray Compress(const QByteArray& bytes, bool zlib) {
  z_stream z{};
  // 15 window bits: the zlib stream; +16: the gzip wrapper.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, zlib ? 15 : 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(bytes.size()))), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.truncate(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  return out;
}

// Empty TlsFiles means plain HTTP.
HttpTestServer::HttpTestServer() : HttpTestServer(TlsFiles{}) {}

HttpTestServer::HttpTestServer(const TlsFiles& tls) {
  tls_ = !tls.certificate.empty();
  listener_ = new Listener(this, tls_ ? &tls : nullptr);
  default_ = ScriptedReply::Page("<html><body>not here</body></html>", 404);
  // Port 0 lets the system pick a free port; port() reports the chosen one.
  if (!listener_->listen(QHostAddress::LocalHost, 0)) ADD_FAILURE() << "test server cannot listen";
  connect(listener_, &QTcpServer::newConnection, this, [this] {
    // Drains every queued socket; each Connection is owned by this server.
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
      ++accepted_;
      new Connection(this, socket);
    }
  });
}

HttpTestServer::~HttpTestServer() = default;

quint16 HttpTestServer::port() const { return listener_->serverPort(); }

std::string HttpTestServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port()) + path;
}

void HttpTestServer::On(const std::string& path, const ScriptedReply& reply) {
  // A later call for the same path replaces the earlier reply; the key must match exactly, query
  // included.
  replies_[QByteArray::fromStdString(path)] = reply;
}

void HttpTestServer::SetDefault(const ScriptedReply& reply) { default_ = reply; }

void HttpTestServer::OnRequest(const std::string& path, Responder responder) {
  responders_[QByteArray::fromStdString(path)] = std::move(responder);
}

ScriptedReply HttpTestServer::ReplyFor(const ReceivedRequest& request) const {
  const QByteArray& target = request.target;
  if (strict_ && !target.startsWith('/') && target != "*")
    return ScriptedReply::Page("<html><body>Bad request syntax</body></html>", 400);
  QByteArray path = target;
  qsizetype scheme = path.indexOf("://");
  if (scheme > 0) {
    qsizetype slash = path.indexOf('/', scheme + 3);
    path = slash < 0 ? QByteArray("/") : path.mid(slash);
  }
  if (auto r = responders_.find(path); r != responders_.end()) return r->second(request);
  auto it = replies_.find(path);
  return it == replies_.end() ? default_ : it->second;
}

bool HttpTestServer::WaitForRequests(size_t count, int timeoutMs) {
  // Counts every request recorded since the server started, including earlier ones.
  return WaitUntil([&] { return requests_.size() >= count; }, timeoutMs);
}

}  // namespace lumetra::test
