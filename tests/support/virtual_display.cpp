/*
 * Starts an Xvfb server in the constructor and keeps it only if it reports the display number it
 * chose. A non-empty name ":N" then marks success, and the destructor stops the server.
 * RunOnDisplay runs an X tool with DISPLAY set to a given display and returns its stdout.
 * ProgramsAvailable checks PATH.
 */
#include "support/virtual_display.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace lumetra::test {

bool ProgramsAvailable(const QStringList& programs) {
  for (const QString& p : programs)
    if (QStandardPaths::findExecutable(p).isEmpty()) return false;
  return true;
}

VirtualDisplay::VirtualDisplay(const char* screen) {
  if (!ProgramsAvailable({"Xvfb"})) {
    problem_ = "Xvfb is not installed";
    return;
  }
  // The server picks a free display itself and reports its number when it is
  // ready, so tests running side by side never race for a number.
  auto server = std::make_unique<QProcess>();
  server->setStandardErrorFile(QProcess::nullDevice());
  // -displayfd 1 makes Xvfb write its chosen display number and a newline to stdout once it is
  // ready.
  server->start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
  if (!server->waitForStarted(5000)) {
    problem_ = "Xvfb does not start";
    return;
  }
  QByteArray out;
  QElapsedTimer t;
  t.start();
  // Reads until a whole line has arrived, 15 s have passed or the server has exited.
  while (!out.contains('\n') && t.elapsed() < 15000 && server->state() == QProcess::Running) {
    server->waitForReadyRead(200);
    out += server->readAllStandardOutput();
  }
  bool ok = false;
  // For example, output "5\n" trims to 5 and gives the name ":5". Anything that is not a number
  // leaves name_ empty, so Ok() is false.
  int number = out.trimmed().toInt(&ok);
  if (!ok) {
    problem_ = "Xvfb did not report its display";
    server->kill();
    server->waitForFinished(2000);
    return;
  }
  // server_ is set only on success, so Pid and the destructor treat a failed start as having no
  // server.
  server_ = std::move(server);
  name_ = ":" + std::to_string(number);
}

qint64 VirtualDisplay::Pid() const { return server_ ? server_->processId() : 0; }

VirtualDisplay::~VirtualDisplay() {
  if (!server_) return;
  server_->terminate();
  if (!server_->waitForFinished(5000)) {
    server_->kill();
    server_->waitForFinished(2000);
  }
}

std::string RunOnDisplay(const std::string& display, const QString& program, const QStringList& arguments,
                         int timeoutMs) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display));
  p.setProcessEnvironment(env);
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(program, arguments);
  if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return p.readAllStandardOutput().toStdString();
}

}  // namespace lumetra::test
