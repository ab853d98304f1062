// lumetra-sntp: the clock helper.
//
//   lumetra-sntp SERVER [--dry-run] [--timeout MS]
//       measures the clock's offset from SERVER ("host" or "host:port") and
//       sets the clock when the process may and no time service of the
//       system keeps it; otherwise, and with --dry-run, only logs it.
//   lumetra-sntp -search [--servers A,B,...] [--timeout MS]
//       asks every server (a built-in list unless given) and writes the
//       fastest one that answered properly as the first line of
//       "QuickServer.txt" in the working folder.
//
// Every result is one line on stderr. Exit code 0 when a server answered
// properly, 1 when none did, 2 for a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "utilities/sntp_client.h"

namespace {

using namespace lumetra::sntp;

constexpr int kDefaultTimeoutMs = 5000;

void Log(const std::string& line) { std::fprintf(stderr, "lumetra-sntp: %s\n", line.c_str()); }

int Usage() {
  std::fprintf(stderr,
               "usage: lumetra-sntp SERVER [--dry-run] [--timeout MS]\n"
               "       lumetra-sntp -search [--servers A,B,...] [--timeout MS]\n");
  return 2;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  size_t from = 0;
  while (from <= list.size()) {
    const size_t comma = list.find(',', from);
    const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return items;
}

std::string Seconds(double s, bool sign) {
  char text[64];
  std::snprintf(text, sizeof text, sign ? "%+.6f s" : "%.6f s", s);
  return text;
}

void LogResult(const ServerName& server, const QueryResult& r) {
  for (const std::string& note : r.notes) Log(server.text + ": " + note);
  if (r.ok)
    Log(server.text + " (" + r.address + "): offset " + Seconds(r.measurement.offset, true) + ", round trip " +
        Seconds(r.measurement.roundTrip, false) + ", stratum " + std::to_string(r.stratum));
  else
    Log(server.text + (r.address.empty() ? std::string() : " (" + r.address + ")") + ": " + r.problem);
}

int Synchronise(const std::string& serverText, bool dryRun, int timeoutMs) {
  const ServerName server = ParseServerName(serverText);
  const QueryResult r = QueryServers({server}, timeoutMs).front();
  LogResult(server, r);
  if (!r.ok) return 1;
  if (dryRun) {
    Log("dry run: the clock is left alone");
    return 0;
  }
  if (const std::string service = ClockService(); !service.empty()) {
    Log("the clock is kept by " + service + ": left alone");
    return 0;
  }
  if (!MayChangeClock()) {
    Log("no permission to set the clock (CAP_SYS_TIME): left alone");
    return 0;
  }
  std::string problem;
  if (ChangeClock(r.measurement.offset, problem))
    Log("the clock was corrected by " + Seconds(r.measurement.offset, true));
  else
    Log("the clock could not be set: " + problem);
  return 0;
}

int Search(const std::vector<std::string>& list, int timeoutMs) {
  std::vector<ServerName> servers;
  for (const std::string& text : list) servers.push_back(ParseServerName(text));
  const std::vector<QueryResult> results = QueryServers(servers, timeoutMs);
  int best = -1;
  for (size_t i = 0; i < results.size(); ++i) {
    LogResult(servers[i], results[i]);
    if (results[i].ok && (best < 0 || results[i].measurement.roundTrip < results[static_cast<size_t>(best)].measurement.roundTrip))
      best = static_cast<int>(i);
  }
  if (best < 0) {
    Log("no server answered");
    return 1;
  }
  // Written whole under another name first: the program waits for the file
  // to appear and must never read half of it.
  const std::string text = servers[static_cast<size_t>(best)].text + "\n";
  const char* temporary = "QuickServer.txt.tmp";
  std::FILE* f = std::fopen(temporary, "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0 ||
      std::rename(temporary, "QuickServer.txt") != 0) {
    Log(std::string("cannot write QuickServer.txt: ") + std::strerror(errno));
    std::remove(temporary);
    return 1;
  }
  Log("fastest: " + servers[static_cast<size_t>(best)].text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool dryRun = false, search = false;
  int timeoutMs = kDefaultTimeoutMs;
  std::string server;
  std::vector<std::string> servers;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dry-run") {
      dryRun = true;
    } else if (a == "-search") {
      search = true;
    } else if (a == "--timeout" && i + 1 < args.size()) {
      timeoutMs = std::atoi(args[++i].c_str());
      if (timeoutMs <= 0) return Usage();
    } else if (a == "--servers" && i + 1 < args.size()) {
      servers = Split(args[++i]);
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (server.empty()) {
      server = a;
    } else {
      return Usage();
    }
  }
  if (search) return server.empty() ? Search(servers.empty() ? BuiltInServers() : servers, timeoutMs) : Usage();
  if (server.empty()) return Usage();
  return Synchronise(server, dryRun, timeoutMs);
}
