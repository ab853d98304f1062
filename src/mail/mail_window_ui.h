#pragma once
// TMailCheck: the mail window. It owns the mail checker and shows what a
// check found: per account a count line and the new mails in fixed-width
// columns, spam marks the user toggles by clicking, "スパム削除" to delete
// the marked spam on the server, "メーラー起動" to open the mail program.
// After an automatic check it may close itself after a delay; the mails it
// showed without being acknowledged stay waiting (the tray shows new mail).
#include <QWidget>
#include <functional>
#include <memory>

#include "core/subsystem_ports.h"
#include "mail/mail_checker.h"

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lumetra {

class TMailCheck : public QWidget {
 public:
  TMailCheck();
  ~TMailCheck() override;

  MailChecker& Checker() { return *checker_; }
  // The text of a check, or of the whole list, on the screen.
  void ShowResult(const MailResultDisplay& display);
  // Mode 1: every account with mails waiting (a left click on the tray);
  // mode 3: the whole list ("メールリスト").
  void MailStrSetMain(int mode);
  // Closed by the user (acknowledged) or otherwise (the mails stay waiting).
  void CloseWindow(bool byUser);
  // What the window shows, as program text lines.
  std::vector<std::string> ShownLines() const { return lines_; }
  bool SpamButtonVisible() const;
  QPlainTextEdit* Text() const { return text_; }
  // A click on a line of the text (0-based): toggles that mail's spam mark.
  void ToggleMarkOnLine(int line);
  void SpamDeleteGoButtonClick();
  void Button1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void Timer5Timer();
  void StopCountdown();
  MailTextOptions TextOptions() const;

  std::unique_ptr<MailChecker> checker_;
  QPlainTextEdit* text_;
  QPushButton* button1_;
  QPushButton* spamButton_;
  QTimer* timer5_;
  int countdown_ = 0;
  int mailerToLaunch_ = 0;
  std::vector<std::string> lines_;
  bool closing_ = false;
};

// The mail subsystem as the main window sees it: the window is made when
// asked (start-up, "メールチェック"), the tray's mail items are enabled.
std::unique_ptr<MailPort> MakeMailWindowPort();

// The subsystems around the mail check (the connection monitor, sounds)
// fill their entries of MailHooks here; the mail window applies every
// filler to its checker when it is made, and at once to one that exists.
using MailHookFiller = std::function<void(MailHooks& hooks)>;
void AddMailHookFiller(MailHookFiller filler);
// Forgets the fillers (the main window that installed them goes).
void ClearMailHookFillers();

// "パスワードの再設定": a one-line masked input; nullopt when cancelled.
std::optional<std::string> AskPasswordAgain(const std::string& current);

}  // namespace lumetra
