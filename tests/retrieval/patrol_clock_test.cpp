// The patrol keeps its interval: every round of bar 0 comes one interval
// after the previous one ended and fetches each patrolled definition once;
// the other bars keep their own definition's interval the same way.
// The scheduler runs on a clock the test moves (the fetches themselves are
// real, against a local server); the program's own clock is held to never
// firing a timer early.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <optional>

#include "fetch_fixture.h"
#include "manual_clock.h"
#include "platform/date_time.h"

namespace lumetra {
namespace {

using test::Html;
using test::ScriptedReply;

class PatrolOnAClock : public test::FetchTest {
 protected:
  // A new fetcher on the test's clock, with the program's own limits and
  // pace.
  void NewFetcher() {
    check.reset();
    check = std::make_unique<THttpCheck>(clock);
    check->SetCookieStore(nullptr);
    PatrolHooks hooks;
    hooks.beforeFetch = [this] { events.push_back({Event::Begin, clock.ElapsedMs(), -1, {}}); };
    hooks.roundEnded = [this] {
      events.push_back({Event::RoundEnd, clock.ElapsedMs(), -1, {}});
      ++rounds;
    };
    check->Patrol().SetHooks(hooks);
    FetchHooks fetchHooks;
    fetchHooks.stepFinished = [this](const StepReport& r) {
      events.push_back({Event::Finish, clock.ElapsedMs(), r.index, r.result});
    };
    check->SetHooks(fetchHooks);
    events.clear();
    rounds = 0;
  }

  // Moves the clock on until `done` holds or `ms` have passed. Between
  // timers the real work runs (the server, the files); while a fetch is
  // under way the clock runs kFetchSpeedUp times faster than real time, so
  // that the round driver and the other timers come due during it as they
  // do in the program (a loaded machine only makes the fetch look slower).
  static constexpr int64_t kFetchSpeedUp = 20;
  void RunUntil(const std::function<bool()>& done, int64_t ms) {
    const int64_t end = clock.ElapsedMs() + ms;
    QElapsedTimer real;
    real.start();
    while (clock.ElapsedMs() < end && !done()) {
      QCoreApplication::processEvents();
      if (check->Busy()) {
        test::RunEventsFor(2);
        clock.Advance(std::min<int64_t>(std::max<int64_t>(real.restart() * kFetchSpeedUp, 1), end - clock.ElapsedMs()));
        continue;
      }
      const std::optional<int64_t> due = clock.NextDue();
      clock.Advance(std::min(due.value_or(end), end) - clock.ElapsedMs());
      real.restart();
    }
  }

  struct Event {
    enum Kind { Begin, Finish, RoundEnd } kind;
    int64_t at;
    int index;
    std::optional<StepResult> result;
  };
  test::ManualClock clock{platform::ToDayCount(QDateTime(QDate(2024, 5, 1), QTime(9, 0)))};
  test::HttpTestServer server;
  test::RecordingBar barWindow;
  std::vector<Event> events;
  int rounds = 0;
};

TEST_F(PatrolOnAClock, EveryRoundComesOneIntervalAfterTheLastAndFetchesEachDefinitionOnce) {
  const QByteArray page = Html({"<li>A headline of the local test server</li>"});
  // Headers at once, the page a while later: longer than the round driver's
  // tick on the test's clock (60 ms at 20 times real time).
  server.On("/slow", ScriptedReply()
                         .Status(200)
                         .Header("Content-Length", QByteArray::number(page.size()))
                         .EndHeader()
                         .Delay(60)
                         .Send(page));
  server.SetDefault(ScriptedReply::Page(page));
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    int intervalMinutes;
    int bar = 0;  // bars 1-5 keep the first definition fresh
  } cases[] = {
      {"one definition", {"/a"}, 1},
      {"three definitions", {"/a", "/b", "/c"}, 1},
      {"a fetch longer than the round driver's tick", {"/slow"}, 1},
      {"a slow one among three", {"/a", "/slow", "/c"}, 1},
      {"a longer interval", {"/a", "/b"}, 7},
      {"a bar of its own", {"/a"}, 1, 2},
      {"a bar of its own with a slow page", {"/slow"}, 1, 3},
  };
  constexpr int kRounds = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewsList() = TIPlist5();
    NewFetcher();
    std::map<int, std::string> pathOf;
    for (const std::string& path : c.paths) pathOf[Add(server.Url(path), c.name + path)] = path;
    const size_t before = server.Requests().size();
    PatrolScheduler& patrol = check->Patrol();
    PatrolBar& bar = patrol.Bar(c.bar);
    bar.intervalMinutes = c.intervalMinutes;
    bar.definition = bar.startIndex = pathOf.begin()->first;
    bar.client = &barWindow;
    patrol.StartBar(c.bar);
    const int64_t interval = int64_t{c.intervalMinutes} * 60000;
    // A bar of its own has a "round" of one fetch.
    auto roundsDone = [&] {
      return c.bar == 0 ? rounds
                        : static_cast<int>(std::count_if(events.begin(), events.end(),
                                                         [](const Event& e) { return e.kind == Event::Finish; }));
    };
    RunUntil([&] { return roundsDone() >= kRounds; }, kRounds * (interval + 120000));
    patrol.StopBar(c.bar);
    ASSERT_EQ(roundsDone(), kRounds);

    // Each definition fetched in every round, none turned away as asked for
    // or fetched moments ago.
    EXPECT_EQ(server.Requests().size() - before, kRounds * c.paths.size());
    std::map<int, int> fetched;
    int64_t begun = 0;
    for (const Event& e : events) {
      if (e.kind == Event::Begin) begun = e.at;
      if (e.kind != Event::Finish) continue;
      if (pathOf[e.index] == "/slow") {
        EXPECT_GT(e.at - begun, patrol.Timings().roundTickMs) << "not slow enough";
      }
      EXPECT_TRUE(*e.result == StepResult::Changed || *e.result == StepResult::Unchanged)
          << pathOf[e.index] << " at " << e.at << " ms: " << StepResultName(*e.result);
      ++fetched[e.index];
    }
    for (const auto& [index, path] : pathOf) EXPECT_EQ(fetched[index], kRounds) << path;

    // A round begins one interval after the last fetch of the one before.
    int64_t lastFinish = -1;
    bool roundBegun = false;
    for (const Event& e : events) {
      if (e.kind == Event::Begin && !roundBegun) {
        roundBegun = true;
        if (lastFinish >= 0) {
          EXPECT_GE(e.at - lastFinish, interval) << "round begun at " << e.at << " ms";
          EXPECT_LE(e.at - lastFinish, interval + 1000) << "round begun at " << e.at << " ms";
        }
      }
      if (e.kind == Event::Finish) lastFinish = e.at;
      if (e.kind == Event::RoundEnd || (c.bar != 0 && e.kind == Event::Finish)) roundBegun = false;
    }
  }
}

// The options change a bar's interval while its patrol timer waits: the
// next fetch comes one new interval after the change, not at the old time.
TEST_F(PatrolOnAClock, ANewIntervalRestartsTheWaitingPatrolWithIt) {
  server.SetDefault(ScriptedReply::Page(Html({"<li>A headline of the local test server</li>"})));
  const struct {
    int bar;
    int oldMinutes, newMinutes;
  } cases[] = {{0, 120, 5}, {0, 5, 120}, {2, 120, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("bar " + std::to_string(c.bar) + ": " + std::to_string(c.oldMinutes) + " -> " +
                 std::to_string(c.newMinutes) + " min");
    NewsList() = TIPlist5();
    NewFetcher();
    const int i = Add(server.Url("/a"), "a");
    PatrolScheduler& patrol = check->Patrol();
    PatrolBar& bar = patrol.Bar(c.bar);
    bar.intervalMinutes = c.oldMinutes;
    bar.definition = bar.startIndex = i;
    bar.client = &barWindow;
    patrol.StartBar(c.bar);
    auto finished = [this] {
      return static_cast<int>(std::count_if(events.begin(), events.end(),
                                            [](const Event& e) { return e.kind == Event::Finish; }));
    };
    RunUntil([&] { return finished() == 1; }, 120000);
    ASSERT_EQ(finished(), 1);
    clock.Advance(2 * 60000);  // two minutes into the wait
    const int64_t changedAt = clock.ElapsedMs();
    patrol.SetInterval(c.bar, c.newMinutes);
    EXPECT_TRUE(patrol.PatrolTimerActive(c.bar));
    EXPECT_EQ(patrol.PatrolTimerInterval(c.bar), c.newMinutes * 60000);
    RunUntil([&] { return finished() == 2; }, int64_t{c.newMinutes + 3} * 60000);
    ASSERT_EQ(finished(), 2);
    const auto begin = std::find_if(events.rbegin(), events.rend(), [](const Event& e) { return e.kind == Event::Begin; });
    ASSERT_NE(begin, events.rend());
    EXPECT_GE(begin->at - changedAt, int64_t{c.newMinutes} * 60000);
    EXPECT_LE(begin->at - changedAt, int64_t{c.newMinutes} * 60000 + 1000);
    patrol.StopBar(c.bar);
  }
}

// The fetcher's "fetched recently" rule for pages without a server date:
// a page exactly one interval old is due, however the day count rounds.
TEST_F(PatrolOnAClock, APageExactlyOneIntervalOldIsDue) {
  NewFetcher();
  FetchLimits limits;
  limits.repeatGuardMs = 0;  // the same page again within seconds
  check->SetLimits(limits);
  server.SetDefault(ScriptedReply::Page(Html({"<li>A headline without a server date</li>"})));
  const int i = Add(server.Url("/page"), "page");
  ASSERT_EQ(Step(i, FetchMode::Own).result, StepResult::Changed);  // the page cache
  const struct {
    int intervalMinutes;
    int64_t ageMs;
    bool due;
  } cases[] = {
      {1, 60000, true}, {1, 59999, false}, {1, 0, false}, {7, 7 * 60000, true}, {7, 7 * 60000 - 1, false},
      {120, 120 * 60000, true}, {120, 119 * 60000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.intervalMinutes) + " min, " + std::to_string(c.ageMs) + " ms old");
    // The page's date taken from the clock, then the clock moved on by its
    // age, as between two fetches (the patrol's own timers kept out).
    check->Patrol().StopBar(0);
    clock.Advance(3600000);
    check->Patrol().Bar(0).intervalMinutes = c.intervalMinutes;
    Def(i).ServerDated = 0;
    Def(i).LastModified = clock.Now();
    clock.Advance(c.ageMs);
    const StepResult result = Step(i, FetchMode::Round).result;
    EXPECT_EQ(result == StepResult::FetchedRecently, !c.due) << StepResultName(result);
  }
}

TEST(ProgramClock, TimersNeverFireBeforeTheirInterval) {
  // The patrol measures an interval from the end of a fetch; a timer that
  // fires early lets the fetcher's "moments ago" rules turn the due fetch
  // away. Timers of several lengths, started at odd moments, run together.
  test::EnsureCoreApplication();
  PatrolClock& clock = SystemPatrolClock();
  struct Probe {
    std::unique_ptr<PatrolTimer> timer;
    QElapsedTimer started;
    int ms = 0;
    qint64 firedAfter = -1;
  };
  std::vector<Probe> probes(24);
  for (size_t k = 0; k < probes.size(); ++k) {
    Probe& p = probes[k];
    p.ms = 150 + static_cast<int>(k) * 13;
    p.timer = clock.MakeTimer([&p] { p.firedAfter = p.started.elapsed(); });
    test::RunEventsFor(3);
    p.started.start();
    p.timer->Start(p.ms);
  }
  ASSERT_TRUE(test::WaitUntil([&] {
    return std::all_of(probes.begin(), probes.end(), [](const Probe& p) { return p.firedAfter >= 0; });
  }, 5000));
  for (const Probe& p : probes) {
    EXPECT_GE(p.firedAfter, p.ms) << "a timer of " << p.ms << " ms";
    EXPECT_FALSE(p.timer->IsActive());
  }
}

}  // namespace
}  // namespace lumetra
