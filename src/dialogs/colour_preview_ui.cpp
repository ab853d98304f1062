#include "dialogs/colour_preview_ui.h"

#include <QResizeEvent>
#include <algorithm>

#include "core/bar_table.h"
#include "platform/sjis_text.h"
#include "ticker/light_str.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"
#include "ticker/ticker_preview.h"
#include "ticker/ticker_rules.h"

namespace lumetra {

namespace {
// Room around the sample bar inside the frame.
constexpr int kMargin = 8;
constexpr int kFrameHeight = 64;
}  // namespace

ColourSetPreview::ColourSetPreview(int bar, QWidget* parent) : QFrame(parent) {
  setObjectName("Preview");
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setMinimumHeight(kFrameHeight);
  setMaximumHeight(kFrameHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Not one of the six bars: the sample has a settings slot of its own, in
  // which the editor's bar lends its font, speed and thickness.
  preview_ = new TickerPreview(-1, this);
  const BarSlot& from = bars()[bar >= 0 && bar < kBarCount ? bar : 0];
  BarSlot& own = preview_->Bar().Slot();
  own.FontName = from.FontName;
  own.Speed = from.Speed;
  own.CoarseScroll = from.CoarseScroll;
  own.HorzDockSize = from.HorzDockSize;
  own.Outline = false;
  own.Alpha = 255;
  preview_->Ticker()->SetFontName(own.FontName.empty() ? SJ("ＭＳ ゴシック") : own.FontName);
  thickness_ = std::clamp(from.HorzDockSize, 16, 40);
  preview_->SetHeadlines(SampleHeadlines());
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Advance(1); });
}

ColourSetPreview::~ColourSetPreview() { timer_.stop(); }

void ColourSetPreview::Show(const ColourSet& set) {
  set_ = set;
  shown_ = true;
  TLightStr& ticker = *preview_->Ticker();
  preview_->Stop();
  preview_->SetColourSet(set);
  preview_->SetBarSize(std::max(width() - 2 * kMargin, 100), thickness_);
  preview_->SetHeadlines(SampleHeadlines());
  preview_->Start();
  Place();
  // Fill the strip once the layout has settled: a resize still pending
  // (the dialog being shown) lays the bar out again and starts it empty.
  QTimer::singleShot(0, this, [this, shown = ++generation_] {
    if (shown == generation_) FillStrip();
  });
  timer_.setInterval(StepWaitMs(ticker.ShowInterval()));
}

void ColourSetPreview::FillStrip() {
  // The text enters at the right end after a blank run-in: scroll until the
  // first headline has crossed most of the bar, so that a change shows on
  // the whole bar at once instead of only where new text comes in.
  TLightStr& ticker = *preview_->Ticker();
  const LineTable& lines = ticker.Lines;
  const int limit = 4 * std::max(ticker.Length(), 1);
  for (int i = 0; i < limit && ticker.ShowActive(); ++i) {
    if (lines.LineCount > 0 && lines.LineEnds[0] <= ticker.Length() / 4) break;
    ScrollStep(preview_->Bar(), ticker);
  }
  ticker.update();
}

void ColourSetPreview::Advance(int steps) {
  TLightStr& ticker = *preview_->Ticker();
  for (int i = 0; i < steps; ++i) ScrollStep(preview_->Bar(), ticker);
}

void ColourSetPreview::Place() {
  // A fixed-size skin takes its picture's size; what does not fit is cut off.
  const int y = std::max((height() - preview_->height()) / 2, frameWidth());
  preview_->move(kMargin, y);
}

void ColourSetPreview::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (shown_) Show(set_);
}

void ColourSetPreview::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  timer_.start();
}

void ColourSetPreview::hideEvent(QHideEvent* event) {
  timer_.stop();
  QFrame::hideEvent(event);
}

}  // namespace lumetra
