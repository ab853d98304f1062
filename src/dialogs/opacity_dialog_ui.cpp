/*
 * Builds the opacity dialog at a fixed size and wires its slider to a live preview through apply_.
 * OK copies the slider's opacity into the caller's variable before accepting, and done() applies
 * variable_ on every close. So Cancel shows the opening opacity again and OK shows the kept one.
 * The Open functions run the dialog modally at the pointer, either for a window with a colour key
 * or for a bar's monitor.
 */
#include "dialogs/opacity_dialog_ui.h"

#include <QCursor>
#include <QPointer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include "core/bar_table.h"
#include "dialogs/opacity_steps.h"
#include "platform/fonts_ui.h"
#include "platform/sjis_text.h"
#include "platform/window_ui.h"
#include "ticker/bar_list.h"
#include "ticker/news_monitor.h"
#include "ticker/ticker_bar.h"

namespace lumetra {

namespace {
constexpr int kClientWidth = 266;
constexpr int kClientHeight = 68;
}  // namespace

TAlphaChangeForm::TAlphaChangeForm(int& variable, std::function<void(int)> apply, QWidget* parent)
    : QDialog(parent),
      TrackBar1(new QSlider(Qt::Horizontal, this)),
      OkButton(new QPushButton(QStringLiteral("&OK"), this)),
      CancelButton(new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ(&C)"), this)),
      variable_(variable),
      apply_(std::move(apply)) {
  setObjectName(QStringLiteral("AlphaChangeForm"));
  setWindowTitle(QString::fromUtf8("ウインドウの透明度の変更"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  QFont font = platform::ResolveFont(SJ("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  OkButton->setObjectName(QStringLiteral("OkButton"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  // Positions 0 to 19 index kOpacitySteps, and a page step of 1 makes each click on the groove
  // move exactly one step.
  TrackBar1->setRange(0, 19);
  TrackBar1->setTickInterval(1);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setPageStep(1);
  // The value is set before valueChanged is connected, so opening does not send a preview. For
  // example, a variable of 200 starts at position 9, which is 195.
  TrackBar1->setValue(OpacityStartPosition(variable_));
  connect(TrackBar1, &QSlider::valueChanged, this, [this](int position) {
    if (apply_) apply_(OpacityAt(position));
  });
  connect(OkButton, &QPushButton::clicked, this, [this] {
    variable_ = OpacityAt(TrackBar1->value());
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  OkButton->setDefault(true);
  setFixedSize(kClientWidth, kClientHeight);
  TrackBar1->setGeometry(8, 4, kClientWidth - 16, 30);
  // Both buttons share the wider size hint, never less than 76 x 24. With 76 wide, Cancel sits at
  // x 182 and OK at x 100, 6 px to its left.
  const int bw = std::max({OkButton->sizeHint().width(), CancelButton->sizeHint().width(), 76});
  const int bh = std::max(OkButton->sizeHint().height(), 24);
  CancelButton->setGeometry(kClientWidth - 8 - bw, kClientHeight - 6 - bh, bw, bh);
  OkButton->setGeometry(kClientWidth - 8 - 2 * bw - 6, kClientHeight - 6 - bh, bw, bh);
}

void TAlphaChangeForm::PlaceAtPointer() {
  QPoint at = QCursor::pos();
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->geometry();
    const QSize size = frameGeometry().size().expandedTo(QSize(kClientWidth, kClientHeight));
    // Only the right and bottom edges are pulled back into the screen, using the frame size or the
    // client size, whichever is larger.
    if (at.x() + size.width() > area.right() + 1) at.setX(area.right() + 1 - size.width());
    if (at.y() + size.height() > area.bottom() + 1) at.setY(area.bottom() + 1 - size.height());
  }
  move(at);
}

void TAlphaChangeForm::done(int result) {
  // Whatever closes the dialog, the variable's opacity is what the window keeps.
  if (apply_) apply_(variable_);
  QDialog::done(result);
}

void OpenOpacityDialog(int& variable, std::function<void(int)> apply) {
  TAlphaChangeForm dialog(variable, std::move(apply));
  dialog.PlaceAtPointer();
  dialog.exec();
}

void OpenWindowOpacityDialog(QWidget* window, int& variable, int keyColour) {
  // keyColour is 0x00BBGGRR, so the low byte is red. For example, 0x00FF0000 gives blue 255.
  const QColor key(keyColour & 0xFF, (keyColour >> 8) & 0xFF, (keyColour >> 16) & 0xFF);
  OpenOpacityDialog(variable, [window, key](int opacity) {
    if (window) platform::SetWindowAlpha(window, opacity, 0, false, nullptr, key);
  });
}

void OpenBarOpacityDialog(int bar) {
  TNewsMonitor* monitor = NewsMonitorOf(bar);
  if (!monitor) return;
  // The dialog edits a local copy of the slot's Alpha, and the result reaches the bar only through
  // SetAlpha.
  int alpha = monitor->Bar().Slot().Alpha;
  // The monitor may go away while the modal dialog runs. The QPointer turns to null then, and
  // every SetAlpha call checks it and Leaving() first.
  QPointer<TNewsMonitor> target(monitor);
  OpenOpacityDialog(alpha, [target](int opacity) {
    if (target && !target->Leaving()) target->SetAlpha(opacity);
  });
  if (target && !target->Leaving()) target->SetAlpha(alpha);
}

}  // namespace lumetra
