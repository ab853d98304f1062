/*
 * Handles the pointer over one bar: link lookup, hints and cursor shape, opening headlines, the
 * right-press menu and the auto-move dodge. A BarPointer is owned by its bar as the input handler
 * and is found or created through PointerOf. Its two timers are children of the bar. A move goes,
 * in order, through the dodge check, the sizing band, the hint, the listener notice and a restart
 * of the rest timer. Listeners sit in one static list shared by all bars and are told of pointed
 * headlines and of presses.
 */
#include "interaction/bar_pointer_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <vector>

#include "core/browser_launcher.h"
#include "core/settings.h"
#include "definitions/news_definition.h"
#include "interaction/bar_menu_ui.h"
#include "platform/sjis_text.h"
#include "ticker/bar_docking.h"
#include "ticker/bar_drag.h"
#include "ticker/light_str.h"
#include "ticker/news_monitor.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

// Not owned, and never holds the same listener twice, since adding checks for it first.
std::vector<HeadlinePointerListener*>& Listeners() {
  static std::vector<HeadlinePointerListener*> listeners;
  return listeners;
}

Qt::CursorShape CursorFor(PointerShape shape) {
  switch (shape) {
    case PointerShape::Arrow: return Qt::ArrowCursor;
    case PointerShape::Hand: return Qt::PointingHandCursor;
    case PointerShape::SizeDiagonal: return Qt::SizeFDiagCursor;
    case PointerShape::SizeAntiDiagonal: return Qt::SizeBDiagCursor;
    case PointerShape::SizeHorizontal: return Qt::SizeHorCursor;
    case PointerShape::SizeVertical: return Qt::SizeVerCursor;
  }
  // Reached only for a value outside the enumerators.
  return Qt::ArrowCursor;
}

}  // namespace

void AddHeadlinePointerListener(HeadlinePointerListener* listener) {
  if (listener && std::find(Listeners().begin(), Listeners().end(), listener) == Listeners().end())
    Listeners().push_back(listener);
}

void RemoveHeadlinePointerListener(HeadlinePointerListener* listener) {
  std::erase(Listeners(), listener);
}

BarPointer::BarPointer(TNewsMonitor& bar) : bar_(bar) {
  // The rest timer fires once, kPointerRestMs after its last start.
  restTimer_ = new QTimer(&bar);
  restTimer_->setSingleShot(true);
  restTimer_->setInterval(kPointerRestMs);
  QObject::connect(restTimer_, &QTimer::timeout, &bar, [this] { RestTick(); });
  returnTimer_ = new QTimer(&bar);
  QObject::connect(returnTimer_, &QTimer::timeout, &bar, [this] { ReturnTick(); });
}

BarPointer::~BarPointer() {
  // The timers belong to the bar, which may outlive this handler.
  delete restTimer_;
  delete returnTimer_;
}

void BarPointer::Pressing() {
  // Iterates over a copy, so a listener that removes itself inside the callback does not upset the
  // loop.
  for (HeadlinePointerListener* listener : std::vector<HeadlinePointerListener*>(Listeners()))
    listener->BarPressed(bar_);
}

void BarPointer::Pressed(const QMouseEvent& event) {
  const QPoint global = event.globalPosition().toPoint();
  Pressing();
  // The listeners are told before the menu opens; a right press does nothing else.
  if (event.button() == Qt::RightButton) {
    ShowBarMenu(bar_, global);
    return;
  }
  if (event.button() != Qt::LeftButton) return;
  // The user takes hold of the bar: it stays where it dodged to.
  if (returnTimer_->isActive()) {
    returnTimer_->stop();
    // The return is cancelled and the counter reset, so the bar is not moved back later.
    autoMove_.Set(0);
  }
  if (settings().NewsSingleClick) singleClick_.Press(global);
}

void BarPointer::Moved(const QMouseEvent& event) {
  PointerMove(event.position().toPoint(), event.globalPosition().toPoint(), event.modifiers());
}

void BarPointer::Released(const QMouseEvent& event, bool dragged) {
  const QPoint global = event.globalPosition().toPoint();
  // Opens only when the opener reports the release as a click that should open, given where it
  // happened and whether the press was a drag.
  if (settings().NewsSingleClick && singleClick_.Release(global, dragged)) OpenUnderPointer(global);
}

void BarPointer::DoubleClicked(const QMouseEvent& event) {
  Pressing();
  if (event.button() != Qt::LeftButton) return;
  // In single-click mode the first click opened the headline already.
  if (settings().NewsSingleClick) return;
  const UrlHit hit = UrlAt(event.globalPosition().toPoint());
  if (!hit.url.empty()) OpenHeadline(hit.url, LineText(hit.index));
}

void BarPointer::RestRequested() { restTimer_->start(); }

std::string BarPointer::LineText(int index) const {
  const auto& lines = bar_.LightStr1->ShowStrings();
  // An out-of-range index gives an empty headline.
  return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(index)] : std::string();
}

void BarPointer::PointerMove(QPoint local, QPoint global, Qt::KeyboardModifiers modifiers) {
  const Settings& set = settings();
  // Auto-move: a floating bar steps aside from a pointer sweeping over it.
  if (set.NewsMonitorAutoMove && !bar_.Bar().Docked() && !returnTimer_->isActive() &&
      autoMove_.Move(TickerClockMs(), modifiers & Qt::ShiftModifier, std::max(1, set.AutoMoveLimit))) {
    DodgePointer();
    return;
  }
  if (std::optional<PointerShape> sizing = SizingShape(bar_.HitTest(local))) {
    // Forgets the position, so StripMoved does not redraw a hint while the pointer is on the
    // sizing band.
    pointer_.reset();
    bar_.SetPointerShape(CursorFor(*sizing));
    return;
  }
  pointer_ = global;
  const UrlHit hit = UrlAt(global);
  ShowHint(global, hit);
  if (hit.url.empty()) return;
  TIPlist5& list = NewsList();
  const int shown = bar_.DefinitionIndex();
  const bool weather = shown >= 0 && shown < list.Count && list[shown].Category == kCategoryWeather;
  // Listeners hear nothing again for the same address, for the one last opened, or on a weather
  // definition.
  if (set.PopupURL && hit.url != lastPointedUrl_ && hit.url != lastClickedUrl_ && !weather) {
    const std::string headline = LineText(hit.index);
    for (HeadlinePointerListener* listener : std::vector<HeadlinePointerListener*>(Listeners()))
      listener->HeadlinePointed(bar_, hit.url, headline);
  }
  lastPointedUrl_ = hit.url;
  // Restarted only on a move over a link, so it fires after the pointer has rested that long on
  // one.
  restTimer_->start();
}

void BarPointer::ShowHint(QPoint global, const UrlHit& hit) {
  TIPlist5& list = NewsList();
  const int shown = bar_.DefinitionIndex();
  const std::string name = shown >= 0 && shown < list.Count ? FieldText(list[shown].Title) : std::string();
  const std::string hint = PointerHint(name, hit);
  bar_.SetPointerShape(hit.url.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  const HintFollow follow = hint_.Under(hit, hint);
  // With Keep the bar's hint text is left as it was.
  if (follow == HintFollow::Keep) return;
  const QString text = platform::SjisToQString(hint);
  bar_.SetHint(text);
  // Qt keeps a hint on show as it was: it is changed, or taken down, here.
  if (!QToolTip::isVisible()) return;
  if (follow == HintFollow::Change)
    QToolTip::showText(global, text, bar_.LightStr1);
  else
    QToolTip::hideText();
}

void BarPointer::StripMoved() {
  // Only a pointer seen over the headlines: not one on the sizing band, nor
  // before it has moved at all.
  if (!pointer_ || bar_.Drag().Dragging()) return;
  ShowHint(*pointer_, UrlAt(*pointer_));
}

UrlHit BarPointer::UrlAt(QPoint global) const {
  const TLightStr& t = *bar_.LightStr1;
  UrlAtInput in;
  in.weeklyTable = bar_.Bar().WeeklyTable;
  // Colour sets carry no link of their own, so a skin never answers for itself.
  in.point = bar_.mapFromGlobal(global);
  const QPoint onTicker = t.mapFromGlobal(global);
  // The coordinate along the strip is y on a vertical ticker and x otherwise.
  in.along = t.IsVertical() ? onTicker.y() : onTicker.x();
  in.lineAt = [&t](int along) { return t.LineAt(along); };
  in.links = &bar_.Links();
  return lumetra::UrlAt(in);
}

UrlHit BarPointer::UrlAlong(QPoint global) const {
  const TLightStr& t = *bar_.LightStr1;
  const QPoint middle = t.mapToGlobal(QPoint(t.width() / 2, t.height() / 2));
  // The across coordinate comes from the ticker's middle, so any point beside the strip still maps
  // onto a headline.
  return UrlAt(t.IsVertical() ? QPoint(middle.x(), global.y()) : QPoint(global.x(), middle.y()));
}

void BarPointer::OpenUnderPointer(QPoint global) {
  const UrlHit hit = UrlAt(global);
  // An empty address, or one the opener refuses at this time, opens nothing.
  if (hit.url.empty() || !singleClick_.MayOpen(hit.url, TickerClockMs())) return;
  OpenHeadline(hit.url, LineText(hit.index));
}

void BarPointer::OpenHeadline(const std::string& url, const std::string& headline, std::optional<int> definition) {
  if (url.empty()) return;
  // Recorded before the browser opens, so the opened list and the address last clicked include it
  // at once.
  RememberOpened(opened_, url, headline);
  lastClickedUrl_ = url;
  // Without a definition given, the bar's own index is used.
  OpenUrl(url, true, definition.value_or(bar_.DefinitionIndex()));
}

void BarPointer::RestTick() {
  const QPoint pos = QCursor::pos();
  // A press that rests where it was made opens its headline, unless the
  // button is still held (a drag may follow) or its release opened it.
  if (settings().NewsSingleClick && !(QGuiApplication::mouseButtons() & Qt::LeftButton) && singleClick_.Rest(pos)) {
    singleClick_.Forget();
    OpenUnderPointer(pos);
  }
}

bool BarPointer::Dodging() const { return returnTimer_->isActive(); }

void BarPointer::DodgePointer() {
  beforeDodge_ = bar_.geometry();
  // A bar whose slot is hidden is hidden rather than moved; `dodgeHidden_` makes EndDodge show it
  // again.
  if (bar_.Bar().Slot().Hidden) {
    dodgeHidden_ = true;
    bar_.hide();
  } else {
    bar_.move(DodgeRect(beforeDodge_, bar_.Docking().WorkArea()).topLeft());
  }
  // The counter is set to 3, and the return timer repeats at an interval derived from the move
  // limit.
  autoMove_.Set(3);
  returnTimer_->start(AutoMoveReturnInterval(std::max(1, settings().AutoMoveLimit)));
}

void BarPointer::ReturnTick() {
  if (AutoMoveReturnTick(autoMove_, beforeDodge_, QCursor::pos())) EndDodge();
}

void BarPointer::EndDodge() {
  // Nothing happens when no dodge is running, so Closing is harmless on a bar in its place.
  if (!returnTimer_->isActive()) return;
  returnTimer_->stop();
  autoMove_.Set(0);
  if (dodgeHidden_) {
    dodgeHidden_ = false;
    bar_.show();
  } else {
    bar_.move(beforeDodge_.topLeft());
  }
}

BarPointer& PointerOf(TNewsMonitor& bar) {
  // A handler of another kind is replaced by a new BarPointer.
  if (auto* pointer = dynamic_cast<BarPointer*>(bar.InputHandler())) return *pointer;
  auto pointer = std::make_unique<BarPointer>(bar);
  BarPointer& installed = *pointer;
  bar.SetInputHandler(std::move(pointer));
  return installed;
}

}  // namespace lumetra
