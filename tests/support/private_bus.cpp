/*
 * Runs dbus-daemon as a private session bus that listens in the object's own temporary folder.
 * Start launches it and keeps the address it prints, and the destructor kills it. Installed lets a
 * test skip when the binary is missing.
 */
#include "support/private_bus.h"

#include <QFile>
#include <csignal>
#include <sys/prctl.h>

namespace lumetra::test {

bool PrivateBus::Installed() { return QFile::exists("/usr/bin/dbus-daemon"); }

PrivateBus::~PrivateBus() {
  if (daemon_.state() == QProcess::NotRunning) return;
  daemon_.kill();
  daemon_.waitForFinished(3000);
}

bool PrivateBus::Start() {
  daemon_.setProgram("/usr/bin/dbus-daemon");
  // A test that crashes takes its bus with it.
  daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  daemon_.setArguments({"--session", "--nofork", "--print-address=1", "--address=unix:dir=" + folder_.path()});
  daemon_.start();
  if (!daemon_.waitForReadyRead(10000)) {
    problem_ = "dbus-daemon did not start: " + daemon_.readAllStandardError().toStdString();
    return false;
  }
  // --print-address=1 makes the daemon write its address to stdout as its first line; an empty
  // line makes Start fail.
  address_ = daemon_.readLine().trimmed().toStdString();
  return !address_.empty();
}

}  // namespace lumetra::test
