#pragma once
// TSakiyomiHintWindow: the read-ahead popup, a tooltip-like window that never
// takes the focus. It shows the article's title (in the title colour) and its
// first lines in the popup font and colours of the options, sized to its text
// (long lines wrap at the monitor's width). While it is shown, Ctrl+C copies
// its text.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "interaction/article_text.h"
#include "platform/message_port.h"

namespace lumetra {

class TSakiyomiHintWindow : public QWidget {
 public:
  explicit TSakiyomiHintWindow(int bar);
  ~TSakiyomiHintWindow() override;

  int Tag() const { return tag_; }
  platform::WindowHandle Handle() const { return port_->Handle(); }
  // The text (program text, entities decoded) and the size it needs within
  // `maxWidth` pixels.
  void SetText(const std::string& text, int maxWidth);
  const std::string& Text() const { return text_; }
  // The lines as drawn (after wrapping).
  const std::vector<PopupLine>& Lines() const { return lines_; }
  // Shows it at `rect` without taking the focus; Ctrl+C copies while it shows.
  void ShowAt(const QRect& rect);
  void HidePopup();
  // Ctrl+C: the text and a line break to the clipboard.
  void CopyText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);

  const int tag_;
  std::unique_ptr<platform::MessagePort> port_;
  std::string text_;
  std::vector<PopupLine> lines_;
  QFont font_;
  bool copyKeyHeld_ = false;
};

}  // namespace lumetra
