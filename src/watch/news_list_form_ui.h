#pragma once
// TNewsListForm ("記事の閲覧"): the headlines the bar is showing, one row each
// (the strip's title line and run-out line left out), to read at leisure. The
// headline the ticker is at is selected; "&OK" makes the ticker go on from the
// chosen one (through HistoryPosition), a double click opens a row in the
// browser as a click on the bar does, and the pointer resting on a row
// previews its article like the bar's headline.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_port.h"

class QPushButton;
class QTreeWidget;

namespace lumetra {

class TNewsListForm : public QDialog {
 public:
  // Lists the lines of bar `bar` (none when it does not exist).
  explicit TNewsListForm(int bar, QWidget* parent = nullptr);
  ~TNewsListForm() override;

  // The controls' actions (public for tests).
  void OkClick();
  void CancelClick();
  void OpenRow(int row);      // double click
  void PointerOnRow(int row);  // the pointer over a row
  // Message 1124: the selected row scrolled into view (wParam 1 selects row lParam first).
  void ScrollToSelection();

  QTreeWidget* List() const { return list_; }
  platform::WindowHandle Handle() const { return port_->Handle(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string LinkOfRow(int row) const;

  const int bar_;
  std::unique_ptr<platform::MessagePort> port_;
  QTreeWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
  // The bar's lines and links as they were when the window opened, so rows
  // and links stay together while the bar takes new headlines.
  std::vector<std::string> lines_, links_;
  bool opening_ = false;
};

// "記事の閲覧" for bar `bar`, modally (the bar menu holds the ticker meanwhile).
void OpenArticleList(int bar);
// HistoryOpen: the article list exists.
bool ArticleListOpen();

}  // namespace lumetra
