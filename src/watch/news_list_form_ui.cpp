/*
 * Shows a modal dialog that lists a snapshot of one bar's headlines. The constructor copies the
 * bar's lines and links, then adds a row for each line except the first and the last, so row r
 * pairs with lines_[r+1] and links_[r+1]. OK stores the chosen row in HistoryPosition. A double
 * click opens the row through the bar's pointer, and pointer movement over the list arms the
 * article preview. A message port takes kScrollToSelection, which showEvent posts so the list
 * scrolls again after layout.
 */
#include "watch/news_list_form_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "core/main_window_calls.h"
#include "core/messages.h"
#include "core/settings.h"
#include "interaction/bar_menu.h"
#include "interaction/bar_pointer_ui.h"
#include "interaction/picture_popup_ui.h"
#include "interaction/read_ahead_ui.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "ticker/bar_list.h"
#include "ticker/light_str.h"
#include "ticker/news_monitor.h"

namespace lumetra {

using platform::SjisToQString;

namespace {

// Set by the constructor and cleared by the destructor; ArticleListOpen reads it.
bool& HistoryOpen() {
  static bool open = false;
  return open;
}

// Matches the scheme anywhere in the link, not only at its start.
bool WebAddress(const std::string& link) {
  return link.find("http://") != std::string::npos || link.find("https://") != std::string::npos;
}

}  // namespace

bool ArticleListOpen() { return HistoryOpen(); }

TNewsListForm::TNewsListForm(int bar, QWidget* parent)
    : QDialog(parent),
      bar_(bar),
      list_(new QTreeWidget(this)),
      ok_(new QPushButton(SjisToQString(SJ("&OK")), this)),
      cancel_(new QPushButton(SjisToQString(SJ("ｷｬﾝｾﾙ(&C)")), this)) {
  HistoryOpen() = true;
  setObjectName(QStringLiteral("NewsListForm"));
  setWindowTitle(SjisToQString(SJ("記事の閲覧")));
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, platform::WParam w, platform::LParam l) -> platform::LResult {
        // With wParam 1 and an lParam inside the row range, that row is selected before scrolling;
        // any other message is left alone with 0.
        if (msg != to_list_window::kScrollToSelection) return 0;
        if (w == 1 && l >= 0 && l < list_->topLevelItemCount()) list_->setCurrentItem(list_->topLevelItem(static_cast<int>(l)));
        ScrollToSelection();
        return 0;
      },
      this);
  ok_->setObjectName(QStringLiteral("Ok"));
  cancel_->setObjectName(QStringLiteral("Cancel"));
  // Neither button becomes the dialog's default when it takes focus.
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelClick(); });
  list_->setColumnCount(1);
  list_->setHeaderLabels({SjisToQString(SJ("記事リスト（ダブルクリックで、その記事の詳細をブラウザで確認できます）"))});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  // Tracking is needed for MouseMove to reach the viewport filter without a button held down.
  list_->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OpenRow(list_->indexOfTopLevelItem(item)); });

  if (TNewsMonitor* window = NewsMonitorOf(bar_)) {
    lines_ = window->LightStr1->ShowStrings();
    links_ = window->Links();
  }
  // The strip's first line (the site's title) and its last (the run-out) are no headlines.
  for (size_t i = 1; i + 1 < lines_.size(); ++i) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, SjisToQString(platform::TrimBlanks(lines_[i])));
    list_->addTopLevelItem(item);
  }
  const int rows = list_->topLevelItemCount();
  // A HistoryPosition p selects row p-1, and only when 0 < p < rows-1; with 10 rows, p=3 selects
  // row 2, while p=9 selects nothing.
  if (HistoryPosition() > 0 && HistoryPosition() < rows - 1)
    list_->setCurrentItem(list_->topLevelItem(HistoryPosition() - 1));

  resize(520, 420);
  WindowPlacement placement;
  WindowSizeReadWrite(0, "NewsListForm", "", placement);
  // A saved size of 100x80 or less, such as one never saved, keeps the 520x420 default.
  if (placement.Width > 100 && placement.Height > 80)
    setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
  // A window left wholly off the screens comes back onto the nearest one.
  bool onScreen = false;
  for (QScreen* screen : QGuiApplication::screens()) onScreen |= screen->geometry().intersects(geometry());
  if (!onScreen) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // Moves the top-left corner into the available area; the max keeps clamp's lower bound no
      // greater than its upper bound when the window is larger than the area.
      move(std::clamp(x(), area.left(), std::max(area.left(), area.right() - width())),
           std::clamp(y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
  }
  // Paired with RemoveHostWindow in the destructor.
  if (ReadAhead* preview = articlePreview()) preview->AddHostWindow(this);
}

TNewsListForm::~TNewsListForm() {
  if (ReadAhead* preview = articlePreview()) preview->RemoveHostWindow(this);
  HistoryOpen() = false;
}

std::string TNewsListForm::LinkOfRow(int row) const {
  // Row r maps to line r+1; row -1, which indexOfTopLevelItem gives for a null item, returns an
  // empty link.
  const size_t line = static_cast<size_t>(row) + 1;
  if (row < 0 || line >= links_.size()) return {};
  return std::string(platform::TrimBlanks(links_[line]));
}

void TNewsListForm::OkClick() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // With no selection, HistoryPosition stays as it was, but the dialog is still accepted.
  if (!selected.isEmpty()) HistoryPosition() = list_->indexOfTopLevelItem(selected.front());
  accept();
}

void TNewsListForm::CancelClick() { reject(); }

void TNewsListForm::OpenRow(int row) {
  // Keeps a second open from starting while OpenHeadline is still running.
  if (opening_) return;
  const std::string link = LinkOfRow(row);
  TNewsMonitor* bar = NewsMonitorOf(bar_);
  if (link.empty() || !bar) return;
  opening_ = true;
  const size_t line = static_cast<size_t>(row) + 1;
  // Passes the untrimmed line, not the trimmed text the row shows.
  PointerOf(*bar).OpenHeadline(link, line < lines_.size() ? lines_[line] : std::string());
  opening_ = false;
}

void TNewsListForm::PointerOnRow(int row) {
  ReadAhead* preview = articlePreview();
  if (!preview || !settings().PopupURL || !NewsMonitorOf(bar_)) return;
  const std::string link = LinkOfRow(row);
  // Only http and https links are previewed, and a link already being previewed is not armed
  // again, so moving within the same row does nothing.
  if (!WebAddress(link) || link == preview->Previewing(bar_)) return;
  const size_t line = static_cast<size_t>(row) + 1;
  // The callback may run after the dialog is gone; QPointer lets it return an empty link then, or
  // while the dialog is hidden, instead of the link now under the pointer.
  QPointer<TNewsListForm> self(this);
  preview->Arm(bar_, link, line < lines_.size() ? lines_[line] : std::string(), [self] {
    if (!self || !self->isVisible()) return std::string();
    const QPoint at = self->list_->viewport()->mapFromGlobal(QCursor::pos());
    return self->LinkOfRow(self->list_->indexOfTopLevelItem(self->list_->itemAt(at)));
  }, true);
}

void TNewsListForm::ScrollToSelection() {
  QTreeWidgetItem* item = list_->currentItem();
  if (!item) return;
  // Keeps a 20-pixel margin at the top and bottom; a row that is not wholly inside it is centred,
  // with at most two tries.
  const QRect inside = list_->viewport()->rect().adjusted(0, 20, 0, -20);
  for (int tries = 0; tries < 2 && !inside.contains(list_->visualItemRect(item)); ++tries)
    list_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void TNewsListForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    CancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TNewsListForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const QSize button = ok_->sizeHint();
  // Both buttons take OK's size hint. At 520x420 with an 80x30 hint: top 386, Cancel at x 432, OK
  // at x 344, and the list 382 high.
  const int top = height() - 4 - button.height();
  cancel_->setGeometry(width() - 8 - button.width(), top, button.width(), button.height());
  ok_->setGeometry(cancel_->x() - 8 - button.width(), top, button.width(), button.height());
  // The list is kept at least 20 high and its column at least 40 wide.
  list_->setGeometry(0, 0, width(), std::max(20, top - 4));
  list_->setColumnWidth(0, std::max(40, width() - 22));
}

void TNewsListForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ScrollToSelection();
  // Once more after the window has been laid out.
  platform::PostMessage(Handle(), to_list_window::kScrollToSelection, 0, 0);
}

bool TNewsListForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // Movement over empty space arms nothing, and the event always goes on to QDialog.
    if (QTreeWidgetItem* item = list_->itemAt(at)) PointerOnRow(list_->indexOfTopLevelItem(item));
  }
  return QDialog::eventFilter(watched, event);
}

void OpenArticleList(int bar) {
  TNewsListForm form(bar);
  // The form is built before this post and exec runs after it; the geometry is saved whether the
  // dialog was accepted or rejected.
  PostAppButton(2, 0);
  form.exec();
  WindowPlacement placement{form.x(), form.y(), form.width(), form.height(), 0};
  WindowSizeReadWrite(1, "NewsListForm", "", placement);
  DisableBars(0);
  PostAppButton(0, -1);
}

}  // namespace lumetra
