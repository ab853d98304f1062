/*
 * A frameless tool window holding one numbered ticker bar. The constructor builds the message
 * port, the TickerBar, one helper object per concern and the TLightStr child, and wires the
 * callbacks between them, then calls Create. Create loads the lists and settings, starts the
 * scroll thread, lays out and shows the bar. Most public methods forward to the helpers, mouse
 * events on the ticker are re-sent to the bar in its own coordinates, and WndProc handles the
 * posted messages. FormClose tears everything down once, in a fixed order, and ends with
 * deleteLater.
 */
#include "ticker/news_monitor.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "core/app_state.h"
#include "core/hotkey_table.h"
#include "core/messages.h"
#include "core/settings.h"
#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "platform/runtime_folder.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "retrieval/definition_set_check.h"
#include "retrieval/headline_store.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "ticker/bar_attachments.h"
#include "ticker/weekly_table_ui.h"
#include "ticker/bar_auto_hide.h"
#include "ticker/bar_definitions.h"
#include "ticker/bar_docking.h"
#include "ticker/bar_drag.h"
#include "ticker/bar_input.h"
#include "ticker/bar_layout.h"
#include "ticker/bar_list.h"
#include "ticker/bar_news.h"
#include "ticker/bar_screen_saver.h"
#include "ticker/bar_shape.h"
#include "ticker/bar_slide.h"
#include "ticker/bar_start_duties.h"
#include "ticker/bar_viewer_link.h"
#include "ticker/colour_set_apply.h"
#include "ticker/light_str.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {

using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

// Bar 0 is named "NewsMonitor" and bar N "NewsMonitor-N".
QString ComponentName(int number) {
  return number == 0 ? QStringLiteral("NewsMonitor") : QStringLiteral("NewsMonitor-%1").arg(number);
}

// Today as a day count since 30 December 1899.
double Today() { return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate())); }

// The pointer's position is checked every 250 ms while a rest pause is held.
constexpr int kPointerRestMs = 250;

}  // namespace

// ---- Creation ---------------------------------------------------------------------

TNewsMonitor::TNewsMonitor()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), number_(std::clamp(CurrentBarNumber(), 0, kBarCount - 1)) {
  // number_ is already clamped into 0..kBarCount-1, so the name and every per-bar table below use
  // a valid index.
  setObjectName(ComponentName(number_));
  setWindowTitle(ComponentName(number_));
  // A bar never takes the focus from the window being worked in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  // Messages to the port's handle go to WndProc; the same handle becomes bar_->Window, so the
  // renderer's kHeadlineStarts comes back here.
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, WParam w, LParam l) { return WndProc(msg, w, l); }, this);
  // Each helper gets this window; they are built after the port and bar_, which they use through
  // it.
  bar_ = std::make_unique<TickerBar>(number_);
  bar_->Window = port_->Handle();
  layout_ = std::make_unique<BarLayout>(*this);
  docking_ = std::make_unique<BarDocking>(*this);
  autoHide_ = std::make_unique<BarAutoHide>(*this);
  slide_ = std::make_unique<BarSlide>(*this);
  shape_ = std::make_unique<BarShape>(*this);
  drag_ = std::make_unique<BarDrag>(*this);
  news_ = std::make_unique<BarNews>(*this);
  viewer_ = std::make_unique<BarViewerLink>(*this);
  screenSaver_ = std::make_unique<BarScreenSaver>(*this);
  // A weekly table factory supplied through the attachments wins over the default one.
  weeklyTable_ = barAttachments().weeklyTable ? barAttachments().weeklyTable(*bar_) : MakeWeeklyTable(*bar_);
  bar_->Relayout = [this](TickerBar&) { Relayout(); };
  // After a frame is shown the colour-key mask is updated, and the input handler hears of the
  // moved strip only while the pointer is over the bar.
  bar_->Presented = [this](TickerBar&) {
    shape_->UpdateColourKeyMask();
    if (input_ && underMouse()) input_->StripMoved();
  };
  bar_->DrawWeeklyTable = [this](TickerBar& b) {
    if (weeklyTable_) weeklyTable_->Draw(b, *LightStr1);
  };
  // The ticker is created before it is handed to bar_->Ticker and before any callback that
  // dereferences it can run; the event filter sends its mouse events through eventFilter.
  LightStr1 = new TLightStr(this);
  LightStr1->installEventFilter(this);
  LightStr1->setMouseTracking(true);
  bar_->Ticker = LightStr1;
  LightStr1->OnFrameStale = [this](TLightStr*) {
    // The scroll thread is only woken when it exists.
    if (bar_->Thread) bar_->Thread->Wake();
  };
  LightStr1->OnShowActive = [this](TLightStr*, bool active) {
    // Starting and stopping the show sets the thread's Running flag to 1 or 0.
    if (bar_->Thread) bar_->Thread->Running = active ? 1 : 0;
  };
  LightStr1->OnLineNext = [this](TLightStr*, int index) { news_->OnLineNext(index); };
  // A 4 by 4 white panel, created hidden.
  Panel1 = new QWidget(this);
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);
  Panel1->resize(4, 4);
  Panel1->hide();

  setMouseTracking(true);
  // The browser pause timer repeats every 800 ms, but its first timeout stops it and clears the
  // pause.
  browserPauseTimer_ = new QTimer(this);
  browserPauseTimer_->setInterval(800);
  connect(browserPauseTimer_, &QTimer::timeout, this, [this] {
    // No browser of the kinds the pause waits for exists on this desktop, so
    // the pause ends at the first look.
    browserPauseTimer_->stop();
    if (bar_->Thread) bar_->Thread->Pause[kPauseBrowser] = false;
  });
  restTimer_ = new QTimer(this);
  restTimer_->setSingleShot(true);
  restTimer_->setInterval(kPointerRestMs);
  connect(restTimer_, &QTimer::timeout, this, [this] {
    // This returns without restarting when there is no thread or the pause was already released.
    if (!bar_->Thread || !bar_->Thread->Pause[kPausePointerRest]) return;
    // While the pointer stays inside the bar the single-shot timer is started again; once the
    // pointer is outside, the pause is released.
    if (geometry().contains(QCursor::pos()))
      restTimer_->start();
    else
      bar_->Thread->Pause[kPausePointerRest] = false;
  });
  // Monitors come and go, panels change the work areas: the bar finds its
  // place again.
  auto watch = [this](QScreen* screen) {
    // A change in either the full or the available geometry of any screen re-lays out the bar.
    connect(screen, &QScreen::geometryChanged, this, [this] { ScreensChanged(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { ScreensChanged(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  // A new screen is watched first and then laid out for.
  connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
    watch(screen);
    ScreensChanged();
  });
  // The relayout for a removed screen waits one event-loop turn, so the screen lists no longer
  // hold it.
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { QTimer::singleShot(0, this, [this] { ScreensChanged(); }); });
  // Create runs last, once every helper and callback it relies on is in place.
  Create();
}

void TNewsMonitor::ScreensChanged() {
  // Nothing moves before the first show, after closing, or while the bar is being dragged,
  // sliding, slid away or hidden by the screen saver.
  if (!shownOnce_ || closed_ || Dragging() || Sliding() || SlidHidden() || screenSaver_->Hidden()) return;
  Relayout();
}

TNewsMonitor::~TNewsMonitor() {
  // FormClose's own guard makes this a no-op after a normal close; the ticker pointer is cleared
  // because RenderNextLine(bar) skips a null Ticker.
  if (!closed_) FormClose();
  if (LightStr1) LightStr1->removeEventFilter(this);
  bar_->Ticker = nullptr;
}

platform::WindowHandle TNewsMonitor::Handle() const { return port_->Handle(); }

BarEdge TNewsMonitor::Edge() const { return bar_->Edge; }

const ColourSet* TNewsMonitor::Set() const {
  // An index outside the colour list gives null, which SkinLook and FixedSkin read as no skin.
  const int index = bar_->Slot().ColourSet;
  if (index < 0 || index >= ColourList().Count) return nullptr;
  return &ColourList()[index];
}

bool TNewsMonitor::SkinLook() const {
  const ColourSet* set = Set();
  return set && set->Style == 3;
}

bool TNewsMonitor::FixedSkin() const {
  const ColourSet* set = Set();
  // A skin whose picture cannot be read is shown in the simple look.
  return set && set->Style == 3 && set->SkinLayout >= kLayoutFix && !bar_->SkinPicture.isNull();
}

// Registers the bar, resets its headline lists, picks the definition and colour set, loads the
// settings, starts the scroll thread, clamps the stored sizes and then shows the bar; when
// QuitAllowed is set the bar is never shown.
void TNewsMonitor::Create() {
  AppState& st = app();
  TIPlist5& list = NewsList();
  BarSlot& slot = bar_->Slot();
  RegisterNewsMonitor(number_, this);
  // The lists outlive a closed bar of this number; a new bar starts afresh.
  barHeadlines(number_).Closing = false;
  barHeadlines(number_).ClearLines(-1);

  // The lists first: the upgrade offer and the colour backup (first bar of
  // a run), sponsored definitions to the front, plug-ins registered.
  RunBarStartDuties(number_);

  // 1. Glass mode needs desktop composition, which this desktop lacks.
  bar_->Glass = false;

  // 3. The definition shown; a re-created weather bar tidies the weather patrol first.
  const int shown = number_ == 0 ? list.CurrentIndex : slot.Definition;
  // A weather definition is tidied out of the weather patrol as if this bar did not exist yet.
  if (shown >= 0 && shown < list.Count && list[shown].Category == kCategoryWeather) {
    BarsView view = CurrentBarsView();
    view.exists[number_] = false;
    TidyWeatherPatrol(list, view);
  }
  // Bar 0 shows the list's CurrentIndex; a new extra bar chooses one.
  if (number_ != 0 && slot.Definition == -1) {
    slot.Definition = ChooseDefinitionForNewBar(list);
    if (slot.Definition >= 0 && slot.Definition < list.Count) list[slot.Definition].Patrol = 1;
  }

  // 4. Colour set (found again by name when the indexes moved), settings,
  // the screen saver program, the scroll thread.
  TIPlist6& colours = ColourList();
  // A colour set is looked up by name when the stored index is out of range or names another set;
  // when the name is not found the index is kept.
  if (!slot.ColourSetName.empty() &&
      (slot.ColourSet < 0 || slot.ColourSet >= colours.Count ||
       FieldText(colours[slot.ColourSet].Name) != slot.ColourSetName)) {
    const int found = colours.FindByName(slot.ColourSetName);
    if (found >= 0) slot.ColourSet = found;
  }
  // An index still out of range falls back to 0, or stays as it is when the list is empty.
  if (slot.ColourSet < 0 || slot.ColourSet >= colours.Count) slot.ColourSet = colours.Count > 0 ? 0 : slot.ColourSet;
  ApplyColourSet(*bar_);
  // QRect's two-point form is inclusive, so the exclusive FloatRight and FloatBottom are reduced
  // by one.
  setGeometry(QRect(QPoint(slot.FloatLeft, slot.FloatTop), QPoint(slot.FloatRight - 1, slot.FloatBottom - 1)));
  const BarLoadResult loaded = LoadBarSettings(number_, slot, Facts(), st);
  // A stored client height sets the floating bottom, except with a fixed-size skin, whose size
  // comes from its picture.
  if (loaded.clientHeight && !FixedSkin()) slot.FloatBottom = slot.FloatTop + *loaded.clientHeight;
  const std::string saver = platform::JoinPath(st.DataFolder, "NewsScreensaver.scr");
  if (platform::FileExists(saver))
    platform::CopyFileAtomically(saver, platform::JoinPath(platform::SystemFolder(), "NewsScreensaver.scr"));
  // The thread is started before the starting definition is chosen and before any layout.
  StartScrollThread(*bar_);
  const int starting = StartingDefinition(list, number_, slot, CurrentBarsView());

  // 5. Absurd stored sizes.
  const int a = LineFactor(slot.LineMode, SkinLook());
  // The line factor depends on the skin look, so stored sizes are clamped only after the colour
  // set is applied.
  ClampFloatRect(slot, a, FixedSkin());
  ClampDockSizes(slot, a);

  // 6. Hot keys, placement, the first patrol, drops; shown and laid out.
  if (number_ == 0) RegisterHotKeys(Handle(), Bar0HotKeys(settings()));
  TaskBarModeToEdge();
  ForgetFetchDates(list);
  setAcceptDrops(true);
  // With QuitAllowed set, the bar stays unshown and shownOnce_ stays false, so screen changes
  // never lay it out.
  if (st.QuitAllowed) return;
  Relayout();
  news_->ShowDefinition(starting);
  news_->ArmPatrol();
  if (THttpCheck* check = PageCheck()) check->DefinitionSets().DailyCheck(number_);
  show();
  shownOnce_ = true;
  // Laid out again once shown: a floating bar left on a monitor that is gone
  // comes back now.
  Relayout();
  WindowZorderSet();
  UpDateBarcl();
}

// The client size is taken as the whole window, since the window has no frame; a bar that is
// sliding or slid away counts as sliding.
BarWindowFacts TNewsMonitor::Facts() const {
  BarWindowFacts f;
  f.fixedSkin = FixedSkin();
  f.edge = bar_->Edge;
  const QRect g = geometry();
  f.left = g.x(), f.top = g.y(), f.width = g.width(), f.height = g.height();
  f.clientWidth = g.width(), f.clientHeight = g.height();
  f.sliding = slide_->Sliding() || slide_->Hidden();
  f.slideLeft = slide_->Home().x(), f.slideTop = slide_->Home().y();
  return f;
}

// ---- What other windows ask of the bar ------------------------------------------------

int TNewsMonitor::DefinitionIndex() const { return news_->DefinitionIndex(); }
// These calls forward to BarNews, which holds the definition and headline logic.
void TNewsMonitor::ShowDefinition(int index) { news_->ShowDefinition(index); }
void TNewsMonitor::SetHeadlines(std::vector<std::string> lines, std::vector<std::string> links) {
  news_->SetHeadlines(std::move(lines), std::move(links));
}
const std::vector<std::string>& TNewsMonitor::Links() const { return news_->Links(); }
void TNewsMonitor::NewsChange(int direction) { news_->NewsChange(direction); }
void TNewsMonitor::ParseDefinition(int index, bool background) { news_->ParseDefinition(index, background); }
int TNewsMonitor::ShownDefinition() const { return news_->ShownDefinition(); }
void TNewsMonitor::RecollectPatrolled() { news_->RecollectPatrolled(); }
void TNewsMonitor::FetchShownDefinition() { news_->FetchShownDefinition(); }
PatrolBar* TNewsMonitor::PatrolModel() const { return news_->PatrolModel(); }
void TNewsMonitor::RestartTicker() { news_->RestartTicker(); }

// Placement, stacking and the work-area reservation belong to BarDocking.
void TNewsMonitor::TaskBarModeToEdge() { docking_->ApplyPlacement(); }
void TNewsMonitor::UpDateBarcl() { docking_->Reapply(); }
void TNewsMonitor::Relayout(bool force) { layout_->Relayout(force); }
void TNewsMonitor::WindowZorderSet() { docking_->ApplyStacking(); }
void TNewsMonitor::ChoosePlacementItem(BarPlacement placement) { docking_->ChoosePlacement(placement); }
void TNewsMonitor::ChooseStacking(BarStacking stacking) { docking_->ChooseStacking(stacking); }
bool TNewsMonitor::ToggleAutoHide() { return autoHide_->Toggle(); }
void TNewsMonitor::ToggleOutline() { layout_->ToggleOutline(); }
void TNewsMonitor::SetLineMode(int lineMode) { layout_->SetLineMode(lineMode); }
void TNewsMonitor::SetAlpha(int alpha) { shape_->SetAlpha(alpha); }
void TNewsMonitor::ReapplyColourSet() { layout_->ReapplyColourSet(); }
bool TNewsMonitor::AutoHideOn() const { return autoHide_->On(); }
bool TNewsMonitor::AutoHidden() const { return autoHide_->Collapsed(); }
QRect TNewsMonitor::PlacedRect() const { return docking_->Placed(); }

// Hit tests and dragging belong to BarDrag.
int TNewsMonitor::HitTest(QPoint local) const { return drag_->HitTest(local); }
void TNewsMonitor::BeginDrag(int hit, QPoint global) { drag_->Begin(hit, global); }
void TNewsMonitor::ContinueDrag(QPoint global) { drag_->Continue(global); }
void TNewsMonitor::EndDrag(QPoint global) { drag_->End(global); }
bool TNewsMonitor::Dragging() const { return drag_->Dragging(); }

bool TNewsMonitor::Sliding() const { return slide_->Sliding(); }
bool TNewsMonitor::SlidHidden() const { return slide_->Hidden(); }
void TNewsMonitor::BeginSlide(bool outwards, QPoint away) { slide_->Begin(outwards, away); }
bool TNewsMonitor::SlideOneStep() { return slide_->Step(); }
void TNewsMonitor::FinishSlide() { slide_->Finish(); }

platform::WindowHandle TNewsMonitor::ViewerWindow() const { return viewer_->Window(); }

// ---- Pointer and keyboard ------------------------------------------------------------

void TNewsMonitor::SetInputHandler(std::unique_ptr<BarInputHandler> handler) { input_ = std::move(handler); }

void TNewsMonitor::SetHint(const QString& hint) {
  // An unchanged hint is not set again; it goes to the ticker too, because the ticker covers most
  // of the bar.
  if (hint == hint_) return;
  hint_ = hint;
  setToolTip(hint);
  LightStr1->setToolTip(hint);
}

void TNewsMonitor::SetPointerShape(Qt::CursorShape shape) {
  // The ticker covers most of the bar; both show the same pointer.
  if (cursor().shape() != shape) setCursor(shape);
  if (LightStr1->cursor().shape() != shape) LightStr1->setCursor(shape);
}

void TNewsMonitor::StartBrowserPause() {
  // Without a thread neither the pause nor its timer starts.
  if (!bar_->Thread) return;
  bar_->Thread->Pause[kPauseBrowser] = true;
  browserPauseTimer_->start();
}

void TNewsMonitor::PauseForRest() {
  // Held while the pointer rests on the bar; the rest timer lets go.
  if (bar_->Thread) bar_->Thread->Pause[kPausePointerRest] = true;
  restTimer_->start();
  if (input_) input_->RestRequested();
}

void TNewsMonitor::HotKey(int id) {
  // Bar 0's navigation keys.
  switch (id) {
    // Id 0 toggles front and back, 1 and 2 change the definition, 3 and 4 jump a headline forward
    // and back.
    case 0: docking_->ToggleFrontBack(); break;
    case 1: news_->NewsChange(1); break;
    case 2: news_->NewsChange(0); break;
    case 3: news_->JumpHeadline(true); break;
    case 4: news_->JumpHeadline(false); break;
    default: break;
  }
}

void TNewsMonitor::mousePressEvent(QMouseEvent* event) {
  // The frame's own business: a left press takes hold of the bar.
  if (event->button() == Qt::LeftButton)
    drag_->Begin(drag_->HitTest(event->position().toPoint()), event->globalPosition().toPoint());
  // Every press reaches the input handler, the left ones after the drag has begun.
  if (input_) input_->Pressed(*event);
}

void TNewsMonitor::mouseMoveEvent(QMouseEvent* event) {
  // While dragging, moves go only to the drag.
  if (drag_->Dragging()) {
    drag_->Continue(event->globalPosition().toPoint());
    return;
  }
  if (input_) input_->Moved(*event);
}

void TNewsMonitor::mouseReleaseEvent(QMouseEvent* event) {
  // Releases of other buttons reach neither the drag nor the input handler.
  if (event->button() != Qt::LeftButton) return;
  // Read before End is called, so the input handler learns whether this press actually moved the
  // bar.
  const bool dragged = drag_->Dragging() && drag_->Moved();
  if (drag_->Dragging()) drag_->End(event->globalPosition().toPoint());
  if (input_) input_->Released(*event, dragged);
}

void TNewsMonitor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (input_) input_->DoubleClicked(*event);
}

bool TNewsMonitor::eventFilter(QObject* watched, QEvent* event) {
  // Only the ticker's events are handled here; anything else goes to the base filter.
  if (watched != LightStr1) return QWidget::eventFilter(watched, event);
  // Presses on the ticker act on the bar as its frame would, in bar coordinates.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The position is mapped from the ticker into bar coordinates, so HitTest and the input
      // handler see the bar's layout.
      const QPointF local = LightStr1->mapTo(this, mouse->position().toPoint());
      QMouseEvent mapped(mouse->type(), local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                         mouse->modifiers(), mouse->pointingDevice());
      // The device remembers each press's time from the events made for it:
      // without the original's time a second press never makes a double click.
      mapped.setTimestamp(mouse->timestamp());
      QCoreApplication::sendEvent(this, &mapped);
      // Returning true keeps the ticker from handling the original event; other event types reach
      // it unchanged.
      return true;
    }
    default: return false;
  }
}

void TNewsMonitor::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // The auto-hide helper follows the pointer entering and leaving the bar.
  autoHide_->PointerEntered();
}

void TNewsMonitor::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  autoHide_->PointerLeft();
}

// ---- Window events --------------------------------------------------------------------

void TNewsMonitor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // BarLayout follows every resize and move of the window.
  layout_->Resized();
}

void TNewsMonitor::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  layout_->Moved();
}

void TNewsMonitor::paintEvent(QPaintEvent*) {
  // Nothing is painted without the outline setting.
  if (!bar_->Slot().Outline) return;
  // Bevel1: a raised outline around the ticker.
  QPainter p(this);
  // The rectangle is shrunk by one so the right and bottom lines land on the last pixels inside;
  // light on top and left with dark on bottom and right makes it look raised.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(QColor(255, 255, 255));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(QColor(64, 64, 64));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void TNewsMonitor::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that carry URLs are accepted.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TNewsMonitor::dropEvent(QDropEvent* event) {
  // WM_DROPFILES: the files go to the imports.
  std::vector<std::string> paths;
  // Non-local URLs are dropped; when no path is left DropFiles is not called, yet the drop is
  // still accepted.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  if (!paths.empty()) DropFiles(number_, paths);
  event->acceptProposedAction();
}

void TNewsMonitor::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// ---- Close ----------------------------------------------------------------------------------

void TNewsMonitor::CloseByUser() {
  // Unlike a plain close, a close by the user marks the bar hidden in the settings and asks for
  // the width and height to be worked out again.
  settings().NewsMonitorVisible[number_] = false;
  bar_->Slot().AutoWidthPending = true;
  bar_->Slot().AutoHeightPending = true;
  FormClose();
}

void TNewsMonitor::FormClose() {
  // closing_ stops calls made during the teardown from starting it again, and closed_ stops any
  // call after it.
  if (closed_ || closing_) return;
  closing_ = true;
  barHeadlines(number_).Closing = true;
  news_->RememberShownName();
  // A bar that dodged the pointer is saved where it belongs.
  if (input_) input_->Closing();
  layout_->Stop();
  autoHide_->Stop();
  viewer_->Stop();
  screenSaver_->Stop();
  browserPauseTimer_->stop();
  restTimer_->stop();
  // The settings are saved while the window still has its geometry, before the patrol is left and
  // the window hidden.
  SaveBarSettings(number_, bar_->Slot(), Facts(), settings().NewsMonitorAutoMove);
  news_->LeavePatrol();
  RegisterNewsMonitor(number_, nullptr);
  autoHideEdges().Release(number_);
  if (number_ == 0) UnregisterHotKeys(Handle(), kBar0HotKeyIds);
  // The show stops before the scroll thread is ended with a limit of 20000, and the frames are
  // freed only after both.
  LightStr1->StopShow();
  EndScrollThread(*bar_, 20000);
  bar_->Frames.clear();
  closed_ = true;
  // The reservation is applied once closed_ is true.
  docking_->ApplyReservation();
  hide();
  // The event loop deletes the window later; its destructor then skips FormClose because closed_
  // is set.
  deleteLater();
}

// ---- Messages ----------------------------------------------------------------------------------

namespace {

// Bars after `number` hear of the screen saver one after another.
void PassToNextBar(int number, uint32_t msg, WParam wParam, LParam lParam) {
  // Only the first existing bar after `number` is told; it calls this again from its own WndProc,
  // so the message walks the bars in order.
  for (int i = number + 1; i < kBarCount; ++i)
    if (TNewsMonitor* next = NewsMonitorOf(i)) {
      platform::PostMessage(next->Handle(), msg, wParam, lParam);
      return;
    }
}

}  // namespace

LResult TNewsMonitor::WndProc(uint32_t msg, WParam wParam, LParam lParam) {
  TIPlist5& list = NewsList();
  switch (msg) {
    // WM_HOTKEY returns 1; every other message returns 0.
    case platform::WM_HOTKEY: HotKey(static_cast<int>(wParam)); return 1;
    case to_bar::kNextDefinition: news_->NewsChange(1); return 0;
    case to_bar::kNoUpdate: platform::ShowMessage(SJ("更新された情報はありませんでした。")); return 0;
    case to_bar::kScreenSaverStart: screenSaver_->Started(false); return 0;
    case to_bar::kScreenSaverStartEach:
      // Each bar moves one line on; SetShowIndex ignores a step past the last line.
      LightStr1->SetShowIndex(LightStr1->ShowIndex() + 1);
      screenSaver_->Started(true);
      PassToNextBar(number_, msg, wParam, lParam);
      return 0;
    case to_bar::kScreenSaverEnd:
      screenSaver_->Ended(wParam);
      PassToNextBar(number_, msg, wParam, lParam);
      return 0;
    case to_bar::kDefinitionUpdateNow:
      if (THttpCheck* check = PageCheck())
        check->DefinitionSets().OnDailyMessage(number_);
      else
        list.CheckDate = Today();
      return 0;
    case to_bar::kHeadlineStarts: {
      const BarAttachments& attached = barAttachments();
      // Only a visible bar 0 reports, and only when a listener is attached.
      if (number_ != 0 || !isVisible() || !attached.headlineStarted) return 0;
      const int index = static_cast<int>(wParam);
      const std::vector<std::string>& lines = LightStr1->ShowStrings();
      if (index < 0 || index >= static_cast<int>(lines.size())) return 0;
      // The final field is true for the first headline of the list.
      attached.headlineStarted({number_, news_->DefinitionIndex(), index, lines[static_cast<size_t>(index)], index == 0});
      return 0;
    }
    case to_bar::kPointerRest: PauseForRest(); return 0;
    case to_bar::kNavigate:
      // lParam 2 shows the definition whose index is in wParam's low 16 bits; otherwise wParam 0
      // calls NewsChange(0) and any other value calls NewsChange(1).
      if (lParam == 2)
        news_->ShowDefinition(static_cast<int>(wParam & 0xFFFF));
      else
        news_->NewsChange(wParam == 0 ? 0 : 1);
      return 0;
    case to_bar::kKeywordFound:
      if (barAttachments().showFoundList) barAttachments().showFoundList(number_, lParam != 0);
      return 0;
    case to_bar::kAfterLayout:
      // The region mask is rebuilt and the bar repainted; wParam 1 also reapplies the docking.
      shape_->UpdateRegionMask();
      update();
      if (wParam == 1) UpDateBarcl();
      return 0;
    case to_bar::kViewerRequest: viewer_->Request(wParam, lParam); return 0;
    case to_bar::kRecollectAll: news_->RecollectPatrolled(); return 0;
    case to_bar::kRefreshAll:
      if (THttpCheck* check = PageCheck()) check->Patrol().RefreshAll();
      return 0;
    case to_bar::kMarkSeen: {
      // The index is taken from wParam's low 16 bits, and one outside the list is ignored.
      const int index = static_cast<int>(wParam & 0xFFFF);
      if (index >= 0 && index < list.Count) list[index].Seen = 1;
      return 0;
    }
    case to_bar::kViewerWindow: viewer_->RememberWindow(static_cast<platform::WindowHandle>(wParam)); return 0;
    // WM_CLOSE takes the same teardown as a close event.
    case platform::WM_CLOSE: FormClose(); return 0;
    default: return 0;
  }
}

}  // namespace lumetra
