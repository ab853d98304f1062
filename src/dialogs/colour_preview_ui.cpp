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
  // The text enters at the right end: scroll it across at once, so that a
  // change shows on the whole bar instead of only where new text comes in.
  const int step = std::max(ticker.DecLen(), 1) * (ticker.IsLed() ? 3 : 1);
  setUpdatesEnabled(false);
  Advance(ticker.Length() * 3 / 4 / step);
  setUpdatesEnabled(true);
  ticker.update();
  timer_.setInterval(StepWaitMs(ticker.ShowInterval()));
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
