#pragma once
// Scrolling. One frame clock on the user-interface thread paces every bar:
// it wakes once for all the bars whose step is due, runs their steps there,
// and sleeps until the next step is due; while no bar can move (hidden,
// paused, run out, covered) it does not wake at all. A step moves the strip
// by a block copy of itself, paints only the newly revealed LED columns,
// composes a skin over the text rectangle only, and asks for the next
// headline when the last one has scrolled in.
//
// Each bar keeps its pacing record under the design's name, TScrollThread:
// its interval, running flag, pause flags and priority. It owns no thread of
// its own any more; every change of its flags tells the clock, which then
// plans its next wake-up afresh.
#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace lumetra {

class TLightStr;
class TScrollThread;
struct TickerBar;

// The six pause flags of a bar; any of them holds the text still.
enum ScrollPause {
  kPauseLayout = 0,       // layout or drag in progress
  kPauseScreenSaver = 1,  // hidden while the screen saver runs
  kPausePointerRest = 2,  // the pointer rests on a headline
  kPauseBrowser = 3,      // a browser was opened / the article list is open
  kPauseMenu = 4,         // further pauses for the bar's own activities
  kPauseDialog = 5,
  kPauseCount = 6
};

// A value the step gate reads. Writing a different value tells the frame
// clock, so that a bar that may move again is woken and one that may not is
// left alone.
template <typename T>
class ClockWord {
 public:
  ClockWord() = default;
  explicit ClockWord(T value) : value_(value) {}
  ClockWord(const ClockWord&) = delete;
  ClockWord& operator=(const ClockWord&) = delete;
  ClockWord& operator=(T value);
  operator T() const { return value_; }
  T Load() const { return value_; }
  void Bind(TScrollThread* owner) { owner_ = owner; }

 private:
  T value_{};
  TScrollThread* owner_ = nullptr;
};

class TScrollThread : public QObject {
 public:
  // The bar's pacing, known to the frame clock until RequestStop.
  explicit TScrollThread(int bar);
  ~TScrollThread() override;

  int Bar() const { return bar_; }
  bool Paused() const;
  // The bar stops scrolling for good; the record frees itself afterwards.
  void RequestStop();

  ClockWord<uint32_t> Interval{100};
  ClockWord<int> Running{0};  // steps are taken only while it is 1
  std::array<ClockWord<bool>, kPauseCount> Pause{};
  ClockWord<int> WantedLevel{0};  // "NewsThreadLevel" as last seen by the step gate
  // The strip holds a still picture that is complete (the weekly table): no
  // steps until Wake, which a relayout or a font change calls.
  void Rest() { resting_ = true; }
  void Wake() { resting_ = false; }
  bool Resting() const { return resting_; }

  // The frame clock's planning: whether the bar can move now, and when its
  // next step is due (-1: not planned).
  bool CanMove() const;
  int64_t due = -1;
  // The clock re-plans when a flag changes, when the bar's ticker is shown
  // or hidden, and when the window system reports its window wholly
  // covered or in view again.
  void Changed();
  void Watch(QWidget* ticker);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const int bar_;
  bool stopped_ = false;
  bool covered_ = false;
  ClockWord<bool> resting_{false};
  QPointer<QObject> watchedTicker_;
  QPointer<QWidget> coveredWatch_;
  quintptr coveredWatchId_ = 0;  // its native window when the watch began
};

// The clock that wakes for every bar's due step.
class ScrollClock {
 public:
  static ScrollClock& Instance();
  // Times the clock woke and steps it ran (for tests and measurements).
  int64_t Wakes() const;
  int64_t Steps() const;
  // Milliseconds of the clock (monotonic).
  static int64_t Now();
};

// Holds every bar's scrolling (for example while all bars slide away).
void SetScrollingPaused(bool paused);
bool ScrollingPaused();
// The bar's pacing is known to the clock (started and not yet ended).
bool ScrollThreadExists(int bar);

// Starts the bar's pacing with the speed applied, unless it has one.
void StartScrollThread(TickerBar& bar);
// Stops the bar's pacing; a step running now ends first. `timeoutMs` is kept
// for callers that used to wait for a thread: nothing waits any more.
bool EndScrollThread(TickerBar& bar, int timeoutMs = 20000);

// The step gate: no step while the program closes, the bar or its ticker is
// missing, Shift is held, a layout runs, a pause flag is set, the bar is not
// running or the ticker is hidden.
void SynchronisedStep(int bar);
// One step of the bar's ticker.
void ScrollStep(TickerBar& bar, TLightStr& ticker);

// Speed slot and smooth/coarse switch into ShowInterval and the pacing's Interval.
void ApplySpeed(TickerBar& bar);
// "スムーススクロール": toggles CoarseScroll, re-applies the speed, re-lays out the bar.
void ToggleSmoothScroll(TickerBar& bar);
// "標準のスピードに戻す".
void ResetScrollSpeed(TickerBar& bar);
// "スクロールスピード変更": the speed dialog at the pointer (modal).
void ChangeScrollSpeed(TickerBar& bar);

// Holding Shift freezes every ticker. Tests replace the probe (nullptr
// restores the keyboard).
void SetShiftKeyProbe(std::function<bool()> probe);
bool ShiftKeyHeld();

template <typename T>
ClockWord<T>& ClockWord<T>::operator=(T value) {
  if (value_ == value) return *this;
  value_ = value;
  if (owner_) owner_->Changed();
  return *this;
}

}  // namespace lumetra
