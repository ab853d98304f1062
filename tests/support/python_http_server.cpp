#include "support/python_http_server.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>

namespace lumetra::test {

namespace {
const char kPython[] = "/usr/bin/python3";
}  // namespace

bool PythonHttpServer::Installed() { return QFileInfo(kPython).isExecutable(); }

PythonHttpServer::~PythonHttpServer() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool PythonHttpServer::Start(const std::string& folder, int timeoutMs) {
  // Merged channels let the port announcement be matched whichever stream it comes on; -u keeps
  // Python from holding it in a buffer.
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // Port 0: the system picks a free one, which the server announces.
  process_.start(kPython, {"-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                           QString::fromStdString(folder), "0"});
  if (!process_.waitForStarted(timeoutMs)) {
    problem_ = "python3 did not start";
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  QByteArray output;
  static const QRegularExpression kPort("port (\\d+)");
  // One deadline covers both waiting loops. A process that exits before it announces a port ends
  // the first loop early, with port_ still 0.
  while (port_ == 0 && timer.elapsed() < timeoutMs) {
    process_.waitForReadyRead(200);
    output += process_.readAll();
    const QRegularExpressionMatch m = kPort.match(QString::fromUtf8(output));
    if (m.hasMatch()) port_ = static_cast<quint16>(m.captured(1).toUInt());
    if (process_.state() == QProcess::NotRunning) break;
  }
  if (port_ == 0) {
    problem_ = "http.server did not announce its port: " + output.toStdString();
    return false;
  }
  // A fresh socket is made on each try, so a refused connect is simply retried until the deadline.
  while (timer.elapsed() < timeoutMs) {
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", port_);
    if (probe.waitForConnected(500)) return true;
  }
  problem_ = "http.server does not accept connections";
  return false;
}

std::string PythonHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace lumetra::test
