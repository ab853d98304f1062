/*
 * Builds and checks SNTP datagrams with big-endian field helpers. MakeRequest puts the client's
 * transmit time at bytes 40-47. ParseAnswer reads the server's three timestamps and stops at the
 * first check that fails. Measure turns the four times of one exchange into offset and round trip
 * through Difference.
 */
#include "utilities/sntp_packet.h"

#include <cctype>

namespace lumetra::sntp {
namespace {

uint32_t Read32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void Write32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

Timestamp ReadTimestamp(const uint8_t* p) { return {Read32(p), Read32(p + 4)}; }

}  // namespace

Timestamp FromUnix(int64_t seconds, int64_t nanoseconds) {
  Timestamp t;
  // Adding kUnixEpoch wraps modulo 2^32, which is how NTP seconds roll over into the next era.
  t.seconds = static_cast<uint32_t>(static_cast<uint64_t>(seconds) + kUnixEpoch);
  // Expects nanoseconds in [0, 1e9), so the shifted value stays below 2^62. For example, 500000000
  // ns gives a fraction of 2^31.
  t.fraction = static_cast<uint32_t>((static_cast<uint64_t>(nanoseconds) << 32) / 1000000000u);
  return t;
}

double Difference(Timestamp a, Timestamp b) {
  // Casting the unsigned difference to int32 keeps it right across the wrap: a.seconds 5 and
  // b.seconds 4294967290 give 11, not about four billion.
  const int64_t seconds = static_cast<int32_t>(a.seconds - b.seconds);
  // Signed so a smaller fraction in `a` borrows from the seconds through the division.
  const int64_t fraction = static_cast<int64_t>(a.fraction) - static_cast<int64_t>(b.fraction);
  return static_cast<double>(seconds) + static_cast<double>(fraction) / 4294967296.0;
}

std::array<uint8_t, kPacketSize> MakeRequest(Timestamp transmit) {
  std::array<uint8_t, kPacketSize> packet{};
  // Every other field stays zero; the server echoes the transmit time as its originate time.
  packet[0] = (0 << 6) | (4 << 3) | 3;  // no leap warning, version 4, client
  Write32(&packet[40], transmit.seconds);
  Write32(&packet[44], transmit.fraction);
  return packet;
}

Answer ParseAnswer(const uint8_t* data, size_t size, Timestamp sent) {
  Answer a;
  // Longer datagrams are accepted and their extra bytes ignored.
  if (size < kPacketSize) {
    a.problem = AnswerProblem::Short;
    return a;
  }
  const int leap = data[0] >> 6, version = (data[0] >> 3) & 7, mode = data[0] & 7;
  a.stratum = data[1];
  a.originate = ReadTimestamp(data + 24);
  a.receive = ReadTimestamp(data + 32);
  a.transmit = ReadTimestamp(data + 40);
  // The first matching check wins, so stratum 0 with leap 3 is reported as a kiss-o'-death.
  if (mode != 4)
    a.problem = AnswerProblem::NotServer;
  else if (version != 3 && version != 4)
    a.problem = AnswerProblem::BadVersion;
  else if (a.stratum == 0) {
    a.problem = AnswerProblem::KissOfDeath;
    // Bytes 12-15 hold the code; only printable bytes are kept, so it may be shorter than four.
    for (int i = 12; i < 16; ++i)
      if (std::isprint(data[i])) a.kissCode += static_cast<char>(data[i]);
  } else if (leap == 3)
    a.problem = AnswerProblem::Unsynchronised;
  else if (a.stratum > 15)
    a.problem = AnswerProblem::BadStratum;
  else if (a.transmit.IsZero())
    a.problem = AnswerProblem::ZeroTransmit;
  else if (!(a.originate == sent))
    a.problem = AnswerProblem::WrongOriginate;
  return a;
}

std::string ProblemText(const Answer& a) {
  switch (a.problem) {
    case AnswerProblem::None: return "good";
    case AnswerProblem::Short: return "shorter than 48 bytes";
    case AnswerProblem::NotServer: return "not a server's answer";
    case AnswerProblem::BadVersion: return "unknown protocol version";
    case AnswerProblem::Unsynchronised: return "the server's clock is not synchronised";
    case AnswerProblem::KissOfDeath: return "kiss-o'-death " + (a.kissCode.empty() ? std::string("(no code)") : a.kissCode);
    case AnswerProblem::BadStratum: return "stratum above 15";
    case AnswerProblem::ZeroTransmit: return "zero transmit time";
    case AnswerProblem::WrongOriginate: return "not the answer to this request";
  }
  // Reached only for a value outside the listed cases.
  return "bad answer";
}

Measurement Measure(Timestamp t1, Timestamp t2, Timestamp t3, Timestamp t4) {
  Measurement m;
  // With t1 0, t2 10.1, t3 10.2 and t4 0.3, the offset is (10.1 + 9.9) / 2 = 10.0 and the round
  // trip is 0.3 - 0.1 = 0.2.
  m.offset = (Difference(t2, t1) + Difference(t3, t4)) / 2;
  m.roundTrip = Difference(t4, t1) - Difference(t3, t2);
  return m;
}

}  // namespace lumetra::sntp
