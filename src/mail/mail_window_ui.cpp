/*
 * The mail check window and the port through which the rest of the program reaches it. The window
 * owns a MailChecker, hands it hooks (its own, then those of every registered filler) and receives
 * finished texts through ShowResult, which fills a read-only fixed-pitch text, sizes and places
 * the window at the screen's bottom right and may start a close countdown. User actions (close
 * box, Escape, the mailer button, the spam button, clicks on spam marks) and automatic closes
 * rewrite the mail list's NewState and DeleteMark values. MailWindowPort creates the window on
 * first use, forwards calls to its checker and destroys it on CloseWindow.
 */
#include "mail/mail_window_ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include "core/app_state.h"
#include "core/browser_launcher.h"
#include "core/main_window_calls.h"
#include "core/settings.h"
#include "core/small_dialogs.h"
#include "mail/mail_files.h"
#include "mail/spam_list_edit_form_ui.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "platform/window_ui.h"
#include "voice/event_sounds.h"

namespace lumetra {

using platform::SjisToQString;

namespace {

// Fillers registered through AddMailHookFiller; each new window runs all of them on its hooks
// before handing the hooks to its checker.
std::vector<MailHookFiller>& Fillers() {
  static std::vector<MailHookFiller> fillers;
  return fillers;
}
// Cleared only by the destructor of the same window; lets AddMailHookFiller reach a window that
// already exists.
TMailCheck* g_window = nullptr;  // the one mail window, while it exists

QFont MailFont() {
  // Byte widths line up only in a font whose full-width characters are
  // exactly two half-width ones: a chosen face that is not fixed-pitch gives
  // way to one that is, in the chosen size.
  const Settings& s = settings();
  QFont font(SjisToQString(s.MailFontName));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // The size is held to 6..72 points whatever the setting holds.
  font.setPointSize(std::clamp(s.MailFontSize, 6, 72));
  // The fallback applies only when the font resolved from the chosen face is not fixed-pitch.
  if (!QFontInfo(font).fixedPitch()) font.setFamily(QStringLiteral("Noto Sans Mono CJK JP"));
  return font;
}

// Settings hold colours with red in the low byte: 0x0000FF gives red, 0xFF0000 blue.
QColor ColourOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

// A masked line prompt preset with the current password; the result is whatever AskLine returns.
std::optional<std::string> AskPasswordAgain(const std::string& current) {
  LineInputRequest request;
  request.caption = SJ("パスワードの再設定");
  request.text = current;
  request.kind = LineInputKind::Masked;
  request.passwordCharacter = '*';
  return AskLine(request);
}

TMailCheck::TMailCheck()
    : checker_(std::make_unique<MailChecker>(this)),
      text_(new QPlainTextEdit(this)),
      button1_(new QPushButton(SjisToQString(SJ("メーラー起動")), this)),
      spamButton_(new QPushButton(SjisToQString(SJ("スパム削除")), this)),
      timer5_(new QTimer(this)) {
  setObjectName("MailCheck");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  setWindowTitle(platform::kApplicationTitle);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setFont(MailFont());
  text_->viewport()->installEventFilter(this);
  spamButton_->hide();
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(spamButton_, &QPushButton::clicked, this, [this] { SpamDeleteGoButtonClick(); });
  timer5_->setInterval(100);
  connect(timer5_, &QTimer::timeout, this, [this] { Timer5Timer(); });

  // The window's hooks are built first, fillers may then replace or add to them, and the finished
  // set is handed over; the checker is started only after the hooks and g_window are in place.
  MailHooks hooks;
  hooks.showResult = [this](const MailResultDisplay& d) { ShowResult(d); };
  hooks.windowVisible = [this] { return isVisible(); };
  hooks.askPassword = [](const std::string& current) { return AskPasswordAgain(current); };
  hooks.textOptions = [this] { return TextOptions(); };
  hooks.playSound = [](int index, bool fallbackBeep) { PlayEventSound(index, fallbackBeep); };
  for (const MailHookFiller& fill : Fillers()) fill(hooks);
  checker_->SetHooks(std::move(hooks));
  g_window = this;
  checker_->Start();
}

TMailCheck::~TMailCheck() {
  if (g_window == this) g_window = nullptr;
  checker_->Stop();
}

void AddMailHookFiller(MailHookFiller filler) {
  // A filler added while a window exists is applied to its live hooks at once, and is also kept
  // for windows made later.
  if (g_window) filler(g_window->Checker().Hooks());
  Fillers().push_back(std::move(filler));
}

void ClearMailHookFillers() { Fillers().clear(); }

// Only the character width and the screen width are measured; the other options keep their
// defaults, so keepWaiting is false and the length options are 0 (widest value).
MailTextOptions TMailCheck::TextOptions() const {
  MailTextOptions o;
  o.charWidth = std::max(1, QFontMetrics(MailFont()).horizontalAdvance(QLatin1Char('A')));
  if (QScreen* screen = QGuiApplication::primaryScreen()) o.screenWidth = screen->availableGeometry().width();
  return o;
}

bool TMailCheck::SpamButtonVisible() const { return !spamButton_->isHidden(); }

void TMailCheck::ShowResult(const MailResultDisplay& display) {
  const Settings& s = settings();
  // A running countdown is stopped first so an old deadline cannot close the new text.
  StopCountdown();
  lines_ = display.lines;
  mailerToLaunch_ = display.mailerToLaunch;
  QString text;
  for (size_t i = 0; i < lines_.size(); ++i) text += (i ? "\n" : "") + SjisToQString(lines_[i]);
  text_->setPlainText(text);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Base, ColourOf(s.BackColor));
  palette.setColor(QPalette::Text, Qt::white);
  text_->setPalette(palette);
  setPalette(palette);
  spamButton_->setVisible(display.spamShown);
  text_->setFont(MailFont());
  Layout();
  platform::SetWindowAlpha(this, s.MailAlpha, 0, false, nullptr, ColourOf(s.BackColor));

  const bool automatic = !display.manual;
  // Automatic check with the close timer on and a close time of 0: the text is laid out, but the
  // window is neither shown nor closed, so the records keep the states the text gave them.
  if (automatic && s.MailCheckCloseTimerGo && s.MailCheckCloseTime == 0) return;
  // CloseWindow(false) keeps them waiting by turning state 2 back into 3.
  if (!app().PopUpMode) {
    // Prepared but not shown: the mails stay waiting to be shown.
    CloseWindow(false);
    return;
  }
  // Either way the window is shown; focus then goes to the spam button when it is visible,
  // otherwise to the mailer button.
  if (s.PopUpForcusChange) {
    show();
    platform::ForceForeground(this);
  } else {
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    raise();
  }
  (spamButton_->isVisible() ? spamButton_ : button1_)->setFocus();
  if (automatic && s.MailCheckCloseTimerGo) {
    // The countdown counts 100 ms ticks, so 5 seconds gives 50; calling Timer5Timer at once puts
    // the seconds in the title without waiting for the first tick.
    countdown_ = s.MailCheckCloseTime * 10;
    timer5_->start();
    Timer5Timer();
  }
  Timer2Check();
}

void TMailCheck::Layout() {
  const QFontMetrics metrics(text_->font());
  int widest = 0;
  for (const std::string& line : lines_) widest = std::max(widest, metrics.horizontalAdvance(SjisToQString(line)));
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
  const QSize button = button1_->sizeHint();
  // Width is the widest line in pixels plus 16 and the document margins; height is the lines (at
  // least one) plus margins, but never less than a button plus 8.
  int width = widest + 16 + 2 * static_cast<int>(text_->document()->documentMargin());
  int height = std::max(metrics.lineSpacing() * static_cast<int>(std::max<size_t>(1, lines_.size())) +
                            2 * static_cast<int>(text_->document()->documentMargin()),
                        button.height() + 8);
  bool scroll = false;
  // Text taller than the screen less 116 px is cut to that height and scrolls; the window widens
  // by the scroll bar plus 8.
  if (height > screen.height() - 116) {
    height = screen.height() - 116;
    scroll = true;
    width += 8 + text_->verticalScrollBar()->sizeHint().width();
  }
  // The upper bound is raised to at least the lower one, as std::clamp requires, so the window is
  // never narrower than two buttons plus 16.
  width = std::clamp(width, button.width() * 2 + 16, std::max(button.width() * 2 + 16, screen.width() - 24));
  text_->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  text_->setGeometry(4, 4, width - 8, height);
  const int clientHeight = height + 4 + button.height() + 8;
  const int inset = scroll ? 16 : 8;
  // Buttons sit under the text at the right, the spam button 4 px left of the mailer button; the
  // inset grows when a scroll bar is shown.
  button1_->setGeometry(width - inset - button.width(), height + 8, button.width(), button.height());
  spamButton_->setGeometry(width - inset - button.width() * 2 - 4, height + 8, button.width(), button.height());
  setFixedSize(width, clientHeight);
  // Bottom-right corner of the available area, 4 px from the right edge and 28 px from the bottom.
  move(screen.right() - width - 4, screen.bottom() - clientHeight - 4 - 24);
}

void TMailCheck::Timer5Timer() {
  if (countdown_ <= 0) {
    StopCountdown();
    CloseWindow(false);
    return;
  }
  // The title shows seconds rounded up: countdown 50 or 41 shows 5, 40 shows 4; reaching 0 closes,
  // so 50 ticks close the window about 5 s after it appeared.
  setWindowTitle(QString::fromUtf8(platform::kApplicationTitle) +
                 SjisToQString(SJ(" 閉じるまで後 ") + std::to_string((countdown_ + 9) / 10) + SJ("秒")));
  --countdown_;
}

void TMailCheck::StopCountdown() {
  timer5_->stop();
  setWindowTitle(platform::kApplicationTitle);
}

void TMailCheck::CloseWindow(bool byUser) {
  // closing_ makes any call that arrives while a close is in progress return at once.
  if (closing_) return;
  closing_ = true;
  StopCountdown();
  TMaillist& mails = MailList();
  for (int i = 0; i < mails.Count; ++i) {
    MailRecord& r = mails.Item(i);
    // The user's acknowledgement: every state above 1 becomes 0. Otherwise only state 2 becomes 3,
    // so shown but unacknowledged mails wait again while states 3 and 4 stay.
    if (byUser) {
      if (r.NewState > 1) r.NewState = 0;
    } else if (r.NewState == 2) {
      r.NewState = 3;
    }
  }
  DisableBars(3);
  hide();
  // With lines_ empty, ToggleMarkOnLine has nothing to act on until the next result.
  lines_.clear();
  PostAppButton(0, -1);
  Timer2Check();
  closing_ = false;
}

void TMailCheck::closeEvent(QCloseEvent* event) {
  // The close box is the user's acknowledgement; the window itself stays.
  event->ignore();
  // While the application is shutting down, the close is not taken as an acknowledgement.
  if (!QCoreApplication::closingDown()) CloseWindow(true);
}

void TMailCheck::changeEvent(QEvent* event) {
  // Minimizing is undone and counts as closing without acknowledgement.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    CloseWindow(false);
  }
  QWidget::changeEvent(event);
}

void TMailCheck::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Escape acknowledges like the close box; Return, Enter and Space are consumed here and do
    // nothing.
    case Qt::Key_Escape: CloseWindow(true); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return;
    // The scroll bar still works when its policy keeps it hidden.
    case Qt::Key_PageUp: text_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: text_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    default: QWidget::keyPressEvent(event);
  }
}

bool TMailCheck::eventFilter(QObject* watched, QEvent* event) {
  // A left release over the text toggles the spam mark of the line under the pointer; the event is
  // not consumed.
  if (watched == text_->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const QTextCursor cursor = text_->cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint());
    ToggleMarkOnLine(cursor.blockNumber());
  }
  if (watched == text_->viewport() && event->type() == QEvent::Wheel) {
    // Each 120-unit wheel step scrolls two lines, and smaller deltas round to 0; the event is
    // consumed, so the text's own wheel scrolling never runs.
    const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->value() - notches * 2);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TMailCheck::ToggleMarkOnLine(int line) {
  if (!SpamButtonVisible() || line < 2 || line >= static_cast<int>(lines_.size())) return;
  std::string& text = lines_[static_cast<size_t>(line)];
  const std::string kept = SJ("○"), marked = SJ("×");
  const size_t keptAt = text.find(kept), markedAt = text.find(marked);
  if (keptAt == std::string::npos && markedAt == std::string::npos) return;
  // The first digits of a row are the record number its prefix wrote (list index plus 1); heading
  // and frame lines carry no mark and were turned away above.
  const size_t digits = text.find_first_of("0123456789");
  if (digits == std::string::npos) return;
  const int number = std::atoi(text.c_str() + digits);
  if (number < 1 || number > MailList().Count) return;
  MailRecord& r = MailList().Item(number - 1);
  if (r.SpamVerdict != 1) return;
  // DeleteMark 3 shows ○ and spares the mail in SpamDeleteGoButtonClick; toggling again gives 0
  // and ×. Example: a row whose prefix shows × and 12 sets record 11 to 3 and shows ○.
  r.DeleteMark = r.DeleteMark == 3 ? 0 : 3;
  // The mark that was not found is npos, so the smaller position is the one present.
  const size_t at = std::min(keptAt, markedAt);
  text.replace(at, kept.size(), r.DeleteMark == 3 ? kept : marked);
  // Only this line's block in the document is replaced; the rest of the text is left as it is.
  QTextBlock block = text_->document()->findBlockByNumber(line);
  QTextCursor cursor(block);
  cursor.select(QTextCursor::LineUnderCursor);
  cursor.insertText(SjisToQString(text));
}

void TMailCheck::SpamDeleteGoButtonClick() {
  TMaillist& mails = MailList();
  for (int i = 0; i < mails.Count; ++i) {
    MailRecord& r = mails.Item(i);
    // Spam not spared (DeleteMark 0) gets DeleteMark 1 and state 4; for the other records state 2
    // goes back to 1 and 4 to 3, so they show again after the check started below.
    if (r.SpamVerdict == 1 && r.DeleteMark == 0) {
      r.DeleteMark = 1;
      r.NewState = 4;
    } else if (r.NewState == 2) {
      r.NewState = 1;
    } else if (r.NewState == 4) {
      r.NewState = 3;
    }
  }
  spamButton_->hide();
  StopCountdown();
  hide();
  checker_->CheckMailNow(false);
}

void TMailCheck::Button1Click() {
  const Settings& s = settings();
  // No bit set launches the first mail program; bit 2 runs Mailer2 and bit 1 Mailer, both when
  // both are set; the press then acknowledges the mails.
  if (mailerToLaunch_ == 0) mailerToLaunch_ = 1;
  if (mailerToLaunch_ & 2) StartMailProgram(s.Mailer2);
  if (mailerToLaunch_ & 1) StartMailProgram(s.Mailer);
  mailerToLaunch_ = 0;
  CloseWindow(true);
}

void TMailCheck::contextMenuEvent(QContextMenuEvent* event) {
  // The countdown stops so the window cannot close while the menu is open, and it is not restarted
  // afterwards.
  StopCountdown();
  QMenu menu(this);
  QAction* opacity = menu.addAction(SjisToQString(SJ("透明度")));
  opacity->setEnabled(static_cast<bool>(smallDialogs().opacity));
  QAction* addSpam = menu.addAction(SjisToQString(SJ("スパムリストへ追加")));
  menu.addSeparator();
  QAction* close = menu.addAction(SjisToQString(SJ("閉じる")));
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == opacity) {
    AskOpacity(this, settings().MailAlpha, settings().BackColor);
  } else if (chosen == addSpam) {
    OpenSpamListEditor(false, this, SJ("From"));
  } else if (chosen == close) {
    CloseWindow(true);
  }
}

void TMailCheck::MailStrSetMain(int mode) {
  // Options come from the hook, which the constructor points at TextOptions unless a filler
  // replaced it.
  MailText text;
  ::lumetra::MailStrSetMain(text, mode, checker_->Hooks().textOptions ? checker_->Hooks().textOptions() : TextOptions());
  // Shown on request: the user acknowledges or not, as after a manual check.
  MailResultDisplay display;
  display.lines = std::move(text.lines);
  display.spamShown = text.spamShown;
  display.mailerToLaunch = text.mailerToLaunch;
  // manual skips the close countdown and the zero-close-time exit in ShowResult; an empty text
  // shows nothing at all.
  display.manual = true;
  if (display.lines.empty()) return;
  ShowResult(display);
  raise();
}

// ---- The port -----------------------------------------------------------------

namespace {

// Owns the window and creates it on first use by any call that needs it; queries give false or
// empty while no window exists.
class MailWindowPort final : public MailPort {
 public:
  // Resetting window_ runs the window's destructor, which stops its checker.
  ~MailWindowPort() override { window_.reset(); }
  bool Available() const override { return true; }
  bool WindowExists() const override { return window_ != nullptr; }
  bool WindowVisible() const override { return window_ && window_->isVisible(); }
  bool CheckRunning() const override { return window_ && window_->Checker().CheckRunning(); }
  bool CheckStartedByUser() const override { return window_ && window_->Checker().ManualCheck(); }
  bool WindowsPopUp() const override { return WindowVisible(); }
  // True when any visible record is in state 3 or 4.
  bool AnyUnreadNewMail() const override {
    TMaillist& mails = MailList();
    for (int i = 0; i < mails.Count; ++i)
      if (!mails.Item(i).Hidden && (mails.Item(i).NewState == 3 || mails.Item(i).NewState == 4)) return true;
    return false;
  }
  std::string CheckingAccountName() const override { return Field(&MailAccount::DisplayName); }
  std::string CheckingAccountServer() const override { return Field(&MailAccount::Server); }
  // Creates the window, and so starts its checker, when it does not exist yet.
  void ShowNewMails() override { Window().MailStrSetMain(1); }
  void ShowMailList() override { Window().MailStrSetMain(3); }
  void StartCheck() override { Window().Checker().CheckMailNow(true); }
  void OpenSpamList(bool exceptions) override { OpenSpamListEditor(exceptions, nullptr, {}); }
  void CreateWindow() override { Window(); }
  void CloseWindow() override {
    // The window is closed without acknowledgement before it is destroyed, so state 2 returns to
    // 3.
    if (window_) window_->CloseWindow(false);
    window_.reset();
  }
  void EndSession() override {
    if (window_) window_->Checker().EndSession();
  }
  void LineChanged() override {
    if (window_) window_->Checker().LineChanged();
  }
  void RestartCheckTimer(int ms) override {
    if (window_) window_->Checker().RestartCheckTimer(ms);
  }
  bool SessionOpen() const override { return window_ && window_->Checker().SessionOpen(); }
  bool CheckTimerRunning() const override { return window_ && window_->Checker().CheckTimerRunning(); }
  void IntervalChanged() override {
    // The interval setting is in minutes, held to 1..1440 and turned into milliseconds: 10 gives
    // 600000.
    if (window_) window_->Checker().RestartCheckTimer(std::clamp(settings().MailInterval, 1, 24 * 60) * 60000);
  }

 private:
  template <size_t N>
  std::string Field(char (MailAccount::*field)[N]) const {
    // Empty unless a check is running and the checker's current account is a valid index.
    if (!window_ || !window_->Checker().CheckRunning()) return {};
    const int account = window_->Checker().CurrentAccount();
    if (account < 0 || account >= MailAccounts().Count) return {};
    return platform::FieldText(MailAccounts().Item(account).*field);
  }
  TMailCheck& Window() {
    if (!window_) window_ = std::make_unique<TMailCheck>();
    return *window_;
  }
  std::unique_ptr<TMailCheck> window_;
};

}  // namespace

std::unique_ptr<MailPort> MakeMailWindowPort() { return std::make_unique<MailWindowPort>(); }

}  // namespace lumetra
