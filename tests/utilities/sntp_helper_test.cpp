// The clock helper lumetra-sntp against small SNTP servers on 127.0.0.1:
// the offset it measures, the answers it must not believe, the time-out,
// and "-search" picking the fastest server. Every run here is a dry run or
// a search: the tests never set the clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "utilities/sntp_packet.h"

namespace lumetra {
namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// One responder process (tests/utilities/sntp_responder.py).
class Responder {
 public:
  Responder(const std::string& mode, double offset, double delay) {
    process_.setProgram("/usr/bin/python3");
    process_.setArguments({LUMETRA_SOURCE_DIR "/tests/utilities/sntp_responder.py", QString::fromStdString(mode),
                           QString::number(offset), QString::number(delay)});
    process_.start();
    if (process_.waitForReadyRead(10000)) port_ = process_.readLine().trimmed().toInt();
  }
  ~Responder() {
    process_.kill();
    process_.waitForFinished(3000);
  }
  std::string Name() const { return "127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  QProcess process_;
  int port_ = 0;
};

struct HelperRun {
  int exitCode = -1;
  std::string log;
};

HelperRun RunHelper(const QStringList& arguments, const std::string& folder = {}) {
  QProcess helper;
  helper.setProgram(LUMETRA_SNTP);
  helper.setArguments(arguments);
  if (!folder.empty()) helper.setWorkingDirectory(QString::fromStdString(folder));
  helper.start();
  HelperRun run;
  if (!helper.waitForFinished(15000)) {
    helper.kill();
    helper.waitForFinished();
    run.log = "helper did not end";
    return run;
  }
  run.exitCode = helper.exitCode();
  run.log = helper.readAllStandardError().toStdString();
  return run;
}

// A number the helper logged after `key` ("offset +1.234567 s"), NaN without one.
double Logged(const std::string& log, const std::string& key) {
  const size_t at = log.find(key + " ");
  if (at == std::string::npos) return NAN;
  return std::stod(log.substr(at + key.size() + 1));
}
double LoggedOffset(const std::string& log) { return Logged(log, "offset"); }

class SntpHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    if (!QFile::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  }
};

TEST_F(SntpHelper, MeasuresTheServersOffsetInADryRun) {
  for (double offset : {2.5, -1.25, 0.0}) {
    Responder server("good", offset, 0.0);
    ASSERT_GT(server.port(), 0);
    const HelperRun run = RunHelper({QString::fromStdString(server.Name()), "--dry-run", "--timeout", "3000"});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    // SNTP's own bound: the error is at most half the round trip (which a
    // busy machine stretches), and a few ms on loopback.
    const double roundTrip = Logged(run.log, "round trip");
    ASSERT_FALSE(std::isnan(roundTrip)) << run.log;
    EXPECT_NEAR(LoggedOffset(run.log), offset, roundTrip / 2 + 0.003) << run.log;
    EXPECT_NE(run.log.find("stratum 2"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("dry run"), std::string::npos) << run.log;
  }
}

TEST_F(SntpHelper, AnswersThatCannotBeBelievedAreRejected) {
  const struct {
    const char* mode;
    const char* logged;
  } cases[] = {
      {"silent", "no answer within 400 ms"},
      {"wrongport", "passed over an answer from 127.0.0.1:"},
      {"kod", "kiss-o'-death RATE"},
      {"zero", "zero transmit time"},
      {"short", "shorter than 48 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Responder server(c.mode, 30.0, 0.0);
    ASSERT_GT(server.port(), 0);
    const HelperRun run = RunHelper({QString::fromStdString(server.Name()), "--dry-run", "--timeout", "400"});
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
    EXPECT_TRUE(std::isnan(LoggedOffset(run.log))) << run.log;
  }
}

TEST_F(SntpHelper, SearchWritesTheFastestServerThatAnsweredProperly) {
  Responder slow("good", 0.0, 0.8), fast("good", 0.0, 0.0), middle("good", 0.0, 0.4);
  Responder silent("silent", 0.0, 0.0), lying("kod", 0.0, 0.0);
  const QString list = QString::fromStdString(slow.Name() + "," + silent.Name() + "," + lying.Name() + "," +
                                              middle.Name() + "," + fast.Name());
  test::TempFolder folder;
  const HelperRun run = RunHelper({"-search", "--servers", list, "--timeout", "2500"}, folder.path());
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(test::ReadFile(folder / "QuickServer.txt"), fast.Name() + "\n") << run.log;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder / "QuickServer.txt.tmp")));

  // Nobody answers: no file at all, so the program keeps its server.
  test::TempFolder empty;
  const HelperRun none = RunHelper({"-search", "--servers", QString::fromStdString(silent.Name()), "--timeout", "300"},
                                   empty.path());
  EXPECT_EQ(none.exitCode, 1) << none.log;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(empty / "QuickServer.txt")));
}

TEST_F(SntpHelper, AWrongCommandLineIsRefused) {
  for (const QStringList& args : {QStringList{}, QStringList{"-search", "extra"}, QStringList{"--timeout", "0", "x"},
                                  QStringList{"--bogus"}}) {
    EXPECT_EQ(RunHelper(args).exitCode, 2) << args.join(' ').toStdString();
  }
}

// The arithmetic of the timestamps, where a mistake would go unseen
// against a server on the same clock.
TEST(SntpPacket, OffsetAndRoundTripAcrossTheEraWrap) {
  using namespace sntp;
  // 2036-02-07 06:28:16 UTC: the NTP seconds wrap to 0.
  const Timestamp beforeWrap{0xFFFFFFFFu, 0x80000000u};  // half a second before
  const Timestamp afterWrap{1u, 0};                      // a second after
  EXPECT_DOUBLE_EQ(Difference(afterWrap, beforeWrap), 1.5);
  EXPECT_DOUBLE_EQ(Difference(beforeWrap, afterWrap), -1.5);
  // Sent at 10.0, received by the server at 15.1 (its clock), answered at
  // 15.2, back at 10.4: 0.3 s of network, the server 5.0 s ahead.
  const auto at = [](double s) { return FromUnix(static_cast<int64_t>(s), std::llround((s - std::floor(s)) * 1e9)); };
  const Measurement m = Measure(at(10.0), at(15.1), at(15.2), at(10.4));
  EXPECT_NEAR(m.offset, 4.95, 1e-6);
  EXPECT_NEAR(m.roundTrip, 0.3, 1e-6);
  // An answer whose originate time is not our transmit time is no answer to us.
  auto request = MakeRequest(at(10.0));
  std::array<uint8_t, kPacketSize> answer{};
  answer[0] = (4 << 3) | 4;
  answer[1] = 2;
  std::copy(request.begin() + 40, request.end(), answer.begin() + 24);
  answer[40] = 0xE0;  // some transmit time
  EXPECT_EQ(ParseAnswer(answer.data(), answer.size(), at(10.0)).problem, AnswerProblem::None);
  EXPECT_EQ(ParseAnswer(answer.data(), answer.size(), at(11.0)).problem, AnswerProblem::WrongOriginate);
  answer[0] = (3 << 6) | (4 << 3) | 4;
  EXPECT_EQ(ParseAnswer(answer.data(), answer.size(), at(10.0)).problem, AnswerProblem::Unsynchronised);
}

}  // namespace
}  // namespace lumetra
