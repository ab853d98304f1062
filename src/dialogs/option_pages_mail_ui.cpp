// Pages 3 メール設定 and 6 接続.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/option_pages_ui.h"
#include "platform/sjis_text.h"

namespace lumetra {

QWidget* BuildMailPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(3, column);
  Settings& s = b.settings;
  OptionControls& c = b.controls;
  OptionForm& f = b.form;
  std::vector<QWidget*>& dependents = c.mailDependents;
  // Every control on the page below the periodic-check switch goes into c.mailDependents; the
  // switch itself is not added.
  auto add = [&dependents](std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) dependents.push_back(w);
  };

  c.mailCheck = f.Check("定期ﾒｰﾙﾁｪｯｸ", "MailCheckGo", s.MailCheckGo);
  QLabel* intervalLabel = f.Label("確認間隔（分）");
  QLineEdit* interval = f.Number("MailInterval", s.MailInterval, option_ranges::kMailInterval);
  // The null entry pushes the interval caption and its field to the right edge of the row.
  column->addLayout(Row({c.mailCheck, nullptr, intervalLabel, interval}));
  add({intervalLabel, interval});

  QCheckBox* headers = f.Check("ヘッダーを読む", "MailHeadRead", s.MailHeadRead);
  QCheckBox* icon = f.Check("不在時・ノンポップアップ時はアイコン表示", "MailCheckIco_", s.MailCheckIco_);
  column->addWidget(headers);
  column->addWidget(icon);
  QCheckBox* autoClose = f.Check("自動的にウインドウを閉じる(秒）", "MailCheckCloseTimerGo", s.MailCheckCloseTimerGo);
  // The auto-close seconds are checked against kSeconds when they are stored.
  QLineEdit* closeTime = f.Number("MailCheckCloseTime", s.MailCheckCloseTime, option_ranges::kSeconds);
  column->addLayout(Row({autoClose, closeTime}));
  add({headers, icon, autoClose, closeTime});

  QGridLayout* grid = nullptr;
  QGroupBox* look = NewGroup("表示", grid);
  // Button 0 means one line (Mail1LineDisp true). Any other button stores false.
  QWidget* lines = f.Radios("Mail1LineDisp", {"1行表示", "2行表示"}, [&s] { return s.Mail1LineDisp ? 0 : 1; },
                            [&s](int button) { s.Mail1LineDisp = button == 0; });
  QCheckBox* frame = f.Check("枠線表示", "MailWakuDisp", s.MailWakuDisp);
  c.mailDataDisp = f.Check("ﾒｰﾙの内容の１行目を表示", "MailDataDisp", s.MailDataDisp);
  grid->addLayout(Row({lines, frame, c.mailDataDisp}), 0, 0, 1, 2);
  struct LengthRow {
    const char* caption;
    const char* name;
    // The row keeps a reference, so Number binds the real settings field and not a copy.
    int& target;
  };
  const LengthRow lengths[] = {{"件名を表示する文字数（０で制限なし）", "MailSubjectLen", s.MailSubjectLen},
                               {"送信者名を表示する文字数（０で制限なし）", "MailFromLen", s.MailFromLen},
                               {"内容を表示する文字数（０で制限なし）", "MailDataLen", s.MailDataLen}};
  int r = 1;
  for (const LengthRow& row : lengths) {
    QLabel* label = f.Label(row.caption);
    // All three lengths share the kColumnChars range, and a value outside it is refused.
    QLineEdit* field = f.Number(row.name, row.target, option_ranges::kColumnChars);
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
    add({label, field});
    // The rows start at grid row 1, so r == 3 is the third row, the content length. Its label and
    // field are kept apart with mailDataDisp in the controls.
    if (r == 3) c.mailDataLen = {label, field};
    ++r;
  }
  QLabel* fontLabel = f.Label("表示するフォント");
  QLineEdit* fontName = f.Text("MailFontName", s.MailFontName);
  fontName->setMinimumWidth(200);
  QLineEdit* fontSize = f.Number("MailFontSize", s.MailFontSize, option_ranges::kMailFontSize);
  QLabel* points = f.Label("pt");
  QPushButton* fontBrowse = f.Browse("MailFontBrowse");
  // After the loop r is 4, so the font row sits under the three length rows.
  grid->addWidget(fontLabel, r, 0);
  grid->addLayout(Row({fontName, fontSize, points, fontBrowse}), r, 1);
  grid->setColumnStretch(2, 1);
  QObject::connect(fontBrowse, &QPushButton::clicked, fontName, [fontName, fontSize] {
    QFont current(fontName->text());
    // An empty or non-numeric size field gives toInt() 0, so the dialog opens at size 1 instead.
    current.setPointSize(std::max(1, fontSize->text().toInt()));
    // The window lines its columns up by bytes: only fixed-pitch faces are offered.
    const std::optional<QFont> font = ChooseFont(fontName, current, true);
    // Cancelling the dialog leaves both fields as they were.
    if (!font) return;
    fontName->setText(font->family());
    // A font given in pixels reports a point size of -1, so only a positive size replaces the size
    // field.
    if (font->pointSize() > 0) fontSize->setText(QString::number(font->pointSize()));
  });
  add({lines, frame, c.mailDataDisp, fontLabel, fontName, fontSize, points, fontBrowse});
  column->addWidget(look);

  // When Apply turns this on, every mail account is marked as having shown its error.
  c.mailIgnoreErrors =
      f.Check("起動時の接続エラー及び連続接続エラーは無視する", "MailIgnoreConnectErrors", s.MailIgnoreConnectErrors);
  column->addWidget(c.mailIgnoreErrors);
  add({c.mailIgnoreErrors});
  column->addStretch(1);
  return page;
}

QWidget* BuildConnectionPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(6, column);
  Settings& s = b.settings;
  OptionControls& c = b.controls;
  OptionForm& f = b.form;

  QGridLayout* dial = nullptr;
  QGroupBox* dialGroup = NewGroup("ダイアルアップ", dial);
  c.dialUp = f.Check("ダイアルアップ接続", "DialUpConnect", s.DialUpConnect);
  QCheckBox* open = f.Check("自動的に接続する", "AutoDialOpen", s.AutoDialOpen);
  QCheckBox* close = f.Check("自動的に切断する", "AutoDialClose", s.AutoDialClose);
  QLabel* closeWait = f.Label("自動切断までの待ち時間");
  // Both the auto-close wait and the retry wait are checked against kDialSeconds.
  QLineEdit* closeTime = f.Number("AutoDailCloseTime", s.AutoDailCloseTime, option_ranges::kDialSeconds);
  QLabel* closeUnit = f.Label("秒");
  QCheckBox* retry = f.Check("接続エラー時リトライする", "DialRetry", s.DialRetry);
  QLabel* timesLabel = f.Label("リトライする回数");
  QLineEdit* times = f.Number("DialRetryTimes", s.DialRetryTimes, option_ranges::kDialRetries);
  QLabel* timesUnit = f.Label("回");
  QLabel* waitLabel = f.Label("リトライまでの待ち時間");
  QLineEdit* wait = f.Number("DialRetryTime", s.DialRetryTime, option_ranges::kDialSeconds);
  QLabel* waitUnit = f.Label("秒");
  // The columns are the switch, the caption, the field and the unit. The empty fifth column takes
  // the spare width, and the retry wait row leaves column 0 empty so it lines up under the retry
  // count.
  dial->addWidget(c.dialUp, 0, 0, 1, 4);
  dial->addWidget(open, 1, 0);
  dial->addWidget(close, 2, 0);
  dial->addWidget(closeWait, 2, 1);
  dial->addWidget(closeTime, 2, 2);
  dial->addWidget(closeUnit, 2, 3);
  dial->addWidget(retry, 3, 0);
  dial->addWidget(timesLabel, 3, 1);
  dial->addWidget(times, 3, 2);
  dial->addWidget(timesUnit, 3, 3);
  dial->addWidget(waitLabel, 4, 1);
  dial->addWidget(wait, 4, 2);
  dial->addWidget(waitUnit, 4, 3);
  dial->setColumnStretch(4, 1);
  // The twelve controls under the dial-up switch are listed; the switch itself is left out.
  c.dialUpDependents = {open, close, closeWait, closeTime, closeUnit, retry, timesLabel, times, timesUnit,
                        waitLabel, wait, waitUnit};
  column->addWidget(dialGroup);

  QGridLayout* proxy = nullptr;
  QGroupBox* proxyGroup = NewGroup("プロキシー", proxy);
  c.proxy = f.Check("プロキシーサーバーを使用する", "ProxyCheckGo", s.ProxyCheckGo);
  QLabel* hostLabel = f.Label("プロキシーサーバー名");
  QLineEdit* host = f.Text("Proxyaddress", s.Proxyaddress);
  host->setMinimumWidth(240);
  QLabel* portLabel = f.Label("ポート番号");
  // The port is checked against kPort when it is stored.
  QLineEdit* port = f.Number("ProxyPort", s.ProxyPort, option_ranges::kPort);
  c.proxyAuth = f.Check("ユーザー認証を使う", "ProxyPassCheck", s.ProxyPassCheck);
  QLabel* userLabel = f.Label("ユーザー名");
  QLineEdit* user = f.Text("ProxyUserName", s.ProxyUserName);
  QLabel* passwordLabel = f.Label("パスワード");
  // The masked flag hides the password as it is typed.
  QLineEdit* password = f.Text("ProxyPassWord", s.ProxyPassWord, true);
  QCheckBox* noCache = f.Check("キャッシュを利用しない", "ProxyNoCache", s.ProxyNoCache);
  proxy->addWidget(c.proxy, 0, 0, 1, 4);
  proxy->addWidget(hostLabel, 1, 0);
  proxy->addWidget(host, 1, 1);
  proxy->addWidget(portLabel, 1, 2);
  proxy->addWidget(port, 1, 3);
  proxy->addWidget(c.proxyAuth, 2, 0, 1, 4);
  proxy->addWidget(userLabel, 3, 0);
  proxy->addWidget(user, 3, 1);
  proxy->addWidget(passwordLabel, 4, 0);
  proxy->addWidget(password, 4, 1);
  proxy->addWidget(noCache, 5, 0, 1, 4);
  proxy->setColumnStretch(4, 1);
  // The authentication switch is itself in the proxy list, and it heads its own list of the user
  // and password fields.
  c.proxyDependents = {hostLabel, host, portLabel, port, c.proxyAuth, noCache};
  c.proxyAuthDependents = {userLabel, user, passwordLabel, password};
  column->addWidget(proxyGroup);
  column->addStretch(1);
  return page;
}

}  // namespace lumetra
