/*
 * One-line input dialog with three input controls stacked on one rectangle: a plain edit, a masked
 * edit and a drop-down list. UseMaskedEdit and UseList set two exclusive flags before the dialog
 * is shown, and showEvent shows only the chosen control and loads SharedText (Shift_JIS) into it.
 * Enter or OK runs Confirm, which writes the chosen control's text back into SharedText and sets
 * Confirmed to 1; Esc or Cancel only rejects. RunLineInput wraps this sequence for one request and
 * returns the text only when it was confirmed.
 */
#include "dialogs/line_edit_ui.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/fonts_ui.h"
#include "platform/sjis_text.h"
#include "platform/window_ui.h"

namespace lumetra {

using platform::QStringToSjis;
using platform::SjisToQString;

namespace {
// The client size is used both for the first resize and for centring the dialog on the primary
// screen.
constexpr int kClientWidth = 478;
constexpr int kClientHeight = 75;
constexpr int kEditWidth = 255;
}  // namespace

TLineEdit::TLineEdit(QWidget* parent)
    : QDialog(parent),
      Edit1(new QLineEdit(this)),
      MaskEdit1(new QLineEdit(this)),
      ComboBox1(new QComboBox(this)),
      OkButton(new QPushButton(QStringLiteral("&OK"), this)),
      CancelButton(new QPushButton(QString::fromUtf8("キャンセル(&C)"), this)) {
  setObjectName(QStringLiteral("LineEdit"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  QFont font = platform::ResolveFont(SJ("ＭＳ Ｐゴシック"));
  font.setPixelSize(13);
  setFont(font);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  OkButton->setObjectName(QStringLiteral("OkButton"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  // The masked edit starts hidden and disabled, so only the plain edit takes focus until showEvent
  // chooses another control.
  MaskEdit1->setEchoMode(QLineEdit::Password);
  MaskEdit1->hide();
  MaskEdit1->setEnabled(false);
  // The input method stays closed for a password.
  MaskEdit1->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBox1->hide();
  // Enter and Esc are caught in eventFilter before the focused control sees them, so they behave
  // the same in all three controls.
  for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(MaskEdit1), static_cast<QWidget*>(ComboBox1)})
    w->installEventFilter(this);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  resize(kClientWidth, kClientHeight);
  PlaceControls();
  // Centred on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
}

TLineEdit::~TLineEdit() = default;

// Each setter clears the other flag, so the later call wins. A character other than '*' leaves
// Qt's own mask character in place.
void TLineEdit::UseMaskedEdit(QChar passwordCharacter) {
  maskedChosen_ = true;
  listChosen_ = false;
  // Qt draws its own mask character; an asterisk is asked for through the style.
  if (passwordCharacter == QChar('*')) MaskEdit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void TLineEdit::UseList() {
  maskedChosen_ = false;
  listChosen_ = true;
}

// If neither flag is set, the plain edit is the chosen control.
QWidget* TLineEdit::Chosen() const {
  if (maskedChosen_) return MaskEdit1;
  if (listChosen_) return ComboBox1;
  return Edit1;
}

void TLineEdit::PlaceControls() {
  // The edit at the left, the buttons at the right and bottom edges.
  const int h = std::max(Edit1->sizeHint().height(), 22);
  const QRect editRect(12, 12, kEditWidth, h);
  for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(MaskEdit1), static_cast<QWidget*>(ComboBox1)})
    w->setGeometry(editRect);
  // Buttons are at least 88 pixels wide. At 478×75 with bw 88 and bh 24, Cancel sits at x 378 and
  // OK at x 282 (an 8-pixel gap), both at y 41.
  const int bw = std::max({OkButton->sizeHint().width(), CancelButton->sizeHint().width(), 88});
  const int bh = std::max(OkButton->sizeHint().height(), 24);
  CancelButton->setGeometry(width() - 12 - bw, height() - 10 - bh, bw, bh);
  OkButton->setGeometry(width() - 12 - 2 * bw - 8, height() - 10 - bh, bw, bh);
}

void TLineEdit::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceControls();
}

void TLineEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Confirmed is reset on every show, so a confirm from an earlier run is not read as this one's.
  const QString text = SjisToQString(SharedText);
  Confirmed = 0;
  Edit1->setVisible(!maskedChosen_ && !listChosen_);
  Edit1->setEnabled(!maskedChosen_ && !listChosen_);
  MaskEdit1->setVisible(maskedChosen_);
  MaskEdit1->setEnabled(maskedChosen_);
  ComboBox1->setVisible(listChosen_);
  if (maskedChosen_) {
    MaskEdit1->setText(text);
  } else if (!listChosen_) {
    Edit1->setText(text);
  } else {
    // The list is only repositioned when the shared text matches an item exactly; otherwise its
    // current item stays as it was.
    const int found = ComboBox1->findText(text);
    if (found >= 0) ComboBox1->setCurrentIndex(found);
  }
  // A window that lies wholly beyond its monitor comes back to its edge.
  if (QScreen* screen = this->screen()) {
    const QRect monitor = screen->geometry();
    const QRect frame = frameGeometry();
    QPoint at = pos();
    // Each axis is tested on its own. An axis on which the frame lies wholly past the monitor is
    // set to 0, and the other axis is kept.
    if (frame.left() >= monitor.right() || frame.right() <= monitor.left()) at.setX(0);
    if (frame.top() >= monitor.bottom() || frame.bottom() <= monitor.top()) at.setY(0);
    if (at != pos()) move(at);
  }
  platform::ForceForeground(this);
  Chosen()->setFocus();
  // Only a line edit gets its text selected; the drop-down has no text to select.
  if (auto* edit = qobject_cast<QLineEdit*>(Chosen())) edit->selectAll();
}

bool TLineEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Confirm();
      // Returning true consumes the key, so the focused control never handles it.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TLineEdit::Confirm() {
  QString text;
  // A line edit gives its own text; the list gives the text of its current item.
  if (auto* edit = qobject_cast<QLineEdit*>(Chosen()))
    text = edit->text();
  else
    text = ComboBox1->currentText();
  SharedText = QStringToSjis(text);
  Confirmed = 1;
  accept();
}

void TLineEdit::done(int result) {
  // The mask character goes with the dialog.
  MaskEdit1->setStyleSheet(QString());
  QDialog::done(result);
}

std::optional<std::string> RunLineInput(const LineInputRequest& request) {
  TLineEdit dialog;
  dialog.SharedText = request.text;
  dialog.setWindowTitle(SjisToQString(request.caption));
  // The list is filled before UseList, so showEvent can find the shared text among the items.
  if (request.kind == LineInputKind::Masked) {
    dialog.UseMaskedEdit(QChar(request.passwordCharacter));
  } else if (request.kind == LineInputKind::List) {
    for (const std::string& item : request.items) dialog.ComboBox1->addItem(SjisToQString(item));
    dialog.UseList();
  }
  dialog.exec();
  // Esc, Cancel and closing the window all leave Confirmed at 0 and yield nothing.
  if (dialog.Confirmed != 1) return std::nullopt;
  return dialog.SharedText;
}

}  // namespace lumetra
