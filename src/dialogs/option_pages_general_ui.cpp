// Pages 0 一般設定全般, 2 送受信ログ設定, 5 インターネットアシスト, 9 時刻合わせ,
// 11 ブラウザ設定 and 13 ２ちゃんねる.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "definitions/news_definition.h"
#include "dialogs/option_pages_ui.h"
#include "platform/autostart.h"
#include "platform/sjis_text.h"
#include "platform/system_info.h"
#include "platform/user_prompt.h"

namespace lumetra {

// Captions are written as UTF-8 literals, so every page turns them into a QString through this one
// helper.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Builds an empty page named "Page<n>" that starts with a bold heading from OptionPageTitle and a
// sunken rule. The caller gets the column back through the reference and adds its controls below
// these two.
QWidget* NewPage(int page, QVBoxLayout*& column) {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("Page%1").arg(page));
  column = new QVBoxLayout(widget);
  column->setContentsMargins(8, 0, 0, 0);
  auto* heading = new QLabel(Utf8(OptionPageTitle(page)));
  heading->setObjectName(QStringLiteral("PageTitle%1").arg(page));
  QFont bold = heading->font();
  bold.setBold(true);
  // The heading is a fifth larger than the dialog font: a 9 pt font becomes 10.8 pt.
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  heading->setFont(bold);
  column->addWidget(heading);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  column->addWidget(line);
  return widget;
}

// The grid comes back through the reference and the group box is returned, so the caller fills the
// grid and then places the group.
QGroupBox* NewGroup(const char* captionUtf8, QGridLayout*& grid) {
  auto* group = new QGroupBox(Utf8(captionUtf8));
  grid = new QGridLayout(group);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  return group;
}

// A null entry becomes a stretch, so Row({a, nullptr, b}) keeps a on the left and pushes b to the
// right edge. Without a null, one stretch is added at the end and the widgets stay packed to the
// left.
QBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  bool stretched = false;
  for (QWidget* w : widgets) {
    if (w) {
      row->addWidget(w);
    } else {
      row->addStretch(1);
      stretched = true;
    }
  }
  // The trailing stretch stops the row's widgets from spreading across the page.
  if (!stretched) row->addStretch(1);
  return row;
}

QWidget* BuildGeneralPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(0, column);
  Settings& s = b.settings;
  QGridLayout* grid = nullptr;
  QGroupBox* keys = NewGroup("ショートカットキー", grid);
  struct KeyRow {
    const char* caption;
    const char* name;
    int index;
  };
  // "HotKeyIndex2" switches pop-up mode; the main window registers it, so it is offered too.
  const KeyRow rows[] = {{"ヘッドラインニュースを表示するショートカットキーの指定", "HotKeyIndex4", 3},
                         {"アクセスモニター画面を表示するショートカットキーの指定", "HotKeyIndex3", 2},
                         {"次のニュースへ切り替えるショートカットキーの指定", "HotKeyIndex5", 4},
                         {"前のニュースに切り替えるショートカットキーの指定", "HotKeyIndex6", 5},
                         {"ポップアップする／しないを切り替えるショートカットキーの指定", "HotKeyIndex2", 1}};
  int r = 0;
  // Each stored name "HotKeyIndexN" edits slot N-1 of HotKeyIndex: "HotKeyIndex4" goes to index 3.
  // The rows are listed in the order shown, not in the order of the slots.
  for (const KeyRow& row : rows) {
    grid->addWidget(b.form.Label(row.caption), r, 0);
    grid->addWidget(b.form.HotKey(row.name, s.HotKeyIndex[static_cast<size_t>(row.index)]), r, 1);
    ++r;
  }
  // The empty third column takes the spare width, so the captions and the combo boxes keep their
  // natural sizes.
  grid->setColumnStretch(2, 1);
  column->addWidget(keys);
  column->addWidget(b.form.Check("ポップアップ時にフォーカスを移動する", "PopUpForcusChange", s.PopUpForcusChange));
  column->addWidget(b.form.Check("起動時にロゴを表示する", "OpeningDsp_", s.OpeningDsp_));

  // Starting with the desktop session: the autostart entry itself is the setting.
  auto* autostart = new QCheckBox(Utf8("ログイン時にLumetraを自動的に起動する"));
  autostart->setObjectName(QStringLiteral("Autostart"));
  // This checkbox has no settings field. Load reads whether the autostart entry exists, and store
  // writes the entry only when the box differs from it.
  b.form.Bind(autostart, [autostart] { autostart->setChecked(platform::AutostartEnabled()); },
              [autostart] {
                const bool on = autostart->isChecked();
                if (on == platform::AutostartEnabled()) return true;
                // Returning true accepts the change. This happens both when nothing needed writing
                // and when the write succeeded.
                if (platform::SetAutostart(on, platform::ExecutablePath())) return true;
                // The entry's path is converted to SJIS because ShowMessage takes SJIS text like
                // the message in front of it.
                platform::ShowMessage(SJ("自動起動の設定を書き込めませんでした。\n") +
                                          platform::Utf8ToSjis(platform::AutostartEntryPath()),
                                      platform::PromptIcon::Warning);
                // After a failed write the box shows the entry's real state again, and returning
                // false refuses the change as OptionBinding defines it.
                autostart->setChecked(platform::AutostartEnabled());
                return false;
              });
  // The box is made here rather than by one of the form's factories, so Watch is needed for its
  // clicks to reach the form's changed callback.
  b.form.Watch(autostart);
  // The checkbox is kept in the shared controls so that code outside this builder can reach it.
  b.controls.autostart = autostart;
  column->addWidget(autostart);
  column->addStretch(1);
  return page;
}

QWidget* BuildLogPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(2, column);
  column->addWidget(b.form.Check("ニースのログを残す", "SystemLog", b.settings.SystemLog));
  column->addWidget(b.form.Check("メールのログを残す", "MailLog", b.settings.MailLog));
  column->addStretch(1);
  return page;
}

QWidget* BuildInternetAssistPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(5, column);
  column->addWidget(b.form.Check("バナー広告を自動的に閉じる", "BunnerCloseGo_", b.settings.BunnerCloseGo_));
  // The height field takes only values within kBannerHeight. Anything else is refused and the old
  // height is shown again.
  column->addLayout(Row({b.form.Label("バナー広告を閉じる縦幅"),
                         b.form.Number("BunnerCloseHeight", b.settings.BunnerCloseHeight, option_ranges::kBannerHeight),
                         b.form.Label("ピクセル")}));
  column->addStretch(1);
  return page;
}

QWidget* BuildClockPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(9, column);
  OptionControls& c = b.controls;
  // The switch, the server label, the field and the search button are all stored in b.controls, so
  // code outside this page can reach them.
  c.clock = b.form.Check("時刻を同期する（起動時と、日付が変わると同期します）", "NtpServerCheck", b.settings.NtpServerCheck);
  column->addWidget(c.clock);
  c.clockServerLabel = b.form.Label("サーバー名");
  c.clockServer = b.form.Text("NtpServerName", b.settings.NtpServerName);
  c.clockServer->setMinimumWidth(260);
  // The search button only gets a name here. It has no binding, so it neither loads nor stores a
  // setting.
  c.clockSearch = new QPushButton(Utf8("最適サーバーの検索"));
  c.clockSearch->setObjectName(QStringLiteral("ServerSearch"));
  column->addLayout(Row({c.clockServerLabel, c.clockServer, c.clockSearch}));
  column->addStretch(1);
  return page;
}

QWidget* BuildBrowsersPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(11, column);
  Settings& s = b.settings;
  OptionControls& c = b.controls;
  column->addWidget(b.form.Check("ヘッドラインニュースブラウズ用はVeskaブラウザを使用する", "BrowsChange_", s.BrowsChange_));
  column->addWidget(b.form.Check("インターネット検索ブラウズ用はVeskaブラウザを使用する", "BrowsChange2", s.BrowsChange2));
  QGridLayout* grid = nullptr;
  QGroupBox* chosen = NewGroup("ブラウザ", grid);
  c.browser = b.form.Check("ブラウザを指定する", "BrowsAppoint", s.BrowsAppoint);
  FileField browser = b.form.File("プログラム", "BrowsName", s.BrowsName, FileKind::Program);
  grid->addWidget(c.browser, 0, 0, 1, 3);
  grid->addWidget(browser.label, 1, 0);
  grid->addWidget(browser.edit, 1, 1);
  grid->addWidget(browser.browse, 1, 2);
  // The label, edit and "..." button of each program field are gathered into a list beside the
  // checkbox above them, so all three can be handled as a unit elsewhere.
  c.browserDependents = {browser.label, browser.edit, browser.browse};
  c.boardBrowser = b.form.Check("２ちゃんねるブラウズ用はブラウザを指定する", "BrowsAppoint2CH", s.BrowsAppoint2CH);
  FileField board = b.form.File("プログラム", "BrowsName2CH", s.BrowsName2CH, FileKind::Program);
  grid->addWidget(c.boardBrowser, 2, 0, 1, 3);
  grid->addWidget(board.label, 3, 0);
  grid->addWidget(board.edit, 3, 1);
  grid->addWidget(board.browse, 3, 2);
  c.boardBrowserDependents = {board.label, board.edit, board.browse};
  // Only the path column stretches, so the captions and the "..." buttons keep their width.
  grid->setColumnStretch(1, 1);
  column->addWidget(chosen);
  QGridLayout* keys = nullptr;
  QGroupBox* keyGroup = NewGroup("ショートカットキー", keys);
  keys->addWidget(b.form.Label("Veskaブラウザを起動するショートカットキーの指定"), 0, 0);
  // The same numbering rule as on page 0 applies here: "HotKeyIndex8" edits slot 7 and
  // "HotKeyIndex7" edits slot 6.
  keys->addWidget(b.form.HotKey("HotKeyIndex8", s.HotKeyIndex[7]), 0, 1);
  keys->addWidget(b.form.Label("ネット検索ダイアログを表示するショートカットキーの指定"), 1, 0);
  keys->addWidget(b.form.HotKey("HotKeyIndex7", s.HotKeyIndex[6]), 1, 1);
  keys->setColumnStretch(2, 1);
  column->addWidget(keyGroup);
  column->addStretch(1);
  return page;
}

QWidget* BuildBoardsPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(13, column);
  column->addWidget(b.form.Check("２ちゃんねるを取得する", "Itaget", b.settings.Itaget));
  // The board menu's address is kept with the definitions; it is not edited here.
  auto* address = new QLineEdit(platform::SjisToQString(NewsList().BoardMenuUrl));
  address->setObjectName(QStringLiteral("BoardListUrl"));
  address->setEnabled(false);
  address->setMinimumWidth(300);
  column->addLayout(Row({b.form.Label("２ちゃんねる板一覧URL"), address}));
  // The day count is checked against kBoardDays when it is stored.
  column->addLayout(Row({b.form.Label("板一覧更新間隔 [日] :"),
                         b.form.Number("ItaUpdateInterval", b.settings.ItaUpdateInterval, option_ranges::kBoardDays)}));
  column->addStretch(1);
  return page;
}

}  // namespace lumetra
