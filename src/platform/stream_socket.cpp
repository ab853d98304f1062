/*
 * Wraps a QSslSocket for plain or TLS streams and turns its signals into the StreamEvents
 * callbacks. Connect resets the state and starts the connection, and each lambda in the
 * constructor maps one socket signal to connected, data, closed or failed. The done_ flag makes
 * the first closed or failed end the connection's reporting. Later signals, and those caused by
 * Close, Abort or destruction, then report nothing.
 */
#include "platform/stream_socket.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>

namespace lumetra::platform {

namespace {

// Extra authorities added to the system ones for TLS connects; they are shared by every socket in
// the process.
QList<QSslCertificate>& TestAuthorities() {
  static QList<QSslCertificate> certificates;
  return certificates;
}

// Each listed socket error maps to a fixed number; any other error gets 10065.
int WinSockCode(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::AddressInUseError: return 10048;
    default: return 10065;
  }
}

}  // namespace

void StreamSocket::SetTestCertificateAuthority(const std::string& pemPath) {
  TestAuthorities().clear();
  if (pemPath.empty()) return;
  // Replaces the list instead of adding to it; an empty path leaves it cleared.
  TestAuthorities() = QSslCertificate::fromPath(QString::fromStdString(pemPath), QSsl::Pem);
}

StreamSocket::StreamSocket(StreamEvents events, QObject* parent)
    : QObject(parent), events_(std::move(events)), socket_(new QSslSocket(this)) {
  connect(socket_, &QSslSocket::connected, this, [this] {
    // A TLS connection reports connected once encryption is up, so the TCP connect alone is
    // ignored.
    if (socket_->isEncrypted() || socket_->mode() != QSslSocket::UnencryptedMode) return;
    connected_ = true;
    if (events_.connected) events_.connected();
  });
  connect(socket_, &QSslSocket::encrypted, this, [this] {
    connected_ = true;
    if (events_.connected) events_.connected();
  });
  connect(socket_, &QSslSocket::readyRead, this, [this] {
    while (!done_ && socket_->bytesAvailable() > 0) {
      // Reads chunks of at most 64 KiB. done_ is checked each round, so a callback that closes the
      // socket stops delivery.
      const QByteArray bytes = socket_->read(65536);
      if (bytes.isEmpty()) break;
      if (events_.data) events_.data(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
  });
  connect(socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
    // Never ignored: the connection ends, and the password was not sent.
    if (done_) return;
    done_ = true;
    std::string detail;
    for (const QSslError& e : errors) detail += (detail.empty() ? "" : "; ") + e.errorString().toStdString();
    // The socket is aborted before the callback, so nothing is written after a certificate
    // failure. The code is 0 because no socket error applies.
    socket_->abort();
    if (events_.failed) events_.failed(StreamFailure::Certificate, 0, detail);
  });
  connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (done_) return;
    // A close by the peer after connecting is an orderly end, not a failure.
    if (error == QAbstractSocket::RemoteHostClosedError && connected_) {
      done_ = true;
      // What arrived with the close is still the server's.
      if (socket_->bytesAvailable() > 0 && events_.data) {
        const QByteArray rest = socket_->readAll();
        events_.data(std::string_view(rest.constData(), static_cast<size_t>(rest.size())));
      }
      if (events_.closed) events_.closed();
      return;
    }
    done_ = true;
    const bool handshake = socket_->mode() != QSslSocket::UnencryptedMode && !socket_->isEncrypted() &&
                           (error == QAbstractSocket::SslHandshakeFailedError ||
                            error == QAbstractSocket::SslInternalError || error == QAbstractSocket::SslInvalidUserDataError);
    // Example: a refused connect before connected_ gives Connect, a reset after it gives Lost, and
    // a handshake error during TLS negotiation gives Certificate.
    const StreamFailure failure = handshake ? StreamFailure::Certificate
                                  : connected_ ? StreamFailure::Lost
                                               : StreamFailure::Connect;
    if (events_.failed) events_.failed(failure, WinSockCode(error), socket_->errorString().toStdString());
  });
  connect(socket_, &QSslSocket::disconnected, this, [this] {
    // Reports only a close that no error, Close or Abort has already ended.
    if (done_) return;
    done_ = true;
    if (events_.closed) events_.closed();
  });
}

StreamSocket::~StreamSocket() {
  // Set first, so the signals that abort emits report nothing.
  done_ = true;
  socket_->abort();
}

void StreamSocket::Connect(const std::string& address, int port, bool tls, const std::string& peerName) {
  // Cleared so that one object can connect again after a close or a failure.
  done_ = false;
  connected_ = false;
  const QString host = QString::fromStdString(address);
  const quint16 p = static_cast<quint16>(port);
  if (!tls) {
    socket_->connectToHost(host, p);
    return;
  }
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  // Peer verification is required, and the certificate is checked against peerName rather than the
  // address.
  config.setProtocol(QSsl::SecureProtocols);
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!TestAuthorities().isEmpty()) {
    QList<QSslCertificate> authorities = config.caCertificates();
    authorities += TestAuthorities();
    config.setCaCertificates(authorities);
  }
  socket_->setSslConfiguration(config);
  socket_->connectToHostEncrypted(host, p, QString::fromStdString(peerName));
}

void StreamSocket::Write(std::string_view bytes) {
  // Bytes are dropped once the connection has ended.
  if (done_) return;
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void StreamSocket::Close() {
  // Set before disconnecting, so the resulting disconnected signal reports no close; buffered
  // bytes are flushed first.
  done_ = true;
  socket_->flush();
  socket_->disconnectFromHost();
}

void StreamSocket::Abort() {
  // Like Close, but unsent bytes are dropped.
  done_ = true;
  socket_->abort();
}

}  // namespace lumetra::platform
