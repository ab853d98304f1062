#pragma once
// TInformationForm "Tarvoからのお知らせ": the maker's announcement (the rich
// text's words, or the plain text) and, behind Shift+F6, the announcement
// news lines. "&OK" keeps the user's edits in the files; Esc leaves them.
// When it closes (any way) `closed` runs: bar 0 shows the announcement news.
#include <QDialog>
#include <functional>
#include <string>

class QPlainTextEdit;

namespace lumetra {

class TInformationForm : public QDialog {
 public:
  TInformationForm(std::string dataFolder, std::function<void()> closed, QWidget* parent = nullptr);
  ~TInformationForm() override;

  QPlainTextEdit* MainPane() const { return main_; }
  QPlainTextEdit* NewsPane() const { return news_; }
  // Shift+F6.
  void SwapPanes();
  // "&OK".
  void Button1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Load();
  // The hand over an address of the main pane, the text cursor elsewhere.
  void FollowPointer(const QPoint& at);
  // Back onto the monitor when moved wholly beyond one of its edges.
  void KeepOnScreen();
  void Closed();

  std::string folder_;
  std::function<void()> closed_;
  QPlainTextEdit* main_ = nullptr;
  QPlainTextEdit* news_ = nullptr;
  bool finished_ = false;
  bool mainEdited_ = false;
};

// Opens the window unless it is open; marks it open for the announcement
// processing (AnnouncementWindowOpen) until it closes.
TInformationForm* OpenInformationForm(const std::string& dataFolder, std::function<void()> closed);

}  // namespace lumetra
