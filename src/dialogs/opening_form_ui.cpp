/*
 * Paints the splash logo once into an image and shows it in a frameless window that stays on top,
 * is centred and does not take activation. The window that was in the foreground at creation is
 * given the foreground back when the splash closes.
 */
#include "dialogs/opening_form_ui.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "platform/fonts_ui.h"
#include "platform/foreground_ui.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {
constexpr int kLogoWidth = 222;
constexpr int kLogoHeight = 57;
}  // namespace

QImage DrawOpeningLogo(const QIcon& icon) {
  // RGB32 has no alpha channel, so the gradient covers every pixel.
  QImage image(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient back(0, 0, 0, kLogoHeight);
  back.setColorAt(0, QColor(0x1d, 0x3b, 0x66));
  back.setColorAt(1, QColor(0x0b, 0x18, 0x2e));
  p.fillRect(image.rect(), back);
  // A ticker line along the bottom, as the bars run.
  p.fillRect(QRect(0, kLogoHeight - 9, kLogoWidth, 9), QColor(0x06, 0x0e, 0x1c));
  p.setPen(QColor(0xff, 0xc8, 0x3c));
  QFont small = platform::ResolveFont(SJ("ＭＳ Ｐゴシック"));
  small.setPixelSize(8);
  p.setFont(small);
  p.drawText(QRect(4, kLogoHeight - 9, kLogoWidth - 8, 9), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8("▶ 最新ニュース ・ メール ・ 天気予報 ・ キーワード"));
  // With a null icon, no picture is drawn, but the name still starts at x 50.
  if (!icon.isNull()) p.drawPixmap(6, 5, icon.pixmap(38, 38));
  QFont name = QGuiApplication::font();
  name.setPixelSize(24);
  name.setBold(true);
  p.setFont(name);
  p.setPen(Qt::white);
  p.drawText(QRect(50, 2, kLogoWidth - 54, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Lumetra"));
  QFont line = platform::ResolveFont(SJ("ＭＳ Ｐゴシック"));
  line.setPixelSize(11);
  p.setFont(line);
  p.setPen(QColor(0xc8, 0xd8, 0xf0));
  p.drawText(QRect(51, 29, kLogoWidth - 54, 16), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8("ヘッドラインニュース ティッカー"));
  return image;
}

TOpeningForm::TOpeningForm(const QIcon& icon) : logo_(DrawOpeningLogo(icon)) {
  setObjectName(QStringLiteral("OpeningForm"));
  setWindowTitle(QStringLiteral("Lumetra"));
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(logo_.size());
  // The splash is centred on the primary screen. For 1920 x 1080, the top-left corner is (959 -
  // 111, 539 - 28) = (848, 511).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  // The foreground window is recorded before show(), so the splash itself is never the one
  // recorded.
  restoreWindow_ = platform::ForegroundWindow();
  show();
  // repaint() paints at once rather than waiting for the event loop, so the logo is visible while
  // start-up continues.
  repaint();
}

TOpeningForm::~TOpeningForm() = default;

void TOpeningForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, logo_);
}

void TOpeningForm::closeEvent(QCloseEvent* event) {
  if (restoreWindow_) platform::GiveForeground(restoreWindow_);
  QWidget::closeEvent(event);
}

}  // namespace lumetra
