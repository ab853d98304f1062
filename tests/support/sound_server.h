#pragma once
// A real PulseAudio server for tests: its own runtime folder and socket, one
// null sink (nothing is heard), no D-Bus, no shared memory. Programs reach
// it through PULSE_SERVER=Address(). Stopped when the object goes.
//
//   if (!SoundServer::Installed()) GTEST_SKIP() << SoundServer::kNotInstalled;
//   SoundServer server;
//   ASSERT_TRUE(server.Start()) << server.Problem();
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace lumetra::test {

class SoundServer {
 public:
  static constexpr const char* kNotInstalled =
      "pulseaudio and pactl are not installed; scripts/setup.sh installs them";
  static bool Installed();

  SoundServer() = default;
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool Start(int timeoutMs = 10000);
  std::string Address() const;  // "unix:<socket>"
  // Streams playing into the server now (pactl's sink inputs).
  int StreamsPlaying() const;
  const std::string& Problem() const { return problem_; }

 private:
  std::string Pactl(const QStringList& arguments) const;

  QTemporaryDir folder_;
  QProcess process_;
  std::string problem_;
};

}  // namespace lumetra::test
