/*
 * Shows one picture from an address in a frameless, always-on-top tool window that is deleted when
 * it closes. ShowPicture closes any earlier popup, records the new one in a function-local static
 * pointer and calls Navigate. Navigate places the window at the pointer, shows a loading status
 * and starts a GET with a deadline timer. Body chunks pile up in data_ up to a byte limit. Arrived
 * checks the result and the picture's dimensions, then shows a still image or a QMovie read from
 * data_ and sizes the window to the picture plus its status bar; any failure or timeout closes the
 * window.
 */
#include "interaction/picture_popup_ui.h"

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "interaction/preview_request.h"
#include "interaction/preview_rules.h"
#include "platform/http_client.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

// The one open popup. A QPointer turns null by itself when its widget is deleted, so a popup
// removed through WA_DeleteOnClose leaves no dangling pointer here.
QPointer<TPicturePopup>& Open() {
  static QPointer<TPicturePopup> popup;
  return popup;
}

// The window's size while loading; Navigate passes it to PicturePopupStart before the picture's
// real size is known.
constexpr QSize kInitialSize(334, 362);

// Falls back to the primary screen for a point that lies on no screen, such as a gap between
// monitors.
QScreen* ScreenAt(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

TPicturePopup::TPicturePopup()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      client_(new platform::HttpClient(this)),
      deadline_(new QTimer(this)),
      picture_(new QLabel(this)),
      status_(new QLabel(this)) {
  setObjectName(QStringLiteral("PicturePopup"));
  setWindowTitle(QStringLiteral("Picture"));
  // Every close() path, including Fail, Esc and a click, therefore deletes the window along with
  // its child objects.
  setAttribute(Qt::WA_DeleteOnClose);
  // The loading window does not take focus; Arrived activates it explicitly once there is a
  // picture.
  setAttribute(Qt::WA_ShowWithoutActivating);
  picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture_->setBackgroundRole(QPalette::Base);
  picture_->setAutoFillBackground(true);
  status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  status_->setTextInteractionFlags(Qt::NoTextInteraction);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(picture_, 1);
  layout->addWidget(status_);
  resize(kInitialSize);
  deadline_->setSingleShot(true);
  connect(deadline_, &QTimer::timeout, this, [this] { Fail(); });
  connect(client_, &platform::HttpClient::documentData, this, [this](const QByteArray& chunk) {
    // The limit is checked before appending, so data_ never exceeds it. With the default
    // 16,777,216 bytes, 16,000,000 held plus a 1,000,000-byte chunk is too much: the download is
    // aborted and the window closes.
    if (static_cast<size_t>(data_.size() + chunk.size()) > previewRequests().limits.maxPictureBytes) {
      client_->Abort();
      Fail();
      return;
    }
    data_.append(chunk);
  });
  connect(client_, &platform::HttpClient::requestDone, this,
          [this](int status, platform::HttpError error) { Arrived(status, error); });
}

// The movie and its buffer are children that the QObject base deletes after data_, which the
// buffer reads, has already been destroyed.
TPicturePopup::~TPicturePopup() {
  if (movie_) movie_->stop();
}

// Resets the state so a popup can be navigated again. url_ keeps the raw address, while the
// cookies and the GET use it with its "../" segments removed.
void TPicturePopup::Navigate(const std::string& url) {
  url_ = url;
  data_.clear();
  complete_ = false;
  SetStatus(platform::SjisToQString(url) + QStringLiteral(" ") + platform::SjisToQString(SJ("を開いています...")));
  const QPoint pointer = QCursor::pos();
  QScreen* screen = ScreenAt(pointer);
  std::vector<QRect> monitors;
  // Every monitor's rectangle lets PicturePopupStart find the desktop's leftmost and topmost
  // edges.
  for (QScreen* s : QGuiApplication::screens()) monitors.push_back(s->geometry());
  move(PicturePopupStart(pointer, size(), screen->availableGeometry(), screen->geometry(), monitors));
  show();
  // Setup aborts any earlier request on the client before the deadline starts and the new GET goes
  // out.
  SetUpPreviewRequest(*client_, WithoutDotSegments(url));
  deadline_->start(previewRequests().limits.deadlineMs);
  client_->Get(WithoutDotSegments(url));
}

// Stopping the timer first keeps a late timeout from running Fail a second time.
void TPicturePopup::Fail() {
  deadline_->stop();
  client_->Abort();
  // Nothing to show: the window goes.
  close();
}

void TPicturePopup::Arrived(int status, platform::HttpError error) {
  deadline_->stop();
  // Redirects are followed, so the status is the final one. A transport error, any status other
  // than 200, or an empty body shows nothing.
  if (error != platform::HttpError::None || status != 200 || data_.isEmpty()) return Fail();
  const PreviewLimits& limits = previewRequests().limits;
  // The buffer reads data_ in place and stays alive as a child, because a QMovie keeps reading
  // frames from its device while it plays.
  buffer_ = new QBuffer(&data_, this);
  buffer_->open(QIODevice::ReadOnly);
  QImageReader reader(buffer_);
  reader.setDecideFormatFromContent(true);
  // The size comes from the header alone, so an oversized picture is refused before decoding. For
  // example, 8000×4000 passes the 8192 side limit, but its 32,000,000 pixels exceed 24,000,000.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > limits.maxPictureSide || size.height() > limits.maxPictureSide ||
      static_cast<long long>(size.width()) * size.height() > limits.maxPicturePixels)
    return Fail();
  // Anything other than exactly one frame goes to QMovie; a single-frame GIF is shown as a still.
  if (reader.supportsAnimation() && reader.imageCount() != 1) {
    // Reading the header moved the buffer's position; rewinding it lets QMovie start from the
    // first byte.
    buffer_->seek(0);
    movie_ = new QMovie(buffer_, reader.format(), this);
    // Decoding the first frame proves the movie works before the window is resized and shown.
    if (!movie_->isValid() || !movie_->jumpToFrame(0)) return Fail();
    picture_->setMovie(movie_);
    movie_->start();
  } else {
    const QImage image = reader.read();
    if (image.isNull()) return Fail();
    picture_->setPixmap(QPixmap::fromImage(image));
  }
  pictureSize_ = size;
  complete_ = true;
  SetStatus(platform::SjisToQString(SJ("ページが表示されました")));
  // The picture's own size, the status bar below it, inside its monitor.
  const QSize whole(size.width(), size.height() + status_->sizeHint().height());
  // The window's centre is still where Navigate put it near the pointer.
  QScreen* screen = ScreenAt(geometry().center());
  const QRect placed = PicturePopupFitted(pos(), whole, screen->geometry());
  setFixedSize(whole);
  move(placed.topLeft());
  show();
  raise();
  // Activation lets the Esc key reach keyPressEvent.
  activateWindow();
}

bool TPicturePopup::Animated() const { return movie_ != nullptr; }

QString TPicturePopup::StatusText() const { return status_->text(); }

void TPicturePopup::SetStatus(const QString& text) { status_->setText(text); }

void TPicturePopup::keyPressEvent(QKeyEvent* event) {
  // Esc with Ctrl or Alt held falls through to the base handler.
  if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TPicturePopup::mousePressEvent(QMouseEvent*) {
  // A borderless window has no close box: a click puts it away.
  close();
}

void TPicturePopup::closeEvent(QCloseEvent* event) {
  // An older popup closing on its own must not clear the slot that already holds a newer one.
  if (Open() == this) Open() = nullptr;
  QWidget::closeEvent(event);
}

void ShowPicture(const std::string& url) {
  ClosePicturePopup();
  auto* popup = new TPicturePopup;
  // The popup is recorded before Navigate, so a close during navigation finds itself in the slot
  // and clears it.
  Open() = popup;
  popup->Navigate(url);
}

void ClosePicturePopup() {
  if (TPicturePopup* popup = Open()) {
    // The slot is cleared first, which makes the popup's own check in closeEvent do nothing.
    Open() = nullptr;
    popup->close();
  }
}

TPicturePopup* PicturePopup() { return Open(); }

}  // namespace lumetra
