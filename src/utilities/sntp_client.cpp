/*
 * Asks several SNTP servers for the time at once over UDP, and offers helpers that look at and set
 * the system clock. QueryServers resolves each name and sends one request per server from a
 * non-blocking socket. It then polls all open sockets against one deadline until each server has
 * answered. A Pending entry ties a socket to the server address and send time that its answer must
 * match, and results keep the order of the input servers. The other functions find a known time
 * service among running processes, check the clock capability and move the clock.
 */
#include "utilities/sntp_client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace lumetra::sntp {
namespace {

Timestamp Now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return FromUnix(ts.tv_sec, ts.tv_nsec);
}

std::string AddressText(const sockaddr_storage& a) {
  char host[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (a.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &in.sin_addr, host, sizeof host);
    port = ntohs(in.sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (a.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    port = ntohs(in6.sin6_port);
  }
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

bool SameEndpoint(const sockaddr_storage& a, const sockaddr_storage& b) {
  // Compares family, port and address bytes only; a family other than IPv4 or IPv6 never matches,
  // so such a sender is passed over.
  if (a.ss_family != b.ss_family) return false;
  if (a.ss_family == AF_INET) {
    const auto& x = reinterpret_cast<const sockaddr_in&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in&>(b);
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
  }
  if (a.ss_family == AF_INET6) {
    const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
    return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
  }
  return false;
}

struct Pending {
  int fd = -1;
  sockaddr_storage server{};
  Timestamp sent;
  // done starts true so that a server that failed before sending is never polled; it turns false
  // only after the whole request has gone out.
  bool done = true;
};

}  // namespace

ServerName ParseServerName(const std::string& text) {
  ServerName s;
  s.text = text;
  std::string host = text;
  std::string port;
  // A bracketed host may carry a port after "]:". Text without brackets splits into host and port
  // only when it has exactly one colon, so "fe80::1" stays whole. Without a closing bracket the
  // text is kept whole, bracket included.
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close != std::string::npos) {
      if (close + 1 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
      host = host.substr(1, close - 1);
    }
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    const size_t colon = host.find(':');
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  s.host = host;
  if (!port.empty()) {
    char* end = nullptr;
    const long n = std::strtol(port.c_str(), &end, 10);
    // Only a whole number from 1 to 65535 replaces the port, so "host:80x", "host:0" and "host:"
    // keep the default.
    if (*end == '\0' && n > 0 && n < 65536) s.port = static_cast<uint16_t>(n);
  }
  return s;
}

std::vector<QueryResult> QueryServers(const std::vector<ServerName>& servers, int timeoutMs) {
  std::vector<QueryResult> results(servers.size());
  std::vector<Pending> pending(servers.size());
  for (size_t i = 0; i < servers.size(); ++i) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(servers[i].port);
    // Only the first address that getaddrinfo gives is tried; AI_NUMERICSERV fits because the port
    // is always passed as digits.
    if (servers[i].host.empty() || ::getaddrinfo(servers[i].host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
      results[i].problem = "host not found";
      continue;
    }
    Pending& p = pending[i];
    std::memcpy(&p.server, found->ai_addr, found->ai_addrlen);
    p.fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The address length is kept before freeaddrinfo releases found.
    const socklen_t length = found->ai_addrlen;
    ::freeaddrinfo(found);
    // The address text is filled in even when the socket or the send then fails.
    results[i].address = AddressText(p.server);
    if (p.fd < 0) {
      results[i].problem = std::string("no socket: ") + std::strerror(errno);
      continue;
    }
    // The same send time goes into the request and is later passed to ParseAnswer and Measure.
    p.sent = Now();
    const auto request = MakeRequest(p.sent);
    if (::sendto(p.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&p.server), length) !=
        static_cast<ssize_t>(request.size())) {
      results[i].problem = std::string("cannot send: ") + std::strerror(errno);
      ::close(p.fd);
      p.fd = -1;
      continue;
    }
    p.done = false;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The poll set is rebuilt each round from the servers still waiting, and which maps each entry
    // back to its server.
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = 0; i < pending.size(); ++i)
      if (!pending[i].done) {
        fds.push_back({pending[i].fd, POLLIN, 0});
        which.push_back(i);
      }
    if (fds.empty()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    // An interrupted poll is retried with the time that is then left; a timeout or any other error
    // ends the wait for all servers.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (!(fds[k].revents & POLLIN)) continue;
      const size_t i = which[k];
      Pending& p = pending[i];
      // Datagrams are read until recvfrom fails, which on this non-blocking socket includes when
      // no datagram is left.
      for (;;) {
        uint8_t buffer[1024];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(p.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // The receive time is taken before any parsing, so parsing time stays out of the
        // measurement.
        const Timestamp received = Now();
        if (n < 0) break;
        if (!SameEndpoint(from, p.server)) {
          // Not from the server's address and port: never believed.
          results[i].notes.push_back("passed over an answer from " + AddressText(from));
          continue;
        }
        const Answer answer = ParseAnswer(buffer, static_cast<size_t>(n), p.sent);
        // The first answer from the server's own endpoint ends its wait even when it is rejected;
        // no later answer is read for it.
        p.done = true;
        if (answer.problem != AnswerProblem::None) {
          results[i].problem = "answer rejected: " + ProblemText(answer);
          break;
        }
        results[i].ok = true;
        results[i].stratum = answer.stratum;
        // Measure gets the client send, server receive, server transmit and client receive times,
        // in that order.
        results[i].measurement = Measure(p.sent, answer.receive, answer.transmit, received);
        break;
      }
    }
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    // Only servers still waiting get this text; those that failed earlier already hold their
    // problem.
    if (!pending[i].done) results[i].problem = "no answer within " + std::to_string(timeoutMs) + " ms";
    if (pending[i].fd >= 0) ::close(pending[i].fd);
  }
  return results;
}

const std::vector<std::string>& BuiltInServers() {
  static const std::vector<std::string> servers = {"ntp.nict.jp",        "ntp.jst.mfeed.ad.jp", "time.google.com",
                                                   "time.cloudflare.com", "jp.pool.ntp.org",     "time.aws.com"};
  return servers;
}

std::string ClockService() {
  // Names as the kernel keeps them (cut to 15 characters).
  static const std::pair<const char*, const char*> kServices[] = {{"systemd-timesyn", "systemd-timesyncd"},
                                                                  {"chronyd", "chrony"},
                                                                  {"ntpd", "ntpd"},
                                                                  {"openntpd", "OpenNTPD"},
                                                                  {"ntpd-rs", "ntpd-rs"}};
  DIR* proc = ::opendir("/proc");
  if (!proc) return {};
  std::string found;
  while (dirent* entry = ::readdir(proc)) {
    // Only numeric /proc entries are processes; one that ends before its comm file opens is
    // skipped.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char comm[32] = {};
    const ssize_t n = ::read(fd, comm, sizeof comm - 1);
    ::close(fd);
    if (n <= 0) continue;
    std::string name(comm, static_cast<size_t>(n));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    for (const auto& [comm2, shown] : kServices)
      if (name == comm2) found = shown;
    // The first matching process in directory order decides; with no match, or without /proc, the
    // result is empty.
    if (!found.empty()) break;
  }
  ::closedir(proc);
  return found;
}

bool MayChangeClock() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // Asks for version 3 data of the calling thread (pid 0). Only the effective set is tested, and a
  // failed call counts as no.
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_SYS_TIME / 32].effective & (1u << (CAP_SYS_TIME % 32))) != 0;
}

bool ChangeClock(double offset, std::string& problem) {
  // An offset of 0.3 s gives tv_sec 0 and tv_usec 300000 for adjtime.
  if (std::fabs(offset) < 0.5) {
    // Small: slewed, so that time never runs backwards for other programs.
    timeval delta{};
    const double whole = std::trunc(offset);
    delta.tv_sec = static_cast<time_t>(whole);
    delta.tv_usec = static_cast<suseconds_t>(std::lround((offset - whole) * 1e6));
    if (::adjtime(&delta, nullptr) == 0) return true;
  } else {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Larger offsets step the clock to now plus offset, split with floor: a time of 100.2 s and an
    // offset of 1.5 s give 101 s and about 700000000 ns.
    const double target = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 + offset;
    timespec set{};
    set.tv_sec = static_cast<time_t>(std::floor(target));
    set.tv_nsec = static_cast<long>((target - std::floor(target)) * 1e9);
    if (::clock_settime(CLOCK_REALTIME, &set) == 0) return true;
  }
  // Reached only when the call failed, so errno is still the one that call set.
  problem = std::strerror(errno);
  return false;
}

}  // namespace lumetra::sntp
