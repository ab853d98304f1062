#pragma once
// Simple Network Time Protocol (RFC 4330) messages: the client's request,
// the checks an answer has to pass before its times are believed, and the
// clock offset and round trip they give. Plain code without sockets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumetra::sntp {

inline constexpr size_t kPacketSize = 48;
inline constexpr uint16_t kPort = 123;
// Seconds from the NTP epoch (1900) to the Unix epoch (1970).
inline constexpr uint32_t kUnixEpoch = 2208988800u;

// A 64-bit NTP timestamp: seconds since 1900 (mod 2^32) and a binary fraction.
struct Timestamp {
  uint32_t seconds = 0;
  uint32_t fraction = 0;
  bool IsZero() const { return seconds == 0 && fraction == 0; }
  bool operator==(const Timestamp&) const = default;
};

Timestamp FromUnix(int64_t seconds, int64_t nanoseconds);
// `a` - `b` in seconds; correct across the 2036 wrap for differences below 68 years.
double Difference(Timestamp a, Timestamp b);

// A client request (version 4, mode 3) whose transmit time is `transmit`.
std::array<uint8_t, kPacketSize> MakeRequest(Timestamp transmit);

// Why an answer is not believed.
enum class AnswerProblem {
  None,
  Short,           // fewer than 48 bytes
  NotServer,       // the mode is not "server"
  BadVersion,      // neither version 3 nor 4
  Unsynchronised,  // leap indicator 3: the server's clock is not set
  KissOfDeath,     // stratum 0: the server says go away (or slow down)
  BadStratum,      // above 15
  ZeroTransmit,    // no transmit time
  WrongOriginate,  // not the answer to our request
};

struct Answer {
  AnswerProblem problem = AnswerProblem::None;
  int stratum = 0;
  std::string kissCode;  // the four letters of a kiss-o'-death ("RATE", "DENY", ...)
  Timestamp originate, receive, transmit;
};

// Checks an answer to the request that carried `sent` as its transmit time.
Answer ParseAnswer(const uint8_t* data, size_t size, Timestamp sent);
// The problem in words, for the log.
std::string ProblemText(const Answer& answer);

struct Measurement {
  double offset = 0;     // add this to the local clock
  double roundTrip = 0;  // the network's share of the exchange, seconds
};

// t1 request sent (local), t2 received by the server, t3 answer sent by the
// server, t4 answer received (local).
Measurement Measure(Timestamp t1, Timestamp t2, Timestamp t3, Timestamp t4);

}  // namespace lumetra::sntp
