#pragma once
// A patrol clock that moves only when the test says so: its timers fire in
// the order of their moments, each exactly at its moment.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "retrieval/patrol_clock.h"

namespace lumetra::test {

class ManualClock final : public PatrolClock {
 public:
  explicit ManualClock(double startDay) : startDay_(startDay) {}
  ~ManualClock() override {
    for (Timer* t : timers_) t->clock_ = nullptr;
  }

  int64_t ElapsedMs() const override { return nowMs_; }
  double Now() const override { return startDay_ + static_cast<double>(nowMs_) / 86400000.0; }
  std::unique_ptr<PatrolTimer> MakeTimer(std::function<void()> fire) override {
    return std::make_unique<Timer>(this, std::move(fire));
  }

  // The moment the next armed timer fires.
  std::optional<int64_t> NextDue() const {
    std::optional<int64_t> due;
    for (const Timer* t : timers_)
      if (t->active_ && (!due || t->due_ < *due)) due = t->due_;
    return due;
  }

  // Moves time on by `ms`, firing on the way every timer whose moment comes
  // (also those armed by a timer that fired).
  void Advance(int64_t ms) {
    const int64_t end = nowMs_ + std::max<int64_t>(ms, 0);
    for (;;) {
      Timer* next = nullptr;
      for (Timer* t : timers_)
        if (t->active_ && t->due_ <= end &&
            (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->order_ < next->order_)))
          next = t;
      if (!next) break;
      nowMs_ = next->due_;
      next->active_ = false;
      next->fire_();
    }
    nowMs_ = end;
  }

 private:
  class Timer final : public PatrolTimer {
   public:
    Timer(ManualClock* clock, std::function<void()> fire) : clock_(clock), fire_(std::move(fire)) {
      clock_->timers_.push_back(this);
    }
    ~Timer() override {
      if (clock_) std::erase(clock_->timers_, this);
    }
    void Start(int ms) override {
      interval_ = ms;
      due_ = clock_->nowMs_ + std::max(ms, 0);
      order_ = ++clock_->starts_;
      active_ = true;
    }
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }
    int Interval() const override { return interval_; }

    ManualClock* clock_;
    std::function<void()> fire_;
    bool active_ = false;
    int interval_ = 0;
    int64_t due_ = 0;
    uint64_t order_ = 0;
  };

  double startDay_;
  int64_t nowMs_ = 0;
  uint64_t starts_ = 0;
  std::vector<Timer*> timers_;
};

}  // namespace lumetra::test
