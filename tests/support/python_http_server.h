#pragma once
// A real, independent HTTP server for tests: Debian's Python http.server
// (/usr/bin/python3 -m http.server) serving a folder on 127.0.0.1. It knows
// only the origin form of the request line (a full address gets 404) and
// answers If-Modified-Since with 304, as simple servers users meet do.
// Tests skip (GTEST_SKIP) only when it is not installed:
//
//   if (!PythonHttpServer::Installed()) GTEST_SKIP() << PythonHttpServer::kNotInstalled;
//   PythonHttpServer server;
//   ASSERT_TRUE(server.Start(folder)) << server.Problem();
//   server.Url("/page.html");
#include <QProcess>
#include <string>

namespace lumetra::test {

class PythonHttpServer {
 public:
  static constexpr const char* kNotInstalled = "/usr/bin/python3 is not installed; scripts/setup.sh installs it";
  static bool Installed();

  PythonHttpServer() = default;
  ~PythonHttpServer();
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;

  // Serves `folder` and waits until the server accepts connections.
  bool Start(const std::string& folder, int timeoutMs = 15000);
  quint16 port() const { return port_; }
  std::string Url(const std::string& path) const;
  const std::string& Problem() const { return problem_; }

 private:
  QProcess process_;
  quint16 port_ = 0;
  std::string problem_;
};

}  // namespace lumetra::test
