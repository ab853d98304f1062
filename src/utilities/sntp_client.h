#pragma once
// The time-server side of the clock helper: asking servers over UDP with a
// time-out of its own, picking the fastest of several, and setting the
// system clock when the process may and no time service of the system
// keeps the clock already.
#include <string>
#include <vector>

#include "utilities/sntp_packet.h"

namespace lumetra::sntp {

// "host", "host:port", "[v6]:port" or a bare IPv6 address.
struct ServerName {
  std::string host;
  uint16_t port = kPort;
  std::string text;  // as given
};
ServerName ParseServerName(const std::string& text);

struct QueryResult {
  bool ok = false;
  Measurement measurement;
  int stratum = 0;
  std::string address;  // the server's address as dialled, "ip:port"
  std::string problem;  // why there is no measurement
  std::vector<std::string> notes;  // answers that were passed over
};

// Asks each server once, all at the same time, and waits up to
// `timeoutMs` for their answers. A datagram from any other address or port
// than the server's is passed over (and noted); an answer from the server
// that fails the checks ends that server's query.
std::vector<QueryResult> QueryServers(const std::vector<ServerName>& servers, int timeoutMs);

// The servers "-search" tries when it is given no list.
const std::vector<std::string>& BuiltInServers();

// A system service (systemd-timesyncd, chrony, ntpd) that keeps the clock;
// empty when none runs.
std::string ClockService();
// The process holds the capability to set the clock.
bool MayChangeClock();
// Moves the clock by `offset` seconds: slews small offsets, steps large
// ones. False with the reason when the system refused.
bool ChangeClock(double offset, std::string& problem);

}  // namespace lumetra::sntp
