#pragma once
// TSetUpWizerdFrom "簡易セットアップ": four pages switched by "< 戻る (&B)" and
// "次へ (&N) >": the welcome, dial-up, proxy, and the periodic mail check
// with the first account; "完了(&E)" on the last page takes them (see
// setup_wizard_rules.h), "キャンセル" and the close box take nothing.
#include <QDialog>

#include "dialogs/setup_wizard_rules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace lumetra {

class TSetUpWizerdFrom : public QDialog {
 public:
  explicit TSetUpWizerdFrom(QWidget* parent = nullptr);

  int PageIndex() const;
  void ShowPageIndex(int index);
  QWidget* PageWidget(int index) const;
  // "完了(&E)" was pressed; the outcome of taking the entries.
  bool Completed() const { return completed_; }
  const SetupWizardOutcome& Outcome() const { return outcome_; }

  QPushButton* BackButton;
  QPushButton* NextButton;
  QPushButton* CancelButton;
  QPushButton* FinishButton;
  QCheckBox* Autostart;
  QCheckBox* DialUp;
  QCheckBox* Proxy;
  QLineEdit* ProxyHost;
  QLineEdit* ProxyPort;
  QCheckBox* MailCheck;
  QLineEdit* Interval;
  QLineEdit* Server;
  QLineEdit* UserName;
  QLineEdit* Password;

 private:
  void Finish();
  void FollowMailCheck();
  QStackedWidget* pages_;
  bool completed_ = false;
  SetupWizardOutcome outcome_;
};

}  // namespace lumetra
