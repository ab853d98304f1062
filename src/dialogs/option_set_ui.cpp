/*
 * The options dialog shows a tree of captions beside a stack of pages; each page builder binds its
 * controls to settings through the shared OptionForm. The constructor writes the stored options,
 * builds every page, then fills the controls with loading_ set, so filling is not taken as an
 * edit. Later edits reach OnChanged, which enables Apply and reruns the enabling rules. Apply
 * stores the bindings and voice draft, applies them, and writes the accounts. Cancel reads the
 * stored options back. FormClose runs once, and either saves or rereads the accounts.
 */
#include "dialogs/option_set_ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "core/shipped_files.h"
#include "definitions/default_set.h"
#include "dialogs/option_effects_ui.h"
#include "dialogs/option_pages_ui.h"
#include "mail/mail_files.h"
#include "platform/file_io.h"
#include "platform/process_launcher.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"
#include "platform/window_ui.h"
#include "ticker/bar_list.h"
#include "ticker/news_monitor.h"

namespace lumetra {

using platform::JoinPath;
using platform::QStringToSjis;
using platform::SjisToQString;

namespace {

// The tree's least width; a wider caption widens the tree in the constructor.
constexpr int kTreeWidth = 200;
constexpr const char* kClockHelper = "TarvoSntp";
constexpr const char* kServerListFile = "QuickServer.txt";

// OptionsReadWrite (read) starts the run-time pop-up flag from "PopUpGo";
// the dialog's read-backs leave the flag the hot key set.
void ReadSettingsBack() {
  const bool popUp = app().PopUpMode;
  OptionsReadWrite(0);
  app().PopUpMode = popUp;
}

void SetEnabled(const std::vector<QWidget*>& widgets, bool on) {
  for (QWidget* w : widgets) w->setEnabled(on);
}

// The clock helper's path, looked up in the program folder; its presence enables the server
// search.
std::string ClockHelperPath() { return HelperProgramPath(app().ProgramFolder, kClockHelper); }

}  // namespace

// A bar number outside the bar table falls back to bar 0, so later indexing with bar_ stays in
// range.
TOptionSet::TOptionSet(int bar, OptionSetContext context, QWidget* parent)
    : QDialog(parent), bar_(bar >= 0 && bar < kBarCount ? bar : 0), context_(std::move(context)) {
  setObjectName(QStringLiteral("OptionSet"));
  setWindowTitle(QString::fromUtf8("ｵﾌﾟｼｮﾝ設定"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  // The message port routes posted messages to WndProc; showEvent uses it to open a preselected
  // page.
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, platform::WParam w, platform::LParam l) { return WndProc(msg, w, l); }, this);
  // The stored state Cancel goes back to.
  OptionsReadWrite(1);
  characterAtOpening_ = settings().VoiceCharactorName;
  // Accounts are edited on this object, built from the current account list; FormClose commits it
  // or restarts it.
  accounts_ = std::make_unique<AccountEditing>(MailAccounts());
  // Every watched control calls OnChanged through this callback.
  form_ = std::make_unique<OptionForm>(bindings_, [this] { OnChanged(); });
  // BuildPages must come first: LoadControls walks the bindings the builders registered and fills
  // the controls they made.
  BuildPages();
  LoadControls();
  tree_->expandAll();
  // The tree is as wide as its longest caption, never cut.
  tree_->resizeColumnToContents(0);
  // The width of the widest caption plus both frame edges and 12 pixels of margin, but never below
  // kTreeWidth.
  tree_->setFixedWidth(std::max(kTreeWidth, tree_->columnWidth(0) + 2 * tree_->frameWidth() + 12));
  ShowPage(0);
  // Filling the controls is not an edit, so Apply starts disabled.
  applyButton_->setEnabled(false);
  // The dialog keeps the size its layout asks for once all pages are built.
  setFixedSize(sizeHint());
}

TOptionSet::~TOptionSet() { platform::SilenceFields(this); }

platform::WindowHandle TOptionSet::Handle() const { return port_->Handle(); }

// ---- Building -------------------------------------------------------------------

void TOptionSet::BuildPages() {
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("TreeView1"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setFixedWidth(kTreeWidth);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A std::function lets the lambda call itself for each child. Each item stores the page its node
  // selects, which is 0 for group nodes.
  std::function<void(QTreeWidgetItem*, const OptionTreeNode&)> add = [&add](QTreeWidgetItem* item,
                                                                            const OptionTreeNode& node) {
    item->setText(0, QString::fromUtf8(node.caption));
    item->setData(0, Qt::UserRole, PageOfNode(node));
    for (const OptionTreeNode& child : node.children) add(new QTreeWidgetItem(item), child);
  };
  for (const OptionTreeNode& node : OptionTree()) add(new QTreeWidgetItem(tree_), node);

  pages_ = new QStackedWidget;
  pages_->setObjectName(QStringLiteral("PageControl1"));
  Settings& s = settings();
  // One build object is shared by every builder; it carries the slot of the bar being edited and
  // the controls the dialog's rules use.
  OptionPageBuild build{*form_, s, bars()[bar_], bar_, controls_, context_, this, voiceDraft_};
  using Builder = QWidget* (*)(OptionPageBuild&);
  // Indexed by page number. Page 4, the accounts, has no builder and is filled by
  // BuildAccountPage.
  const Builder builders[kOptionPageCount] = {BuildGeneralPage,   BuildSoundPage,     BuildLogPage,
                                              BuildMailPage,      nullptr,            BuildInternetAssistPage,
                                              BuildConnectionPage, BuildIconsPage,    BuildHeadlinesPage,
                                              BuildClockPage,     BuildPlacementPage, BuildBrowsersPage,
                                              BuildPopupPage,     BuildBoardsPage};
  // Pages are added in page order, so a stack index equals the page number; the tree and ShowPage
  // rely on this.
  for (int page = 0; page < kOptionPageCount; ++page) {
    QWidget* widget = nullptr;
    if (builders[page]) {
      widget = builders[page](build);
    } else {
      QVBoxLayout* column = nullptr;
      widget = NewPage(page, column);
      BuildAccountPage(widget);
    }
    pages_->addWidget(widget);
  }
  // Choosing a node shows the page stored in it; a group node shows page 0.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) pages_->setCurrentIndex(item->data(0, Qt::UserRole).toInt());
  });

  // Rules between controls that are not plain enable/disable.
  connect(controls_.softalk, &QCheckBox::toggled, this, [this](bool on) {
    if (on) controls_.bouyomi->setChecked(false);
    SwitchVoiceBackend();
  });
  connect(controls_.bouyomi, &QCheckBox::toggled, this, [this](bool on) {
    if (on) controls_.softalk->setChecked(false);
    SwitchVoiceBackend();
  });
  // The speaking character takes a character file; the other back-ends take a program.
  connect(controls_.voiceFileBrowse, &QPushButton::clicked, this, [this] {
    BrowseForFile(this, controls_.voiceFile,
                  shownBackend_ == VoiceBackend::Agent ? FileKind::Character : FileKind::Program);
  });
  connect(controls_.clockSearch, &QPushButton::clicked, this, [this] { SearchServer(); });

  okButton_ = new QPushButton(QStringLiteral("&OK"));
  okButton_->setObjectName(QStringLiteral("OkButton"));
  cancelButton_ = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ(&C)"));
  cancelButton_->setObjectName(QStringLiteral("CancelButton"));
  applyButton_ = new QPushButton(QString::fromUtf8("適用(&A)"));
  applyButton_->setObjectName(QStringLiteral("ApplyButton"));
  // Enter presses OK.
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(applyButton_, &QPushButton::clicked, this, [this] { Apply(); });

  auto* body = new QHBoxLayout;
  body->addWidget(tree_);
  body->addWidget(pages_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {okButton_, cancelButton_, applyButton_}) {
    b->setMinimumWidth(96);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
}

void TOptionSet::BuildAccountPage(QWidget* page) {
  // NewPage gave the page a QVBoxLayout, and the account rows are added to it.
  auto* column = static_cast<QVBoxLayout*>(page->layout());
  OptionControls& c = controls_;
  OptionForm& f = *form_;
  Settings& s = settings();
  // Account fields are not bound to settings; the dialog moves them to and from AccountEditing
  // itself. The password field hides its text.
  auto field = [](const char* name, bool masked = false) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    if (masked) edit->setEchoMode(QLineEdit::Password);
    return edit;
  };
  c.accountServer = field("AccountServer");
  c.accountUser = field("AccountUser");
  c.accountPassword = field("AccountPassword", true);
  c.accountName = field("AccountName");
  c.accountPaused = new QCheckBox(Utf8("休止"));
  c.accountPaused->setObjectName(QStringLiteral("AccountPaused"));
  // Each row's QButtonGroup makes its buttons exclusive. A button's id and its place in out are
  // its index, and it is named "name_index".
  auto radios = [](const char* name, std::vector<const char*> captions, std::vector<QRadioButton*>& out) {
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(row);
    for (size_t i = 0; i < captions.size(); ++i) {
      auto* radio = new QRadioButton(Utf8(captions[i]));
      radio->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
      group->addButton(radio, static_cast<int>(i));
      layout->addWidget(radio);
      out.push_back(radio);
    }
    layout->addStretch(1);
    return row;
  };
  // Authentication takes 0..2 and the mailer 0..1, the ranges ShowAccountFields clamps to.
  QWidget* auth = radios("AccountAuth", {"標準", "APOP", "SSL"}, c.accountAuth);
  QWidget* mailer = radios("AccountMailer", {"メーラー１", "メーラー２"}, c.accountMailer);

  QGridLayout* fields = nullptr;
  QGroupBox* account = NewGroup("アカウント", fields);
  const std::pair<const char*, QLineEdit*> rows[] = {{"POP3サーバー名", c.accountServer},
                                                     {"ユーザーＩＤ", c.accountUser},
                                                     {"パスワード", c.accountPassword},
                                                     {"表示名", c.accountName}};
  int r = 0;
  for (const auto& [caption, edit] : rows) {
    fields->addWidget(f.Label(caption), r, 0);
    fields->addWidget(edit, r, 1);
    edit->setMinimumWidth(180);
    ++r;
  }
  fields->addWidget(f.Label("認証"), r, 0);
  fields->addWidget(auth, r++, 1);
  fields->addWidget(f.Label("起動メーラー"), r, 0);
  fields->addWidget(mailer, r++, 1);
  fields->addWidget(c.accountPaused, r++, 1);

  c.accountAdd = new QPushButton(Utf8("追加→"));
  c.accountAdd->setObjectName(QStringLiteral("AccountAdd"));
  c.accountNew = new QPushButton(Utf8("新規"));
  c.accountNew->setObjectName(QStringLiteral("AccountNew"));
  c.accountDelete = new QPushButton(Utf8("削除"));
  c.accountDelete->setObjectName(QStringLiteral("AccountDelete"));
  c.accountList = new QListWidget;
  c.accountList->setObjectName(QStringLiteral("AccountList"));
  c.accountList->setMinimumWidth(170);
  c.accountList->setMaximumHeight(170);
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  middle->addWidget(c.accountAdd);
  middle->addStretch(1);
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(c.accountList, 1);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(c.accountNew);
  listButtons->addWidget(c.accountDelete);
  listButtons->addStretch(1);
  listColumn->addLayout(listButtons);
  auto* top = new QHBoxLayout;
  top->addWidget(account, 1);
  top->addLayout(middle);
  top->addLayout(listColumn);
  column->addLayout(top);

  QGridLayout* programs = nullptr;
  QGroupBox* mailers = NewGroup("メーラー", programs);
  FileField first = f.File("メーラー１", "Mailer", s.Mailer, FileKind::Program);
  FileField second = f.File("メーラー２", "Mailer2", s.Mailer2, FileKind::Program);
  QLabel* firstName = f.Label("名前");
  QLineEdit* firstTitle = f.Text("Mailer1Title", s.Mailer1Title);
  QLabel* secondName = f.Label("名前");
  QLineEdit* secondTitle = f.Text("Mailer2Title", s.Mailer2Title);
  programs->addWidget(first.label, 0, 0);
  programs->addWidget(first.edit, 0, 1);
  programs->addWidget(first.browse, 0, 2);
  programs->addWidget(firstName, 0, 3);
  programs->addWidget(firstTitle, 0, 4);
  programs->addWidget(second.label, 1, 0);
  programs->addWidget(second.edit, 1, 1);
  programs->addWidget(second.browse, 1, 2);
  programs->addWidget(secondName, 1, 3);
  programs->addWidget(secondTitle, 1, 4);
  programs->setColumnStretch(1, 1);
  for (QLineEdit* title : {firstTitle, secondTitle}) title->setFixedWidth(120);
  column->addWidget(mailers);
  QLabel* portLabel = f.Label("ポート番号");
  QLineEdit* port = f.Number("MailPort", s.MailPort, option_ranges::kPort);
  column->addLayout(Row({portLabel, port}));
  column->addStretch(1);

  // All of these follow the mail check box in UpdateDependencies.
  for (QWidget* w : std::initializer_list<QWidget*>{
           account, c.accountAdd, c.accountNew, c.accountDelete, c.accountList, mailers, portLabel, port})
    c.mailDependents.push_back(w);

  // Ignored while the list is refilled, so refilling does not change the current account.
  connect(c.accountList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (loading_) return;
    accountRow_ = row;
    ShowAccountFields(row);
  });
  connect(c.accountServer, &QLineEdit::textChanged, this,
          [this](const QString& text) { controls_.accountAdd->setEnabled(!text.trimmed().isEmpty()); });
  // AddOrUpdate gets the shown row (-1 for a new account). A negative result stores nothing;
  // otherwise the list is redrawn with the returned row selected.
  connect(c.accountAdd, &QPushButton::clicked, this, [this] {
    const int row = accounts_->AddOrUpdate(accountRow_, AccountFieldsShown());
    if (row < 0) return;
    ShowAccounts(row);
    OnChanged();
  });
  // Clears the selection and fields, so accountRow_ becomes -1 and the next 追加→ adds a new
  // account.
  connect(c.accountNew, &QPushButton::clicked, this, [this] {
    ShowAccounts(-1);
    ShowAccountFields(-1);
    controls_.accountServer->setFocus();
  });
  connect(c.accountDelete, &QPushButton::clicked, this, [this] {
    if (accountRow_ < 0) return;
    accounts_->Delete(accountRow_);
    // The same row stays selected, or else the last one. Deleting row 2 of 3 leaves 2 accounts and
    // selects row 1; deleting the only account gives -1 and empty fields.
    const int row = std::min(accountRow_, accounts_->Count() - 1);
    ShowAccounts(row);
    ShowAccountFields(row);
    OnChanged();
  });
  for (QLineEdit* edit : {c.accountServer, c.accountUser, c.accountPassword, c.accountName})
    connect(edit, &QLineEdit::editingFinished, this, [this] { AccountFieldLeft(); });
}

// ---- Accounts -------------------------------------------------------------------

void TOptionSet::ShowAccounts(int select) {
  // loading_ is restored rather than cleared, so a call made while loading keeps it set.
  const bool was = loading_;
  loading_ = true;
  QListWidget* list = controls_.accountList;
  list->clear();
  for (int i = 0; i < MailAccounts().Count; ++i) {
    std::string shown = MailAccounts().ShownName(i);
    // Paused accounts are marked in the list only.
    if (MailAccounts().Item(i).Paused) shown += SJ("（休止）");
    list->addItem(SjisToQString(shown));
  }
  // An out-of-range row selects nothing.
  accountRow_ = select >= 0 && select < list->count() ? select : -1;
  list->setCurrentRow(accountRow_);
  if (accountRow_ < 0) list->clearSelection();
  loading_ = was;
}

void TOptionSet::ShowAccountFields(int row) {
  const bool was = loading_;
  loading_ = true;
  AccountFields f;
  // A row outside the list shows empty default fields.
  if (row >= 0 && row < MailAccounts().Count) f = ReadAccountFields(MailAccounts().Item(row));
  OptionControls& c = controls_;
  c.accountServer->setText(SjisToQString(f.server));
  c.accountUser->setText(SjisToQString(f.userName));
  c.accountPassword->setText(SjisToQString(f.password));
  c.accountName->setText(SjisToQString(f.displayName));
  c.accountPaused->setChecked(f.paused);
  // Stored values outside the buttons' range select the nearest end button.
  c.accountAuth[static_cast<size_t>(std::clamp(f.authType, 0, 2))]->setChecked(true);
  c.accountMailer[static_cast<size_t>(std::clamp(f.mailer, 0, 1))]->setChecked(true);
  c.accountAdd->setEnabled(!f.server.empty());
  loading_ = was;
}

AccountFields TOptionSet::AccountFieldsShown() const {
  const OptionControls& c = controls_;
  AccountFields f;
  // Server and user ID are trimmed; password and display name are kept as typed.
  f.server = QStringToSjis(c.accountServer->text().trimmed());
  f.userName = QStringToSjis(c.accountUser->text().trimmed());
  f.password = QStringToSjis(c.accountPassword->text());
  f.displayName = QStringToSjis(c.accountName->text());
  f.paused = c.accountPaused->isChecked();
  // Takes the index of the checked button; with none checked, the default from AccountFields
  // stays.
  for (size_t i = 0; i < c.accountAuth.size(); ++i)
    if (c.accountAuth[i]->isChecked()) f.authType = static_cast<int>(i);
  for (size_t i = 0; i < c.accountMailer.size(); ++i)
    if (c.accountMailer[i]->isChecked()) f.mailer = static_cast<int>(i);
  return f;
}

void TOptionSet::AccountFieldLeft() {
  if (loading_ || accountRow_ < 0) return;
  // Only the four text fields are kept on leaving; the rest waits for "追加→".
  AccountFields f = ReadAccountFields(MailAccounts().Item(accountRow_));
  const AccountFields shown = AccountFieldsShown();
  if (shown.server.empty()) return;  // an account keeps a server
  f.server = shown.server;
  f.userName = shown.userName;
  f.password = shown.password;
  f.displayName = shown.displayName;
  // Nothing is stored or marked changed when the four fields match the stored ones.
  if (f == ReadAccountFields(MailAccounts().Item(accountRow_))) return;
  accounts_->StoreField(accountRow_, f);
  if (QListWidgetItem* item = controls_.accountList->item(accountRow_))
    item->setText(SjisToQString(MailAccounts().ShownName(accountRow_)));
  OnChanged();
}

// ---- Filling and rules ----------------------------------------------------------

void TOptionSet::LoadControls() {
  // Set so the loads below do not reach OnChanged.
  loading_ = true;
  for (const OptionBinding& b : bindings_) b.load();
  // The line-mode list is filled here from the bar's stored mode, outside the bindings.
  controls_.lineMode->setCurrentIndex(LineModeItem(bars()[bar_].LineMode));
  controls_.mailIgnoreErrors->setChecked(settings().MailIgnoreConnectErrors);
  // The voice draft is a whole copy of the settings. The field and sliders edit it for the shown
  // back-end until StoreVoice copies the chosen fields back.
  voiceDraft_ = settings();
  shownBackend_ = VoiceBackendOf(settings().VoiceSoftalk, settings().VoiceBouyomi);
  LoadVoiceControls();
  // Keeps the current account after an Apply; on opening, the first account is selected, or none
  // when the list is empty.
  ShowAccounts(accountRow_ >= 0 ? accountRow_ : (MailAccounts().Count > 0 ? 0 : -1));
  ShowAccountFields(accountRow_);
  loading_ = false;
  // The enabling rules run once the controls hold the loaded values.
  UpdateDependencies();
}

void TOptionSet::OnChanged() {
  // Changes made while controls are being filled are not edits.
  if (loading_) return;
  applyButton_->setEnabled(true);
  UpdateDependencies();
}

void TOptionSet::UpdateDependencies() {
  // Guards against re-entry: unchecking the clock box below raises change signals that come back
  // here through OnChanged. The guard is static, so every instance shares it.
  static bool updating = false;
  if (updating) return;
  updating = true;
  OptionControls& c = controls_;
  const bool proxy = c.proxy->isChecked();
  SetEnabled(c.proxyDependents, proxy);
  SetEnabled(c.proxyAuthDependents, proxy && c.proxyAuth->isChecked());
  // Clock synchronisation does not go through a proxy.
  if (proxy && c.clock->isChecked()) c.clock->setChecked(false);
  c.clock->setEnabled(!proxy);
  const bool clock = c.clock->isChecked();
  c.clockServerLabel->setEnabled(clock);
  c.clockServer->setEnabled(clock && !searchRunning_);
  // The search needs the clock on, no proxy, no search running, and the helper program present.
  c.clockSearch->setEnabled(clock && !proxy && !searchRunning_ && platform::FileExists(ClockHelperPath()));

  const bool mail = c.mailCheck->isChecked();
  SetEnabled(c.mailDependents, mail);
  SetEnabled(c.mailSounds, mail);
  // The data-length field needs both mail checking and its display box.
  SetEnabled(c.mailDataLen, mail && c.mailDataDisp->isChecked());
  // Add and Delete are in mailDependents, which was just enabled as a whole, so they are narrowed
  // afterwards: Add needs a server and Delete a selected account.
  if (mail) c.accountAdd->setEnabled(!c.accountServer->text().trimmed().isEmpty());
  if (mail) c.accountDelete->setEnabled(accountRow_ >= 0);

  SetEnabled(c.dialUpDependents, c.dialUp->isChecked());
  SetEnabled(c.autoMoveDependents, c.autoMove->isChecked());
  SetEnabled(c.browserDependents, c.browser->isChecked());
  SetEnabled(c.boardBrowserDependents, c.boardBrowser->isChecked());
  SetEnabled(c.voiceVolumeRow, shownBackend_ != VoiceBackend::Agent);

  // Icon previews and the popup sample are redrawn from the controls' current values, before
  // anything is stored.
  for (const auto& preview : c.iconPreviews) preview();
  // toInt gives 0 for text that is not a number, and Show clamps the size to 1..100.
  if (c.popupSample)
    c.popupSample->Show(c.popupFont->currentText(), c.popupSize->text().toInt(),
                        ColourOfSetting(c.popupBack->property("colourValue").toInt()),
                        ColourOfSetting(c.popupText->property("colourValue").toInt()),
                        ColourOfSetting(c.popupTitle->property("colourValue").toInt()));
  updating = false;
}

// ---- Read-aloud: one field and a pair of sliders for the chosen back-end ----------

void TOptionSet::LoadVoiceControls() {
  const bool was = loading_;
  loading_ = true;
  OptionControls& c = controls_;
  switch (shownBackend_) {
    case VoiceBackend::Agent: c.voiceFileLabel->setText(Utf8("キャラクターファイル名")); break;
    case VoiceBackend::Softalk: c.voiceFileLabel->setText(Utf8("Softalk(softalk.exeを指定)")); break;
    case VoiceBackend::Bouyomi: c.voiceFileLabel->setText(Utf8("棒読みちゃん(BouyomiChan.exeを指定)")); break;
  }
  // The field and sliders show the draft's values for the back-end in shownBackend_.
  c.voiceFile->setText(SjisToQString(VoiceFile(voiceDraft_, shownBackend_)));
  const SliderRange speed = SpeedSliderRange(shownBackend_);
  c.voiceSpeed->setRange(speed.lo, speed.hi);
  // Gives about ten ticks: Softalk's 1..150 gets a tick every 14, BouyomiChan every 25, and the
  // agent's 1..10 every 1.
  c.voiceSpeed->setTickInterval(std::max(1, (speed.hi - speed.lo) / 10));
  c.voiceSpeed->setValue(SpeedSliderPosition(voiceDraft_, shownBackend_));
  // For the agent the volume row is disabled, but it shows the Softalk volume.
  c.voiceVolume->setValue(VolumeSliderPosition(voiceDraft_, shownBackend_));
  loading_ = was;
}

void TOptionSet::StoreVoiceControls() {
  VoiceFile(voiceDraft_, shownBackend_) = QStringToSjis(controls_.voiceFile->text().trimmed());
  StoreSpeedSlider(voiceDraft_, shownBackend_, controls_.voiceSpeed->value());
  // The agent has no volume, so the slider is not stored for it.
  if (shownBackend_ != VoiceBackend::Agent) StoreVolumeSlider(voiceDraft_, shownBackend_, controls_.voiceVolume->value());
}

void TOptionSet::SwitchVoiceBackend() {
  if (loading_) return;
  // The old back-end's values go into the draft before switching, so they survive switching back.
  StoreVoiceControls();
  shownBackend_ = VoiceBackendOf(controls_.softalk->isChecked(), controls_.bouyomi->isChecked());
  LoadVoiceControls();
  UpdateDependencies();
}

bool TOptionSet::StoreVoice() {
  StoreVoiceControls();
  Settings& s = settings();
  // Speeds and volumes are copied as they are; the file fields are checked below.
  s.VoiceCharactorSpeed = voiceDraft_.VoiceCharactorSpeed;
  s.VoiceCharactorSpeed2 = voiceDraft_.VoiceCharactorSpeed2;
  s.VoiceCharactorSpeed3 = voiceDraft_.VoiceCharactorSpeed3;
  s.VoiceCharactorVolume2 = voiceDraft_.VoiceCharactorVolume2;
  s.VoiceCharactorVolume3 = voiceDraft_.VoiceCharactorVolume3;
  // A speech program or character file is taken only when the file is there.
  bool all = true;
  // For each back-end, a changed file is taken when it is non-empty and exists. Otherwise the
  // draft goes back to the stored file and the result is false, so an emptied field never clears
  // the stored file.
  for (VoiceBackend backend : {VoiceBackend::Agent, VoiceBackend::Softalk, VoiceBackend::Bouyomi}) {
    std::string& wanted = VoiceFile(voiceDraft_, backend);
    std::string& stored = VoiceFile(s, backend);
    if (wanted == stored) continue;
    if (!wanted.empty() && platform::FileExists(platform::SjisToUtf8(wanted))) {
      stored = wanted;
    } else {
      wanted = stored;
      all = false;
    }
  }
  // Reloaded so the field shows what was kept.
  LoadVoiceControls();
  return all;
}

// ---- Pages ------------------------------------------------------------------------

void TOptionSet::ShowPage(int page) {
  // Out-of-range pages go to the nearest end.
  page = std::clamp(page, 0, kOptionPageCount - 1);
  // The leaf of that page (the first one found).
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    // Leaves are matched first, depth first. A parent whose page matches is taken only after its
    // children, and only when it is not top-level. So page 8 returns the headline node, whose
    // child holds page 10, and page 0 returns the 全般 leaf, never a group node.
    if (item->childCount() == 0 && item->data(0, Qt::UserRole).toInt() == page) return item;
    for (int i = 0; i < item->childCount(); ++i)
      if (QTreeWidgetItem* found = find(item->child(i))) return found;
    if (item->data(0, Qt::UserRole).toInt() == page && item->parent()) return item;
    return nullptr;
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* item = find(tree_->topLevelItem(i))) {
      tree_->setCurrentItem(item);
      break;
    }
  // The page is shown even when no node was found.
  pages_->setCurrentIndex(page);
}

int TOptionSet::CurrentPage() const { return pages_->currentIndex(); }
QWidget* TOptionSet::Page(int page) const { return pages_->widget(page); }
bool TOptionSet::ApplyEnabled() const { return applyButton_->isEnabled(); }

void TOptionSet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (preselected_) {
    // Posted rather than called, so the page is chosen after showing has finished; the
    // preselection is used once.
    platform::PostMessage(Handle(), to_options::kOpenPreselected, static_cast<platform::WParam>(*preselected_), 0);
    preselected_.reset();
  }
}

platform::LResult TOptionSet::WndProc(uint32_t msg, platform::WParam wParam, platform::LParam) {
  // Page numbers past the last page are ignored.
  if (msg == to_options::kOpenPreselected && wParam < static_cast<platform::WParam>(kOptionPageCount))
    ShowPage(static_cast<int>(wParam));
  return 0;
}

// ---- OK, Apply, Cancel ------------------------------------------------------------

bool TOptionSet::DataSet() {
  // Copies are taken before storing, so old and new settings can be compared when applying.
  const Settings before = settings();
  const BarSlot slotBefore = bars()[bar_];
  bool all = true;
  // Each store runs even after one fails, because store() is evaluated first; all ends false if
  // any field was refused.
  for (const OptionBinding& b : bindings_) all = b.store() && all;
  all = StoreVoice() && all;
  settings().MailIgnoreConnectErrors = controls_.mailIgnoreErrors->isChecked();
  // The line mode is handed over separately, as it is not among the bindings.
  ApplyOptionsToProgram(context_.ports, {before, slotBefore, bar_, LineModeOfItem(controls_.lineMode->currentIndex())});
  return all;
}

void TOptionSet::Apply() {
  // Refused fields keep their stored value, and the reload below shows that value again.
  DataSet();
  // The accounts are kept: the seen mails follow them, and both files are
  // written now rather than only when the dialog closes.
  accounts_->Commit(MailList());
  {
    platform::SavePoint point;
    SaveAccountsFile(app().DataFolder);
    SaveMailListFile(app().DataFolder);
    OptionsReadWrite(1);
  }
  // Reads back what was just written, keeping the pop-up flag.
  ReadSettingsBack();
  // Makes FormClose save on closing instead of rereading the account file.
  applied_ = true;
  LoadControls();
  // Reloading does not count as an edit, so Apply is disabled again.
  applyButton_->setEnabled(false);
}

void TOptionSet::Ok() {
  // OK is Apply followed by closing.
  Apply();
  close();
}

void TOptionSet::Cancel() {
  // Reads the stored options back over the edited settings; after an Apply, those are the applied
  // ones.
  ReadSettingsBack();
  close();
}

// Esc and the dialog's own accept go through Cancel and OK.
void TOptionSet::reject() { Cancel(); }
void TOptionSet::accept() { Ok(); }

void TOptionSet::closeEvent(QCloseEvent* event) {
  // Closing during a search is postponed: the flag is set and the wait loop quit, and SearchServer
  // closes the dialog when it returns.
  if (searchRunning_) {
    // The search closes the dialog when it ends.
    closeAfterSearch_ = true;
    if (searchLoop_) searchLoop_->quit();
    event->ignore();
    return;
  }
  FormClose();
  // QDialog's own handling would call reject(), which is Cancel here, and
  // keep the dialog open when closing from inside it; the close is taken.
  event->accept();
  QWidget::closeEvent(event);
}

void TOptionSet::FormClose() {
  // Runs once, however many close events arrive.
  if (closed_) return;
  closed_ = true;
  const AppState& st = app();
  // This bar's monitor is laid out again unless it is leaving.
  if (TNewsMonitor* monitor = NewsMonitorOf(bar_); monitor && !monitor->Leaving()) monitor->Relayout();
  if (!applied_) {
    // Account edits without OK or Apply are dropped: the file is read again.
    LoadAccountsAtStart(st.DataFolder);
    accounts_->Restart();
  } else {
    OptionsDialogClosed();
    platform::SavePoint point;
    OptionsReadWrite(1);
    const std::string definitions = JoinPath(st.DataFolder, "NewsUrl.USR");
    // The backup copy is made only when the definitions were saved.
    if (SaveDefinitionsAtShutdown(st.DataFolder))
      platform::CopyUserFile(definitions, JoinPath(st.DataFolder, "NewsBak.NU2"));
    accounts_->Commit(MailList());
    SaveAccountsFile(st.DataFolder);
    SaveMailListFile(st.DataFolder);
  }
  PostAppButton(0, 5);
}

// ---- 最適サーバーの検索 -------------------------------------------------------------

void TOptionSet::SearchServer() {
  // One search at a time; nothing happens without the helper.
  if (searchRunning_) return;
  const std::string helper = ClockHelperPath();
  if (!platform::FileExists(helper)) return;
  const AppState& st = app();
  const std::string result = JoinPath(st.DataFolder, kServerListFile);
  // Any old result is removed first, so a file found later belongs to this search.
  std::remove(result.c_str());
  QLineEdit* server = controls_.clockServer;
  const QString before = server->text();
  // The helper runs from the data folder with -search, its path quoted and in Shift-JIS. If it
  // cannot start, the field is left as it was.
  if (!platform::StartProgram("\"" + platform::Utf8ToSjis(helper) + "\" -search", true, st.DataFolder)) return;
  searchRunning_ = true;
  closeAfterSearch_ = false;
  {
    // The waiting text is set with loading_ on, so it is not taken as an edit.
    const bool was = loading_;
    loading_ = true;
    server->setText(Utf8("ＮＴＰサーバーを検索中です・・・・"));
    loading_ = was;
  }
  // With searchRunning_ set, this disables the server field and the search button.
  UpdateDependencies();
  // The folder is watched, not polled; the wait ends at the file, after 20 s,
  // or when the dialog is asked to close.
  QEventLoop wait;
  QFileSystemWatcher watcher({QString::fromStdString(st.DataFolder)});
  QTimer limit;
  limit.setSingleShot(true);
  // Any change in the data folder checks for the result file or a pending close.
  auto check = [&] {
    if (platform::FileExists(result) || closeAfterSearch_) wait.quit();
  };
  connect(&watcher, &QFileSystemWatcher::directoryChanged, &wait, check);
  connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
  limit.start(20000);
  // Lets closeEvent end the wait.
  searchLoop_ = &wait;
  // The loop is skipped when the file is already there.
  if (!platform::FileExists(result)) wait.exec();
  searchLoop_ = nullptr;
  // Waits half a second more unless the dialog is closing.
  if (!closeAfterSearch_) {
    // The helper may still be writing its line.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
  }
  searchRunning_ = false;
  std::string line;
  if (auto text = platform::ReadWholeFile(result)) {
    // Only the first line counts, without trailing blanks and tabs.
    line = text->substr(0, text->find_first_of("\r\n"));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  }
  // With no result, after a timeout or a failed search, the server shown before is put back.
  server->setText(line.empty() ? before : SjisToQString(line));
  UpdateDependencies();
  // A close asked for during the search happens now.
  if (closeAfterSearch_) close();
}

}  // namespace lumetra
