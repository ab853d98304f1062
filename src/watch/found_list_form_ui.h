#pragma once
// TSearchListForm ("見つけたＵＲＬリスト"): the finds of the keyword watch,
// newest first, with their mark, date and headline. A double click or Enter
// opens a find in the browser (and marks it opened), "削除" or Delete removes
// it, "初期化" empties the list, the context menu copies it; resting the
// pointer on a row previews its article. It pops up for a new find (taking the
// focus or not, as the options say) and may close itself after a countdown,
// which only hides it: the tray then shows that finds are waiting. "&OK"
// keeps the list and writes it; "ｷｬﾝｾﾙ(&C)" and Esc read it back from its file.
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/foreground_ui.h"
#include "platform/message_port.h"

class QPushButton;
class QTimer;
class QTreeWidget;

namespace lumetra {

class TSearchListForm : public QWidget {
 public:
  TSearchListForm();
  ~TSearchListForm() override;

  // 0 once the window is on its way out.
  platform::WindowHandle Handle() const { return port_ ? port_->Handle() : 0; }
  // Message 1235 and the creation: the rows anew and the window shown (or
  // only prepared); `byUser` for the user's own request.
  void ShowList(bool byUser);

  // The controls' actions (public for tests).
  void OpenSelected();    // double click, Enter
  void DeleteSelected();  // "削除", Delete
  void ClearAll();        // "初期化"
  void CopySelected();    // "URLをクリップボードへコピー"
  void OkClick();
  void CancelClick();
  // The countdown's end: hidden, the list kept in memory as it is.
  void CloseHidden();

  QTreeWidget* List() const { return list_; }
  // Tenths of a second left before the window closes itself; 0: no countdown.
  int Countdown() const { return countdown_; }
  // The row under the pointer previews its article (also from tests).
  void PointerOnRow(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);
  void FillRows();
  void Prepared();
  void CountdownTick();
  void StopCountdown();
  void Closed(bool destroy);
  int SelectedRow() const;
  std::string LinkOfRow(int row) const;

  std::unique_ptr<platform::MessagePort> port_;
  QTreeWidget* list_;
  QTimer* countdown_timer_;
  int countdown_ = 0;
  platform::NativeWindowId inFrontBefore_ = 0;
  QElapsedTimer shownAt_;
  bool opening_ = false;
  bool closing_ = false;
};

// When the found-URL list was last closed (for the pop-up without focus).
QElapsedTimer& FoundListClosedAt();

}  // namespace lumetra
