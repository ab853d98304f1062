#pragma once
// The time the patrol goes by: its timers, the interval clock and the date.
// The program's clock has timers that never fire before their interval has
// passed; tests drive a clock of their own, without waiting.
#include <cstdint>
#include <functional>
#include <memory>

namespace lumetra {

// A single-shot timer of a PatrolClock.
class PatrolTimer {
 public:
  virtual ~PatrolTimer() = default;
  // (Re)starts the timer: it fires once, not before `ms` have passed.
  virtual void Start(int ms) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
  // The last interval given to Start.
  virtual int Interval() const = 0;
};

class PatrolClock {
 public:
  virtual ~PatrolClock() = default;
  // Milliseconds on a clock that never goes back, for intervals; the same
  // clock the timers run on.
  virtual int64_t ElapsedMs() const = 0;
  // The local date and time as a day count, for dates that are stored.
  virtual double Now() const = 0;
  // A timer that calls `fire` on this thread.
  virtual std::unique_ptr<PatrolTimer> MakeTimer(std::function<void()> fire) = 0;
};

// The program's clock.
PatrolClock& SystemPatrolClock();

}  // namespace lumetra
