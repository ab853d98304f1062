/*
 * Runs a private Dovecot POP3 server for tests out of a temporary folder. Start writes a password
 * file, empty mbox inboxes, a generated certificate and a configuration naming two loopback ports.
 * It then launches dovecot in the foreground, through setpriv when the process is root, and polls
 * both ports until they accept. Deliver appends mbox entries straight to a user's inbox file, and
 * Session drives a short login-and-commands conversation over the plain port. The ids and ports
 * that Start picks are state Deliver and Session depend on, so Start comes first; the destructor
 * stops the process.
 */
#include "support/dovecot_pop.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <filesystem>

#include "support/http_test_server.h"
#include "support/test_support.h"

namespace lumetra::test {

namespace {

// Used as both the uid and the gid of the server and its files when the tests run as root.
constexpr int kNobody = 65534;

// Searches the listed system directories; an empty result means not found, which Installed and
// Start both test.
QString DovecotProgram() { return QStandardPaths::findExecutable("dovecot", {"/usr/sbin", "/usr/bin", "/usr/local/sbin"}); }

// Binds an ephemeral loopback port and frees it when probe is destroyed, so the number is only
// likely to be free when Dovecot binds it later; 0 means listening failed.
quint16 FreeLoopbackPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

// Gives the folder and everything under it to the server's user; chown failures are ignored, and
// ec keeps the iterator from throwing.
void ChownTree(const std::string& dir, int uid, int gid) {
  std::error_code ec;
  ::chown(dir.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir, ec))
    ::chown(entry.path().c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
}

// Waits in 200 ms slices so the 5 second overall deadline is rechecked even when nothing arrives;
// the stored line is trimmed of CR LF and surrounding spaces.
bool ReadLine(QTcpSocket& s, std::string& line) {
  QElapsedTimer clock;
  clock.start();
  while (!s.canReadLine()) {
    if (clock.elapsed() > 5000 || !s.waitForReadyRead(200)) {
      if (clock.elapsed() > 5000) return false;
    }
  }
  line = s.readLine().trimmed().toStdString();
  return true;
}

}  // namespace

// All three must be present: the dovecot program, the pop3 helper at that fixed path, and openssl,
// which MakeTestCertificate runs.
bool DovecotPop::Installed() {
  return !DovecotProgram().isEmpty() && QFile::exists("/usr/lib/dovecot/pop3") &&
         !QStandardPaths::findExecutable("openssl").isEmpty();
}

// QTemporaryDir replaces the XXXXXX suffix with random characters and removes the folder when the
// object is destroyed.
DovecotPop::DovecotPop() : folder_(QDir::tempPath() + "/lumetra-dovecot-XXXXXX") {}

DovecotPop::~DovecotPop() { Stop(); }

// The configuration written in Start sends both error and info logs to this file.
std::string DovecotPop::Log() const { return ReadFile(folder_.path().toStdString() + "/dovecot.log"); }

// Every failure path stores a reason in problem_ before returning false.
bool DovecotPop::Start(const std::vector<std::pair<std::string, std::string>>& users, int timeoutMs) {
  if (!Installed()) {
    problem_ = kNotInstalled;
    return false;
  }
  if (!folder_.isValid()) {
    problem_ = "no temporary folder";
    return false;
  }
  const std::string dir = folder_.path().toStdString();
  // Root runs it as nobody; anyone else as themselves.
  const bool root = ::geteuid() == 0;
  uid_ = root ? kNobody : static_cast<int>(::geteuid());
  gid_ = root ? kNobody : static_cast<int>(::getegid());
  const passwd* pw = ::getpwuid(static_cast<uid_t>(uid_));
  // The names go into the configuration; fallbacks cover ids with no passwd or group entry.
  const std::string runAs = pw ? pw->pw_name : "nobody";
  const group* gr = ::getgrgid(static_cast<gid_t>(gid_));
  const std::string runGroup = gr ? gr->gr_name : "nogroup";

  const TlsFiles tls = MakeTestCertificate(dir);
  certificate_ = tls.certificate;
  std::string passwd;
  for (const auto& [user, password] : users) {
    // A passwd-file line with the remaining fields empty, e.g. alice/secret1 gives
    // "alice:{PLAIN}secret1::::::".
    passwd += user + ":{PLAIN}" + password + "::::::\n";
    // Matches the userdb home (home/%u) and mail_location: mbox folders under ~/mail, the INBOX as
    // the separate file ~/inbox.
    std::filesystem::create_directories(dir + "/home/" + user + "/mail");
    WriteFile(dir + "/home/" + user + "/inbox", "");
  }
  WriteFile(dir + "/passwd", passwd);
  std::filesystem::create_directories(dir + "/run");
  std::filesystem::create_directories(dir + "/state");

  port_ = FreeLoopbackPort();
  tlsPort_ = FreeLoopbackPort();
  // USER/PASS is allowed on the plain port, failed logins answer without delay, and login, anvil
  // and stats run without a chroot so they work inside the temporary folder.
  const std::string conf =
      "base_dir = " + dir + "/run\n" +
      "state_dir = " + dir + "/state\n" +
      "log_path = " + dir + "/dovecot.log\n" +
      "info_log_path = " + dir + "/dovecot.log\n" +
      "listen = 127.0.0.1\n"
      "protocols = pop3\n"
      "default_internal_user = " + runAs + "\n" +
      "default_login_user = " + runAs + "\n" +
      "default_internal_group = " + runGroup + "\n" +
      "disable_plaintext_auth = no\n"
      "auth_mechanisms = plain login apop\n"
      "auth_failure_delay = 0\n"
      "ssl = yes\n"
      "ssl_cert = <" + tls.certificate + "\n" +
      "ssl_key = <" + tls.key + "\n" +
      "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + dir + "/passwd\n}\n" +
      "userdb {\n  driver = static\n  args = uid=" + std::to_string(uid_) + " gid=" + std::to_string(gid_) +
      " home=" + dir + "/home/%u\n}\n" +
      "mail_location = mbox:~/mail:INBOX=~/inbox\n"
      "pop3_uidl_format = %08Xu%08Xv\n"
      "service pop3-login {\n"
      "  chroot =\n"
      "  inet_listener pop3 {\n    port = " + std::to_string(port_) + "\n  }\n" +
      "  inet_listener pop3s {\n    port = " + std::to_string(tlsPort_) + "\n    ssl = yes\n  }\n" +
      "}\n"
      "service anvil {\n  chroot =\n}\n"
      "service stats {\n  chroot =\n}\n";
  WriteFile(dir + "/dovecot.conf", conf);
  // Done after every file is written so all of them end up owned by the server's user; a non-root
  // run already owns them.
  if (root) ChownTree(dir, uid_, gid_);

  QString program = DovecotProgram();
  QStringList args = {"-F", "-c", QString::fromStdString(dir + "/dovecot.conf")};
  // The final command is setpriv with its options, then the dovecot path, then -F -c conf; setpriv
  // switches uid and gid and clears supplementary groups before running dovecot.
  if (root) {
    args = QStringList{"--reuid=" + QString::number(kNobody), "--regid=" + QString::number(kNobody), "--clear-groups",
                       program} +
           args;
    program = QStandardPaths::findExecutable("setpriv");
    if (program.isEmpty()) {
      problem_ = "setpriv not found";
      return false;
    }
  }
  // Merged so readAll in the failure message holds both standard output and standard error.
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(program, args);
  if (!process_.waitForStarted(10000)) {
    problem_ = "dovecot did not start";
    return false;
  }
  QElapsedTimer clock;
  clock.start();
  // Each round fails at once if dovecot has exited, otherwise tries both ports with 200 ms
  // connects and sleeps 100 ms before retrying.
  while (clock.elapsed() < timeoutMs) {
    if (process_.state() != QProcess::Running) {
      problem_ = "dovecot ended: " + process_.readAll().toStdString() + Log();
      return false;
    }
    QTcpSocket plain, secure;
    plain.connectToHost(QHostAddress::LocalHost, port_);
    secure.connectToHost(QHostAddress::LocalHost, tlsPort_);
    if (plain.waitForConnected(200) && secure.waitForConnected(200)) return true;
    QThread::msleep(100);
  }
  problem_ = "dovecot did not listen in time: " + Log();
  // Keeps a server that never listened from running on after the failure.
  Stop();
  return false;
}

void DovecotPop::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // Asks politely first, then kills if the process is still alive after 10 seconds.
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

// Writes the mbox file directly without the server; only users given to Start have a home folder,
// so an unknown user makes the open fail.
bool DovecotPop::Deliver(const std::string& user, const std::string& message) {
  const std::string path = folder_.path().toStdString() + "/home/" + user + "/inbox";
  std::string text = message;
  // Deletes each CR of a CR LF pair; the search resumes at the same index, now the LF. Example:
  // "a\r\nb\r\n" becomes "a\nb\n".
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  // mbox: a separator line; body lines that begin with "From " are quoted.
  std::string quoted;
  size_t start = 0;
  // Splits on LF; a final LF adds no empty line, and a last line without LF still gets one.
  // Example: "a\nFrom x\n" becomes "a\n>From x\n".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.rfind("From ", 0) == 0) line = ">" + line;
    quoted += line + "\n";
    start = end + 1;
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::Append)) return false;
  // The trailing blank line separates this entry from the next separator line.
  const std::string entry = "From sender@example.com Tue Jan  2 10:20:30 2024\n" + quoted + "\n";
  const bool ok = file.write(entry.data(), static_cast<qint64>(entry.size())) == static_cast<qint64>(entry.size());
  file.close();
  // uid_ stays -1 until Start sets it; as root this hands a newly created inbox back to the
  // server's user.
  if (uid_ >= 0) ::chown(path.c_str(), static_cast<uid_t>(uid_), static_cast<gid_t>(gid_));
  return ok;
}

// Only the first line of each reply is read; a reply that times out appears as an empty string.
std::vector<std::string> DovecotPop::Session(const std::string& user, const std::string& password,
                                             const std::vector<std::string>& commands) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port_);
  if (!s.waitForConnected(5000)) return {};
  std::string line;
  if (!ReadLine(s, line)) return {};
  auto send = [&](const std::string& c) {
    s.write((c + "\r\n").c_str());
    s.flush();
    return ReadLine(s, line) ? line : std::string();
  };
  // PASS is only sent when USER was accepted; a failed greeting or login returns an empty vector.
  if (send("USER " + user).rfind("+OK", 0) != 0 || send("PASS " + password).rfind("+OK", 0) != 0) return {};
  std::vector<std::string> replies;
  for (const std::string& c : commands) replies.push_back(send(c));
  // The reply to QUIT is not kept; in POP3, messages marked with DELE are removed when the session
  // ends with QUIT.
  send("QUIT");
  return replies;
}

}  // namespace lumetra::test
