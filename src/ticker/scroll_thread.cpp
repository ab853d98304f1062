#include "ticker/scroll_thread.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/app_state.h"
#include "core/settings.h"
#include "platform/x11_events_ui.h"
#include "platform/start_milestones.h"
#include "ticker/led_cells.h"
#include "ticker/light_str.h"
#include "ticker/line_renderer.h"
#include "ticker/news_position_change.h"
#include "ticker/ticker_bar.h"
#include "ticker/ticker_rules.h"

namespace lumetra {
namespace {

// Per bar: its pacing exists.
struct ScrollFlags {
  bool threadExists = false;
};

ScrollFlags& FlagsOf(int bar) {
  static std::array<ScrollFlags, kBarCount> flags;
  return flags[static_cast<size_t>(bar) % kBarCount];
}

bool g_globalPause = false;
constexpr int kCoveredWatchDelayMs = 1000;
std::array<bool, kBarCount> g_gateBusy{};

std::function<bool()>& ShiftProbe() {
  static std::function<bool()> probe;
  return probe;
}

// Moves the strip towards its start by `by` columns (rows when vertical),
// copying it onto itself.
void MoveStrip(QImage& image, int by, bool vertical) {
  if (image.isNull() || by <= 0) return;
  if (vertical) {
    if (by >= image.height()) return;
    const qsizetype bpl = image.bytesPerLine();
    uchar* bits = image.bits();
    std::memmove(bits, bits + by * bpl, (image.height() - by) * bpl);
    return;
  }
  if (by >= image.width()) return;
  const size_t bytes = static_cast<size_t>(image.width() - by) * sizeof(QRgb);
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    std::memmove(line, line + by * sizeof(QRgb), bytes);
  }
}

struct Flag {
  explicit Flag(bool& f) : f_(f) { f_ = true; }
  ~Flag() { f_ = false; }
  bool& f_;
};

// Puts the step on screen. Without a skin the window's picture is moved like
// the strip (a block move the window system can do on its side) and only the
// revealed end is painted; a skin's text rectangle is composed and shown.
void Present(TickerBar& bar, TLightStr& t, int moved) {
  const int alpha = bar.Slot().Alpha;
  if (alpha < 255) {
    t.update();
    return;
  }
  if (!t.HasSkinBitmaps()) {
    if (t.SkinLayout >= 4) {
      t.update();
      return;
    }
    const bool vertical = t.IsVertical();
    if (vertical)
      t.scroll(0, -moved);
    else
      t.scroll(-moved, 0);
    // The LED columns repainted in the strip start one pixel before the revealed end.
    const int from = std::max(0, t.Length() - moved - (t.IsLed() ? 1 : 0));
    t.update(vertical ? QRect(0, from, t.width(), t.height() - from) : QRect(from, 0, t.width() - from, t.height()));
    return;
  }
  bool changed = false;
  if (bar.Frames.size() > 1) {
    const int64_t now = TickerClockMs();
    const size_t current = static_cast<size_t>(bar.FrameIndex) % bar.Frames.size();
    if (now - bar.FrameChangedAt > bar.Frames[current].delay) {
      bar.FrameIndex = static_cast<int>((current + 1) % bar.Frames.size());
      bar.FrameChangedAt = now;
      t.LaySkinBack(bar.Frames[bar.FrameIndex].picture);
      changed = true;
    }
  }
  if (t.SkinLayout >= 4) {
    t.update();
    return;
  }
  const QRect rect = t.TextRect();
  t.ComposeSkin(rect, changed);
  t.MarkFramePresented();
  if (changed)
    t.update();
  else
    t.update(rect);
}

}  // namespace

// --- The frame clock --------------------------------------------------------

namespace {

// Wakes once for every bar whose step is due. Bars with the same interval
// share a grid of due times, so they step together; a bar whose step falls
// due within a few milliseconds of another's wake-up takes it then.
class FrameClock : public QObject {
 public:
  FrameClock() {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  }

  void Add(TScrollThread* pacer) {
    pacers_.push_back(pacer);
    Plan();
  }
  void Remove(TScrollThread* pacer) {
    for (TScrollThread*& p : pacers_)
      if (p == pacer) p = nullptr;  // a wake-up may be walking the list
    if (!ticking_) std::erase(pacers_, nullptr);
    Plan();
  }
  // A pacer's flags changed: when it may move now and none planned it, or
  // when the last moving one stopped, the wake-up changes.
  void Plan() {
    if (ticking_) return;  // the wake-up plans once its steps are done
    const int64_t now = ScrollClock::Now();
    int64_t earliest = -1;
    bool precise = false;
    for (TScrollThread* p : pacers_) {
      if (!p) continue;
      if (!p->CanMove()) {
        p->due = -1;
        continue;
      }
      const int64_t period = StepWaitMs(p->Interval);
      if (p->due < 0) p->due = GridAfter(now, period);
      if (earliest < 0 || p->due < earliest) earliest = p->due;
      // "NewsThreadLevel": normal and above keep the wake-ups exact; the
      // lower levels let the system shift them a little to merge them
      // with others.
      if (ThreadPriorityFor(p->WantedLevel) >= QThread::NormalPriority) precise = true;
    }
    if (earliest < 0) {
      timer_.stop();
      return;
    }
    timer_.setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.start(static_cast<int>(std::max<int64_t>(0, earliest - now)));
  }

  int64_t wakes = 0;
  int64_t steps = 0;

 private:
  static int64_t GridAfter(int64_t now, int64_t period) { return (now / period + 1) * period; }
  static int64_t Slack(int64_t period) { return std::min<int64_t>(2, period / 4); }

  void Tick() {
    ++wakes;
    ticking_ = true;
    const int64_t now = ScrollClock::Now();
    // A step may close a bar and so end its pacing (its entry becomes null).
    for (size_t i = 0; i < pacers_.size(); ++i) {
      TScrollThread* p = pacers_[i];
      if (!p || p->due < 0 || !p->CanMove()) continue;
      const int64_t period = StepWaitMs(p->Interval);
      if (p->due > now + Slack(period)) continue;
      ++steps;
      SynchronisedStep(p->Bar());
      if (pacers_[i] != p) continue;
      p->due += period;
      // Far behind (a busy machine): go on from now rather than catch up.
      if (p->due <= now) p->due = GridAfter(now, period);
    }
    ticking_ = false;
    std::erase(pacers_, nullptr);
    Plan();
  }

  QTimer timer_;
  std::vector<TScrollThread*> pacers_;
  bool ticking_ = false;
};

FrameClock& Clock() {
  static FrameClock* clock = new FrameClock;  // lives with the process
  return *clock;
}

}  // namespace

ScrollClock& ScrollClock::Instance() {
  static ScrollClock clock;
  return clock;
}

int64_t ScrollClock::Wakes() const { return Clock().wakes; }
int64_t ScrollClock::Steps() const { return Clock().steps; }

int64_t ScrollClock::Now() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer.elapsed();
}

// --- A bar's pacing -----------------------------------------------------------

TScrollThread::TScrollThread(int bar) : bar_(bar) {
  Interval.Bind(this);
  Running.Bind(this);
  for (ClockWord<bool>& pause : Pause) pause.Bind(this);
  WantedLevel.Bind(this);
  resting_.Bind(this);
  FlagsOf(bar_).threadExists = true;
  Clock().Add(this);
}

TScrollThread::~TScrollThread() { RequestStop(); }

bool TScrollThread::Paused() const {
  for (const ClockWord<bool>& p : Pause)
    if (p) return true;
  return false;
}

void TScrollThread::RequestStop() {
  if (stopped_) return;
  stopped_ = true;
  if (watchedTicker_) watchedTicker_->removeEventFilter(this);
  Clock().Remove(this);
  FlagsOf(bar_).threadExists = false;
}

void TScrollThread::Changed() {
  if (!stopped_) Clock().Plan();
}

bool TScrollThread::CanMove() const {
  if (stopped_ || covered_ || resting_ || Running != 1 || Paused() || g_globalPause || app().Closing || app().QuitAllowed)
    return false;
  const TickerBar* bar = TickerBarOf(bar_);
  return bar && bar->Ticker && bar->Ticker->isVisible();
}

void TScrollThread::Watch(QWidget* ticker) {
  if (watchedTicker_) watchedTicker_->removeEventFilter(this);
  watchedTicker_ = ticker;
  if (ticker) ticker->installEventFilter(this);
}

bool TScrollThread::eventFilter(QObject* watched, QEvent* event) {
  if (watched != watchedTicker_) return false;
  switch (event->type()) {
    case QEvent::Show: {
      // Freshly shown, the window system tells the window's state again if
      // it is watched; until then it counts as seen.
      covered_ = false;
      QWidget* window = static_cast<QWidget*>(watched)->window();
      if (window != coveredWatch_ || window->internalWinId() != coveredWatchId_) {
        // Wholly covered by other windows, the text need not move. Asked
        // for once the bar has settled: it costs the window system a round
        // trip, which the first headline need not wait for. A window made
        // anew (another native window) is asked for again.
        coveredWatch_ = window;
        coveredWatchId_ = window->internalWinId();
        QPointer<TScrollThread> self(this);
        QPointer<QWidget> target(window);
        QTimer::singleShot(kCoveredWatchDelayMs, this, [self, target] {
          if (!self || !target || target != self->coveredWatch_) return;
          self->coveredWatchId_ = target->internalWinId();
          platform::WatchCovered(target, [self](bool covered) {
            if (!self || self->covered_ == covered) return;
            self->covered_ = covered;
            self->Changed();
          });
        });
      }
      // Seen once the visibility has changed.
      QTimer::singleShot(0, this, [this] { Changed(); });
      break;
    }
    case QEvent::Hide:
      QTimer::singleShot(0, this, [this] { Changed(); });
      break;
    default: break;
  }
  return false;
}

// --- Flags and creation ---------------------------------------------------

void SetScrollingPaused(bool paused) {
  g_globalPause = paused;
  Clock().Plan();
}
bool ScrollingPaused() { return g_globalPause; }
bool ScrollThreadExists(int bar) { return bar >= 0 && bar < kBarCount && FlagsOf(bar).threadExists; }

void StartScrollThread(TickerBar& bar) {
  if (bar.Number < 0 || bar.Number >= kBarCount || bar.Thread || ScrollThreadExists(bar.Number)) return;
  auto* thread = new TScrollThread(bar.Number);
  thread->WantedLevel = settings().NewsThreadLevel;
  bar.Thread = thread;
  if (bar.Ticker) thread->Watch(bar.Ticker);
  ApplySpeed(bar);
}

bool EndScrollThread(TickerBar& bar, int /*timeoutMs*/) {
  TScrollThread* thread = bar.Thread;
  if (!thread) return true;
  thread->Running = 0;
  thread->RequestStop();
  thread->deleteLater();
  return true;
}

// --- Gate and step ----------------------------------------------------------

void SetShiftKeyProbe(std::function<bool()> probe) { ShiftProbe() = std::move(probe); }

bool ShiftKeyHeld() {
  if (ShiftProbe()) return ShiftProbe()();
  return platform::ShiftKeyDown();
}

void SynchronisedStep(int number) {
  if (number < 0 || number >= kBarCount || g_gateBusy[number]) return;
  Flag busy(g_gateBusy[number]);
  if (app().Closing || app().QuitAllowed) return;
  TickerBar* bar = TickerBarOf(number);
  if (!bar || !bar->Ticker || !bar->Thread) return;
  TScrollThread& thread = *bar->Thread;
  thread.WantedLevel = settings().NewsThreadLevel;
  if (ShiftKeyHeld() || bar->LayoutInProgress || thread.Paused() || thread.Running != 1) return;
  if (!bar->Ticker->isVisible()) return;
  ScrollStep(*bar, *bar->Ticker);
}

void ScrollStep(TickerBar& bar, TLightStr& t) {
  static bool firstNoted = false;
  if (!firstNoted) {
    firstNoted = true;
    platform::NoteStartMilestone("first scroll step");
  }
  if (bar.Stepping) return;
  Flag stepping(bar.Stepping);

  if (bar.WeeklyTable && t.WeatherMode) {
    if (!t.FrameDrawn) {
      RenderNextLine(bar, t);
      t.update();
      t.FrameDrawn = true;
    }
    // Nothing moves while a still picture stands: no step until woken.
    if (bar.Thread) bar.Thread->Rest();
    return;
  }

  // A stopped ticker stands still (and raises its stop only once).
  if (!t.ShowActive()) return;
  const int step = t.DecLen();
  const bool led = t.IsLed();
  const bool vertical = t.IsVertical();
  t.ScrollOffset += step;
  t.Lines.Shift(led ? 3 * step : step);
  if (t.ScrollOffset >= t.LineExtent) {
    RenderNextLine(bar, t);
    t.ScrollOffset += step;
    if (!t.ShowActive()) return;
  }

  MoveStrip(t.Strip, led ? 3 * step : step, vertical);
  if (!led && t.HasSkinBitmaps()) MoveStrip(t.SkinMask, step, vertical);

  if (led) {
    const int length = vertical ? t.Strip.height() : t.Strip.width();
    t.LedColumn = length - 3 * step - 1;
    const LedColours colours{ToQRgb(t.LightColor()), ToQRgb(t.DarkColor()), ToQRgb(t.BackColor())};
    PaintLedColumns(t.Strip, t.DotSource, t.LedColumn, t.ScrollOffset, step, t.LineExtent, vertical, colours);
  }
  Present(bar, t, led ? 3 * step : step);
  if (bar.Presented) bar.Presented(bar);
}

// --- Speed ------------------------------------------------------------------

void ApplySpeed(TickerBar& bar) {
  if (!bar.Ticker) return;
  const BarSlot& slot = bar.Slot();
  bar.Ticker->SetShowInterval(ShowIntervalForSpeed(slot.Speed, bar.Ticker->IsLed(), slot.CoarseScroll != 0));
  if (bar.Thread) bar.Thread->Interval = bar.Ticker->ShowInterval();
}

void ToggleSmoothScroll(TickerBar& bar) {
  BarSlot& slot = bar.Slot();
  slot.CoarseScroll = slot.CoarseScroll ? 0 : 1;
  if (bar.Ticker) bar.Ticker->CoarseStep = slot.CoarseScroll;
  ApplySpeed(bar);
  if (bar.Relayout) bar.Relayout(bar);
}

void ResetScrollSpeed(TickerBar& bar) {
  bar.Slot().Speed = kDefaultSpeed;
  ApplySpeed(bar);
}

void ChangeScrollSpeed(TickerBar& bar) {
  const int number = bar.Number;
  TickerBar* target = &bar;
  TNewsPositionChange dialog(bar.Slot().Speed, [target, number](int speed) {
    // The bar may have gone while the dialog was open.
    TickerBar* live = number >= 0 && number < kBarCount ? TickerBarOf(number) : target;
    if (!live) return;
    live->Slot().Speed = speed;
    ApplySpeed(*live);
  });
  dialog.PlaceAt(QCursor::pos());
  dialog.exec();
}

}  // namespace lumetra
