#pragma once
// A real POP3 server for tests: Dovecot on 127.0.0.1 with plain POP3 and
// implicit TLS (pop3s, a test certificate), USER/PASS and APOP, mbox
// mailboxes in a temporary folder. It runs as an unprivileged user (nobody
// when the tests run as root) and is stopped when the object goes. Tests
// skip only when Dovecot is not installed:
//
//   if (!DovecotPop::Installed()) GTEST_SKIP() << DovecotPop::kNotInstalled;
//   DovecotPop dovecot;
//   ASSERT_TRUE(dovecot.Start({{"alice", "secret1"}})) << dovecot.Problem();
//   dovecot.Deliver("alice", "From: ...\r\nSubject: ...\r\n\r\nbody\r\n");
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::test {

class DovecotPop {
 public:
  static constexpr const char* kNotInstalled = "dovecot (dovecot-pop3d) is not installed; scripts/setup.sh installs it";
  static bool Installed();

  DovecotPop();
  ~DovecotPop();
  DovecotPop(const DovecotPop&) = delete;
  DovecotPop& operator=(const DovecotPop&) = delete;

  // Starts Dovecot for these users (name, password) and waits until both
  // ports accept connections.
  bool Start(const std::vector<std::pair<std::string, std::string>>& users, int timeoutMs = 30000);
  void Stop();
  quint16 port() const { return port_; }
  quint16 tlsPort() const { return tlsPort_; }
  // The certificate the TLS port presents (its own authority).
  const std::string& Certificate() const { return certificate_; }
  const std::string& Problem() const { return problem_; }
  std::string Log() const;

  // Appends a message (header, blank line, body) to the user's inbox.
  bool Deliver(const std::string& user, const std::string& message);
  // Runs a short POP3 session of its own: the replies to `commands` after
  // logging in (QUIT is sent last); empty when it failed.
  std::vector<std::string> Session(const std::string& user, const std::string& password,
                                   const std::vector<std::string>& commands);

 private:
  QTemporaryDir folder_;
  QProcess process_;
  quint16 port_ = 0, tlsPort_ = 0;
  std::string certificate_;
  std::string problem_;
  int uid_ = -1, gid_ = -1;
};

}  // namespace lumetra::test
