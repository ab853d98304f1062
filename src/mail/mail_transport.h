#pragma once
// The connection a mail session talks through. The checker makes one per
// session; the real one is a socket (plain, or implicit TLS), tests script
// their own.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lumetra {

enum class TransportFailure {
  Connect,      // no connection came about
  Certificate,  // TLS: the server's certificate did not verify
  Lost,         // broken off after connecting
};

struct TransportEvents {
  std::function<void()> connected;
  std::function<void(std::string_view bytes)> data;
  std::function<void()> closed;  // the server closed the connection
  // code: WinSock-style error code (0 when none); detail: the library's text.
  std::function<void(TransportFailure failure, int code, const std::string& detail)> failed;
};

class MailTransport {
 public:
  virtual ~MailTransport() = default;
  // Events arrive later, from the event loop, never from inside these calls.
  virtual void Connect(const std::string& address, int port, bool tls, const std::string& peerName) = 0;
  virtual void Send(std::string_view bytes) = 0;
  // Sends what is queued, then closes. No events follow.
  virtual void Close() = 0;
};

using MailTransportFactory = std::function<std::unique_ptr<MailTransport>(TransportEvents events)>;

// Sockets: QTcpSocket, or QSslSocket verifying against the system's store.
std::unique_ptr<MailTransport> MakeSocketTransport(TransportEvents events);

}  // namespace lumetra
