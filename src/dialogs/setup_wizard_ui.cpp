/*
 * Builds the set-up wizard as a fixed-size dialog: four pages in a QStackedWidget under one row of
 * buttons. At opening, the controls are filled from SetupWizardStart. Back and Next move between
 * pages through ShowPageIndex, which also sets the caption and which buttons show. Finish turns
 * the controls into SetupWizardEntries, hands them to CompleteSetupWizard, applies the autostart
 * choice itself, marks the wizard completed and accepts. Cancel only rejects.
 */
#include "dialogs/setup_wizard_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/settings.h"
#include "mail/mail_files.h"
#include "platform/autostart.h"
#include "platform/fonts_ui.h"
#include "platform/sjis_text.h"
#include "platform/system_info.h"

namespace lumetra {

using platform::QStringToSjis;
using platform::SjisToQString;

namespace {

// The fixed client size; it is used both for setFixedSize and for centring the dialog on the
// screen.
constexpr int kClientWidth = 424;
constexpr int kClientHeight = 330;
// Indexed by page index, so the order here must match the order in which the pages are added
// below.
const char* const kCaptions[] = {"簡易セットアップ", "ダイアルアップ接続", "プロキシーサーバー設定", "定期メール確認／受信設定"};

// The string literals in this file are UTF-8, and every caption goes through this.
QString U(const char* text) { return QString::fromUtf8(text); }

// Explanatory text wraps inside the fixed-width page.
QLabel* Note(const char* text) {
  auto* label = new QLabel(U(text));
  label->setWordWrap(true);
  return label;
}

QLabel* Heading(const char* text) {
  auto* label = new QLabel(U(text));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

TSetUpWizerdFrom::TSetUpWizerdFrom(QWidget* parent)
    : QDialog(parent),
      BackButton(new QPushButton(U("< 戻る (&B)"))),
      NextButton(new QPushButton(U("次へ (&N) >"))),
      CancelButton(new QPushButton(U("キャンセル"))),
      FinishButton(new QPushButton(U("完了(&E)"))),
      Autostart(new QCheckBox(U("ログイン時にLumetraを自動的に起動する"))),
      DialUp(new QCheckBox(U("ダイアルアップ接続"))),
      Proxy(new QCheckBox(U("プロキシーサーバーを使用する"))),
      ProxyHost(new QLineEdit),
      ProxyPort(new QLineEdit),
      MailCheck(new QCheckBox(U("定期ﾒｰﾙﾁｪｯｸ"))),
      Interval(new QLineEdit),
      Server(new QLineEdit),
      UserName(new QLineEdit),
      Password(new QLineEdit),
      pages_(new QStackedWidget) {
  // The object names of the controls follow the Settings fields they show, such as DialUpConnect
  // and Proxyaddress.
  setObjectName(QStringLiteral("SetUpWizerdFrom"));
  // Only the close and minimise buttons appear in the title bar.
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  QFont font = platform::ResolveFont(SJ("ＭＳ Ｐゴシック"));
  font.setPixelSize(16);
  setFont(font);
  BackButton->setObjectName(QStringLiteral("BackButton"));
  NextButton->setObjectName(QStringLiteral("NextButton"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  FinishButton->setObjectName(QStringLiteral("FinishButton"));
  Autostart->setObjectName(QStringLiteral("Autostart"));
  DialUp->setObjectName(QStringLiteral("DialUpConnect"));
  Proxy->setObjectName(QStringLiteral("ProxyCheckGo"));
  ProxyHost->setObjectName(QStringLiteral("Proxyaddress"));
  ProxyPort->setObjectName(QStringLiteral("ProxyPort"));
  MailCheck->setObjectName(QStringLiteral("MailCheckGo"));
  Interval->setObjectName(QStringLiteral("MailInterval"));
  Server->setObjectName(QStringLiteral("Server"));
  UserName->setObjectName(QStringLiteral("UserName"));
  Password->setObjectName(QStringLiteral("Password"));
  Password->setEchoMode(QLineEdit::Password);
  // Qt's lineedit-password-character takes a Unicode code point; this one sets the masking
  // character.
  Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  DialUp->setToolTip(U("ＬＡＮに接続されていない場合はダイアルアップで接続するように設定します"));

  // 1. 簡易セットアップ
  auto* welcome = new QWidget;
  auto* w = new QVBoxLayout(welcome);
  w->addWidget(Heading("簡易セットアップ"));
  w->addWidget(Note("Lumetraを使うために必要な最小限のセットアップを行います。詳細な項目を設定したい場合はオプションで設定してください。"));
  w->addSpacing(8);
  w->addWidget(Note("簡易セットアップを開始します"));
  w->addStretch(1);
  w->addWidget(Autostart);
  // The welcome page is index 0. The autostart box sits at its foot and is read only in Finish.
  pages_->addWidget(welcome);

  // 2. ダイアルアップ接続
  auto* dial = new QWidget;
  auto* d = new QVBoxLayout(dial);
  d->addWidget(Heading("ダイアルアップ接続"));
  d->addWidget(DialUp);
  d->addWidget(Note("※ダイアルアップで接続する場合は、必ずチェックを入れてください（メールのチェックのみダイアルアップの場合も含みます）。ＬＡＮ接続で使用する場合はチェックする必要はありません。"));
  d->addStretch(1);
  // The dial-up page is index 1.
  pages_->addWidget(dial);

  // 3. プロキシーサーバー設定
  auto* proxy = new QWidget;
  auto* p = new QVBoxLayout(proxy);
  p->addWidget(Heading("プロキシーサーバー設定"));
  p->addWidget(Proxy);
  auto* proxyGrid = new QGridLayout;
  proxyGrid->addWidget(new QLabel(U("プロキシーサーバー名")), 0, 0);
  proxyGrid->addWidget(ProxyHost, 0, 1);
  proxyGrid->addWidget(new QLabel(U("ポート番号")), 1, 0);
  ProxyPort->setFixedWidth(90);
  proxyGrid->addWidget(ProxyPort, 1, 1, Qt::AlignLeft);
  p->addLayout(proxyGrid);
  p->addWidget(Note("※プロキシーサーバーは、通常、会社などのネットワークから使用する場合にのみ必要です。わからない場合はチェックしないでください。"));
  p->addStretch(1);
  // The proxy page is index 2.
  pages_->addWidget(proxy);

  // 4. 定期メール確認／受信設定
  auto* mail = new QWidget;
  auto* m = new QVBoxLayout(mail);
  m->addWidget(Heading("定期メール確認／受信設定"));
  auto* mailGrid = new QGridLayout;
  mailGrid->addWidget(MailCheck, 0, 0);
  auto* intervalRow = new QHBoxLayout;
  intervalRow->addWidget(new QLabel(U("確認間隔（分）")));
  Interval->setFixedWidth(60);
  intervalRow->addWidget(Interval);
  intervalRow->addStretch(1);
  mailGrid->addLayout(intervalRow, 0, 1);
  mailGrid->addWidget(new QLabel(U("POP3サーバー名")), 1, 0);
  mailGrid->addWidget(Server, 1, 1);
  mailGrid->addWidget(new QLabel(U("（例） pop.example.ne.jp")), 2, 1);
  mailGrid->addWidget(new QLabel(U("ユーザーＩＤ")), 3, 0);
  auto* userRow = new QHBoxLayout;
  userRow->addWidget(UserName, 1);
  userRow->addWidget(new QLabel(U("（例） tarvo")));
  mailGrid->addLayout(userRow, 3, 1);
  mailGrid->addWidget(new QLabel(U("パスワード")), 4, 0);
  mailGrid->addWidget(Password, 4, 1);
  m->addLayout(mailGrid);
  m->addWidget(Note("※POP3サーバー名はメールアドレスの＠より後ろの部分、ユーザーＩＤは＠より前の部分です（プロバイダーの案内で異なる場合はそちらに従ってください）。"));
  m->addStretch(1);
  // The mail page is index 3, the last one. Finish is shown only on this page.
  pages_->addWidget(mail);

  // Next and Finish share the row, and ShowPageIndex shows one or the other.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BackButton);
  buttons->addWidget(NextButton);
  buttons->addWidget(FinishButton);
  buttons->addSpacing(8);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(buttons);

  // Back and Next step by one; ShowPageIndex clamps the result, so Back on page 0 stays on page 0.
  connect(BackButton, &QPushButton::clicked, this, [this] { ShowPageIndex(PageIndex() - 1); });
  connect(NextButton, &QPushButton::clicked, this, [this] { ShowPageIndex(PageIndex() + 1); });
  connect(FinishButton, &QPushButton::clicked, this, [this] { Finish(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  // The four mail fields follow the periodic-check box whenever it changes.
  connect(MailCheck, &QCheckBox::toggled, this, [this] { FollowMailCheck(); });

  // The settings and account 0 as they are.
  const SetupWizardEntries e = SetupWizardStart(settings(), MailAccounts());
  DialUp->setChecked(e.dialUp);
  Proxy->setChecked(e.proxy);
  ProxyHost->setText(SjisToQString(e.proxyHost));
  ProxyPort->setText(QString::fromStdString(e.proxyPort));
  MailCheck->setChecked(e.mailCheck);
  Interval->setText(QString::fromStdString(e.interval));
  Server->setText(SjisToQString(e.server));
  UserName->setText(SjisToQString(e.userName));
  Password->setText(SjisToQString(e.password));
  // The autostart box reflects the system's current state, not a setting.
  Autostart->setChecked(platform::AutostartEnabled());
  // Called directly because toggled is emitted only on a change: a box left unchecked by
  // setChecked(false) never fires it.
  FollowMailCheck();

  setFixedSize(kClientWidth, kClientHeight);
  // Without a primary screen the dialog keeps its default position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  // Sets the first caption, disables Back and shows Next instead of Finish.
  ShowPageIndex(0);
}

int TSetUpWizerdFrom::PageIndex() const { return pages_->currentIndex(); }

QWidget* TSetUpWizerdFrom::PageWidget(int index) const { return pages_->widget(index); }

void TSetUpWizerdFrom::ShowPageIndex(int index) {
  // The index is clamped to the pages that exist, so -1 becomes 0 and 4 becomes 3.
  index = std::clamp(index, 0, pages_->count() - 1);
  pages_->setCurrentIndex(index);
  setWindowTitle(U(kCaptions[index]));
  // On the last page Finish replaces Next and becomes the default button, so Enter completes the
  // wizard there.
  const bool last = index == pages_->count() - 1;
  BackButton->setEnabled(index > 0);
  NextButton->setVisible(!last);
  FinishButton->setVisible(last);
  FinishButton->setDefault(last);
  NextButton->setDefault(!last);
  if (last) FinishButton->setFocus();
}

void TSetUpWizerdFrom::FollowMailCheck() {
  const bool on = MailCheck->isChecked();
  // Disabled fields keep their text, and Finish still reads them.
  for (QWidget* field : {Server, UserName, Password, Interval}) field->setEnabled(on);
}

void TSetUpWizerdFrom::Finish() {
  SetupWizardEntries e;
  e.dialUp = DialUp->isChecked();
  e.proxy = Proxy->isChecked();
  // The host, server and user ID are trimmed of blanks; the password is taken exactly as typed.
  e.proxyHost = QStringToSjis(ProxyHost->text().trimmed());
  // The port and interval are passed as typed, and CompleteSetupWizard decides whether they are
  // stored.
  e.proxyPort = ProxyPort->text().toStdString();
  e.mailCheck = MailCheck->isChecked();
  e.interval = Interval->text().toStdString();
  e.server = QStringToSjis(Server->text().trimmed());
  e.userName = QStringToSjis(UserName->text().trimmed());
  e.password = QStringToSjis(Password->text());
  // The result writes straight into the shared settings and mail accounts.
  outcome_ = CompleteSetupWizard(e, settings(), MailAccounts());
  // The system's autostart entry is touched only when the choice differs from its current state.
  if (Autostart->isChecked() != platform::AutostartEnabled())
    platform::SetAutostart(Autostart->isChecked(), platform::ExecutablePath());
  // Set before accept, so a caller that checks Completed after exec sees true.
  completed_ = true;
  accept();
}

}  // namespace lumetra
