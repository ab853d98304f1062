/*
 * Edits the news definitions of one bar in a dialog: a list of rows above, and fields, combo boxes
 * and check boxes that show the first selected row and write changes to every selected row through
 * the DefinitionEditSession's list. The updating_ flag is raised whenever the code itself fills or
 * selects controls, and the change handlers do nothing while it is set, so only the user's own
 * edits are written. A number the checks refuse is marked on its field, which takes the focus
 * back, and a warning box follows once the current event is over. OK writes the focused field,
 * then asks again about refused numbers and rows without an address. done() finishes the session
 * exactly once.
 */
#include "dialogs/news_edit_form_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/main_window_calls.h"
#include "core/messages.h"
#include "dialogs/definition_list_view_ui.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "platform/window_ui.h"
#include "utilities/plugins.h"

namespace lumetra {

using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

// Record fields hold Shift_JIS bytes: the limit is in bytes, as the field
// stores them. Longer input (typed or pasted) is cut there, and the field
// still counts as changed by the user.
void KeepWithinBytes(QLineEdit* edit, int bytes) {
  // The limit counts the Shift_JIS bytes of the text, so a full-width character counts as more
  // than one; text already within the limit is left untouched.
  QString text = edit->text();
  if (static_cast<int>(platform::QStringToSjis(text).size()) <= bytes) return;
  while (!text.isEmpty() && static_cast<int>(platform::QStringToSjis(text).size()) > bytes) text.chop(1);
  // Chopping one QChar at a time can leave the high half of a surrogate pair at the end, and that
  // half is dropped as well.
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  // setText moves the cursor to the end, so the old position is kept and clamped to the shorter
  // text.
  const int cursor = std::min(edit->cursorPosition(), static_cast<int>(text.size()));
  edit->setText(text);
  edit->setCursorPosition(cursor);
  // setText clears the modified flag; setting it again lets editingFinished still write the cut
  // text through TextEdited or NumberEdited.
  edit->setModified(true);
}

QString Text(const std::string& sjis) { return platform::SjisToQString(sjis); }

// Gives -1 when no item carries the value, which callers treat as "not found".
int IndexOfData(const QComboBox* box, int value) { return box->findData(value); }

}  // namespace

TNewsEditForm::TNewsEditForm(int bar, QWidget* parent) : QDialog(parent) {
  // The message port hands posted messages to WndProc, which is how showEvent's scroll request
  // reaches the list.
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, WParam w, LParam l) { return WndProc(msg, w, l); }, this);
  setWindowTitle(QStringLiteral(u"取得ニュースのカスタマイズ"));
  // The controls must exist before the session is made, and Connect runs after it because the
  // handlers read session_.
  BuildControls();
  // The opening steps: the list is saved and the board definitions are held
  // back before the rows are made.
  session_ = std::make_unique<DefinitionEditSession>(bar);
  Connect();
  FillRows();
  // The row to select comes from the session, which is given the editor's preselect index; with no
  // rows the controls show a blank, disabled form instead.
  if (session_->Rows() > 0)
    SelectOnly(session_->InitialRow(definitionEditor().PreselectIndex));
  else
    FillBlank();
  // A precise timer keeps the hold-to-repeat steps of the arrow buttons close to their set
  // intervals.
  repeat_.setTimerType(Qt::PreciseTimer);
}

TNewsEditForm::~TNewsEditForm() { platform::SilenceFields(this); }

void TNewsEditForm::BuildControls() {
  list_ = MakeDefinitionListView(this);
  list_->setMinimumHeight(200);

  // A limit of 0 means no byte cap, which is how the number fields are made.
  auto line = [this](const char* name, int limit) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // textEdited fires only for the user's typing or pasting, not for setText, so the code's own
    // fills are never cut.
    if (limit > 0) connect(edit, &QLineEdit::textEdited, edit, [edit, limit] { KeepWithinBytes(edit, limit); });
    return edit;
  };
  url_ = line("Url", 200);
  title_ = line("Title", 100);
  mainUrl_ = line("MainUrl", 200);
  startMarker_ = line("StartMarker", 80);
  endMarker_ = line("EndMarker", 80);
  groupId_ = line("GroupId", 0);
  minChars_ = line("MinChars", 0);
  cellsX_ = line("TableCellsX", 0);
  cellsY_ = line("TableCellsY", 0);
  // Each number field names the values it takes; the minimum's own hint comes first.
  for (auto [number, field] : NumberFields()) {
    // NumberFields gives the four number fields in a fixed order: ID, minimum characters, X cells,
    // Y cells.
    number->setMaximumWidth(70);
    number->setToolTip(Text(NumberHint(field)));
  }
  // This runs after the loop, so it replaces the generic hint set there for the minimum field.
  minChars_->setToolTip(QStringLiteral(u"この文字数を超えなければ、ニュースを取得しません") + '\n' +
                        Text(NumberHint(EditField::MinChars)));

  auto combo = [this](const char* name) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    return box;
  };
  category_ = combo("Category");
  // Each item carries the category code as its data, so rows are matched to items with findData
  // rather than by position.
  for (const CategoryEntry& e : Categories()) category_->addItem(Text(e.name), e.code);
  startTag_ = combo("StartTag");
  // Start and end tag items carry their own index as data, which lets FillControls set them with
  // setCurrentIndex straight from the stored value.
  for (int i = 0; i < kStartTagCount; ++i) startTag_->addItem(Text(StartTagText(i)), i);
  endTag_ = combo("EndTag");
  for (int i = 0; i < kEndTagCount; ++i) endTag_->addItem(Text(EndTagText(i)), i);
  // Region and channel are kept by "追加↓" but never shown.
  region_ = combo("Region");
  for (const RegionEntry& e : Regions()) region_->addItem(Text(e.name), e.code);
  channel_ = combo("Channel");
  for (int i = 0; i < kChannelCount; ++i) channel_->addItem(Text(ChannelName(i)), i);
  region_->hide();
  channel_->hide();

  auto check = [this](const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    return box;
  };
  showInMenu_ = check("ShowInMenu", QStringLiteral(u"メニューに表示する"));
  patrol_ = check("Patrol", QStringLiteral(u"巡回する"));
  alwaysFetch_ = check("AlwaysFetch", QStringLiteral(u"必ず取得"));
  favourite_ = check("Favourite", QStringLiteral(u"お気に入り"));
  euc_ = check("Euc", QStringLiteral("EUC"));
  jis_ = check("Jis", QStringLiteral(u"ＪＩＳ"));
  utf8_ = check("Utf8", QStringLiteral("UTF-8"));
  unicode_ = check("Unicode", QStringLiteral("Unicode"));
  // Although hidden, the Unicode box is still checked by FillControls and read by
  // EncodingFromBoxes, so encoding 4 keeps its value.
  unicode_->hide();
  cookie_ = check("UseCookie", QStringLiteral("Cookie"));
  board_ = check("BoardMode", QStringLiteral(u"２チャンネル"));
  horizontal_ = check("HorizontalTable", QStringLiteral(u"横テーブルモード"));
  vertical_ = check("VerticalTable", QStringLiteral(u"縦テーブルモード"));
  fetchTitle_ = check("FetchTitle", QStringLiteral(u"タイトル取得"));
  rss_ = check("Rss", QStringLiteral("RSS"));
  pluginAnalysis_ = check("PluginAnalysis", QStringLiteral(u"さらに解析"));

  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // Enter in a field applies it; it never closes the dialog.
    b->setAutoDefault(false);
    return b;
  };
  new_ = button("New", QStringLiteral(u"新規"));
  applyAll_ = button("ApplyAll", QStringLiteral(u"追加↓"));
  duplicate_ = button("Duplicate", QStringLiteral(u"複製"));
  delete_ = button("Delete", QStringLiteral(u"削除"));
  up_ = button("Up", QStringLiteral(u"↑"));
  down_ = button("Down", QStringLiteral(u"↓"));
  ok_ = button("Ok", QStringLiteral("&OK"));
  cancel_ = button("Cancel", QStringLiteral(u"ｷｬﾝｾﾙ(&C)"));
  for (QPushButton* arrow : {up_, down_}) arrow->setMaximumWidth(40);

  auto label = [this](const QString& caption, QWidget* buddy) {
    auto* l = new QLabel(caption, this);
    // The label is tied to its buddy, so the label's shortcut moves the focus to the control next
    // to it.
    l->setBuddy(buddy);
    return l;
  };
  // Four columns: a label and its field, then a second label and its control; only column 1
  // stretches when the dialog widens.
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(4);
  fields->addWidget(label(QStringLiteral(u"ヘッドラインニュースＵＲＬ"), url_), 0, 0);
  fields->addWidget(url_, 0, 1);
  fields->addWidget(label(QStringLiteral(u"カテゴリー"), category_), 0, 2);
  fields->addWidget(category_, 0, 3);
  fields->addWidget(label(QStringLiteral(u"ヘッドラインニュース名"), title_), 1, 0);
  fields->addWidget(title_, 1, 1);
  fields->addWidget(label(QStringLiteral(u"開始タグ"), startTag_), 1, 2);
  fields->addWidget(startTag_, 1, 3);
  fields->addWidget(label(QStringLiteral(u"メインUＲＬ(異なる場合）"), mainUrl_), 2, 0);
  fields->addWidget(mainUrl_, 2, 1);
  fields->addWidget(label(QStringLiteral(u"終了タグ"), endTag_), 2, 2);
  fields->addWidget(endTag_, 2, 3);
  fields->addWidget(label(QStringLiteral(u"ヘッドラインニュースの始め"), startMarker_), 3, 0);
  fields->addWidget(startMarker_, 3, 1);
  fields->addWidget(label(QStringLiteral(u"ＩＤ"), groupId_), 3, 2);
  fields->addWidget(groupId_, 3, 3, Qt::AlignLeft);
  fields->addWidget(label(QStringLiteral(u"ヘッドラインニュースの終り"), endMarker_), 4, 0);
  fields->addWidget(endMarker_, 4, 1);
  fields->addWidget(label(QStringLiteral(u"最小取得文字数"), minChars_), 4, 2);
  fields->addWidget(minChars_, 4, 3, Qt::AlignLeft);
  fields->setColumnStretch(1, 1);

  // A row of controls; nullptr leaves a gap between groups.
  auto row = [](std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(12);
    for (QWidget* w : widgets) {
      if (w)
        layout->addWidget(w);
      else
        layout->addSpacing(28);
    }
    // The trailing stretch keeps each row packed to the left.
    layout->addStretch(1);
    return layout;
  };
  auto* cells = new QHBoxLayout;
  cells->setSpacing(4);
  cells->addWidget(label(QStringLiteral(u"Ｘ升の数"), cellsX_));
  cells->addWidget(cellsX_);
  cells->addSpacing(8);
  cells->addWidget(label(QStringLiteral(u"Ｙ升の数"), cellsY_));
  cells->addWidget(cellsY_);
  auto* tables = row({horizontal_, vertical_});
  // The table row holds horizontal_ at 0, vertical_ at 1 and the stretch at 2, so inserting at 2
  // puts the cell counts just after the two boxes and before the stretch.
  tables->insertLayout(2, cells);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  for (QPushButton* b : {new_, applyAll_, duplicate_, delete_, up_, down_}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(6);
  layout->addWidget(list_, 1);
  layout->addLayout(fields);
  layout->addLayout(row({showInMenu_, patrol_, alwaysFetch_, favourite_, cookie_, board_}));
  layout->addLayout(row({euc_, jis_, utf8_, nullptr, fetchTitle_, rss_, pluginAnalysis_}));
  layout->addLayout(tables);
  layout->addSpacing(4);
  layout->addLayout(buttons);
  resize(740, 600);
}

void TNewsEditForm::Connect() {
  // Selection changes made by the code itself arrive here too; ListSelectionChanged ignores them
  // while updating_ is set.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { ListSelectionChanged(); });

  const std::pair<QLineEdit*, EditField> texts[] = {{url_, EditField::Url},
                                                    {title_, EditField::Title},
                                                    {mainUrl_, EditField::MainUrl},
                                                    {startMarker_, EditField::StartMarker},
                                                    {endMarker_, EditField::EndMarker}};
  // editingFinished comes on Enter and on focus loss; TextEdited writes only when the field's
  // modified flag is set, so leaving an untouched field writes nothing.
  for (auto [edit, field] : texts)
    connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, field = field] { TextEdited(edit, field); });
  for (auto [edit, field] : NumberFields())
    connect(edit, &QLineEdit::editingFinished, this,
            [this, edit = edit, field = field] { NumberEdited(edit, field); });

  const std::pair<QComboBox*, EditField> lists[] = {
      {category_, EditField::Category}, {startTag_, EditField::StartTag}, {endTag_, EditField::EndTag}};
  // setCurrentIndex in FillControls also emits this signal, but ValueChanged refuses writes while
  // updating_ is set or the URL is empty.
  for (auto [box, field] : lists)
    connect(box, &QComboBox::currentIndexChanged, this, [this, box = box, field = field](int index) {
      // An index of -1 comes when a box is cleared, and nothing is written then.
      if (index >= 0) ValueChanged(field, box->itemData(index).toInt());
    });

  const std::pair<QCheckBox*, EditField> flags[] = {
      {showInMenu_, EditField::ShowInMenu}, {patrol_, EditField::Patrol},         {alwaysFetch_, EditField::AlwaysFetch},
      {favourite_, EditField::Favourite},   {cookie_, EditField::UseCookie},      {board_, EditField::BoardMode},
      {fetchTitle_, EditField::FetchTitle}, {rss_, EditField::Rss},               {pluginAnalysis_, EditField::PluginAnalysis}};
  // clicked comes only from the user, never from setChecked, and the flag is passed on as 1 or 0.
  for (auto [box, field] : flags)
    connect(box, &QCheckBox::clicked, this, [this, field = field](bool on) { ValueChanged(field, on ? 1 : 0); });
  // The three visible encoding boxes behave as one exclusive choice, handled in EncodingClicked;
  // the table modes are handled the same way in TableModeClicked.
  for (QCheckBox* box : {euc_, jis_, utf8_})
    connect(box, &QCheckBox::clicked, this, [this, box] { EncodingClicked(box); });
  for (QCheckBox* box : {horizontal_, vertical_})
    connect(box, &QCheckBox::clicked, this, [this, box] { TableModeClicked(box); });

  connect(new_, &QPushButton::clicked, this, [this] { NewClick(); });
  connect(applyAll_, &QPushButton::clicked, this, [this] { ApplyAllClick(); });
  connect(duplicate_, &QPushButton::clicked, this, [this] { DuplicateClick(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
  // Cancel goes through reject, and so through done() with a rejected result.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Holding an arrow repeats it: first after 700 ms, then every 100 ms; the
  // click at the release moves once more.
  for (QPushButton* arrow : {up_, down_}) {
    const bool up = arrow == up_;
    connect(arrow, &QPushButton::pressed, this, [this, up] {
      repeatUp_ = up;
      // The first step waits for the longer delay; the timeout handler then switches the timer to
      // the shorter interval.
      repeat_.start(kRepeatDelayMs);
    });
    // Releasing the button stops the repeats, and the clicked signal that follows the release
    // moves once more.
    connect(arrow, &QPushButton::released, this, [this] { repeat_.stop(); });
    connect(arrow, &QPushButton::clicked, this, [this, up] { Move(up); });
  }
  connect(&repeat_, &QTimer::timeout, this, [this] {
    // Only the first timeout finds the delay still set, and it changes the interval for all the
    // later steps.
    if (repeat_.interval() != kRepeatIntervalMs) repeat_.setInterval(kRepeatIntervalMs);
    Move(repeatUp_);
  });
}

LResult TNewsEditForm::WndProc(uint32_t msg, WParam wParam, LParam lParam) {
  // This is the only message handled, and every message returns 0.
  if (msg == to_list_window::kScrollToSelection) {
    // With wParam 1 and a valid row in lParam, that row is selected alone first; any other values
    // only scroll. showEvent posts 0, 0, so its request only scrolls.
    if (wParam == 1 && lParam >= 0 && lParam < session_->Rows()) SelectOnly(static_cast<int>(lParam));
    ScrollToSelection();
  }
  return 0;
}

// ---- Rows ---------------------------------------------------------------------

void TNewsEditForm::FillRows() {
  // The previous flag is restored rather than cleared, so a caller already inside an update stays
  // inside it.
  const bool was = updating_;
  updating_ = true;
  list_->clear();
  QList<QTreeWidgetItem*> items;
  // The items are made empty and added in one call, then RefreshRow gives each its caption,
  // category and URL.
  for (int i = 0; i < session_->Rows(); ++i) items.append(new QTreeWidgetItem);
  list_->addTopLevelItems(items);
  for (int i = 0; i < session_->Rows(); ++i) RefreshRow(i);
  updating_ = was;
}

void TNewsEditForm::RefreshRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  // A row without an item or beyond the session's rows is ignored.
  if (!item || row >= session_->Rows()) return;
  const NewsDefinition& d = session_->List().Item(row);
  item->setText(0, Text(session_->Caption(row)));
  item->setText(1, Text(CategoryName(d.Category)));
  item->setText(2, Text(FieldText(d.Url)));
}

std::vector<int> TNewsEditForm::SelectedRows() const {
  std::vector<int> rows;
  // selectedRows yields one index per fully selected row, in selection order, so the rows are
  // sorted to make the first one the lowest.
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TNewsEditForm::FirstSelected() const {
  std::vector<int> rows = SelectedRows();
  // With nothing selected this gives 0, even when the list is empty, so callers check the row
  // count themselves.
  return rows.empty() ? 0 : rows.front();
}

void TNewsEditForm::SelectOnly(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  // An out-of-range row, including any row of an empty list, changes nothing.
  if (!item) return;
  // The flag silences ListSelectionChanged during the reselection; FillControls is then called
  // once, directly.
  updating_ = true;
  list_->clearSelection();
  list_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  updating_ = false;
  FillControls(row);
  ScrollToSelection();
}

void TNewsEditForm::ScrollToSelection() {
  std::vector<int> rows = SelectedRows();
  // Scrolls to the first selected row, or to row 0 when nothing is selected.
  if (QTreeWidgetItem* item = list_->topLevelItem(rows.empty() ? 0 : rows.front())) list_->scrollToItem(item);
}

// ---- Controls -----------------------------------------------------------------

void TNewsEditForm::ListSelectionChanged() {
  if (updating_) return;
  // When the last row is gone, the controls show the blank form instead of a row.
  if (session_->Rows() == 0) {
    FillBlank();
    return;
  }
  FillControls(FirstSelected());
}

void TNewsEditForm::FillControls(int row) {
  // An out-of-range row leaves the controls as they are and does not tell the session of a
  // selection.
  if (row < 0 || row >= session_->Rows()) return;
  const NewsDefinition& d = session_->List().Item(row);
  updating_ = true;
  // The row's own values replace whatever was refused.
  for (QLineEdit* e : {url_, groupId_, minChars_, cellsX_, cellsY_}) Mark(e, false);
  url_->setText(Text(FieldText(d.Url)));
  title_->setText(Text(FieldText(d.Title)));
  mainUrl_->setText(Text(FieldText(d.MainUrl)));
  startMarker_->setText(Text(FieldText(d.StartMarker)));
  endMarker_->setText(Text(FieldText(d.EndMarker)));
  groupId_->setText(QString::number(d.GroupId));
  minChars_->setText(QString::number(d.MinChars));
  cellsX_->setText(QString::number(d.TableCellsX));
  cellsY_->setText(QString::number(d.TableCellsY));
  const int category = IndexOfData(category_, d.Category);
  // A code missing from the list falls back to the item whose code is 0.
  category_->setCurrentIndex(category >= 0 ? category : IndexOfData(category_, 0));
  // Values at or above the count show the first tag.
  startTag_->setCurrentIndex(d.StartTag < kStartTagCount ? d.StartTag : 0);
  endTag_->setCurrentIndex(d.EndTag < kEndTagCount ? d.EndTag : 0);
  // An unknown region or channel leaves the hidden box with no current item (-1), which
  // ApplyAllClick then reads as no value.
  region_->setCurrentIndex(IndexOfData(region_, d.Region));
  channel_->setCurrentIndex(d.Channel < kChannelCount ? d.Channel : -1);
  showInMenu_->setChecked(d.ShowInMenu);
  patrol_->setChecked(d.Patrol);
  alwaysFetch_->setChecked(d.AlwaysFetch);
  favourite_->setChecked(d.Favourite);
  // Encodings 1 to 4 map to EUC, JIS, UTF-8 and Unicode; any other value leaves all four
  // unchecked.
  euc_->setChecked(d.Encoding == 1);
  jis_->setChecked(d.Encoding == 2);
  utf8_->setChecked(d.Encoding == 3);
  unicode_->setChecked(d.Encoding == 4);
  cookie_->setChecked(d.UseCookie);
  board_->setChecked(d.BoardMode);
  // TableMode 1 is the horizontal table and 2 the vertical; 0 or any other value checks neither.
  horizontal_->setChecked(d.TableMode == 1);
  vertical_->setChecked(d.TableMode == 2);
  fetchTitle_->setChecked(d.FetchTitle);
  rss_->setChecked(d.Rss);
  pluginAnalysis_->setChecked(d.PluginAnalysis);
  // This must come after the boxes are set, because EnableControls reads the table check boxes to
  // enable the cell counts.
  EnableControls(d);
  updating_ = false;
  session_->Selected(row);
}

void TNewsEditForm::EnableControls(const NewsDefinition& d) {
  // A sponsored row locks almost everything; a plug-in row also locks its address and tags. For
  // example, Sponsor 0 with a plug-in definition disables the URL, markers and tags, leaves the
  // title editable, and shows the "さらに解析" box.
  const bool notSponsored = d.Sponsor == 0;
  const bool addressEditable = notSponsored && d.PluginDefinition == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{url_, mainUrl_, startMarker_, endMarker_, startTag_, endTag_})
    w->setEnabled(addressEditable);
  for (QWidget* w : std::initializer_list<QWidget*>{groupId_, minChars_, title_, showInMenu_, euc_, jis_, utf8_,
                                                    cookie_, board_, favourite_, horizontal_, vertical_, delete_,
                                                    duplicate_})
    w->setEnabled(notSponsored);
  // These are enabled for every row, which also undoes FillBlank's disabling once a row is shown
  // again.
  for (QWidget* w : std::initializer_list<QWidget*>{category_, patrol_, alwaysFetch_, fetchTitle_, rss_,
                                                    pluginAnalysis_, applyAll_, up_, down_})
    w->setEnabled(true);
  pluginAnalysis_->setVisible(d.PluginDefinition != 0);
  // What the plug-in said of itself at its last call in this run.
  const std::string version = d.PluginDefinition ? PluginVersion(d) : std::string();
  pluginAnalysis_->setToolTip(version.empty() ? QString()
                                              : QStringLiteral(u"プラグインのバージョン: ") + platform::SjisToQString(version));
  // The cell counts are usable only when a table mode is checked and the row is not sponsored.
  const bool tableMode = horizontal_->isChecked() || vertical_->isChecked();
  cellsX_->setEnabled(notSponsored && tableMode);
  cellsY_->setEnabled(notSponsored && tableMode);
}

void TNewsEditForm::FillBlank() {
  // No definition is left: the controls show a blank one, and only "新規"
  // can make a definition to edit.
  updating_ = true;
  for (QLineEdit* e : {url_, groupId_, minChars_, cellsX_, cellsY_}) Mark(e, false);
  // Only the title is taken from the default definition; the other fields are set literally below.
  NewsDefinition blank = DefaultDefinition(1);
  url_->clear();
  title_->setText(Text(FieldText(blank.Title)));
  for (QLineEdit* e : {mainUrl_, startMarker_, endMarker_}) e->clear();
  for (QLineEdit* e : {groupId_, minChars_, cellsX_, cellsY_}) e->setText(QStringLiteral("0"));
  for (QComboBox* c : {category_, startTag_, endTag_, region_, channel_}) c->setCurrentIndex(0);
  for (QCheckBox* c : {alwaysFetch_, favourite_, euc_, jis_, utf8_, unicode_, cookie_, board_, horizontal_,
                       vertical_, fetchTitle_, rss_, pluginAnalysis_})
    c->setChecked(false);
  showInMenu_->setChecked(true);
  patrol_->setChecked(true);
  pluginAnalysis_->hide();
  // Disables each of the form's direct child widgets except "新規", OK, Cancel, the list and the
  // labels; checking the direct parent skips the inner widgets of the list and the combo boxes.
  for (QWidget* w : findChildren<QWidget*>())
    if (w != new_ && w != ok_ && w != cancel_ && w != list_ && !qobject_cast<QLabel*>(w) && w->parentWidget() == this)
      w->setEnabled(false);
  updating_ = false;
}

// Combo box and check box changes are written only once the URL field holds text, and never during
// the code's own fills.
bool TNewsEditForm::WritesAllowed() const { return !updating_ && !url_->text().isEmpty(); }

void TNewsEditForm::TextEdited(QLineEdit* edit, EditField field) {
  // Only what the user changed is written: passing through a field with
  // several rows selected must not copy the first row's text into the others.
  if (updating_ || !edit->isModified() || session_->Rows() == 0) return;
  // Clearing the flag first keeps a second editingFinished, such as Enter followed by focus loss,
  // from writing the same text again.
  edit->setModified(false);
  // The URL field is marked when a row lacks an address, and the mark goes as soon as some text is
  // written.
  if (!edit->text().isEmpty()) Mark(edit, false);
  // ApplyText returns the rows it changed; Collapse then leaves only the first selected row
  // selected and refills the controls from it.
  Written(ApplyText(session_->List(), SelectedRows(), field, platform::QStringToSjis(edit->text())), After::Collapse);
}

void TNewsEditForm::NumberEdited(QLineEdit* edit, EditField field) {
  if (updating_ || !edit->isModified() || session_->Rows() == 0) return;
  const std::string text = platform::QStringToSjis(edit->text());
  // Any verdict other than Taken is a refusal.
  if (CheckNumber(field, text) != NumberVerdict::Taken) {
    // The records stay as they are; the field stays changed, so leaving it
    // again asks again.
    Refuse(edit, NumberRefusalText(field));
    return;
  }
  edit->setModified(false);
  Mark(edit, false);
  auto written = ApplyNumber(session_->List(), SelectedRows(), field, text);
  // When ApplyNumber reports no write, no row is refreshed and the selection stays as it was.
  if (!written) return;
  // For example, with rows 2 and 5 selected, a new ID or minimum keeps both selected, while a new
  // cell count leaves only row 2 selected.
  const bool keepSelection = field == EditField::GroupId || field == EditField::MinChars;
  Written(*written, keepSelection ? After::AlsoSelectFirst : After::Collapse);
}

void TNewsEditForm::ValueChanged(EditField field, int value) {
  if (!WritesAllowed() || session_->Rows() == 0) return;
  Written(ApplyValue(session_->List(), SelectedRows(), field, value), After::Collapse);
}

// Checking one box unchecks the others under updating_; unchecking the checked box leaves none
// checked, and EncodingFromBoxes turns the four states into the stored value.
void TNewsEditForm::EncodingClicked(QCheckBox* box) {
  if (updating_) return;
  if (box->isChecked()) {
    updating_ = true;
    for (QCheckBox* other : {euc_, jis_, utf8_, unicode_})
      if (other != box) other->setChecked(false);
    updating_ = false;
  }
  ValueChanged(EditField::Encoding,
               EncodingFromBoxes(euc_->isChecked(), jis_->isChecked(), utf8_->isChecked(), unicode_->isChecked()));
}

// Clicking vertical while horizontal is checked clears horizontal and writes 2; unchecking the
// only checked box writes 0.
void TNewsEditForm::TableModeClicked(QCheckBox* box) {
  if (updating_) return;
  if (box->isChecked()) {
    updating_ = true;
    (box == horizontal_ ? vertical_ : horizontal_)->setChecked(false);
    updating_ = false;
  }
  const bool tableMode = horizontal_->isChecked() || vertical_->isChecked();
  // These boxes are disabled on sponsored rows by EnableControls, so this path runs only where the
  // cell counts may be edited.
  cellsX_->setEnabled(tableMode);
  cellsY_->setEnabled(tableMode);
  ValueChanged(EditField::TableMode, horizontal_->isChecked() ? 1 : vertical_->isChecked() ? 2 : 0);
}

void TNewsEditForm::Written(const std::vector<int>& rows, After after) {
  for (int row : rows) RefreshRow(row);
  const int first = FirstSelected();
  // Collapse goes through SelectOnly, which also refills the controls from the first row.
  if (after == After::Collapse) {
    SelectOnly(first);
    return;
  }
  // Otherwise the other selected rows stay selected, and the first is selected again and scrolled
  // to without refilling the controls.
  if (QTreeWidgetItem* item = list_->topLevelItem(first)) {
    updating_ = true;
    item->setSelected(true);
    updating_ = false;
    list_->scrollToItem(item);
  }
}

void TNewsEditForm::CommitFocusedField() {
  // Runs the same handlers as leaving the field, so a change still in the focused field is written
  // or refused before OK's checks; unmodified fields do nothing there.
  auto* edit = qobject_cast<QLineEdit*>(focusWidget());
  if (!edit) return;
  const std::pair<QLineEdit*, EditField> texts[] = {{url_, EditField::Url},
                                                    {title_, EditField::Title},
                                                    {mainUrl_, EditField::MainUrl},
                                                    {startMarker_, EditField::StartMarker},
                                                    {endMarker_, EditField::EndMarker}};
  for (auto [e, field] : texts)
    if (e == edit) TextEdited(e, field);
  for (auto [e, field] : NumberFields())
    if (e == edit) NumberEdited(e, field);
}

std::array<std::pair<QLineEdit*, EditField>, 4> TNewsEditForm::NumberFields() const {
  // The order matters: RefusedNumberField reports the first marked field in this order.
  return {{{groupId_, EditField::GroupId},
           {minChars_, EditField::MinChars},
           {cellsX_, EditField::TableCellsX},
           {cellsY_, EditField::TableCellsY}}};
}

// ---- Refusing what cannot work ------------------------------------------------

void TNewsEditForm::Mark(QLineEdit* edit, bool refused) {
  // The mark lives in the "refused" property, so Marked can read it back; setting the current
  // state again does nothing.
  if (Marked(edit) == refused) return;
  edit->setProperty("refused", refused);
  if (refused) {
    QPalette marked = edit->palette();
    marked.setColor(QPalette::Base, QColor(255, 214, 214));
    marked.setColor(QPalette::Text, Qt::black);
    edit->setPalette(marked);
  } else {
    // An empty palette puts the field back on the default colours.
    edit->setPalette(QPalette());
  }
}

bool TNewsEditForm::Marked(const QLineEdit* edit) { return edit->property("refused").toBool(); }

// Fills `field`, when it is given, with the first marked number field that is still enabled.
QLineEdit* TNewsEditForm::RefusedNumberField(EditField* field) const {
  // A field disabled meanwhile cannot be corrected and holds nothing back.
  for (auto [edit, f] : NumberFields())
    if (Marked(edit) && edit->isEnabled()) {
      if (field) *field = f;
      return edit;
    }
  return nullptr;
}

void TNewsEditForm::Refuse(QLineEdit* edit, const std::string& text) {
  // The mark is set even while closing, so OK would still find it.
  Mark(edit, true);
  if (closed_) return;
  // Leaving for Cancel, another window (the message box among them) or
  // another program is not held up: the mark stays, and OK asks again.
  QWidget* to = QApplication::focusWidget();
  if (to == cancel_ || (to ? to->window() != this : !isActiveWindow())) return;
  // Taking the focus makes the field it leaves finish its edit; a second
  // refused field then keeps its mark without taking the focus back.
  if (refusing_) return;
  refusing_ = true;
  // Taking the focus finishes the edit of the field being left, and that may call Refuse again
  // before this call returns.
  edit->setFocus(Qt::OtherFocusReason);
  refusing_ = false;
  edit->selectAll();
  // The latest refusal replaces any earlier one, so a box still queued shows the latest field and
  // text.
  refusedEdit_ = edit;
  refusalText_ = text;
  // A modal box in the middle of a click would leave the clicked button
  // half pressed: it comes once the event is over, one box for one refusal.
  if (refusalQueued_) return;
  refusalQueued_ = true;
  // A zero-length single shot runs once control is back in the event loop, after the current
  // event.
  QTimer::singleShot(0, this, [this] { ShowRefusal(); });
}

void TNewsEditForm::ShowRefusal() {
  refusalQueued_ = false;
  QLineEdit* edit = refusedEdit_;
  if (closed_ || !edit) return;
  // Told even when the click that left the field chose another row: the
  // refused text is gone from the field then, and was not taken.
  platform::ShowMessage(refusalText_, platform::PromptIcon::Warning);
  // After the modal box, nothing more happens if the dialog has closed or the mark has gone, as
  // when choosing another row refilled the fields.
  if (closed_ || !Marked(edit)) return;
  refusing_ = true;
  edit->setFocus(Qt::OtherFocusReason);
  refusing_ = false;
  edit->selectAll();
}

void TNewsEditForm::OkClick() {
  // The checks run in order: the focused field first, then refused numbers, then rows without an
  // address; only when all pass does the dialog accept.
  CommitFocusedField();
  EditField field;
  if (QLineEdit* refused = RefusedNumberField(&field)) {
    Refuse(refused, NumberRefusalText(field));
    return;
  }
  const int row = FirstRowWithoutAddress(session_->List());
  if (row >= 0) {
    SelectOnly(row);
    // The row missing its address is selected first, so the URL field that takes the focus belongs
    // to it.
    Refuse(url_, MissingAddressText(session_->List(), row));
    return;
  }
  accept();
}

// ---- Buttons ------------------------------------------------------------------

void TNewsEditForm::NewClick() {
  // The session returns the new row's index; the whole list is rebuilt, since rows after it may
  // have moved.
  const int row = session_->New();
  FillRows();
  SelectOnly(row);
  url_->setFocus();
}

void TNewsEditForm::ApplyAllClick() {
  if (session_->Rows() == 0) return;
  // Nothing is written to any row while the URL field is empty.
  if (url_->text().isEmpty()) {
    Refuse(url_, SJ("ヘッドラインニュースＵＲＬを入力してください。"));
    return;
  }
  auto choice = [](const QComboBox* box) -> std::optional<int> {
    // A box with no current item, such as a hidden box set to -1 by FillControls, gives no value
    // instead of -1.
    if (box->currentIndex() < 0) return std::nullopt;
    return box->currentData().toInt();
  };
  FormContents form;
  form.url = platform::QStringToSjis(url_->text());
  form.title = platform::QStringToSjis(title_->text());
  form.startMarker = platform::QStringToSjis(startMarker_->text());
  form.endMarker = platform::QStringToSjis(endMarker_->text());
  form.showInMenu = showInMenu_->isChecked();
  form.patrol = patrol_->isChecked();
  form.alwaysFetch = alwaysFetch_->isChecked();
  form.encoding = EncodingFromBoxes(euc_->isChecked(), jis_->isChecked(), utf8_->isChecked(), unicode_->isChecked());
  form.useCookie = cookie_->isChecked();
  form.favourite = favourite_->isChecked();
  form.boardMode = board_->isChecked();
  form.category = choice(category_);
  form.region = choice(region_);
  form.channel = choice(channel_);
  form.endTag = choice(endTag_);
  form.startTag = choice(startTag_);
  // Only the rows ApplyForm reports are refreshed; the selection and the controls stay as they
  // are.
  for (int row : ApplyForm(session_->List(), SelectedRows(), form)) RefreshRow(row);
}

void TNewsEditForm::DuplicateClick() {
  const int row = session_->Duplicate(FirstSelected());
  // A negative row means nothing was duplicated, and the list stays as it was.
  if (row < 0) return;
  FillRows();
  SelectOnly(row);
  url_->setFocus();
}

void TNewsEditForm::DeleteClick() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty() || session_->Rows() == 0) return;
  const std::string question = DeleteQuestion(session_->List(), rows);
  // An empty question means nothing is deleted and no prompt is shown.
  if (question.empty()) return;
  // The prompt's default answer is No, so only an explicit Yes deletes.
  if (platform::ShowPrompt({question, platform::PromptButtons::YesNo, platform::PromptIcon::Question,
                            platform::PromptAnswer::No, {}}) != platform::PromptAnswer::Yes)
    return;
  // The session returns the row to select next, or a negative value when no row is left, which
  // brings back the blank form.
  const int next = session_->Delete(rows);
  FillRows();
  if (next >= 0)
    SelectOnly(next);
  else
    FillBlank();
}

void TNewsEditForm::Move(bool up) {
  std::vector<int> rows = SelectedRows();
  std::vector<int> moved = up ? session_->MoveUp(rows) : session_->MoveDown(rows);
  // Nothing moved, as at the top or bottom of the list, so the timer stops and a held arrow stops
  // repeating.
  if (moved.empty()) {
    repeat_.stop();
    return;
  }
  // The moved rows and one neighbour on each side are refreshed, because those neighbours changed
  // places with them: a move giving {3, 4} refreshes rows 2 to 5, clamped to the list.
  for (int row = std::max(moved.front() - 1, 0); row <= std::min(moved.back() + 1, session_->Rows() - 1); ++row)
    RefreshRow(row);
  updating_ = true;
  list_->clearSelection();
  // The first moved row becomes the current item, and the rest are added to the selection so the
  // block can keep moving together.
  list_->setCurrentItem(list_->topLevelItem(moved.front()), 0,
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  for (int row : moved) list_->topLevelItem(row)->setSelected(true);
  updating_ = false;
  FillControls(moved.front());
  ScrollToSelection();
}

// ---- Showing, placing and closing ---------------------------------------------

void TNewsEditForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Posted rather than done now, so the scroll runs once the show event is over; wParam 0 only
  // scrolls.
  platform::PostMessage(Handle(), to_list_window::kScrollToSelection, 0, 0);
  platform::ForceForeground(this);
  // Paired with PostAppButton(0, -1) in done(), so opening and closing each post once.
  PostAppButton(1, -1);
}

void TNewsEditForm::KeepOnScreen() {
  if (!isVisible() || !screen()) return;
  const QRect frame = frameGeometry();
  // Sets the dialog back on its screen; moving only when the placement differs stops move events
  // from calling this again endlessly.
  const QRect placed = KeepOnMonitor(frame, screen()->geometry());
  if (placed != frame) move(placed.topLeft());
}

void TNewsEditForm::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  KeepOnScreen();
}

void TNewsEditForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  KeepOnScreen();
}

void TNewsEditForm::done(int result) {
  // Runs once, however done() is reached: OK, Cancel, Esc or the close box.
  if (!closed_) {
    closed_ = true;
    // Stopping the repeat timer keeps a held arrow from moving rows once the session has finished.
    repeat_.stop();
    session_->Finish(result == QDialog::Accepted);
    PostAppButton(0, -1);
  }
  QDialog::done(result);
}

}  // namespace lumetra
