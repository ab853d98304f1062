/*
 * FakeTransport plays a POP3 server inside the test process. Commands arriving through Send are
 * split at CR LF, recorded in the server's commands and answered from the FakePopServer's mailbox,
 * credentials and overrides. Replies go back through the TransportEvents callbacks on a zero-delay
 * Qt timer, so the checker receives data asynchronously, as from a socket, and nothing queued is
 * delivered once closed_ is set. DELE only marks messages for the current session, and QUIT
 * removes them from the mailbox and records their uids in deleted. Top, JapaneseMail and the
 * encoding helpers build the mail texts the tests put into mailboxes.
 */
#include "fake_pop_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringEncoder>
#include <set>
#include <sstream>

namespace lumetra::test {

// Holds a reference to the server, so the FakePopServer must outlive every transport it makes.
// Login and deletion marks live here per transport, while the mailbox and the counters live in the
// server.
class FakeTransport final : public QObject, public MailTransport {
 public:
  FakeTransport(FakePopServer& server, TransportEvents events) : server_(server), events_(std::move(events)) {}

  // Host, port, TLS flag and the last argument are ignored, and the connecting mode alone chooses
  // between a failure event and the greeting. Clearing deleting_ keeps marks from an earlier
  // connection from carrying over.
  void Connect(const std::string&, int, bool, const std::string&) override {
    ++server_.connections;
    deleting_.clear();
    switch (server_.connecting) {
      case FakePopServer::Connecting::Refused:
        // Failures are queued rather than raised from inside Connect, so the checker sees them
        // after Connect has returned.
        Later([this] { events_.failed(TransportFailure::Connect, 10061, "Connection refused"); });
        return;
      case FakePopServer::Connecting::Certificate:
        Later([this] { events_.failed(TransportFailure::Certificate, 0, "The certificate is self-signed, and untrusted"); });
        return;
      case FakePopServer::Connecting::Normal: break;
    }
    Reply(server_.greeting);
  }

  // Bytes may come in any split. pending_ keeps the unfinished tail, and each complete CR LF line
  // is answered before the next is searched for, so two commands in one write get two replies in
  // order.
  void Send(std::string_view bytes) override {
    if (closed_) return;
    pending_.append(bytes);
    for (size_t end = pending_.find("\r\n"); end != std::string::npos; end = pending_.find("\r\n")) {
      const std::string command = pending_.substr(0, end);
      pending_.erase(0, end + 2);
      server_.commands.push_back(command);
      Answer(command);
    }
  }

  void Close() override { closed_ = true; }

 private:
  // Runs f on the event loop with zero delay. The closed_ test at run time drops anything queued
  // before Close or before a <close> reply took effect.
  void Later(std::function<void()> f) {
    QTimer::singleShot(0, this, [this, f = std::move(f)] {
      if (!closed_) f();
    });
  }

  // Sends `text` (in pieces when asked), honouring "<stall>" and "<close>".
  void Reply(std::string text) {
    // Sends nothing at all, which leaves the checker waiting on its watchdog.
    if (text == "<stall>") return;
    bool close = false;
    // Everything from <close> on is dropped; the text before it is still sent, and a close event
    // follows it.
    if (size_t at = text.find("<close>"); at != std::string::npos) {
      text.erase(at);
      close = true;
    }
    // Line ends as the server writes them.
    if (server_.lineEnd != "\r\n")
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, server_.lineEnd);
    // A piece size of 0 sends the whole reply at once, and the max with 1 keeps the step above
    // zero for an empty text. Example: 10 bytes with pieceSize 4 go out as 4, 4 and 2 bytes, each
    // in its own timer callback, in order.
    const size_t piece = server_.pieceSize ? server_.pieceSize : std::max<size_t>(text.size(), 1);
    for (size_t at = 0; at < text.size(); at += piece) {
      std::string part = text.substr(at, piece);
      Later([this, part] { events_.data(part); });
    }
    // Queued after all data pieces, so the checker has the whole text before the close.
    if (close) Later([this] {
      closed_ = true;
      events_.closed();
    });
  }

  // POP message numbers are positions in this list plus one, so after DELE 1 the mail that was
  // second is answered as number 1.
  std::vector<size_t> Live() const {
    std::vector<size_t> live;
    for (size_t i = 0; i < server_.mailbox.size(); ++i)
      if (!deleting_.count(i)) live.push_back(i);
    return live;
  }

  void Answer(const std::string& command) {
    const std::string word = command.substr(0, command.find(' '));
    // An override wins over everything, even before login, and the command then changes no state.
    if (auto o = server_.overrides.find(word); o != server_.overrides.end()) {
      Reply(o->second);
      return;
    }
    // The argument is everything after the first space; a bare command word gets an empty one.
    const std::string arg = command.find(' ') == std::string::npos ? "" : command.substr(command.find(' ') + 1);
    if (word == "USER") {
      user_ = arg;
      Reply("+OK\r\n");
    } else if (word == "PASS") {
      // The name from the last USER is compared too, so a wrong user fails like a wrong password.
      loggedIn_ = user_ == server_.user && arg == server_.password;
      Reply(loggedIn_ ? "+OK Logged in.\r\n" : "-ERR [AUTH] Authentication failed.\r\n");
    } else if (word == "APOP") {
      // The stamp runs from the first '<' to the first '>' of the greeting, both included; the
      // argument must be exactly the user, one space, and the hex MD5 of stamp followed by
      // password.
      const std::string stamp = server_.greeting.substr(server_.greeting.find('<'),
                                                        server_.greeting.find('>') - server_.greeting.find('<') + 1);
      const std::string digest =
          QCryptographicHash::hash(QByteArray::fromStdString(stamp + server_.password), QCryptographicHash::Md5)
              .toHex()
              .toStdString();
      loggedIn_ = arg == server_.user + " " + digest;
      Reply(loggedIn_ ? "+OK Logged in.\r\n" : "-ERR [AUTH] Authentication failed.\r\n");
    } else if (!loggedIn_ && word != "QUIT") {
      Reply("-ERR Unknown command.\r\n");
    } else if (word == "STAT") {
      Reply("+OK " + std::to_string(Live().size()) + " 100\r\n");
    } else if (word == "UIDL" && server_.uidl) {
      std::string out = "+OK\r\n";
      const auto live = Live();
      for (size_t n = 0; n < live.size(); ++n)
        out += std::to_string(n + 1) + " " + server_.mailbox[live[n]].uid + "\r\n";
      Reply(out + ".\r\n");
    } else if (word == "LIST") {
      std::string out = "+OK\r\n";
      const auto live = Live();
      for (size_t n = 0; n < live.size(); ++n) out += std::to_string(n + 1) + " 100\r\n";
      Reply(out + ".\r\n");
    } else if (word == "TOP" || word == "DELE") {
      const auto live = Live();
      // atoi stops at the space, so TOP 2 8 gives n = 2; an argument that is not a number gives 0
      // and is refused as no such message.
      const size_t n = static_cast<size_t>(std::atoi(arg.c_str()));
      if (n < 1 || n > live.size()) {
        Reply("-ERR There's no message " + arg + ".\r\n");
      } else if (word == "DELE") {
        deleting_.insert(live[n - 1]);
        dropped_.push_back(live[n - 1]);
        Reply("+OK Marked to be deleted.\r\n");
      } else {
        // The body line count is the number after the space that follows the message number.
        const int lines = std::atoi(arg.substr(arg.find(' ') + 1).c_str());
        Reply("+OK\r\n" + FakePopServer::Top(server_.mailbox[live[n - 1]].text, lines) + ".\r\n");
      }
    } else if (word == "QUIT") {
      // Deletions take effect only now, as on a real server.
      std::vector<FakeMessage> kept;
      // deleting_ holds indexes into the old mailbox, so the kept list is built in one pass before
      // the mailbox is replaced and the marks are cleared.
      for (size_t i = 0; i < server_.mailbox.size(); ++i) {
        if (deleting_.count(i))
          server_.deleted.push_back(server_.mailbox[i].uid);
        else
          kept.push_back(server_.mailbox[i]);
      }
      server_.mailbox = kept;
      deleting_.clear();
      Reply("+OK Logging out.\r\n<close>");
    } else {
      Reply("-ERR Unknown command.\r\n");
    }
  }

  FakePopServer& server_;
  TransportEvents events_;
  std::string pending_;
  std::string user_;
  bool loggedIn_ = false;
  bool closed_ = false;
  std::set<size_t> deleting_;
  std::vector<size_t> dropped_;
};

std::unique_ptr<MailTransport> FakePopServer::Make(TransportEvents events) {
  return std::make_unique<FakeTransport>(*this, std::move(events));
}

// Keeps the header with its blank line, then at most `lines` body lines, each given an extra
// leading dot when it starts with one. A text with no blank line comes back whole, and the caller
// appends the closing dot line.
std::string FakePopServer::Top(const std::string& text, int lines) {
  const size_t headerEnd = text.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return text;
  std::string out = text.substr(0, headerEnd + 4);
  size_t at = headerEnd + 4;
  for (int i = 0; i < lines && at < text.size(); ++i) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size() - 2;
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line[0] == '.') line = "." + line;  // dot-stuffing
    out += line + "\r\n";
    at = end + 2;
  }
  return out;
}

namespace {
// Converts UTF-8 text to ISO-2022-JP bytes with Qt's encoder.
std::string Jis(const std::string& utf8) {
  QStringEncoder encoder("ISO-2022-JP");
  QByteArray bytes = encoder.encode(QString::fromStdString(utf8));
  return bytes.toStdString();
}
// A MIME encoded word: the ISO-2022-JP bytes in base64 between =?ISO-2022-JP?B? and ?=.
std::string Word(const std::string& utf8) {
  return "=?ISO-2022-JP?B?" + QByteArray::fromStdString(Jis(utf8)).toBase64().toStdString() + "?=";
}
}  // namespace

// The Message-Id comes from std::hash of the subject, so two mails with the same subject share an
// id within one run.
std::string FakePopServer::JapaneseMail(const std::string& from, const std::string& subject, const std::string& body) {
  return "From: " + Word(from) + " <sender@example.com>\r\nTo: alice@example.com\r\nSubject: " + Word(subject) +
         "\r\nDate: Tue, 2 Jan 2024 10:20:30 +0900\r\nMessage-Id: <" + std::to_string(std::hash<std::string>{}(subject)) +
         "@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n" + Jis(body) +
         "\r\n";
}

}  // namespace lumetra::test
