/*
 * The monitor's window: a frameless tool window that shows the texts and controls of
 * DialUpMonitor's display and hands each button and check-box click back to the monitor, which
 * renders the result back into it. Its stacking mode, read from settings().DialUpMonitorZoder_,
 * picks the window flags. In the mode AutoVanish it also runs a 200 ms timer that shows the window
 * only while something keeps it. Its place is stored separately for the LAN and the dial-up
 * layout, and a context menu switches modes, starts the mail programs, sets the opacity and closes
 * it. DialUpMonitorPort makes the window on first need, attaches it to the monitor, and detaches
 * it before destroying it.
 */
#include "dialup/dial_up_window_ui.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/hotkey_table.h"
#include "core/main_window_calls.h"
#include "core/settings.h"
#include "core/subsystem_ports.h"
#include "platform/hotkeys.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::LParam;
using platform::LResult;
using platform::SjisToQString;
using platform::WParam;

namespace {

// A left press within 5 px of an edge sizes the window instead of moving it.
constexpr int kEdgeBand = 5;  // the band along the edges that sizes the window
// The gap in pixels that PlaceInCorner leaves to the work area's bottom-right corner.
constexpr int kCornerGap = 4;
// Both the object name and the key under which WindowSizeReadWrite stores the placements.
const char* const kComponent = "DialUpMonitor";

// The window's own captions are UTF-8 literals, while the monitor's display texts go through
// SjisToQString.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TDialUpMonitor::TDialUpMonitor(DialUpMonitor& monitor, DialUpWindowCalls calls)
    : monitor_(monitor),
      calls_(std::move(calls)),
      inf_(new QLabel(this)),
      inf2_(new QLabel(this)),
      inf3_(new QLabel(this)),
      connectButton_(new QPushButton(Text("接続"), this)),
      closeButton_(new QPushButton(Text("切断"), this)),
      checkBox1_(new QCheckBox(Text("自動切断"), this)),
      checkBox2_(new QCheckBox(Text("自動接続"), this)),
      marker_(new QWidget(this)),
      vanish_(new QTimer(this)) {
  setObjectName(kComponent);
  setWindowTitle(Text("メールモニター"));
  // ApplyMode later adds the stay-on-top or stay-on-bottom hint that the mode asks for.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  // show() then takes no focus, as DialUpView::ShowWindow requires.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Without tracking, mouseMoveEvent would fire only while a button is held, and the sizing
  // cursors could not follow the pointer.
  setMouseTracking(true);
  // The hotkeys are registered on this port's handle, and its handler routes WM_HOTKEY to HotKey.
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, WParam w, LParam l) { return WndProc(msg, w, l); }, this);

  // The texts take no pointer: the whole window drags.
  for (QLabel* label : {inf_, inf2_, inf3_}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::PlainText);
    // Lets the layout shrink a label below its text's width, so a long protocol line does not
    // widen the window.
    label->setMinimumWidth(1);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 4, 6, 4);
  column->setSpacing(1);
  column->addWidget(inf_);
  column->addWidget(inf2_);
  column->addWidget(inf3_);
  auto* row = new QHBoxLayout;
  row->addWidget(checkBox1_);
  row->addWidget(checkBox2_);
  row->addStretch();
  row->addWidget(connectButton_);
  row->addWidget(closeButton_);
  column->addLayout(row);
  // Clicking a button neither takes the focus nor makes it a default button.
  for (QPushButton* b : {connectButton_, closeButton_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
  }
  for (QCheckBox* c : {checkBox1_, checkBox2_}) c->setFocusPolicy(Qt::NoFocus);
  // The controls only forward to the monitor; Render later resets the boxes' checked states from
  // the monitor's display.
  connect(connectButton_, &QPushButton::clicked, this, [this] { monitor_.ConnectButtonClick(); });
  connect(closeButton_, &QPushButton::clicked, this, [this] { monitor_.CloseButtonClick(); });
  connect(checkBox1_, &QCheckBox::clicked, this, [this](bool on) { monitor_.CheckBox1Click(on); });
  connect(checkBox2_, &QCheckBox::clicked, this, [this](bool on) { monitor_.CheckBox2Click(on); });

  // An 8×8 white square in the bottom-right corner, shown by ApplyOpacity when the window is
  // nearly transparent.
  marker_->setFixedSize(8, 8);
  marker_->setAutoFillBackground(true);
  QPalette white = marker_->palette();
  white.setColor(QPalette::Window, Qt::white);
  marker_->setPalette(white);
  marker_->hide();

  // Started only in the mode AutoVanish while the window is wanted (ApplyMode, ShowWindow).
  vanish_->setInterval(200);
  connect(vanish_, &QTimer::timeout, this, [this] { VanishTick(); });

  // The default size, which the first PlaceInCorner in RestorePlacement uses.
  resize(320, 80);
  RestorePlacement();
  BuildMenu();
  ApplyMode();
  ApplyOpacity();
  RegisterHotKey();
  Render();
}

TDialUpMonitor::~TDialUpMonitor() {
  // The monitor outlives its window: it must not draw into one that is gone.
  if (monitor_.View() == this) monitor_.AttachView(nullptr);
  // Runs while port_ still exists, because members are destroyed only after the destructor's body;
  // the place is saved under the current layout's suffix.
  UnregisterHotKeys(Handle(), kDialUpMonitorHotKeyIds);
  SavePlacement();
}

platform::WindowHandle TDialUpMonitor::Handle() const { return port_->Handle(); }

MonitorMode TDialUpMonitor::Mode() const {
  // Stored values outside 0..4 fall back to AutoVanish; for example, 7 gives AutoVanish.
  const int stored = settings().DialUpMonitorZoder_;
  return stored >= 0 && stored <= 4 ? static_cast<MonitorMode>(stored) : MonitorMode::AutoVanish;
}

void TDialUpMonitor::SetMode(MonitorMode mode) {
  settings().DialUpMonitorZoder_ = static_cast<int>(mode);
  ApplyMode();
  // The menu is rebuilt so that its check mark moves to the new mode.
  BuildMenu();
}

void TDialUpMonitor::RegisterHotKey() {
  // Unregistering first lets this run again after the key settings change.
  UnregisterHotKeys(Handle(), kDialUpMonitorHotKeyIds);
  RegisterHotKeys(Handle(), DialUpMonitorHotKeys(settings()));
}

// ---- Placement ---------------------------------------------------------------------------

void TDialUpMonitor::PlaceInCorner() {
  // availableGeometry leaves out areas such as the taskbar.
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  placing_ = true;
  // QRect::right() is left + width − 1. With a work area spanning x 0..1919 and width 320, x =
  // 1919 − 320 − 4 + 1 = 1596, so the window covers 1596..1915 and 4 px stay free.
  move(work.right() - width() - kCornerGap + 1, work.bottom() - height() - kCornerGap + 1);
  placing_ = false;
}

void TDialUpMonitor::RestorePlacement() {
  // The LAN layout and the dial-up layout keep a place each.
  const std::string suffix = monitor_.LanMode() ? "PL" : "P";
  // p is filled with the corner place and the current size before the read (mode 0; SavePlacement
  // writes with mode 1).
  PlaceInCorner();
  WindowPlacement p{x(), y(), width(), height(), 0};
  WindowSizeReadWrite(0, kComponent, suffix, p);
  // A stored size smaller than 120×40 is raised; for example, 0×0 becomes 120×40.
  const QRect stored(p.Left, p.Top, std::max(p.Width, 120), std::max(p.Height, 40));
  bool onScreen = false;
  // The stored place is kept if it overlaps any screen's work area; otherwise, such as when that
  // screen is gone, the window goes back to the corner.
  for (QScreen* s : QGuiApplication::screens()) onScreen = onScreen || s->availableGeometry().intersects(stored);
  placing_ = true;
  if (onScreen) setGeometry(stored);
  placing_ = false;
  if (!onScreen) PlaceInCorner();
}

void TDialUpMonitor::SavePlacement() {
  WindowPlacement p{x(), y(), width(), height(), 0};
  WindowSizeReadWrite(1, kComponent, monitor_.LanMode() ? "PL" : "P", p);
}

void TDialUpMonitor::LanModeFound() {
  PlaceInCorner();
  // SavePlacement takes the suffix from monitor_.LanMode() at this moment, so the corner is stored
  // as the "PL" place once the monitor reports LAN mode.
  SavePlacement();
  Render();
}

// ---- Showing ------------------------------------------------------------------------------

bool TDialUpMonitor::IsShown() const { return Mode() == MonitorMode::AutoVanish ? wantShown_ : isVisible(); }

void TDialUpMonitor::ShowWindow() {
  // wantShown_ records the wish; in AutoVanish the vanish timer then decides visibility, so this
  // show() can be undone 200 ms later if nothing keeps it.
  wantShown_ = true;
  if (Mode() == MonitorMode::AutoVanish) vanish_->start();
  if (!isVisible()) show();
}

void TDialUpMonitor::RaiseAndBack() {
  // A hidden window is not brought out.
  if (!isVisible()) return;
  // Above the mail window for a moment, without taking the focus.
  raise();
}

void TDialUpMonitor::SendBack() {
  // In the other modes the window is left where it is.
  if (Mode() == MonitorMode::AutoHide) lower();
  if (Mode() == MonitorMode::AutoVanish && !monitor_.KeepShown()) hide();
}

void TDialUpMonitor::HotKey() {
  // In AutoHide the key alternates: a visible, inactive window is raised and activated, and
  // otherwise it is lowered. In AutoVanish it toggles visibility. Every other mode just shows and
  // raises.
  const MonitorMode mode = Mode();
  if (mode == MonitorMode::AutoHide) {
    // Front and back in turn.
    if (isVisible() && !isActiveWindow()) {
      raise();
      activateWindow();
    } else {
      lower();
    }
    // Covers a hidden window, which the else branch above only lowered.
    if (!isVisible()) ShowWindow();
    return;
  }
  if (mode == MonitorMode::AutoVanish) {
    if (isVisible()) {
      // wantShown_ stays set here, so VanishTick may show the window again when the pointer enters
      // it or a countdown runs.
      hide();
    } else {
      ShowWindow();
      raise();
    }
    return;
  }
  ShowWindow();
  raise();
}

void TDialUpMonitor::CloseByMenu() {
  // Unlike the hotkey's hide, this clears the wish and stops the timer, so VanishTick does not
  // bring the window back.
  wantShown_ = false;
  vanish_->stop();
  settings().DialUpMonitorVisible_2 = false;
  DisableBars(-1);
  hide();
  PostAppButton(0, -1);
}

void TDialUpMonitor::VanishTick() {
  // The timer stops itself once the mode has changed or the window is no longer wanted.
  if (Mode() != MonitorMode::AutoVanish || !wantShown_) {
    vanish_->stop();
    return;
  }
  const bool inside = frameGeometry().contains(QCursor::pos());
  const bool held = QGuiApplication::mouseButtons() != Qt::NoButton;
  // A countdown in the monitor, a held mouse button, a menu just closed, or a drag keeps the
  // window in view as well as the pointer over it.
  const bool shouldShow = inside || monitor_.KeepShown() || held || menuJustUsed_ || dragging_;
  // The menu flag is cleared only once the pointer is outside, so after a menu closes the window
  // stays until the pointer leaves.
  if (!inside) menuJustUsed_ = false;
  if (shouldShow && !isVisible()) show();
  if (!shouldShow && isVisible()) hide();
}

void TDialUpMonitor::ApplyMode() {
  const bool wasVisible = isVisible();
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
  if (Mode() == MonitorMode::OnTop) flags |= Qt::WindowStaysOnTopHint;
  if (Mode() == MonitorMode::OnBottom) flags |= Qt::WindowStaysOnBottomHint;
  // setWindowFlags hides a visible widget, so it is called only on a real change and the window is
  // shown again afterwards.
  if (windowFlags() != flags) {
    setWindowFlags(flags);
    if (wasVisible) show();
  }
  if (Mode() == MonitorMode::AutoVanish && wantShown_)
    vanish_->start();
  else
    vanish_->stop();
  // In AutoHide the window keeps behind other windows after each mode change.
  if (Mode() == MonitorMode::AutoHide && isVisible()) lower();
}

void TDialUpMonitor::ApplyOpacity() {
  // The opacity never drops below 10/255: 0 gives about 0.04, 128 gives about 0.50, and only 255
  // gives 1.0; the marker appears at 10 or less.
  const int alpha = std::clamp(settings().DialAlpha, 0, 255);
  // Nearly see-through: a white mark shows where the window is.
  setWindowOpacity(alpha < 255 ? std::max(alpha, 10) / 255.0 : 1.0);
  marker_->setVisible(alpha <= 10);
  // The marker sits 2 px from the right and bottom edges; resizeEvent moves it again.
  marker_->move(width() - marker_->width() - 2, height() - marker_->height() - 2);
}

void TDialUpMonitor::Render() {
  const DialUpDisplay& d = monitor_.Display();
  inf_->setText(SjisToQString(d.inf));
  inf2_->setText(SjisToQString(d.inf2));
  inf3_->setText(SjisToQString(d.inf3));
  connectButton_->setVisible(d.buttonsVisible);
  // The close button needs both flags; closeButtonVisible is false in LAN mode.
  closeButton_->setVisible(d.buttonsVisible && d.closeButtonVisible);
  connectButton_->setEnabled(d.connectEnabled);
  closeButton_->setEnabled(d.closeEnabled);
  checkBox1_->setVisible(d.autoCloseVisible);
  // setChecked does not emit clicked, so rendering does not call back into the monitor.
  checkBox1_->setChecked(d.autoCloseChecked);
  checkBox2_->setVisible(d.autoDialVisible);
  checkBox2_->setChecked(d.autoDialChecked);
  checkBox2_->setText(SjisToQString(d.autoDialCaption));
  // A countdown keeps the window of the mode "自動的に消える" in view.
  if (Mode() == MonitorMode::AutoVanish && wantShown_ && monitor_.KeepShown() && !isVisible()) show();
}

int TDialUpMonitor::TextPixelWidth(const std::string& text) const {
  // Measured with inf3_'s font, since the protocol trail is shown in that label.
  return QFontMetrics(inf3_->font()).horizontalAdvance(SjisToQString(text));
}

// ---- Menu ---------------------------------------------------------------------------------

void TDialUpMonitor::BuildMenu() {
  // The menu is rebuilt on each use, so the mail programs' entries and the mode's check mark are
  // current.
  delete menu_;
  menu_ = new QMenu(this);
  // Lets VanishTick keep the window while the pointer is still over it after the menu closes.
  connect(menu_, &QMenu::aboutToHide, this, [this] { menuJustUsed_ = true; });
  // An action group is exclusive by default, so exactly one mode is checked.
  auto* modes = new QActionGroup(menu_);
  const std::pair<const char*, MonitorMode> items[] = {{"常に手前", MonitorMode::OnTop},
                                                       {"常に奥", MonitorMode::OnBottom},
                                                       {"通常", MonitorMode::Normal},
                                                       {"自動的に隠す", MonitorMode::AutoHide},
                                                       {"自動的に消える", MonitorMode::AutoVanish}};
  for (const auto& [caption, mode] : items) {
    QAction* a = menu_->addAction(Text(caption));
    a->setCheckable(true);
    a->setChecked(Mode() == mode);
    modes->addAction(a);
    const MonitorMode m = mode;
    // SetMode deletes menu_, which owns this action; deferring the call lets the triggered signal
    // finish before the menu goes.
    connect(a, &QAction::triggered, this, [this, m] { QTimer::singleShot(0, this, [this, m] { SetMode(m); }); });
  }
  menu_->addSeparator();
  const Settings& s = settings();
  // Mailer 2 is listed above mailer 1; an entry is hidden when its program is empty and gets a
  // default caption when its title is empty.
  for (int mailer : {2, 1}) {
    const std::string& program = mailer == 1 ? s.Mailer : s.Mailer2;
    const std::string& title = mailer == 1 ? s.Mailer1Title : s.Mailer2Title;
    QAction* a = menu_->addAction(title.empty() ? Text(mailer == 1 ? "メーラー１起動" : "メーラー２起動")
                                                : SjisToQString(title));
    a->setVisible(!program.empty());
    connect(a, &QAction::triggered, this, [this, mailer] {
      if (calls_.startMailer) calls_.startMailer(mailer);
    });
  }
  connect(menu_->addAction(Text("メールチェック")), &QAction::triggered, this, [this] {
    if (calls_.checkMail) calls_.checkMail();
  });
  connect(menu_->addAction(Text("透明度")), &QAction::triggered, this, [this] {
    bool ok = false;
    // Offers 0..255 in steps of 5, starting at the current value; cancelling changes nothing, and
    // OptionsReadWrite(1) stores a new value.
    const int alpha = QInputDialog::getInt(this, Text("透明度"), Text("不透明度 (0-255)"), settings().DialAlpha, 0, 255, 5, &ok);
    if (!ok) return;
    settings().DialAlpha = alpha;
    ApplyOpacity();
    OptionsReadWrite(1);
  });
  connect(menu_->addAction(Text("サーバーチェック")), &QAction::triggered, this, [this] {
    if (calls_.serverCheck) calls_.serverCheck();
  });
  menu_->addSeparator();
  connect(menu_->addAction(Text("閉じる")), &QAction::triggered, this, [this] { CloseByMenu(); });
}

void TDialUpMonitor::contextMenuEvent(QContextMenuEvent* event) {
  BuildMenu();  // the mail programs may have changed
  // popup returns at once; the chosen action runs through its own connection.
  menu_->popup(event->globalPos());
}

// ---- Dragging and sizing ----------------------------------------------------------------------

Qt::Edges TDialUpMonitor::EdgesAt(const QPoint& p) const {
  // With a width of 320, x < 5 is the left edge and x ≥ 315 the right; in a corner two edges
  // combine.
  Qt::Edges edges;
  if (p.x() < kEdgeBand) edges |= Qt::LeftEdge;
  if (p.x() >= width() - kEdgeBand) edges |= Qt::RightEdge;
  if (p.y() < kEdgeBand) edges |= Qt::TopEdge;
  if (p.y() >= height() - kEdgeBand) edges |= Qt::BottomEdge;
  return edges;
}

void TDialUpMonitor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  // No edge under the press means the drag moves the window.
  sizing_ = EdgesAt(event->position().toPoint());
  dragStart_ = event->globalPosition().toPoint();
  startGeometry_ = geometry();
}

void TDialUpMonitor::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    const Qt::Edges e = EdgesAt(event->position().toPoint());
    // A top-left or bottom-right corner gets the falling diagonal cursor, and the other two
    // corners get the rising one.
    const bool diagonal = (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
    if (diagonal)
      setCursor((e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge)) ? Qt::SizeFDiagCursor
                                                                                              : Qt::SizeBDiagCursor);
    else if (e & (Qt::LeftEdge | Qt::RightEdge))
      setCursor(Qt::SizeHorCursor);
    else if (e & (Qt::TopEdge | Qt::BottomEdge))
      setCursor(Qt::SizeVerCursor);
    else
      unsetCursor();
    return;
  }
  // Every move is applied to the geometry at the press, not the last one, so small steps do not
  // add up.
  const QPoint delta = event->globalPosition().toPoint() - dragStart_;
  QRect g = startGeometry_;
  if (!sizing_) {
    g.translate(delta);
  } else {
    // The clamps keep at least 61×31 px. For example, with a left edge at 100 and a right edge at
    // 419, dragging the left edge +300 stops it at 359.
    if (sizing_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + delta.x(), g.right() - 60));
    if (sizing_ & Qt::RightEdge) g.setRight(std::max(g.right() + delta.x(), g.left() + 60));
    if (sizing_ & Qt::TopEdge) g.setTop(std::min(g.top() + delta.y(), g.bottom() - 30));
    if (sizing_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + delta.y(), g.top() + 30));
  }
  setGeometry(g);
}

void TDialUpMonitor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    // The place is stored at the end of each move or resize.
    SavePlacement();
  }
  QWidget::mouseReleaseEvent(event);
}

void TDialUpMonitor::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click with the left button starts a mail check.
  if (event->button() == Qt::LeftButton && calls_.checkMail) calls_.checkMail();
}

void TDialUpMonitor::moveEvent(QMoveEvent* event) { QWidget::moveEvent(event); }

void TDialUpMonitor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  marker_->move(width() - marker_->width() - 2, height() - marker_->height() - 2);
}

void TDialUpMonitor::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // A thin frame: the window has no border of its own.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

LResult TDialUpMonitor::WndProc(uint32_t msg, WParam, LParam) {
  // Only WM_HOTKEY is handled and answered with 1; every other message returns 0.
  if (msg == platform::WM_HOTKEY) {
    HotKey();
    return 1;
  }
  return 0;
}

// ---- The port ---------------------------------------------------------------------------------

namespace {

// Owns the window and makes it only when the port or the monitor first asks for it.
class DialUpMonitorPort final : public DialUpPort {
 public:
  DialUpMonitorPort(DialUpMonitor& monitor, DialUpWindowCalls calls) : monitor_(monitor), calls_(std::move(calls)) {
    // The monitor's EnsureView can make the window through this; CloseWindow clears the factory,
    // so it does not outlive the port.
    monitor_.SetViewFactory([this]() -> DialUpView* { return &Make(); });
  }
  ~DialUpMonitorPort() override { CloseWindow(); }
  bool Available() const override { return true; }
  platform::WindowHandle Window() const override { return window_ ? window_->Handle() : 0; }
  bool Visible() const override { return window_ && window_->isVisible(); }
  // Returns the raw stored value, unlike Mode(), which maps out-of-range values to AutoVanish.
  int StackingMode() const override { return settings().DialUpMonitorZoder_; }
  void ShowMonitor() override {
    // The setting records that the user wants the monitor; a visible window is only raised.
    settings().DialUpMonitorVisible_2 = true;
    TDialUpMonitor& w = Make();
    if (w.isVisible())
      w.raise();
    else
      w.ShowWindow();
  }
  void RaiseAndBack() override {
    if (window_) window_->RaiseAndBack();
  }
  void SetEnabled(bool enabled) override {
    if (window_) window_->setEnabled(enabled);
  }
  void CloseWindow() override {
    // The factory is cleared first so nothing remakes the window while it is being detached; once
    // detached, the window's destructor finds View() no longer pointing to it.
    monitor_.SetViewFactory({});
    monitor_.AttachView(nullptr);
    window_.reset();
  }

 private:
  TDialUpMonitor& Make() {
    if (!window_) {
      // AttachView renders at once, so a new window shows the monitor's current state.
      window_ = std::make_unique<TDialUpMonitor>(monitor_, calls_);
      monitor_.AttachView(window_.get());
    }
    return *window_;
  }
  DialUpMonitor& monitor_;
  DialUpWindowCalls calls_;
  std::unique_ptr<TDialUpMonitor> window_;
};

}  // namespace

// The caller owns the port; destroying it closes the window and detaches it from the monitor.
std::unique_ptr<DialUpPort> MakeDialUpPort(DialUpMonitor& monitor, DialUpWindowCalls calls) {
  return std::make_unique<DialUpMonitorPort>(monitor, std::move(calls));
}

}  // namespace lumetra
