/*
 * Lays out a ticker bar window. From the slot and colour set it derives the thickness, the placed
 * rectangle, the ticker's place and its text height, then applies geometry, shape, alpha and the
 * edge reservation. Relayout is guarded against reentry by layingOut_ and is skipped during
 * slides, drags and closing, and (unless forced) while auto-hidden. A memo of size, visibility,
 * style and font height lets unforced calls stop early. Resized and Moved copy window-manager
 * changes back into the slot's floating rectangle, and a 100 ms settle timer waits for the bounds
 * to rest and the left button to rise before re-anchoring a weekly table.
 */
#include "ticker/bar_layout.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/messages.h"
#include "core/settings.h"
#include "ticker/bar_attachments.h"
#include "ticker/bar_auto_hide.h"
#include "ticker/bar_docking.h"
#include "ticker/bar_drag.h"
#include "ticker/bar_geometry.h"
#include "ticker/bar_news.h"
#include "ticker/bar_shape.h"
#include "ticker/bar_slide.h"
#include "ticker/colour_set_apply.h"
#include "ticker/light_str.h"
#include "ticker/news_monitor.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

// Sets a flag for a scope and puts back what it was.
struct Flag {
  // The old value is kept before setting true, so nested use restores it rather than clearing it.
  explicit Flag(bool& f) : f_(f), was_(f) { f_ = true; }
  ~Flag() { f_ = was_; }
  bool& f_;
  bool was_;
};

void PauseForLayout(TickerBar& bar, bool paused) {
  // Without a scroll thread there is nothing to pause.
  if (bar.Thread) bar.Thread->Pause[kPauseLayout] = paused;
}

}  // namespace

BarLayout::BarLayout(TNewsMonitor& bar) : bar_(bar) {
  // The timer is parented to the bar, so Qt deletes it with the bar.
  settleTimer_ = new QTimer(&bar);
  settleTimer_->setInterval(100);
  QObject::connect(settleTimer_, &QTimer::timeout, &bar, [this] { SettleTick(); });
}

void BarLayout::Stop() { settleTimer_->stop(); }

void BarLayout::Relayout(bool force) {
  // layingOut_ stops any Relayout, Resized or Moved reached while this layout runs.
  if (layingOut_ || bar_.Slide().Sliding() || bar_.Leaving() || bar_.Drag().Dragging()) return;
  if (!force && (bar_.AutoHide().Collapsed() || bar_.AutoHide().Animating())) return;
  TickerBar& b = bar_.Bar();
  BarSlot& s = b.Slot();
  TLightStr& t = *bar_.LightStr1;
  const Memo now{bar_.size(), t.isVisible(), b.Style, t.ShowFontH()};
  // Without force, nothing is done while size, visibility, style and font height match the last
  // layout.
  if (!force && now == memo_) return;
  Flag guard(layingOut_);
  b.LayoutInProgress = true;
  // The scroll thread stays paused from here until the layout has been applied.
  PauseForLayout(b, true);

  // 1. The colour set and the speed.
  ApplyColourSet(b);
  ApplySpeed(b);
  const ColourSet* set = bar_.Set();

  // 2. Colours; a colour-keyed bar keeps the white panel to grab.
  if (set) {
    QPalette pal = bar_.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ToQRgb(set->BackLit)));
    bar_.setPalette(pal);
    ApplyTickerColours(b, *set);
  }
  // The keyed flag goes to PlaceGrabPanel; a set whose skin layout is already transparent is not
  // treated as keyed.
  const bool keyed = s.Alpha <= 10 && !b.Glass && (!set || set->SkinLayout != kLayoutTransparent);

  // 3. Thickness across the bar.
  const bool vertical = IsSideEdge(b.Edge);
  const int a = LineFactor(s.LineMode, bar_.SkinLook());
  // Dock sizes are clamped on every layout, so values rescaled by a line or style change are
  // pulled back into 12a...120a.
  ClampDockSizes(s, a);
  // The weekly weather table adds its rows here.
  WeeklyTableView* table = b.WeeklyTable ? bar_.WeeklyTable() : nullptr;
  const int weatherExtra = table ? table->ExtraThickness(b) : 0;
  int thickness;
  if (bar_.FixedSkin()) {
    thickness = vertical ? b.SkinPicture.width() : b.SkinPicture.height();
  } else if (b.Docked()) {
    thickness = vertical ? s.VertDockSize : s.HorzDockSize;
  } else {
    // A floating bar's height is clamped as horizontal, so a weekly table's extra rows may exceed
    // 120a.
    thickness = ClampThickness(s.FloatBottom - s.FloatTop, a, false, weatherExtra);
  }
  QRect rect = bar_.Docking().PlaceFor(thickness);

  // 6. A floating bar off every monitor comes back (after the first show).
  if (!b.Docked() && bar_.ShownOnce()) {
    std::vector<MonitorArea> monitors;
    for (QScreen* screen : QGuiApplication::screens()) monitors.push_back({screen->geometry(), screen->availableGeometry()});
    if (std::optional<QRect> back = RecoverOntoMonitor(rect, monitors, b.WeeklyTable)) {
      rect = *back;
      // The recovered bounds go back to the slot with exclusive right and bottom, as the other
      // writers of the slot store them.
      s.FloatLeft = rect.left(), s.FloatTop = rect.top();
      s.FloatRight = rect.left() + rect.width(), s.FloatBottom = rect.top() + rect.height();
    }
  }

  // 4 and 5. The ticker's place and its text height.
  const QSize client = rect.size();
  const int inset = b.TickerInset;
  // T is taken from the placed rectangle, not from the clamped thickness.
  const int T = vertical ? client.width() : client.height();
  FontHeightInput font;
  font.thickness = T;
  font.lineMode = s.LineMode;
  font.led = t.IsLed();
  font.frame = b.TickerFrame;
  font.inset = inset;
  // A set with nonzero text offsets takes the one-band formula, as a fixed skin does.
  font.offsetsOrFixedSkin = bar_.FixedSkin() || (set && set->TextTop + set->TextBottom != 0);
  t.SetFontName(vertical ? s.VerticalFontName : s.FontName);
  t.HoldsPicture = table != nullptr && t.WeatherMode;
  // Across the bar the ticker is T less both insets, at least 1 pixel.
  t.setGeometry(TickerRectFor(client, vertical, inset, 0, std::max(1, T - 2 * inset)));
  t.ReferenceWidth = client.width();
  t.ReferenceHeight = client.height();
  // The font height stays at least 1 even when the formula gives zero or less on a thin bar.
  t.SetShowFontH(std::max(1, ShowFontHeightFor(font)));
  t.ApplySizeRule();
  bar_.Shape().PlaceGrabPanel(keyed, client);

  bar_.Docking().SetPlaced(rect);
  // While collapsed the window shows only the edge strip, but the docking keeps the full place.
  const QRect target = bar_.AutoHide().Collapsed() ? AutoHiddenRect(b.Edge, rect) : rect;
  if (bar_.geometry() != target) bar_.setGeometry(target);
  t.Relayout();
  bar_.Shape().UpdateRegionMask();
  bar_.Shape().ApplyAlpha();
  bar_.Docking().ApplyReservation();
  // The memo is taken after setGeometry, so the next unforced call compares against the applied
  // size.
  memo_ = {bar_.size(), t.isVisible(), b.Style, t.ShowFontH()};
  b.LayoutInProgress = false;
  PauseForLayout(b, false);

  // 7. The region window is repainted once the layout has settled.
  platform::PostMessage(bar_.Handle(), to_bar::kAfterLayout, 0, 0);
  // The anchor is captured only when no settle is pending, so a chain of layouts keeps the anchor
  // from before it began.
  if (!settleTimer_->isActive() && s.RightFit) {
    s.AnchorRight = s.FloatRight;
    s.AnchorBottom = s.FloatBottom;
  }
  settleTimer_->start();
}

void BarLayout::SettleTick() {
  // After a drag or a resize by the window manager: wait until the bounds
  // rest and the button is up.
  if (bar_.geometry() != settleLast_ || (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    settleLast_ = bar_.geometry();
    return;
  }
  settleTimer_->stop();
  TickerBar& b = bar_.Bar();
  BarSlot& s = b.Slot();
  if (b.WeeklyTable && !b.Docked()) {
    // A table sizes itself: it keeps its right and bottom at the anchor.
    const QRect placed = bar_.Docking().Placed();
    QRect r = placed;
    // The anchors are exclusive, hence anchor - 1; kUnknownAnchor leaves that axis alone.
    if (s.RightFit && s.AnchorRight != kUnknownAnchor) r.moveRight(s.AnchorRight - 1);
    if (s.BottomFit && s.AnchorBottom != kUnknownAnchor) r.moveBottom(s.AnchorBottom - 1);
    if (r != placed) {
      s.FloatLeft = r.left(), s.FloatTop = r.top();
      s.FloatRight = r.left() + r.width(), s.FloatBottom = r.top() + r.height();
      // Relayout runs only when the table moved, and it restarts the settle timer for one more
      // check.
      Relayout();
    }
  }
}

void BarLayout::Resized() {
  const BarAutoHide& hide = bar_.AutoHide();
  // Resizes during a layout, a slide, a drag, auto-hide or before the first show are not taken as
  // the user's sizing.
  if (layingOut_ || bar_.Slide().Sliding() || bar_.Drag().Dragging() || hide.Collapsed() || hide.Animating() ||
      !bar_.ShownOnce())
    return;
  TickerBar& b = bar_.Bar();
  if (!b.Docked() && !bar_.FixedSkin()) {
    // Sized by the window manager: the floating rectangle follows.
    BarSlot& s = b.Slot();
    const QRect g = bar_.geometry();
    // Only the right and bottom follow the window; the floating left and top are left to Moved.
    s.FloatRight = s.FloatLeft + g.width();
    s.FloatBottom = s.FloatTop + g.height();
  }
  Relayout(false);
}

void BarLayout::Moved() {
  if (layingOut_ || bar_.Slide().Sliding() || bar_.Drag().Dragging() || bar_.Slide().Hidden() ||
      bar_.AutoHide().Animating() || !bar_.ShownOnce() || !bar_.isVisible())
    return;
  TickerBar& b = bar_.Bar();
  if (b.Docked()) return;  // a docked bar's place is its edge
  BarSlot& s = b.Slot();
  const QRect g = bar_.geometry();
  // The size comes from the slot, not the window, so a move keeps the stored floating size.
  const int width = s.FloatRight - s.FloatLeft, height = s.FloatBottom - s.FloatTop;
  s.FloatLeft = g.left(), s.FloatTop = g.top();
  s.FloatRight = g.left() + width, s.FloatBottom = g.top() + height;
  // Placed keeps its size and takes only the new corner.
  bar_.Docking().SetPlaced(QRect(g.topLeft(), bar_.Docking().Placed().size()));
  // A move also waits for the settle, so a weekly table can be re-anchored after it.
  settleTimer_->start();
}

void BarLayout::ToggleOutline() {
  BarSlot& s = bar_.Bar().Slot();
  s.Outline = !s.Outline;
  Relayout();
  bar_.update();
}

void BarLayout::SetLineMode(int lineMode) {
  BarSlot& s = bar_.Bar().Slot();
  // Out-of-range or unchanged modes do nothing, so the sizes are never rescaled twice.
  if (lineMode < 0 || lineMode > 2 || lineMode == s.LineMode) return;
  ChangeLineMode(s, lineMode, bar_.SkinLook());
  // The rescaled slot is saved before Relayout clamps the dock sizes.
  SaveBarSettings(bar_.Number(), s, bar_.Facts(), settings().NewsMonitorAutoMove);
  Relayout();
  bar_.UpDateBarcl();
  bar_.News().ShowDefinition(bar_.News().DefinitionIndex());
}

void BarLayout::ReapplyColourSet() {
  if (bar_.Leaving()) return;
  TickerBar& b = bar_.Bar();
  // LED is taken as Style 0; sizes scale only when the set switches into or out of it.
  const bool wasLed = b.Style == 0;
  ApplyColourSet(b);
  const bool led = b.Style == 0;
  if (wasLed != led) ChangeLedStyle(b.Slot(), led);
  // The edge is re-derived before Relayout, which reads b.Edge for the orientation and the hidden
  // strip.
  bar_.TaskBarModeToEdge();
  Relayout();
  bar_.UpDateBarcl();
  bar_.RestartTicker();
  bar_.update();
}

}  // namespace lumetra
