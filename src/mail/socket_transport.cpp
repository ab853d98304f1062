/*
 * Adapts the platform stream socket to MailTransport: connect, send and close go straight to the
 * socket. The transport's event callbacks are moved into the socket's events once, at
 * construction, with stream failure kinds translated into transport failure kinds.
 */
#include "mail/mail_transport.h"
#include "platform/stream_socket.h"

namespace lumetra {
namespace {

class SocketTransport final : public MailTransport {
 public:
  explicit SocketTransport(TransportEvents events) : socket_(Adapt(std::move(events))) {}
  void Connect(const std::string& address, int port, bool tls, const std::string& peerName) override {
    socket_.Connect(address, port, tls, peerName);
  }
  void Send(std::string_view bytes) override { socket_.Write(bytes); }
  void Close() override { socket_.Close(); }

 private:
  static platform::StreamEvents Adapt(TransportEvents e) {
    platform::StreamEvents s;
    s.connected = std::move(e.connected);
    s.data = std::move(e.data);
    s.closed = std::move(e.closed);
    // A failure handler is wrapped only when one was given, so an empty callback stays empty.
    if (e.failed)
      s.failed = [failed = std::move(e.failed)](platform::StreamFailure f, int code, const std::string& detail) {
        // Certificate and Lost keep their meaning; every other stream failure is reported as
        // Connect, with code and detail passed on unchanged.
        failed(f == platform::StreamFailure::Certificate ? TransportFailure::Certificate
               : f == platform::StreamFailure::Lost      ? TransportFailure::Lost
                                                         : TransportFailure::Connect,
               code, detail);
      };
    return s;
  }
  platform::StreamSocket socket_;
};

}  // namespace

std::unique_ptr<MailTransport> MakeSocketTransport(TransportEvents events) {
  return std::make_unique<SocketTransport>(std::move(events));
}

}  // namespace lumetra
