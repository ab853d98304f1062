#include "retrieval/patrol_clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include "platform/date_time.h"

namespace lumetra {

namespace {

class SystemTimer final : public PatrolTimer {
 public:
  explicit SystemTimer(std::function<void()> fire) {
    timer_.setSingleShot(true);
    // Qt's default timers of 20 s and more fire on a whole second, up to a
    // second early. An interval measured from a fetch must not end before
    // the fetch is one interval old, or the fetcher's own "asked for moments
    // ago" and "fetched recently" rules turn the due fetch away and a whole
    // round passes without one.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(fire));
  }
  void Start(int ms) override { timer_.start(ms); }
  void Stop() override { timer_.stop(); }
  bool IsActive() const override { return timer_.isActive(); }
  int Interval() const override { return timer_.interval(); }

 private:
  QTimer timer_;
};

class SystemClock final : public PatrolClock {
 public:
  SystemClock() { started_.start(); }
  int64_t ElapsedMs() const override { return started_.elapsed(); }
  double Now() const override { return platform::NowDayCount(); }
  std::unique_ptr<PatrolTimer> MakeTimer(std::function<void()> fire) override {
    return std::make_unique<SystemTimer>(std::move(fire));
  }

 private:
  QElapsedTimer started_;
};

}  // namespace

PatrolClock& SystemPatrolClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace lumetra
