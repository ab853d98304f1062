#pragma once
// A scripted POP3 server behind the mail checker's transport interface, in
// the test process: a small mailbox answered as a real server would (USER,
// PASS, APOP, STAT, UIDL, LIST, TOP, DELE, QUIT), with per-command
// overrides to misbehave: replies in pieces, stalls, closes, garbage.
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mail/mail_transport.h"
#include "mail/pop3_session.h"

namespace lumetra::test {

struct FakeMessage {
  std::string uid;
  std::string text;  // header, blank line, body; lines end in CR LF
};

class FakePopServer {
 public:
  // The greeting; "<stamp>" in it is what APOP digests.
  std::string greeting = "+OK ready <1896.697170952@dbc.mtview.ca.us>\r\n";
  std::string user = "alice", password = "secret1";
  std::vector<FakeMessage> mailbox;
  bool uidl = true;
  std::string lineEnd = "\r\n";
  size_t pieceSize = 0;  // 0: each reply in one piece; else in pieces of this size
  // Replies for commands (the command word, upper case) that replace the
  // normal answer. "<stall>" answers nothing; "<close>" closes after the text
  // before it.
  std::map<std::string, std::string> overrides;
  // Something else than the normal dialogue on connecting.
  enum class Connecting { Normal, Refused, Certificate } connecting = Connecting::Normal;

  std::vector<std::string> commands;  // as received
  std::vector<std::string> deleted;   // uids removed by a QUIT after DELE
  int connections = 0;

  std::unique_ptr<MailTransport> Make(TransportEvents events);

  // What a TOP reply holds: the header and `lines` lines of the body.
  static std::string Top(const std::string& text, int lines);
  // A mail in ISO-2022-JP with Japanese sender and subject (UTF-8 arguments).
  static std::string JapaneseMail(const std::string& from, const std::string& subject, const std::string& body);

 private:
  friend class FakeTransport;
};

}  // namespace lumetra::test
