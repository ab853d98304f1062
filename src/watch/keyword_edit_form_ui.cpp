/*
 * Builds the modal dialog that edits the shared KeywordList in place. Each add, change or delete
 * updates that list and the one-column tree together, so row and list indexes match. A copy taken
 * on opening, together with the list file, lets Cancel, Escape or closing without OK undo the
 * edits; OK writes the list and accepts. OpenKeywordEditor runs the dialog and stores its
 * placement once it returns.
 */
#include "watch/keyword_edit_form_ui.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/settings.h"
#include "definitions/text_lists.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "watch/keyword_match.h"
#include "watch/keyword_watcher.h"

namespace lumetra {

using platform::QStringToSjis;
using platform::SjisToQString;

TSearchListEditForm::TSearchListEditForm(QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)), list_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("SearchListEditForm"));
  setWindowTitle(SjisToQString(SJ("見逃したくないキーワードの登録")));
  list_->setColumnCount(1);
  list_->setHeaderLabels({SjisToQString(SJ("検索文字列（正規表現可）"))});
  list_->setRootIsDecorated(false);
  auto* add = new QPushButton(SjisToQString(SJ("追加↓")), this);
  auto* change = new QPushButton(SjisToQString(SJ("変更")), this);
  auto* remove = new QPushButton(SjisToQString(SJ("削除")), this);
  auto* ok = new QPushButton(SjisToQString(SJ("&OK")), this);
  auto* cancel = new QPushButton(SjisToQString(SJ("ｷｬﾝｾﾙ(&C)")), this);
  add->setObjectName(QStringLiteral("Add"));
  change->setObjectName(QStringLiteral("Change"));
  remove->setObjectName(QStringLiteral("Delete"));
  ok->setObjectName(QStringLiteral("Ok"));
  cancel->setObjectName(QStringLiteral("Cancel"));
  for (QPushButton* b : {add, change, remove, ok, cancel}) b->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(change, &QPushButton::clicked, this, [this] { ChangeClick(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  // Enter in the edit box adds its text, which is why keyPressEvent swallows Enter for the dialog.
  connect(edit_, &QLineEdit::returnPressed, this, [this] { AddClick(); });
  // Picking a row copies its keyword into the edit box, where Change takes it from.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) edit_->setText(item->text(0));
  });

  auto* grid = new QGridLayout(this);
  grid->addWidget(edit_, 0, 0, 1, 2);
  auto* edits = new QHBoxLayout;
  edits->addWidget(add);
  edits->addWidget(change);
  edits->addWidget(remove);
  edits->addStretch();
  grid->addLayout(edits, 1, 0, 1, 2);
  grid->addWidget(list_, 2, 0, 1, 2);
  auto* closing = new QHBoxLayout;
  closing->addStretch();
  closing->addWidget(ok);
  closing->addWidget(cancel);
  grid->addLayout(closing, 3, 0, 1, 2);
  resize(420, 360);

  WindowPlacement placement;
  WindowSizeReadWrite(0, "SearchListEditForm", "", placement);
  // A saved placement replaces the default size only when larger than 100×100.
  if (placement.Width > 100 && placement.Height > 100)
    setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);

  // The copy ReloadFromFile falls back on when the list file cannot be loaded.
  atOpening_ = textLists().KeywordList;
  for (const std::string& keyword : textLists().KeywordList) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, SjisToQString(keyword));
    list_->addTopLevelItem(item);
  }
  // With keywords listed, the first is selected and shown in the edit box; the focus then goes to
  // the edit box.
  if (list_->topLevelItemCount() > 0) Select(0);
  edit_->setFocus();
}

TSearchListEditForm::~TSearchListEditForm() = default;

int TSearchListEditForm::CurrentRow() const { return list_->indexOfTopLevelItem(list_->currentItem()); }

// Rows out of range are ignored.
void TSearchListEditForm::Select(int row) {
  if (row < 0 || row >= list_->topLevelItemCount()) return;
  list_->setCurrentItem(list_->topLevelItem(row));
  // The text is set here as well, since re-selecting the current item sends no change signal.
  edit_->setText(list_->topLevelItem(row)->text(0));
}

// True, after a warning naming the fault, when KeywordFault finds the entry is not a valid
// pattern. The edit box then gets the focus with its text selected for correcting.
bool TSearchListEditForm::Refused(const std::string& entry) {
  const std::optional<std::string> fault = KeywordFault(entry);
  if (!fault) return false;
  // Taken as it is, the keyword would match nothing without a word.
  platform::ShowMessage(SJ("「") + *fault + SJ("」は正しい正規表現ではないため、このキーワードは何にも当たりません。") +
                            SJ("直してから登録してください。"),
                        platform::PromptIcon::Warning);
  edit_->setFocus();
  edit_->selectAll();
  return true;
}

void TSearchListEditForm::AddClick() {
  // Blanks at both ends are dropped before checking and storing.
  const std::string entry(platform::TrimBlanks(QStringToSjis(edit_->text())));
  // An empty entry, or one refused as a pattern, adds nothing.
  if (entry.empty() || Refused(entry)) return;
  TextList& keywords = textLists().KeywordList;
  for (size_t i = 0; i < keywords.size(); ++i)
    if (platform::SjisEqualsIgnoreCase(keywords[i], entry)) {
      // Listed already: that row is shown instead.
      Select(static_cast<int>(i));
      return;
    }
  keywords.push_back(entry);
  auto* item = new QTreeWidgetItem;
  item->setText(0, SjisToQString(entry));
  list_->addTopLevelItem(item);
  // Signals are held so selecting the new row does not pass through the handler that copies a
  // row's text into the edit box, which is cleared next.
  list_->blockSignals(true);
  list_->setCurrentItem(item);
  list_->blockSignals(false);
  edit_->clear();
}

void TSearchListEditForm::ChangeClick() {
  const int row = CurrentRow();
  TextList& keywords = textLists().KeywordList;
  const std::string entry(platform::TrimBlanks(QStringToSjis(edit_->text())));
  // Needs a selected row and a non-empty, valid entry; otherwise nothing changes.
  if (row < 0 || row >= static_cast<int>(keywords.size()) || entry.empty() || Refused(entry)) return;
  keywords[static_cast<size_t>(row)] = entry;
  list_->topLevelItem(row)->setText(0, SjisToQString(entry));
}

void TSearchListEditForm::DeleteClick() {
  const int row = CurrentRow();
  TextList& keywords = textLists().KeywordList;
  if (row < 0 || row >= static_cast<int>(keywords.size())) return;
  keywords.erase(keywords.begin() + row);
  delete list_->takeTopLevelItem(row);
  // The row above becomes selected, or row 0 when the first was deleted; an empty list clears the
  // edit box.
  if (list_->topLevelItemCount() > 0) Select(std::max(0, row - 1));
  else edit_->clear();
}

void TSearchListEditForm::OkClick() {
  // A failed save keeps the edited keywords in memory and still accepts.
  if (!KeywordWatcher::SaveKeywordList())
    platform::ShowMessage(SJ("見逃したくないキーワードを保存できませんでした（") + kKeywordListFile +
                          SJ("）。登録したキーワードはこのまま使われます。"));
  accept();
}

void TSearchListEditForm::ReloadFromFile() {
  // The edits are dropped: the list comes back from its file, or as it was
  // when the editor opened when there is no file.
  if (!LoadTextList(platform::JoinPath(app().DataFolder, kKeywordListFile), textLists().KeywordList))
    textLists().KeywordList = atOpening_;
}

void TSearchListEditForm::CancelClick() {
  ReloadFromFile();
  reject();
}

void TSearchListEditForm::keyPressEvent(QKeyEvent* event) {
  // Escape goes through CancelClick so the edits are undone before the dialog rejects.
  if (event->key() == Qt::Key_Escape) {
    CancelClick();
    return;
  }
  // Swallowed so Enter does not reach QDialog's default-button handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // the edit box adds
  QDialog::keyPressEvent(event);
}

void TSearchListEditForm::closeEvent(QCloseEvent* event) {
  // Closing from the title bar without OK also undoes the edits.
  if (result() != QDialog::Accepted) ReloadFromFile();
  QDialog::closeEvent(event);
}

// The dialog lives on the stack; exec blocks until it is closed.
void OpenKeywordEditor(QWidget* parent) {
  TSearchListEditForm form(parent);
  PostAppButton(2, 0);
  form.exec();
  // The final geometry is read after exec returns and written with mode 1.
  WindowPlacement placement{form.x(), form.y(), form.width(), form.height(), 0};
  WindowSizeReadWrite(1, "SearchListEditForm", "", placement);
  DisableBars(0);
  PostAppButton(0, -1);
}

}  // namespace lumetra
