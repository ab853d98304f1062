#pragma once
// TOpeningForm: the opening splash, Lumetra's logo (222 x 57) in a borderless
// window that stays on top, centred, from the start-up step that shows it
// until the start-up sequence closes it.
#include <QIcon>
#include <QImage>
#include <QWidget>

namespace lumetra {

// The logo: the program icon, the name and a line of what it is.
QImage DrawOpeningLogo(const QIcon& icon);

class TOpeningForm : public QWidget {
 public:
  explicit TOpeningForm(const QIcon& icon);
  ~TOpeningForm() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QImage logo_;
  uint64_t restoreWindow_ = 0;
};

}  // namespace lumetra
