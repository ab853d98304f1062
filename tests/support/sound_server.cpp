/*
 * Runs a private PulseAudio daemon whose home, runtime and config folders are all one temporary
 * folder, with a null sink and a native-protocol socket inside it. Start launches the daemon and
 * polls `pactl info` until it answers. Pactl runs pactl against that socket through PULSE_SERVER,
 * and StreamsPlaying counts the sink inputs it lists. The destructor stops the daemon.
 */
#include "support/sound_server.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

namespace lumetra::test {

bool SoundServer::Installed() {
  return !QStandardPaths::findExecutable("pulseaudio").isEmpty() && !QStandardPaths::findExecutable("pactl").isEmpty();
}

SoundServer::~SoundServer() {
  if (process_.state() == QProcess::NotRunning) return;
  // SIGTERM comes first; SIGKILL is sent only if the daemon has not exited within 3 seconds.
  process_.terminate();
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(1000);
  }
}

std::string SoundServer::Address() const { return "unix:" + (folder_.path() + "/native").toStdString(); }

std::string SoundServer::Pactl(const QStringList& arguments) const {
  QProcess pactl;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_SERVER", QString::fromStdString(Address()));
  pactl.setProcessEnvironment(env);
  pactl.start("pactl", arguments);
  // A timeout and a non-zero exit both return an empty string. Start reads that as no answer yet,
  // and StreamsPlaying reads it as zero streams.
  if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return {};
  return pactl.readAllStandardOutput().toStdString();
}

bool SoundServer::Start(int timeoutMs) {
  if (!folder_.isValid()) {
    problem_ = "no temporary folder";
    return false;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", folder_.path());
  env.insert("XDG_RUNTIME_DIR", folder_.path());
  env.insert("XDG_CONFIG_HOME", folder_.path());
  // The daemon gets no session-bus or X display address from the test's environment.
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("DISPLAY");
  process_.setProcessEnvironment(env);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                "--disable-shm=yes", "-L", "module-null-sink sink_name=quiet", "-L",
                                "module-native-protocol-unix socket=" + folder_.path() + "/native auth-anonymous=1"});
  if (!process_.waitForStarted(5000)) {
    problem_ = "pulseaudio did not start";
    return false;
  }
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    // A daemon that has already exited cannot answer, so the polling stops at once and the merged
    // output goes into problem_.
    if (process_.state() == QProcess::NotRunning) break;
    if (Pactl({"info"}).find("Server String") != std::string::npos) return true;
    QThread::msleep(100);
  }
  problem_ = "pulseaudio did not answer: " + process_.readAll().toStdString();
  return false;
}

int SoundServer::StreamsPlaying() const {
  const std::string list = Pactl({"list", "short", "sink-inputs"});
  // `list short` prints one line per sink input, so counting newlines counts streams; empty output
  // counts 0.
  return static_cast<int>(std::count(list.begin(), list.end(), '\n'));
}

}  // namespace lumetra::test
