// The real program's standing cost, measured from outside on a virtual
// display of its own: the share of one core the program and the X server
// take while N bars scroll the default look at the default speed, the
// resident memory, the time from start to the first headline moving on bar 0
// when the page caches exist, and the resident memory after bar 0's round
// over many patrolled definitions. The sites are served from this process on
// 127.0.0.1; run it where nothing else can be reached (scripts/bench.sh
// program-cpu runs it in a network namespace with only loopback).
//
//   bench_program [--binary PATH] [--bars 1,2,6] [--seconds 10] [--settle 3]
//                 [--starts 5] [--definitions 1000] [--no-scrolling] [--no-start] [--no-round]
//                 [--shot PREFIX] [--patrol-minutes N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "definitions/default_set.h"
#include "definitions/news_definition.h"
#include "platform/sjis_text.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

namespace lumetra::bench {
namespace {

// How long the program takes to settle after its start (it looks for a tray
// for ten seconds).
constexpr qint64 kStartUpMs = 12000;

struct Options {
  std::string binary = LUMETRA_BINARY;
  std::vector<int> bars = {1, 2, 6};
  int seconds = 10;
  int settle = 3;
  int starts = 5;
  int definitions = 1000;
  bool round = true;
  bool scrolling = true;
  bool start = true;
  std::string shot;  // a picture of the screen while the bars scroll (PNG)
  int patrolMinutes = 0;  // only the patrol interval check, for this long
};

// ---- What the program is given ------------------------------------------------------

// An RSS 1.0 feed in UTF-8: `count` headlines of ordinary length, linked to
// their own addresses.
std::string Feed(int site, int count) {
  std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdf:RDF>\n<channel>\n<title>サイト" +
                     std::to_string(site) + "</title>\n</channel>\n";
  for (int n = 1; n <= count; ++n) {
    const std::string link = "http://127.0.0.1/site" + std::to_string(site) + "/news/" + std::to_string(n);
    feed += "<item rdf:about=\"" + link + "\">\n<title>サイト" + std::to_string(site) + "の" + std::to_string(n) +
            "番目の見出しです。今日の出来事をお伝えします</title>\n<link>" + link + "</link>\n</item>\n";
  }
  return feed + "</rdf:RDF>\n";
}

std::string SitePath(int site) { return "/site" + std::to_string(site) + ".rdf"; }

// A private home: data folder, settings, XDG folders; `sites` patrolled
// definitions (1 ... sites) after a placeholder, bars 0 ... bars-1 visible,
// bar k on definition k + 1.
class Home {
 public:
  Home(test::HttpTestServer& server, int sites, int bars, int intervalMinutes = 0) {
    for (const char* sub : {"data", "config", "config/TARVO", "share", "run"})
      ::mkdir((folder_ / sub).c_str(), 0700);
    TIPlist5 list;
    NewsDefinition placeholder = DefaultDefinition(0);
    SetFieldText(placeholder.Title, "placeholder");
    SetFieldText(placeholder.Url, server.Url("/none.rdf"));
    placeholder.Patrol = 0;
    list.Append(placeholder);
    for (int site = 1; site <= sites; ++site) {
      NewsDefinition d = DefaultDefinition(list.Count);
      SetFieldText(d.Title, SJ("サイト") + std::to_string(site));
      SetFieldText(d.Url, server.Url(SitePath(site)));
      d.Rss = 1;
      d.Encoding = 3;  // UTF-8
      d.Patrol = 1;
      d.ShowInMenu = 1;
      list.Append(d);
    }
    list.CurrentIndex = 1;
    list_ = list;
    if (!list.SaveDefinitions(folder_ / "data/NewsUrl.USR")) std::fprintf(stderr, "cannot write the definitions\n");
    // The bars and nothing that would reach beyond this machine.
    std::string reg = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\TARVO\\Lumetra\\Options]\n";
    auto dword = [&reg](const std::string& name, int value) {
      char line[96];
      std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name.c_str(), value);
      reg += line;
    };
    for (int b = 1; b < kBarCount; ++b) {
      dword("NewsMonitorVisible" + std::to_string(b), b < bars ? 1 : 0);
      dword("NewMonitorUrlLibNo" + std::to_string(b), b + 1);
    }
    dword("Itaget", 0);
    if (intervalMinutes > 0) dword("HeadLineNewsInterval", intervalMinutes);
    test::WriteFile(folder_ / "config/TARVO/Lumetra.reg", reg);
  }

  const std::string& Path() const { return folder_.path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }
  // Where the program keeps the page of definition `index`.
  std::string CachePath(int index) {
    app().DataFolder = folder_ / "data";
    return list_.CachePath(index);
  }

 private:
  test::TempFolder folder_;
  TIPlist5 list_;
};

// ---- The program and the X server ----------------------------------------------------

class Program {
 public:
  Program(const Options& options, const Home& home, const std::string& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    // A session bus that is not there: no bus is started for the program.
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + (home / "run/no-bus")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home / "share"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home / "run"));
    env.insert("LUMETRA_DATA_DIR", QString::fromStdString(home / "data"));
    // No splash and no set-up wizard: the program starts as it will every day.
    env.insert("LUMETRA_QUIET_START", "1");
    // The program notes the moments of its start here.
    trace_ = home / "start.trace";
    QFile::remove(QString::fromStdString(trace_));
    env.insert("LUMETRA_START_TRACE", QString::fromStdString(trace_));
    process_.setProcessEnvironment(env);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    clock_.start();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    startedAt_ = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    process_.start(QString::fromStdString(options.binary), {});
    if (!process_.waitForStarted(10000)) std::fprintf(stderr, "the program does not start\n");
  }
  ~Program() { Stop(); }

  qint64 Pid() const { return process_.processId(); }
  qint64 SinceStartMs() const { return clock_.elapsed(); }
  // The start's milestones the program noted, in seconds since it was started.
  std::map<std::string, double> Milestones() const {
    std::map<std::string, double> out;
    std::ifstream in(trace_);
    for (std::string line; std::getline(in, line);) {
      const size_t blank = line.rfind(' ');
      if (blank == std::string::npos) continue;
      out[line.substr(0, blank)] = std::stod(line.substr(blank + 1)) - startedAt_;
    }
    return out;
  }
  bool Running() const { return process_.state() == QProcess::Running; }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(20000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

 private:
  QProcess process_;
  QElapsedTimer clock_;
  std::string trace_;
  double startedAt_ = 0;
};

// CPU ticks (user and system) of a process.
long long Ticks(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoll(field);
    if (n == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

// Resident memory in MB.
double ResidentMb(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void RunEvents(int ms) { test::RunEventsFor(ms); }

bool WaitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    RunEvents(20);
  }
  return true;
}

int RequestsFor(const test::HttpTestServer& server, const std::string& path) {
  return static_cast<int>(std::count_if(server.Requests().begin(), server.Requests().end(),
                                        [&](const test::ReceivedRequest& r) { return r.target.endsWith(path.c_str()); }));
}

// The bar window's picture, read from the X server.
class WindowWatch {
 public:
  explicit WindowWatch(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {}
  ~WindowWatch() { xcb_disconnect(connection_); }

  // The mapped top-level window of that name, or 0.
  xcb_window_t Find(const std::string& name) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen->root), nullptr);
    if (!tree) return 0;
    xcb_window_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      xcb_get_property_reply_t* title = xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
      if (title) {
        const std::string text(static_cast<const char*>(xcb_get_property_value(title)),
                               static_cast<size_t>(xcb_get_property_value_length(title)));
        if (text == name) {
          xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
              connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
          if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) found = children[i];
          free(a);
        }
        free(title);
      }
    }
    free(tree);
    return found;
  }
  // The window's pixels; empty when it cannot be read.
  std::string Picture(xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!g) return {};
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u),
        nullptr);
    free(g);
    if (!image) return {};
    std::string bytes(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                      static_cast<size_t>(xcb_get_image_data_length(image)));
    free(image);
    return bytes;
  }

 private:
  xcb_connection_t* connection_;
};

bool Uniform(const std::string& pixels) {
  if (pixels.size() < 8) return true;
  for (size_t i = 4; i + 4 <= pixels.size(); i += 4)
    if (std::memcmp(pixels.data(), pixels.data() + i, 3) != 0) return false;
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ---- Measurements ------------------------------------------------------------------------------

struct Share {
  double program = 0, server = 0, residentMb = 0;
};

Share MeasureShare(const Options& o, qint64 program, qint64 server) {
  const long hz = ::sysconf(_SC_CLK_TCK);
  QElapsedTimer wall;
  const long long p0 = Ticks(program), s0 = Ticks(server);
  wall.start();
  RunEvents(o.seconds * 1000);
  const double seconds = wall.elapsed() / 1000.0;
  Share share;
  share.program = 100.0 * static_cast<double>(Ticks(program) - p0) / static_cast<double>(hz) / seconds;
  share.server = 100.0 * static_cast<double>(Ticks(server) - s0) / static_cast<double>(hz) / seconds;
  share.residentMb = ResidentMb(program);
  return share;
}

// N bars on their headlines; the patrol has fetched every shown site first.
void Scrolling(const Options& o) {
  std::printf("Scrolling, default look and speed: %d s, from %d s after the pages came and at least %lld s after "
              "the start (1920 x 1080 display)\n",
              o.seconds, o.settle, static_cast<long long>(kStartUpMs / 1000));
  std::printf("| Bars | Program, %% of one core | X server, %% of one core | Resident memory |\n|---|---|---|---|\n");
  for (int bars : o.bars) {
    test::VirtualDisplay display("1920x1080x24");
    test::HttpTestServer server;
    for (int site = 1; site <= bars; ++site)
      server.On(SitePath(site), test::ScriptedReply::Page(QByteArray::fromStdString(Feed(site, 12))));
    Home home(server, bars, bars);
    Program program(o, home, display.Name());
    const bool fetched = WaitFor(
        [&] {
          for (int site = 1; site <= bars; ++site)
            if (RequestsFor(server, SitePath(site)) == 0) return false;
          return true;
        },
        30000);
    RunEvents(o.settle * 1000);
    // The first seconds look for a tray to join; what stays is measured.
    while (program.SinceStartMs() < kStartUpMs) RunEvents(100);
    if (!o.shot.empty())
      test::RunOnDisplay(display.Name(), LUMETRA_GRAB_SCREEN,
                         {QString::fromStdString(o.shot + "-" + std::to_string(bars) + ".png")});
    const Share share = MeasureShare(o, program.Pid(), display.Pid());
    std::printf("| %d | %.2f %% | %.2f %% | %.1f MB |%s\n", bars, share.program, share.server, share.residentMb,
                fetched ? "" : " (the pages were not all fetched)");
    std::fflush(stdout);
  }
}

// From start to bar 0's headlines moving, with the pages cached by an earlier run.
void FirstHeadline(const Options& o) {
  test::VirtualDisplay display("1920x1080x24");
  test::HttpTestServer server;
  server.On(SitePath(1), test::ScriptedReply::Page(QByteArray::fromStdString(Feed(1, 12))));
  Home home(server, 1, 1);
  const std::string cache = home.CachePath(1);
  // Connected throughout: the X server resets, refusing connections for a
  // while, whenever its last client leaves.
  WindowWatch watch(display.Name());
  {
    Program first(o, home, display.Name());
    if (!WaitFor([&] { return QFile::exists(QString::fromStdString(cache)); }, 30000))
      std::printf("the page cache was not written\n");
    RunEvents(1000);
  }
  std::vector<double> times, cpu;
  std::map<std::string, std::vector<double>> milestones;
  const long hz = ::sysconf(_SC_CLK_TCK);
  for (int run = 0; run < o.starts; ++run) {
    Program program(o, home, display.Name());
    std::string before;
    double moved = -1;
    long long ticks = 0;
    while (program.SinceStartMs() < 20000 && program.Running()) {
      const xcb_window_t bar = watch.Find("NewsMonitor");
      if (bar) {
        const std::string now = watch.Picture(bar);
        if (!before.empty() && now != before && !Uniform(now) && !Uniform(before)) {
          moved = static_cast<double>(program.SinceStartMs()) / 1000.0;
          ticks = Ticks(program.Pid());
          break;
        }
        before = now;
      }
      QThread::msleep(5);
    }
    times.push_back(moved);
    cpu.push_back(static_cast<double>(ticks) / static_cast<double>(hz));
    for (const auto& [name, at] : program.Milestones()) milestones[name].push_back(at);
    program.Stop();
    RunEvents(200);
  }
  std::printf("\nFrom start to the first headline moving on bar 0, page caches present (%d starts)\n", o.starts);
  std::string each;
  for (double t : times) each += (each.empty() ? "" : ", ") + std::to_string(t).substr(0, 5);
  std::printf("median %.3f s (each: %s s); the program's own processor time until then: median %.2f s\n",
              Median(times), each.c_str(), Median(cpu));
  // From inside: the text scrolls in from the bar's end, so the first step
  // comes before any of it can be seen moving.
  for (const char* name : {"main", "main window", "first scroll step"})
    if (milestones.count(name))
      std::printf("  %-18s median %.3f s after start\n", name, Median(milestones[name]));
  std::fflush(stdout);
}

// Six bars, `definitions` patrolled sites: the resident memory once bar 0's
// round has fetched them all.
void Round(const Options& o) {
  test::VirtualDisplay display("1920x1080x24");
  test::HttpTestServer server;
  for (int site = 1; site <= o.definitions; ++site)
    server.On(SitePath(site), test::ScriptedReply::Page(QByteArray::fromStdString(Feed(site, 12))));
  Home home(server, o.definitions, kBarCount);
  Program program(o, home, display.Name());
  std::printf("\nSix bars and %d patrolled definitions: bar 0's round (one fetch a second)\n", o.definitions);
  std::fflush(stdout);
  WaitFor([&] { return RequestsFor(server, SitePath(kBarCount)) > 0; }, 30000);
  RunEvents(o.settle * 1000);
  const double started = ResidentMb(program.Pid());
  int fetched = 0;
  QElapsedTimer t;
  t.start();
  qint64 reported = 0;
  while (fetched < o.definitions && program.Running() && t.elapsed() < o.definitions * 2000LL + 60000) {
    RunEvents(1000);
    fetched = 0;
    for (int site = 1; site <= o.definitions; ++site) fetched += RequestsFor(server, SitePath(site)) > 0;
    if (t.elapsed() - reported >= 60000) {
      reported = t.elapsed();
      std::printf("  %d of %d fetched, %.1f MB\n", fetched, o.definitions, ResidentMb(program.Pid()));
      std::fflush(stdout);
    }
  }
  RunEvents(5000);  // the last page parsed and the round ended
  std::printf("resident memory: %.1f MB after the round (%d of %d fetched in %lld s); %.1f MB when the bars came up\n",
              ResidentMb(program.Pid()), fetched, o.definitions, static_cast<long long>(t.elapsed() / 1000), started);
  const Share share = MeasureShare(o, program.Pid(), display.Pid());
  std::printf("scrolling afterwards: program %.2f %%, X server %.2f %% of one core\n", share.program, share.server);
}

// One patrolled site at a one-minute interval for `patrolMinutes` minutes:
// the fetches the server sees, one a round.
void PatrolInterval(const Options& o) {
  test::VirtualDisplay display("1280x800x24");
  test::HttpTestServer server;
  server.On(SitePath(1), test::ScriptedReply::Page(QByteArray::fromStdString(Feed(1, 12))));
  Home home(server, 1, 1, 1);
  Program program(o, home, display.Name());
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < o.patrolMinutes * 60000LL && program.Running()) RunEvents(1000);
  std::printf("one site at a 1-minute interval: %d fetches in %d minutes\n", RequestsFor(server, SitePath(1)),
              o.patrolMinutes);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--binary") o.binary = next();
    else if (a == "--seconds") o.seconds = std::stoi(next());
    else if (a == "--settle") o.settle = std::stoi(next());
    else if (a == "--starts") o.starts = std::stoi(next());
    else if (a == "--definitions") o.definitions = std::stoi(next());
    else if (a == "--no-round") o.round = false;
    else if (a == "--no-scrolling") o.scrolling = false;
    else if (a == "--no-start") o.start = false;
    else if (a == "--shot") o.shot = next();
    else if (a == "--patrol-minutes") o.patrolMinutes = std::stoi(next());
    else if (a == "--bars") {
      o.bars.clear();
      std::stringstream list(next());
      for (std::string n; std::getline(list, n, ',');) o.bars.push_back(std::stoi(n));
    } else {
      std::fprintf(stderr,
                   "usage: bench_program [--binary PATH] [--bars 1,2,6] [--seconds 10] [--settle 3] [--starts 5]\n"
                   "                     [--definitions 1000] [--no-scrolling] [--no-start] [--no-round]\n"
                   "                     [--shot PREFIX] [--patrol-minutes N]\n");
      std::exit(2);
    }
  }
  return o;
}

}  // namespace
}  // namespace lumetra::bench

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  using namespace lumetra::bench;
  const Options options = Parse(argc, argv);
  if (!lumetra::test::ProgramsAvailable({"Xvfb"})) {
    std::fprintf(stderr, "needs Xvfb\n");
    return 1;
  }
  std::printf("program: %s\n\n", options.binary.c_str());
  if (options.patrolMinutes > 0) {
    PatrolInterval(options);
    return 0;
  }
  if (options.scrolling) Scrolling(options);
  if (options.start) FirstHeadline(options);
  if (options.round) Round(options);
  return 0;
}
