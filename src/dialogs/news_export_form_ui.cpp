/*
 * Lists the news definitions and writes the selected ones to a file the user chooses. The
 * constructor builds the list and the two buttons, keeps the bar and fills the rows, and each row
 * keeps an identity string in its user data. OkClick first compares those identities with
 * NewsList(); if the list changed, the rows are rebuilt and nothing is written. A failed write
 * shows the path and the reason and leaves the dialog open; a successful one reports the count and
 * accepts.
 */
#include "dialogs/news_export_form_ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_state.h"
#include "definitions/definition_exchange.h"
#include "dialogs/definition_editing.h"
#include "dialogs/definition_list_view_ui.h"
#include "dialogs/definition_menu_ui.h"
#include "platform/file_io.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra {

namespace {
// What a row stands for, to notice a list that changed under the window.
QByteArray RowIdentity(int index) {
  // The URL and title are joined with a '\0' between them, so "ab" with "c" gives a different key
  // from "a" with "bc".
  const NewsDefinition& d = NewsList().Item(index);
  return QByteArray::fromStdString(FieldText(d.Url) + '\0' + FieldText(d.Title));
}
}  // namespace

TNewsExportForm::TNewsExportForm(int bar, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(u"ニュースのエクスポート"));
  list_ = MakeDefinitionListView(this);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("Ok");
  cancel_ = new QPushButton(QStringLiteral(u"キャンセル"), this);
  cancel_->setObjectName("Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(720, 420);

  connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  bar_ = bar;
  FillRows(bar);
}

void TNewsExportForm::FillRows(int bar) {
  TIPlist5& list = NewsList();
  // Without an existing bar, DefinitionCaption is given 0 as the current definition.
  const int current = BarExists(bar) ? BarDefinition(bar) : 0;
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < list.Count; ++i) {
    auto* item = new QTreeWidgetItem;
    // The name as the bar's menu shows it: marks and title, no number.
    item->setText(0, platform::SjisToQString(DefinitionCaption(list, current, false, i)));
    item->setText(1, platform::SjisToQString(CategoryName(list.Item(i).Category)));
    item->setText(2, platform::SjisToQString(FieldText(list.Item(i).Url)));
    item->setData(0, Qt::UserRole, RowIdentity(i));
    items.append(item);
  }
  // All rows are added in one call, after they have been built.
  list_->addTopLevelItems(items);
}

std::vector<int> TNewsExportForm::SelectedRows() const {
  std::vector<int> rows;
  // selectedRows() follows the order in which rows were selected, so the rows are sorted into
  // ascending list order.
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool TNewsExportForm::OkClick() {
  const std::vector<int> rows = SelectedRows();
  // OK with nothing selected does nothing, and the dialog stays open.
  if (rows.empty()) return false;
  // The editor or an import may have changed the list meanwhile: then the
  // rows are made again and the user chooses anew.
  bool same = list_->topLevelItemCount() == NewsList().Count;
  // Only the row count and the selected rows are compared, so a change to an unselected row does
  // not force a rebuild.
  for (int row : rows) same = same && list_->topLevelItem(row)->data(0, Qt::UserRole).toByteArray() == RowIdentity(row);
  if (!same) {
    list_->clear();
    FillRows(bar_);
    return false;
  }
  FileDialogRequest request;
  request.save = true;
  request.filter = DefinitionFileFilter();
  request.defaultSuffix = QStringLiteral("NUD");
  request.folder = QString::fromStdString(app().DataFolder);
  request.caption = QStringLiteral(u"ヘッドラインニュースＵＲＬのエクスポート");
  std::optional<std::string> path = ChooseFile(this, request);
  // Cancelling the file chooser keeps the dialog open with the same selection.
  if (!path) return false;
  if (!ExportDefinitions(*path, rows)) {
    // The user has to know that the file they asked for is not there.
    platform::ShowMessage(SJ("ファイルに書き込めませんでした。\n") + platform::Utf8ToSjis(*path) + SJ("\n理由：") +
                              platform::SaveFailureReason(platform::LastFileError()),
                          platform::PromptIcon::Error);
    return false;
  }
  // The dialog closes only here, after the write and the report have both succeeded.
  platform::ShowMessage(ExportText(*path, "ニュース定義", static_cast<int>(rows.size())));
  accept();
  return true;
}

}  // namespace lumetra
