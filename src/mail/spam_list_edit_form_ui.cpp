/*
 * A modal dialog that edits one of the two spam rule lists in place. Add, change and delete work
 * directly on the in-use list from SpamListInUse, and the tree view mirrors that list row for row.
 * OK writes the list to its file. Cancel, Esc and closing without acceptance reload it from the
 * files, dropping the edits. The key and content boxes gather, as choices, every key and content
 * seen. The window geometry is read at construction and written back by OpenSpamListEditor after
 * the dialog ends.
 */
#include "mail/spam_list_edit_form_ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/settings.h"
#include "mail/spam_rules.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::QStringToSjis;
using platform::SjisToQString;

namespace {

// Splits a rule at its tabs and pads the result to at least four fields, so callers may index f[0]
// to f[3]. For example, "From\tabc\tO\t" gives "From", "abc", "O" and "", because the trailing tab
// leaves an empty last field.
std::vector<std::string> Fields(const std::string& rule) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = rule.find('\t', start);
    fields.push_back(rule.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  while (fields.size() < 4) fields.emplace_back();
  return fields;
}

// An empty text adds nothing, and neither does a text equal, ignoring case, to an existing item.
void AddChoice(QComboBox* box, const QString& text) {
  if (text.isEmpty()) return;
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return;
  box->addItem(text);
}

}  // namespace

TSpamListEditForm::TSpamListEditForm(bool exceptions, QWidget* parent)
    : QDialog(parent),
      exceptions_(exceptions),
      key_(new QComboBox(this)),
      content_(new QComboBox(this)),
      present_(new QRadioButton(SjisToQString(SJ("ある時")), this)),
      absent_(new QRadioButton(SjisToQString(SJ("ない時")), this)),
      deleteGo_(new QCheckBox(
          SjisToQString(SJ("即削除する（※チェック時に削除されます、削除内容はどこにも残りません)")), this)),
      list_(new QTreeWidget(this)) {
  setObjectName("SpamListEditForm");
  setWindowTitle(SjisToQString(exceptions ? SJ("スパム除外リストの登録") : SJ("スパム判定リストの登録")));
  key_->setEditable(true);
  content_->setEditable(true);
  for (const char* k : {"From", "Subject", "Received", "From&Subject", "X-Mailer", "X-Sender", "Content-Type",
                        "Message-Id", "In-Reply-To", "Reply-To", "To"})
    key_->addItem(k);
  for (const char* c : {"半角カタカナ", "半角のみ", "from unknown"}) content_->addItem(SjisToQString(SJ(c)));
  present_->setChecked(true);
  // Exclusion rules have no delete field (RuleText leaves it out), so the box is disabled for
  // them.
  deleteGo_->setEnabled(!exceptions);
  list_->setColumnCount(4);
  list_->setHeaderLabels({SjisToQString(SJ("判定キー")), SjisToQString(SJ("内容")), SjisToQString(SJ("条件")),
                          SjisToQString(SJ("即削除"))});
  list_->setRootIsDecorated(false);
  list_->header()->setStretchLastSection(false);
  list_->setColumnWidth(0, 140);
  list_->setColumnWidth(1, 200);

  auto* add = new QPushButton(SjisToQString(SJ("追加↓")), this);
  auto* change = new QPushButton(SjisToQString(SJ("変更")), this);
  auto* remove = new QPushButton(SjisToQString(SJ("削除")), this);
  auto* ok = new QPushButton(SjisToQString(SJ("&OK")), this);
  auto* cancel = new QPushButton(SjisToQString(SJ("ｷｬﾝｾﾙ(&C)")), this);
  connect(add, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(change, &QPushButton::clicked, this, [this] { ChangeClick(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  // The row index is passed on, and ShowRule reads the rule from the in-use list at that index.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { ShowRule(list_->indexOfTopLevelItem(list_->currentItem())); });
  // Enter in either box adds.
  connect(key_->lineEdit(), &QLineEdit::returnPressed, this, [this] { AddClick(); });
  connect(content_->lineEdit(), &QLineEdit::returnPressed, this, [this] { AddClick(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(SjisToQString(SJ("判定キー")), this), 0, 0);
  grid->addWidget(key_, 0, 1);
  grid->addWidget(new QLabel(SjisToQString(SJ("内容")), this), 1, 0);
  grid->addWidget(content_, 1, 1);
  auto* presence = new QHBoxLayout;
  presence->addWidget(present_);
  presence->addWidget(absent_);
  presence->addStretch();
  grid->addLayout(presence, 2, 1);
  grid->addWidget(deleteGo_, 3, 0, 1, 2);
  auto* edits = new QHBoxLayout;
  edits->addWidget(add);
  edits->addWidget(change);
  edits->addWidget(remove);
  edits->addStretch();
  grid->addLayout(edits, 4, 0, 1, 2);
  grid->addWidget(list_, 5, 0, 1, 2);
  auto* closing = new QHBoxLayout;
  closing->addStretch();
  closing->addWidget(ok);
  closing->addWidget(cancel);
  grid->addLayout(closing, 6, 0, 1, 2);
  resize(520, 420);

  WindowPlacement placement;
  WindowSizeReadWrite(0, "SpamListEditForm", "", placement);
  // Stored geometry is used only when both sides exceed 100; otherwise the 520×420 default stays.
  if (placement.Width > 100 && placement.Height > 100) setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);

  // Rows are added in list order, so row i shows rules[i]; ShowRule, ChangeClick and DeleteClick
  // depend on this match.
  const std::vector<std::string>& rules = SpamListInUse(exceptions_);
  for (const std::string& rule : rules) {
    AddRow(rule);
    const auto f = Fields(rule);
    AddChoices(f[0], f[1]);
  }
  if (!rules.empty()) {
    list_->setCurrentItem(list_->topLevelItem(0));
    ShowRule(0);
  } else {
    // With no rules the boxes are cleared, because an editable combo box with items would
    // otherwise show its first preset item.
    key_->setCurrentText({});
    content_->setCurrentText({});
  }
}

TSpamListEditForm::~TSpamListEditForm() = default;

void TSpamListEditForm::PresetKey(const std::string& key) {
  key_->setCurrentText(SjisToQString(key));
  content_->setCurrentText({});
  content_->setFocus();
}

// The key is trimmed of blanks but the content is not, and each field ends with a tab. For
// example, key " From ", content "abc", presence checked and delete checked give
// "From\tabc\tO\tX\t".
std::string TSpamListEditForm::RuleText() const {
  std::string rule = std::string(platform::TrimBlanks(QStringToSjis(key_->currentText()))) + "\t" +
                     QStringToSjis(content_->currentText()) + "\t" + (absent_->isChecked() ? "X" : "O") + "\t";
  if (!exceptions_) rule += std::string(deleteGo_->isChecked() ? "X" : "O") + "\t";
  return rule;
}

void TSpamListEditForm::SetRow(int row, const std::string& rule) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (!item) return;
  const auto f = Fields(rule);
  item->setText(0, SjisToQString(f[0]));
  item->setText(1, SjisToQString(f[1]));
  // Any presence other than "X" shows as ある時; for the exclusion list the fourth column stays
  // blank.
  item->setText(2, SjisToQString(f[2] == "X" ? SJ("ない時") : SJ("ある時")));
  item->setText(3, exceptions_ ? QString() : SjisToQString(f[3] == "X" ? SJ("する") : SJ("しない")));
}

void TSpamListEditForm::AddRow(const std::string& rule) {
  list_->addTopLevelItem(new QTreeWidgetItem);
  SetRow(list_->topLevelItemCount() - 1, rule);
}

void TSpamListEditForm::AddChoices(const std::string& key, const std::string& content) {
  AddChoice(key_, SjisToQString(key));
  AddChoice(content_, SjisToQString(content));
}

void TSpamListEditForm::ShowRule(int row) {
  const std::vector<std::string>& rules = SpamListInUse(exceptions_);
  if (row < 0 || row >= static_cast<int>(rules.size())) return;
  const auto f = Fields(rules[static_cast<size_t>(row)]);
  key_->setCurrentText(SjisToQString(f[0]));
  content_->setCurrentText(SjisToQString(f[1]));
  (f[2] == "X" ? absent_ : present_)->setChecked(true);
  if (!exceptions_) deleteGo_->setChecked(f[3] == "X");
}

// A blank key adds nothing. Otherwise the rule goes to the end of the in-use list and of the tree,
// and its key and content become choices.
void TSpamListEditForm::AddClick() {
  if (platform::TrimBlanks(QStringToSjis(key_->currentText())).empty()) return;
  const std::string rule = RuleText();
  SpamListInUse(exceptions_).push_back(rule);
  AddRow(rule);
  const auto f = Fields(rule);
  AddChoices(f[0], f[1]);
  // The new row becomes current only when there are at least two rows. Signals are blocked so that
  // ShowRule does not refill the boxes, which are cleared right after for the next entry.
  if (list_->topLevelItemCount() > 1) {
    list_->blockSignals(true);
    list_->setCurrentItem(list_->topLevelItem(list_->topLevelItemCount() - 1));
    list_->blockSignals(false);
  }
  key_->setCurrentText({});
  content_->setCurrentText({});
}

// Replaces the current row's rule in both the list and the tree with the controls' text; without a
// valid current row nothing changes.
void TSpamListEditForm::ChangeClick() {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  std::vector<std::string>& rules = SpamListInUse(exceptions_);
  if (row < 0 || row >= static_cast<int>(rules.size())) return;
  rules[static_cast<size_t>(row)] = RuleText();
  SetRow(row, rules[static_cast<size_t>(row)]);
  const auto f = Fields(rules[static_cast<size_t>(row)]);
  AddChoices(f[0], f[1]);
}

void TSpamListEditForm::DeleteClick() {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  std::vector<std::string>& rules = SpamListInUse(exceptions_);
  if (row < 0 || row >= static_cast<int>(rules.size())) return;
  // The list and the tree lose the same index, which keeps them aligned. Selection then moves to
  // the row before, or to row 0 when the first row went; deleting row 3 selects row 2, and
  // ShowRule loads it.
  rules.erase(rules.begin() + row);
  delete list_->takeTopLevelItem(row);
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(std::max(0, row - 1)));
}

void TSpamListEditForm::OkClick() {
  // The whole in-use list is written to its file in the data folder before the dialog is accepted.
  SaveTextList(platform::JoinPath(app().DataFolder, exceptions_ ? kSpamExListFile : kSpamListFile),
               SpamListInUse(exceptions_));
  accept();
}

void TSpamListEditForm::CancelClick() {
  // The edits are dropped: the lists come back from their files.
  SpamLists fromFiles;
  fromFiles.LoadSpamLists(app().DataFolder);
  SpamListInUse(exceptions_) = fromFiles.List(exceptions_);
  reject();
}

void TSpamListEditForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    CancelClick();
    return;
  }
  // Swallowing these keys keeps QDialog from treating them as a press of its default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // the boxes add
  QDialog::keyPressEvent(event);
}

void TSpamListEditForm::closeEvent(QCloseEvent* event) {
  // A window closed without OK is reloaded from the files, just as Cancel does.
  if (result() != QDialog::Accepted) {
    SpamLists fromFiles;
    fromFiles.LoadSpamLists(app().DataFolder);
    SpamListInUse(exceptions_) = fromFiles.List(exceptions_);
  }
  QDialog::closeEvent(event);
}

// Runs the editor modally and presets the key box when a key is given. Afterwards it stores the
// geometry under "SpamListEditForm" so that the next construction restores it, however the dialog
// ended.
void OpenSpamListEditor(bool exceptions, QWidget* parent, const std::string& key) {
  TSpamListEditForm form(exceptions, parent);
  if (!key.empty()) form.PresetKey(key);
  PostAppButton(2, 0);
  form.exec();
  WindowPlacement placement{form.x(), form.y(), form.width(), form.height(), 0};
  WindowSizeReadWrite(1, "SpamListEditForm", "", placement);
  DisableBars(0);
  PostAppButton(0, -1);
}

}  // namespace lumetra
