#pragma once
// A TCP connection for line protocols, plain or with TLS started at once on
// connecting (implicit TLS). TLS verifies the server's certificate against
// the system's store and the name asked for, with the library's current
// protocol versions; a certificate that does not verify ends the connection
// before anything is sent. Events arrive from the event loop.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QSslSocket;

namespace lumetra::platform {

enum class StreamFailure {
  Connect,      // refused, unreachable, no answer
  Certificate,  // TLS handshake or certificate verification failed
  Lost,         // broken off after connecting
};

struct StreamEvents {
  std::function<void()> connected;  // and, with TLS, encrypted
  std::function<void(std::string_view bytes)> data;
  std::function<void()> closed;  // the peer closed the connection
  // `code` is a WinSock-style code for GetErrorMsg; `detail` the library's
  // own text (English).
  std::function<void(StreamFailure failure, int code, const std::string& detail)> failed;
};

class StreamSocket : public QObject {
 public:
  explicit StreamSocket(StreamEvents events, QObject* parent = nullptr);
  ~StreamSocket() override;

  // `address` is a dotted address (or a host name); with `tls` the
  // certificate must be valid for `peerName`.
  void Connect(const std::string& address, int port, bool tls, const std::string& peerName);
  void Write(std::string_view bytes);
  // Sends what is queued, then closes; no events follow.
  void Close();
  // Closes at once; no events follow.
  void Abort();

  // Tests: certificate authorities (a PEM file) trusted besides the
  // system's store, for their own server certificates. Empty: none.
  static void SetTestCertificateAuthority(const std::string& pemPath);

 private:
  StreamEvents events_;
  QSslSocket* socket_;
  bool connected_ = false;
  bool done_ = false;
};

}  // namespace lumetra::platform
