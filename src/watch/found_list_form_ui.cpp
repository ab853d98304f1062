/*
 * Builds and drives the found-URL list window over the shared FoundList. FillRows makes one row
 * per line, and the actions edit both the rows and the lines, so a row's index is its line's
 * index. ShowList, reached through the message port or at the user's request, refills the rows and
 * then shows the window, only prepares it, or hides it as the settings say. A 100 ms timer counts
 * a self-close down in tenths of a second. OK saves and Cancel reloads the file; both end in
 * Closed, which stores the placement, stamps FoundListClosedAt and destroys the window.
 */
#include "watch/found_list_form_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "core/settings.h"
#include "definitions/text_lists.h"
#include "interaction/bar_pointer_ui.h"
#include "interaction/read_ahead_ui.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "platform/window_ui.h"
#include "ticker/bar_list.h"
#include "ticker/news_monitor.h"
#include "watch/found_list.h"
#include "watch/keyword_watcher.h"

namespace lumetra {

using platform::SjisToQString;

namespace {

// resizeEvent also subtracts both widths to give the title column the rest of the list's width.
constexpr int kMarkColumnWidth = 28;
constexpr int kDateColumnWidth = 90;
// A window that pops up again this soon after it was closed does not take the focus.
constexpr int kRecentCloseMs = 20000;
// Keys typed this soon after the window popped up were meant for the window in front before.
constexpr int kHandBackMs = 1000;

QString Caption() { return SjisToQString(SJ("見つけたＵＲＬリスト")); }

// Only a link holding one of these schemes anywhere is previewed.
bool WebAddress(const std::string& link) {
  return link.find("http://") != std::string::npos || link.find("https://") != std::string::npos;
}

// The bar that previews and opens for the list: the current one, else the first there is.
TNewsMonitor* PreviewBar() {
  // Null when no bar has a monitor; callers then skip opening or previewing.
  if (TNewsMonitor* bar = NewsMonitorOf(CurrentBarNumber())) return bar;
  for (int n = 0; n < kBarCount; ++n)
    if (TNewsMonitor* bar = NewsMonitorOf(n)) return bar;
  return nullptr;
}

}  // namespace

// Invalid until the first Closed, so the first pop-up never counts as following a recent close.
QElapsedTimer& FoundListClosedAt() {
  static QElapsedTimer closedAt;
  return closedAt;
}

TSearchListForm::TSearchListForm()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      list_(new QTreeWidget(this)),
      countdown_timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("SearchListForm"));
  setWindowTitle(Caption());
  // Native messages to the window reach WndProc; resetting the port makes Handle return 0.
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, platform::WParam w, platform::LParam l) { return WndProc(msg, w, l); }, this);
  list_->setColumnCount(3);
  list_->setHeaderLabels({QString(), SjisToQString(SJ("取得日付")), SjisToQString(SJ("タイトル"))});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->header()->setStretchLastSection(false);
  list_->setColumnWidth(0, kMarkColumnWidth);
  list_->setColumnWidth(1, kDateColumnWidth);
  list_->setMouseTracking(true);
  // Mouse tracking lets moves arrive with no button held; the filter passes them to PointerOnRow.
  list_->viewport()->installEventFilter(this);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
  // The countdown stops first, so the window cannot close itself while the menu is open.
  connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    StopCountdown();
    QMenu menu(this);
    QAction* copy = menu.addAction(SjisToQString(SJ("URLをクリップボードへコピー")));
    if (menu.exec(list_->viewport()->mapToGlobal(at)) == copy) CopySelected();
  });

  auto* remove = new QPushButton(SjisToQString(SJ("削除")), this);
  auto* clear = new QPushButton(SjisToQString(SJ("初期化")), this);
  auto* ok = new QPushButton(SjisToQString(SJ("&OK")), this);
  auto* cancel = new QPushButton(SjisToQString(SJ("ｷｬﾝｾﾙ(&C)")), this);
  remove->setObjectName(QStringLiteral("Delete"));
  clear->setObjectName(QStringLiteral("Clear"));
  ok->setObjectName(QStringLiteral("Ok"));
  cancel->setObjectName(QStringLiteral("Cancel"));
  for (QPushButton* b : {remove, clear, ok, cancel}) b->setAutoDefault(false);
  connect(remove, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(clear, &QPushButton::clicked, this, [this] { ClearAll(); });
  connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(remove);
  buttons->addWidget(clear);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  // One tick per tenth of a second, the unit of countdown_.
  countdown_timer_->setInterval(100);
  connect(countdown_timer_, &QTimer::timeout, this, [this] { CountdownTick(); });

  // Default size near the bottom-right of the primary screen; a saved placement larger than 100×60
  // replaces it.
  resize(560, 280);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.right() - width() - 24, area.bottom() - height() - 48);
  }
  WindowPlacement placement;
  // Mode 0 reads the saved placement here; Closed writes it with mode 1.
  WindowSizeReadWrite(0, "SearchListForm", "", placement);
  if (placement.Width > 100 && placement.Height > 60)
    setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
  // Registered as a host of the article preview; the destructor unregisters it.
  if (ReadAhead* preview = articlePreview()) preview->AddHostWindow(this);
}

TSearchListForm::~TSearchListForm() {
  if (ReadAhead* preview = articlePreview()) preview->RemoveHostWindow(this);
}

platform::LResult TSearchListForm::WndProc(uint32_t msg, platform::WParam, platform::LParam lParam) {
  // Only the show message is handled; lParam 1 marks the user's own request.
  if (msg == to_found_list::kShow) ShowList(lParam == 1);
  return 0;
}

void TSearchListForm::FillRows() {
  list_->clear();
  for (const std::string& line : textLists().FoundList) {
    const FoundEntry e = ParseFoundEntry(line);
    auto* item = new QTreeWidgetItem;
    item->setText(0, SjisToQString(e.mark));
    item->setText(1, SjisToQString(e.date));
    item->setText(2, SjisToQString(e.headline));
    item->setToolTip(2, SjisToQString(e.link));
    list_->addTopLevelItem(item);
  }
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
}

// The cases are tested in order: close at once, prepare only, then show, with or without the
// focus. Each case refills the rows first, so a hidden window still holds the current list.
void TSearchListForm::ShowList(bool byUser) {
  const Settings& s = settings();
  FillRows();
  if (byUser) StopCountdown();
  // A countdown of zero or less on an automatic pop-up hides the window without showing it.
  if (!byUser && s.UrlCloseTimerGo && s.UrlCloseTime <= 0) {
    // Closing at once: the find waits in the tray.
    CloseHidden();
    return;
  }
  if (!byUser && !app().PopUpMode) {
    // Pop-up mode off: prepared, not shown; the tray shows that finds wait.
    Prepared();
    CloseHidden();
    return;
  }
  // Closed less than 20 s ago: the pop-up leaves the focus where it is.
  const bool recent = FoundListClosedAt().isValid() && FoundListClosedAt().elapsed() < kRecentCloseMs;
  // Prepared runs only for a hidden window, so a pop-up over a visible one does not move the
  // moment from which typing is handed back.
  if (!isVisible()) Prepared();
  // The focus is taken only when the window was not closed recently and the PopUpForcusChange
  // option is set.
  if (recent || !s.PopUpForcusChange) {
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
  } else {
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    show();
    raise();
    platform::ForceForeground(this);
    list_->setFocus();
  }
  // UrlCloseTime is in seconds: 5 gives 50 tenths, and the first tick at once titles the window
  // with 5 seconds and leaves 49.
  if (!byUser && s.UrlCloseTimerGo) {
    countdown_ = s.UrlCloseTime * 10;
    countdown_timer_->start();
    CountdownTick();
  }
  Timer2Check();
}

// Remembers the window in front and when this one popped up; keyPressEvent uses both to hand stray
// typing back.
void TSearchListForm::Prepared() {
  inFrontBefore_ = platform::ForegroundWindow();
  shownAt_.start();
}

// At 0 the window hides itself. The title shows whole seconds rounded up: 49 and 41 tenths show 5,
// 40 shows 4.
void TSearchListForm::CountdownTick() {
  if (countdown_ <= 0) {
    CloseHidden();
    return;
  }
  setWindowTitle(Caption() + SjisToQString(SJ(" 閉じるまで後 ") + std::to_string((countdown_ + 9) / 10) + SJ("秒")));
  --countdown_;
}

// countdown_ 0 also makes Countdown report that no countdown runs.
void TSearchListForm::StopCountdown() {
  countdown_timer_->stop();
  countdown_ = 0;
  setWindowTitle(Caption());
}

// -1 when no row is current.
int TSearchListForm::SelectedRow() const { return list_->indexOfTopLevelItem(list_->currentItem()); }

// An out-of-range row, including -1 from an empty spot, gives an empty link.
std::string TSearchListForm::LinkOfRow(int row) const {
  const TextList& found = textLists().FoundList;
  if (row < 0 || row >= static_cast<int>(found.size())) return {};
  return ParseFoundEntry(found[static_cast<size_t>(row)]).link;
}

void TSearchListForm::OpenSelected() {
  // opening_ makes a call that arrives while an opening is under way do nothing.
  if (opening_) return;
  const int row = SelectedRow();
  TextList& found = textLists().FoundList;
  if (row < 0 || row >= static_cast<int>(found.size())) return;
  opening_ = true;
  const FoundEntry e = ParseFoundEntry(found[static_cast<size_t>(row)]);
  // RecordFind with the row's index marks that line opened and dates it today in place. e keeps
  // the fields read before this, and its headline, link and keyword are unchanged.
  RecordFind(found, row, e.headline, e.link, e.keyword, FoundDateToday());
  // The line is read again so the row shows the new mark and date.
  const FoundEntry opened = ParseFoundEntry(found[static_cast<size_t>(row)]);
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setText(0, SjisToQString(opened.mark));
    item->setText(1, SjisToQString(opened.date));
  }
  // An empty link, or no bar, leaves the entry marked opened without opening anything.
  if (TNewsMonitor* bar = PreviewBar(); bar && !e.link.empty()) PointerOf(*bar).OpenHeadline(e.link, e.headline, -1);
  opening_ = false;
}

// The line and the row are removed together to keep their indexes matched.
void TSearchListForm::DeleteSelected() {
  const int row = SelectedRow();
  TextList& found = textLists().FoundList;
  if (row < 0 || row >= static_cast<int>(found.size())) return;
  found.erase(found.begin() + row);
  delete list_->takeTopLevelItem(row);
  const int count = list_->topLevelItemCount();
  // The same position stays selected, or the new last row: deleting row 2 of 3 selects row 1.
  if (count > 0) list_->setCurrentItem(list_->topLevelItem(std::min(row, count - 1)));
}

// The countdown stops before the question, so the window cannot close under it. The default answer
// is No.
void TSearchListForm::ClearAll() {
  StopCountdown();
  if (platform::ShowPrompt({SJ("取得データを全て初期化しますか？"), platform::PromptButtons::YesNo,
                                      platform::PromptIcon::Question, platform::PromptAnswer::No, {}}) !=
      platform::PromptAnswer::Yes)
    return;
  textLists().FoundList.clear();
  list_->clear();
}

void TSearchListForm::CopySelected() {
  const int row = SelectedRow();
  const TextList& found = textLists().FoundList;
  if (row < 0 || row >= static_cast<int>(found.size())) return;
  const FoundEntry e = ParseFoundEntry(found[static_cast<size_t>(row)]);
  if (e.link.empty()) return;
  // The clipboard gets the headline, a line break, then the link.
  QApplication::clipboard()->setText(SjisToQString(e.headline + "\n" + e.link));
}

// Arms a preview for the row's link only when a preview and the PopupURL option exist and the link
// names a web address.
void TSearchListForm::PointerOnRow(int row) {
  ReadAhead* preview = articlePreview();
  if (!preview || !settings().PopupURL) return;
  const std::string link = LinkOfRow(row);
  if (!WebAddress(link)) return;
  TNewsMonitor* bar = PreviewBar();
  // Nothing is armed again for the link the bar is previewing already.
  if (!bar || link == preview->Previewing(bar->Number())) return;
  // The row is in range here, because LinkOfRow gave a non-empty link for it.
  const std::string headline = ParseFoundEntry(textLists().FoundList[static_cast<size_t>(row)]).headline;
  QPointer<TSearchListForm> self(this);
  // When the preview asks, the callback reads the link under the pointer at that moment. It gives
  // an empty link once the form is gone (QPointer) or hidden.
  preview->Arm(bar->Number(), link, headline, [self] {
    if (!self || !self->isVisible()) return std::string();
    const QPoint at = self->list_->viewport()->mapFromGlobal(QCursor::pos());
    return self->LinkOfRow(self->list_->indexOfTopLevelItem(self->list_->itemAt(at)));
  }, true);
}

// A failed save leaves the list in memory as it is and still closes.
void TSearchListForm::OkClick() {
  if (!KeywordWatcher::SaveFoundList())
    platform::ShowMessage(SJ("見つけたＵＲＬリストを保存できませんでした（") + kFoundListFile +
                          SJ("）。リストはこのまま使われます。"));
  Closed(true);
}

void TSearchListForm::CancelClick() {
  // The window's changes are dropped: the list comes back from its file.
  LoadTextList(platform::JoinPath(app().DataFolder, kFoundListFile), textLists().FoundList, true);
  Closed(true);
}

// Hides only; the window and its port stay, so later finds can show it again.
void TSearchListForm::CloseHidden() { Closed(false); }

// destroy true ends the window after hiding; false keeps it for the next ShowList.
void TSearchListForm::Closed(bool destroy) {
  // closing_ makes a Closed reached while one is running do nothing.
  if (closing_) return;
  closing_ = true;
  StopCountdown();
  FoundListClosedAt().start();
  WindowPlacement placement{x(), y(), width(), height(), 0};
  // The placement is written only from a visible window, so a hidden one does not overwrite the
  // saved geometry.
  if (isVisible()) WindowSizeReadWrite(1, "SearchListForm", "", placement);
  DisableBars(19);
  hide();
  PostAppButton(0, -1);
  if (destroy) {
    // Gone before the tray looks: no finds are waiting any more.
    port_.reset();
    // Deletion is deferred, so the rest of this call, including the reset of closing_, still runs
    // on a living object.
    deleteLater();
  }
  Timer2Check();
  closing_ = false;
}

// Escape cancels, Enter opens, Delete removes. Space is swallowed.
void TSearchListForm::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  switch (key) {
    case Qt::Key_Escape: CancelClick(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: OpenSelected(); return;
    case Qt::Key_Delete: DeleteSelected(); return;
    case Qt::Key_Space: return;
    default: break;
  }
  // Within 1 s of popping up, text typed while the list lacks focus goes back to the window that
  // was in front before, and the key is dropped.
  if (shownAt_.isValid() && shownAt_.elapsed() < kHandBackMs && !list_->hasFocus() && inFrontBefore_ != 0 &&
      !event->text().isEmpty()) {
    // Typing that was meant for the window in front before the list popped up.
    platform::GiveForeground(inFrontBefore_);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TSearchListForm::closeEvent(QCloseEvent* event) {
  // Qt's own close is ignored; OkClick does the saving, hiding and destruction. Nothing happens
  // during application shutdown or for a hidden window.
  event->ignore();
  // The window's own close box keeps the list, as "&OK" does.
  if (!QCoreApplication::closingDown() && isVisible()) OkClick();
}

void TSearchListForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // At 552 pixels of list width and a 17-pixel scroll bar, the title column gets 552 - 28 - 90 -
  // 17 - 16 = 401 pixels, and never less than 40.
  list_->setColumnWidth(2, std::max(40, list_->width() - kMarkColumnWidth - kDateColumnWidth - scrollBar - 16));
}

bool TSearchListForm::eventFilter(QObject* watched, QEvent* event) {
  // Each pointer move over a row goes to PointerOnRow. The event is then passed on unchanged.
  if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (QTreeWidgetItem* item = list_->itemAt(at)) PointerOnRow(list_->indexOfTopLevelItem(item));
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lumetra
