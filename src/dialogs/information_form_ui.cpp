/*
 * Shows and edits the announcement text from the data folder, one window at a time. Load prefers
 * the rich-text file turned into plain text when both rich files exist, falls back to the plain
 * text file, and fills a hidden second pane from the news file; Shift+F6 swaps the panes. OK
 * writes both panes back as program text with CR LF line ends and removes the rich files when the
 * main pane was edited. Closed runs once however the window ends, clearing the open flag, posting
 * the app button and calling the callback.
 */
#include "dialogs/information_form_ui.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/main_window_calls.h"
#include "dialogs/announcement_addresses.h"
#include "dialogs/definition_editing.h"
#include "dialogs/rtf_text.h"
#include "platform/file_io.h"
#include "platform/fonts_ui.h"
#include "platform/sjis_text.h"
#include "retrieval/announcement_file.h"

namespace lumetra {
namespace {

// Turns null once the form deletes itself on close, which lets OpenInformationForm make a new one.
QPointer<TInformationForm> g_form;

QString ReadText(const std::string& path) {
  std::optional<std::string> bytes = platform::ReadWholeFile(path);
  // A missing or unreadable file gives an empty text.
  return bytes ? platform::SjisToQString(*bytes) : QString();
}

// Program text with CR LF line ends, as the other files of the data folder.
std::string FileText(const QString& text) {
  std::string sjis = platform::QStringToSjis(text);
  std::string out;
  // Room for one added CR in every twenty bytes; "a\nb" becomes "a\r\nb".
  out.reserve(sjis.size() + sjis.size() / 20);
  for (char c : sjis) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

TInformationForm::TInformationForm(std::string dataFolder, std::function<void()> closed, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      folder_(std::move(dataFolder)),
      closed_(std::move(closed)) {
  setObjectName(QStringLiteral("InformationForm"));
  setWindowTitle(QStringLiteral(u"Tarvoからのお知らせ"));
  setAttribute(Qt::WA_DeleteOnClose);
  main_ = new QPlainTextEdit(this);
  main_->setObjectName(QStringLiteral("RichEdit1"));
  main_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  main_->setFont(platform::ResolveFont(SJ("ＭＳ Ｐゴシック"), 10));
  QPalette white = main_->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  main_->setPalette(white);
  main_->setMinimumHeight(200);
  // Mouse tracking makes move events arrive without a button held, so FollowPointer can change the
  // cursor on hover.
  main_->viewport()->setMouseTracking(true);
  main_->viewport()->installEventFilter(this);
  news_ = new QPlainTextEdit(this);
  news_->setObjectName(QStringLiteral("Memo1"));
  news_->setMinimumHeight(200);
  news_->hide();
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName(QStringLiteral("Button1"));
  connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(main_);
  layout->addWidget(news_);
  layout->addLayout(buttons);
  resize(344, 226);
  // Loading comes before textChanged is connected, so filling the pane does not count as the
  // user's edit.
  Load();
  connect(main_, &QPlainTextEdit::textChanged, this, [this] { mainEdited_ = true; });
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

// The destructor also ends through Closed; finished_ keeps its effects to one run.
TInformationForm::~TInformationForm() { Closed(); }

void TInformationForm::Load() {
  auto path = [this](const char* name) { return platform::JoinPath(folder_, name); };
  main_->clear();
  // Both rich files must exist. If the conversion fails, kAnnouncementRich64 is removed, so this
  // and every later opening use the plain text file.
  if (platform::FileExists(path(kAnnouncementRich64)) && platform::FileExists(path(kAnnouncementRich))) {
    std::optional<std::string> rtf = platform::ReadWholeFile(path(kAnnouncementRich));
    std::optional<std::string> text = rtf ? RtfToText(*rtf) : std::nullopt;
    if (text)
      main_->setPlainText(platform::SjisToQString(*text));
    else
      platform::RemoveFile(path(kAnnouncementRich64));  // the plain text then and the next time
  }
  if (main_->toPlainText().isEmpty() && platform::FileExists(path(kAnnouncementText)))
    main_->setPlainText(ReadText(path(kAnnouncementText)));
  if (platform::FileExists(path(kAnnouncementNews))) news_->setPlainText(ReadText(path(kAnnouncementNews)));
}

bool TInformationForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == main_->viewport() && event->type() == QEvent::MouseMove)
    FollowPointer(static_cast<QMouseEvent*>(event)->position().toPoint());
  return QDialog::eventFilter(watched, event);
}

void TInformationForm::FollowPointer(const QPoint& at) {
  QTextCursor cursor = main_->cursorForPosition(at);
  // The cursor lands between characters: the character under the pointer is
  // the one before it when the pointer lies left of that boundary.
  int column = cursor.positionInBlock();
  // Example: a pointer at x=52 with the nearest boundary drawn at x=55 after column 4 means
  // character 3 is under it.
  if (column > 0 && main_->cursorRect(cursor).left() > at.x()) --column;
  const QString line = cursor.block().text();
  bool address = false;
  // A pointer past the end of the line is over no address.
  if (column < line.size()) {
    // AddressAt works on program-text bytes, so the column becomes the byte length of the text
    // before it.
    const size_t offset = platform::QStringToSjis(line.left(column)).size();
    address = AddressAt(platform::QStringToSjis(line), offset);
  }
  main_->viewport()->setCursor(address ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void TInformationForm::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  KeepOnScreen();
}

void TInformationForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  KeepOnScreen();
}

void TInformationForm::KeepOnScreen() {
  QScreen* monitor = screen();
  // Nothing happens while hidden or without a screen.
  if (!monitor || !isVisible()) return;
  const QRect frame = frameGeometry();
  const QRect placed = KeepOnMonitor(frame, monitor->geometry());
  // Moving raises moveEvent and so comes back here; the second round finds the window in place and
  // stops.
  if (placed.topLeft() != frame.topLeft()) move(placed.topLeft());
}

void TInformationForm::SwapPanes() {
  const bool newsShown = news_->isVisible();
  news_->setVisible(!newsShown);
  main_->setVisible(newsShown);
}

void TInformationForm::Button1Click() {
  auto path = [this](const char* name) { return platform::JoinPath(folder_, name); };
  // Both panes are written whether or not they were edited.
  platform::WriteFileAtomically(path(kAnnouncementText), FileText(main_->toPlainText()));
  platform::WriteFileAtomically(path(kAnnouncementNews), FileText(news_->toPlainText()));
  // The rich text cannot carry the user's edits: the edited plain text is
  // what is shown from now on.
  if (mainEdited_) {
    platform::RemoveFile(path(kAnnouncementRich64));
    platform::RemoveFile(path(kAnnouncementRich));
  }
  accept();
}

void TInformationForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F6 && (event->modifiers() & Qt::ShiftModifier)) {
    SwapPanes();
    return;
  }
  QDialog::keyPressEvent(event);  // Esc rejects: the files stay as they were
}

void TInformationForm::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  // Only an accepted close ends the form; an ignored one leaves it open.
  if (event->isAccepted()) Closed();
}

void TInformationForm::done(int result) {
  QDialog::done(result);
  // done covers OK, Esc and any other accept or reject.
  Closed();
}

void TInformationForm::Closed() {
  if (finished_) return;
  finished_ = true;
  SetAnnouncementWindowOpen(false);
  // The counterpart of the PostAppButton(1, -1) posted when the form opened.
  PostAppButton(0, -1);
  if (closed_) closed_();
}

TInformationForm* OpenInformationForm(const std::string& dataFolder, std::function<void()> closed) {
  // An open form is returned as it is, and the callback of this call is dropped.
  if (g_form) return g_form;
  auto* form = new TInformationForm(dataFolder, std::move(closed));
  g_form = form;
  // The open flag and the app button are set before the form is shown.
  SetAnnouncementWindowOpen(true);
  PostAppButton(1, -1);
  form->show();
  return form;
}

}  // namespace lumetra
