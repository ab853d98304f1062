#pragma once
// TPicturePopup: a borderless window at the pointer that shows the picture a
// headline links to, at the picture's own size, kept inside its monitor. The
// picture is fetched like an article preview and decoded with Qt's image
// readers (animated GIFs animate); one that fails to arrive or to decode, or
// is beyond the size limits, shows nothing. There is at most one in the whole
// program: opening another closes it, and so do Esc, a click on it, a new
// preview and any press on a bar.
#include <QByteArray>
#include <QWidget>
#include <memory>
#include <string>

class QBuffer;
class QLabel;
class QMovie;
class QTimer;

namespace lumetra {

namespace platform {
class HttpClient;
enum class HttpError;
}  // namespace platform

class TPicturePopup : public QWidget {
 public:
  TPicturePopup();
  ~TPicturePopup() override;

  // Fetches the picture; the window shows at the pointer while it loads and
  // takes the picture's size when it has arrived.
  void Navigate(const std::string& url);
  const std::string& Url() const { return url_; }
  // The picture arrived and is shown at its size.
  bool Complete() const { return complete_; }
  QSize PictureSize() const { return pictureSize_; }
  bool Animated() const;
  QString StatusText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Arrived(int status, platform::HttpError error);
  void Fail();
  void SetStatus(const QString& text);

  std::string url_;
  platform::HttpClient* client_;
  QTimer* deadline_;
  QByteArray data_;
  QBuffer* buffer_ = nullptr;
  QMovie* movie_ = nullptr;
  QLabel* picture_;
  QLabel* status_;  // the status bar's one panel
  QSize pictureSize_;
  bool complete_ = false;
};

// Closes the open picture popup and opens one for `url`.
void ShowPicture(const std::string& url);
// Closes the picture popup, if one is open.
void ClosePicturePopup();
// The open picture popup, or nullptr.
TPicturePopup* PicturePopup();

}  // namespace lumetra
