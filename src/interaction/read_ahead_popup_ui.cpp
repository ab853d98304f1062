/*
 * Builds and draws the read-ahead popup. SetText resolves the popup font and cuts each popup line
 * of the text into pieces that fit the given width. It then sizes the window to the widest piece
 * and the number of pieces, and paintEvent draws those pieces in the title or text colour over the
 * background colour. ShowAt registers a Ctrl+C hotkey on the window's message port and HidePopup
 * or the destructor release it, with copyKeyHeld_ recording whether it is held. WndProc copies the
 * text when that hotkey arrives while the window is visible.
 */
#include "interaction/read_ahead_popup_ui.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "core/settings.h"
#include "platform/fonts_ui.h"
#include "platform/hotkeys.h"
#include "platform/sjis_text.h"
#include "platform/system_colours_ui.h"

namespace lumetra {

namespace {
// Padding on every side; SetText and paintEvent both use it, so the computed size and the drawn
// text agree.
constexpr int kMargin = 4;
// The same id is registered, released and matched in WndProc.
constexpr int kCopyKeyId = 0;
constexpr unsigned kKeyC = 'C';
}  // namespace

TSakiyomiHintWindow::TSakiyomiHintWindow(int bar)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint),
      tag_(bar) {
  setObjectName(QStringLiteral("SakiyomiHintWindow"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Messages to this port reach WndProc, and its handle is the window the hotkey is registered on.
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, platform::WParam w, platform::LParam l) { return WndProc(msg, w, l); }, this);
}

TSakiyomiHintWindow::~TSakiyomiHintWindow() {
  if (copyKeyHeld_) platform::UnregisterHotKey(Handle(), kCopyKeyId);
}

void TSakiyomiHintWindow::SetText(const std::string& text, int maxWidth) {
  const Settings& s = settings();
  text_ = text;
  // A size of zero or less falls back to 9; bold and italic are cleared so the measured widths
  // match what paintEvent draws.
  font_ = platform::ResolveFont(s.PopupFontName3, s.PopupFontSize > 0 ? s.PopupFontSize : 9);
  font_.setBold(false);
  font_.setItalic(false);
  const QFontMetrics metrics(font_);
  // Room is never under 40 pixels; for example, a maxWidth of 1864 leaves 1856.
  const int room = std::max(40, maxWidth - 2 * kMargin);
  lines_.clear();
  int widest = 0;
  for (PopupLine& line : PopupLines(text)) {
    // A line wider than the monitor continues on the next.
    QString rest = platform::SjisToQString(line.text);
    do {
      // Finds the longest prefix that fits. It first shrinks by quarters until the prefix fits or
      // is one character, then grows one character at a time: for 100 characters of which 40 fit,
      // it goes 100, 75, 56, 42, 31, then grows to 40.
      int take = rest.size();
      while (take > 1 && metrics.horizontalAdvance(rest.left(take)) > room) take = take * 3 / 4;
      while (take < rest.size() && metrics.horizontalAdvance(rest.left(take + 1)) <= room) ++take;
      // A high surrogate is not left at the end of a piece when more text follows, so a surrogate
      // pair stays in one piece.
      if (take > 0 && take < rest.size() && rest[take - 1].isHighSurrogate()) --take;
      // At least one character is taken, so the loop always advances even when a single character
      // is wider than the room; every piece keeps the title flag of its line.
      PopupLine piece{platform::QStringToSjis(rest.left(std::max(1, take))), line.title};
      widest = std::max(widest, metrics.horizontalAdvance(rest.left(std::max(1, take))));
      lines_.push_back(std::move(piece));
      rest = rest.mid(std::max(1, take));
    } while (!rest.isEmpty());
  }
  // Height is the number of pieces times the line height, plus the margins.
  resize(widest + 2 * kMargin, static_cast<int>(lines_.size()) * metrics.height() + 2 * kMargin);
  update();
}

void TSakiyomiHintWindow::ShowAt(const QRect& rect) {
  setGeometry(rect);
  show();
  raise();
  // Registered only when not already held, and the result is stored so that HidePopup and the
  // destructor release only a hotkey that was actually granted.
  if (!copyKeyHeld_) copyKeyHeld_ = platform::RegisterHotKey(Handle(), kCopyKeyId, platform::MOD_CONTROL, kKeyC);
}

void TSakiyomiHintWindow::HidePopup() {
  if (copyKeyHeld_) {
    platform::UnregisterHotKey(Handle(), kCopyKeyId);
    copyKeyHeld_ = false;
  }
  hide();
}

void TSakiyomiHintWindow::CopyText() const {
  // A CRLF is appended, and then every CRLF becomes LF, so the clipboard text always ends with a
  // single newline.
  QString text = platform::SjisToQString(text_ + "\r\n");
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QGuiApplication::clipboard()->setText(text);
}

platform::LResult TSakiyomiHintWindow::WndProc(uint32_t msg, platform::WParam wParam, platform::LParam) {
  // Other messages, other hotkey ids, and the hotkey while the window is hidden are ignored.
  if (msg == platform::WM_HOTKEY && wParam == kCopyKeyId && isVisible()) CopyText();
  return 0;
}

void TSakiyomiHintWindow::paintEvent(QPaintEvent*) {
  const Settings& s = settings();
  QPainter painter(this);
  painter.fillRect(rect(), platform::ColourFromSetting(s.PopupBkColor));
  painter.setFont(font_);
  const QFontMetrics metrics(font_);
  const QColor text = platform::ColourFromSetting(s.PopupTextColor);
  const QColor title = platform::ColourFromSetting(s.PopupTitleColor);
  int y = kMargin;
  for (const PopupLine& line : lines_) {
    painter.setPen(line.title ? title : text);
    // Each piece is drawn on the baseline at y plus the ascent, one line height below the previous
    // piece.
    painter.drawText(kMargin, y + metrics.ascent(), platform::SjisToQString(line.text));
    y += metrics.height();
  }
  painter.setPen(palette().color(QPalette::Shadow));
  // The border is inset by one pixel so that its right and bottom edges fall inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace lumetra
