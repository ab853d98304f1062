/*
 * Editor for the colour sets of one bar, with at most one instance open at a time, tracked by a
 * guarded pointer. A ColourEditSession holds the set list and the index of the set being edited,
 * and the form mirrors it. FillRows builds the list rows, SelectOnly and ListSelectionChanged pick
 * the edited row, and FillControls copies the edited set into the fields and the preview. Field
 * edits reach the session on editingFinished, and the updating_ flag keeps programmatic fills from
 * writing back. ApplyToBar and RedrawBars push changes to the bar windows. Every close passes
 * done, which runs Close once to finish the session.
 */
#include "dialogs/new_color_set_form_ui.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "definitions/definition_exchange.h"
#include "dialogs/colour_preview_ui.h"
#include "dialogs/definition_menu_ui.h"
#include "dialogs/skin_pictures.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/save_reports.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "platform/window_ui.h"
#include "ticker/bar_list.h"
#include "ticker/news_monitor.h"

namespace lumetra {

using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

// The QPointer becomes null when the form is deleted, including by WA_DeleteOnClose, so it tells
// whether the editor is open.
QPointer<TNewColorSetForm>& OpenForm() {
  static QPointer<TNewColorSetForm> form;
  return form;
}

// A replaceable colour picker; while it is empty, ChooseColour falls back to QColorDialog.
ColourChooser& Chooser() {
  static ColourChooser chooser;
  return chooser;
}

std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t current, const QString& title) {
  if (Chooser()) return Chooser()(parent, current, title);
  // The packed colour keeps red in the low byte, green in bits 8–15 and blue in bits 16–23. For
  // example, 0x00FF8000 opens with red 0, green 128 and blue 255.
  const QColor chosen = QColorDialog::getColor(
      QColor(static_cast<int>(current & 255), static_cast<int>((current >> 8) & 255),
             static_cast<int>((current >> 16) & 255)),
      parent, title);
  // Cancelling the Qt dialog gives an invalid colour, which means no choice.
  if (!chosen.isValid()) return std::nullopt;
  return Rgb(chosen.red(), chosen.green(), chosen.blue());
}

QString Text(const std::string& sjis) { return platform::SjisToQString(sjis); }

// Numbers may be typed with the input method on: full-width digits count.
std::string NumberText(const QLineEdit* edit) {
  // NFKC folds full-width digits to ASCII, so "１２" becomes "12" before trimming and conversion.
  return platform::QStringToSjis(edit->text().normalized(QString::NormalizationForm_KC).trimmed());
}

// The name field holds Shift_JIS bytes: longer input is cut there.
void KeepWithinBytes(QLineEdit* edit, int bytes) {
  QString text = edit->text();
  // Text that fits returns early, so the cursor and the modified flag are untouched.
  if (static_cast<int>(platform::QStringToSjis(text).size()) <= bytes) return;
  while (!text.isEmpty() && static_cast<int>(platform::QStringToSjis(text).size()) > bytes) text.chop(1);
  // A high surrogate left without its pair by the removal is removed too.
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  const int cursor = std::min(edit->cursorPosition(), static_cast<int>(text.size()));
  edit->setText(text);
  edit->setCursorPosition(cursor);
  // The edit is marked modified, so NameEdited still takes the shortened text when editing
  // finishes.
  edit->setModified(true);
}

QString ColourFileFilter() { return QStringLiteral(u"ニュース用の色設定データ (*.NCD *.ncd)"); }

// The path a set shows: frame 1 of an animated skin.
std::string ShownSkinPath(const ColourSet& set) {
  // The stored name is Shift_JIS and is converted to UTF-8 for path handling.
  const std::string path = platform::SjisToUtf8(FieldText(set.SkinFile));
  // With no '/' in the path, rfind gives npos and npos + 1 is 0, so the whole path is tested as
  // the file name.
  if (ParseSkinFrameName(path.substr(path.rfind('/') + 1)))
    if (std::string first = SkinFrameOf(path, 1); !first.empty()) return first;
  return path;
}

void Warn(const std::string& sjis) { platform::ShowMessage(sjis, platform::PromptIcon::Warning); }

}  // namespace

QDialog* OpenColourSetEditor(int bar) {
  QPointer<TNewColorSetForm>& form = OpenForm();
  if (!form) {
    // A bar out of range becomes bar 0. An editor that is already open keeps its own bar and is
    // only brought forward.
    if (bar < 0 || bar >= kBarCount) bar = 0;
    SetCurrentBarNumber(bar);
    form = new TNewColorSetForm(bar);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
  }
  form->show();
  form->raise();
  platform::ForceForeground(form);
  return form;
}

bool ColourSetEditorOpen() { return !OpenForm().isNull(); }

void CloseColourSetEditor() {
  if (QPointer<TNewColorSetForm>& form = OpenForm()) {
    // reject goes through done, so the session is finished as cancelled. The following delete
    // removes the form at once, and the destructor's Close then does nothing.
    form->reject();
    delete form.data();
  }
}

// Returns the previous chooser so the caller can put it back.
ColourChooser SetColourChooser(ColourChooser chooser) {
  ColourChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

// Order matters here: the session must exist before BuildControls, because the preview takes its
// bar, and FillRows must create the items before SelectOnly picks one.
TNewColorSetForm::TNewColorSetForm(int bar, QWidget* parent) : QDialog(parent) {
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, WParam w, LParam l) { return WndProc(msg, w, l); }, this);
  setWindowTitle(QStringLiteral(u"スキン・表示色のカスタマイズ"));
  session_ = std::make_unique<ColourEditSession>(bar);
  BuildControls();
  Connect();
  FillRows();
  SelectOnly(session_->Editing());
}

TNewColorSetForm::~TNewColorSetForm() {
  // Closes as cancelled if the form is destroyed without passing done; after done, closed_ makes
  // this a no-op.
  Close(false);
  platform::SilenceFields(this);
}

// ---- Building ---------------------------------------------------------------------

void TNewColorSetForm::BuildControls() {
  auto button = [this](QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter in a field applies it; it never closes the dialog.
    b->setAutoDefault(false);
    return b;
  };
  auto line = [](QWidget* parent, const char* name, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (width > 0) edit->setFixedWidth(width);
    return edit;
  };
  auto radio = [](QWidget* parent, QButtonGroup* group, const char* name, const QString& caption, int id) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    group->addButton(r, id);
    return r;
  };

  // The sample bar.
  auto* previewGroup = new QGroupBox(QStringLiteral(u"プレビュー"), this);
  previewGroup->setObjectName("PreviewGroup");
  preview_ = new ColourSetPreview(session_->Bar(), previewGroup);
  auto* previewLayout = new QVBoxLayout(previewGroup);
  previewLayout->setContentsMargins(8, 4, 8, 8);
  previewLayout->addWidget(preview_);

  // The list and its buttons.
  auto* listPanel = new QWidget(this);
  listPanel->setObjectName("ListPanel");
  list_ = new QTreeWidget(listPanel);
  list_->setObjectName("List");
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral(u"色の名前"), QStringLiteral(u"分類")});
  list_->setColumnWidth(0, 200);
  list_->setColumnWidth(1, 150);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setAllColumnsShowFocus(true);
  list_->header()->setStretchLastSection(true);
  list_->setMinimumWidth(380);
  new_ = button(listPanel, "New", QStringLiteral(u"新規"));
  applyAll_ = button(listPanel, "ApplyAll", QStringLiteral(u"追加↓"));
  duplicate_ = button(listPanel, "Duplicate", QStringLiteral(u"複製"));
  delete_ = button(listPanel, "Delete", QStringLiteral(u"削除"));
  up_ = button(listPanel, "Up", QStringLiteral(u"↑"));
  down_ = button(listPanel, "Down", QStringLiteral(u"↓"));
  export_ = button(listPanel, "Export", QStringLiteral(u"エクスポート"));
  import_ = button(listPanel, "Import", QStringLiteral(u"インポート"));
  auto* listButtons = new QGridLayout;
  listButtons->setSpacing(6);
  QPushButton* const order[] = {new_, applyAll_, duplicate_, delete_, up_, down_, export_, import_};
  // Eight buttons in a 2×4 grid: i / 4 gives the row and i % 4 the column. Delete (i 3) lands at
  // row 0, column 3, and Up (i 4) at row 1, column 0.
  for (int i = 0; i < 8; ++i) listButtons->addWidget(order[i], i / 4, i % 4);
  auto* listLayout = new QVBoxLayout(listPanel);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(6);
  listLayout->addWidget(list_, 1);
  listLayout->addLayout(listButtons);

  // The name.
  auto* namePanel = new QWidget(this);
  namePanel->setObjectName("NamePanel");
  auto* nameLabel = new QLabel(QStringLiteral(u"色の名前"), namePanel);
  name_ = line(namePanel, "Name", 0);
  nameLabel->setBuddy(name_);
  auto* nameLayout = new QHBoxLayout(namePanel);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  nameLayout->addWidget(nameLabel);
  nameLayout->addWidget(name_, 1);

  // The four colours.
  auto* colours = new QGroupBox(QStringLiteral(u"表示色"), this);
  colours->setObjectName("Colours");
  auto* colourGrid = new QGridLayout(colours);
  colourGrid->setHorizontalSpacing(8);
  auto colourRow = [&](int row, const QString& caption, const char* swatchName, const char* buttonName,
                       QLabel*& swatch, QPushButton*& pick) {
    auto* label = new QLabel(caption, colours);
    swatch = new QLabel(colours);
    swatch->setObjectName(swatchName);
    swatch->setFixedSize(40, 20);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    pick = button(colours, buttonName, QStringLiteral("..."));
    pick->setFixedWidth(32);
    label->setBuddy(pick);
    colourGrid->addWidget(label, row, 0);
    colourGrid->addWidget(swatch, row, 1);
    colourGrid->addWidget(pick, row, 2);
  };
  colourRow(0, QStringLiteral(u"ニュースの表示色1"), "SwatchNewsColour1", "PickNewsColour1", swatchNews1_, pickNews1_);
  colourRow(1, QStringLiteral(u"バックグラウンドの点灯色"), "SwatchBackLit", "PickBackLit", swatchBackLit_,
            pickBackLit_);
  colourRow(2, QStringLiteral(u"バックグラウンドの消灯色"), "SwatchBackUnlit", "PickBackUnlit", swatchBackUnlit_,
            pickBackUnlit_);
  colourRow(3, QStringLiteral(u"ニュースの表示色2"), "SwatchNewsColour2", "PickNewsColour2", swatchNews2_, pickNews2_);

  // The style.
  auto* styles = new QGroupBox(QStringLiteral(u"表示スタイル"), this);
  styles->setObjectName("Styles");
  looks_ = new QButtonGroup(this);
  auto* styleLayout = new QVBoxLayout(styles);
  styleLayout->setSpacing(2);
  // Radio ids are LookButton values, so checkedId and idClicked cast straight back to a look.
  styleLayout->addWidget(radio(styles, looks_, "Simple", QStringLiteral(u"シンプル表示"), int(LookButton::Simple)));
  styleLayout->addWidget(
      radio(styles, looks_, "Gradation", QStringLiteral(u"グラデーション表示"), int(LookButton::Gradation)));
  styleLayout->addWidget(radio(styles, looks_, "Skin", QStringLiteral(u"スキン表示"), int(LookButton::Skin)));
  styleLayout->addWidget(radio(styles, looks_, "Led", QStringLiteral(u"電光掲示板風表示"), int(LookButton::Led)));
  styleLayout->addWidget(
      radio(styles, looks_, "Metallic", QStringLiteral(u"メタリック風表示"), int(LookButton::Metallic)));
  metallicPercent_ = new QSlider(Qt::Horizontal, styles);
  metallicPercent_->setObjectName("MetallicPercent");
  // The slider covers 1–100, and FillControls clamps stored values into the same range.
  metallicPercent_->setRange(1, 100);
  metallicPercent_->setToolTip(QStringLiteral(u"メタリックの強さ"));
  styleLayout->addWidget(metallicPercent_);

  // The effect and the text offsets.
  effectGroup_ = new QGroupBox(QStringLiteral(u"エフェクト設定"), this);
  effectGroup_->setObjectName("Effects");
  effects_ = new QButtonGroup(this);
  auto* effectLayout = new QHBoxLayout(effectGroup_);
  // Effect ids 0–3 are the values kept in the set's Effect field, which FillControls uses to find
  // the button to check.
  effectLayout->addWidget(radio(effectGroup_, effects_, "EffectNone", QStringLiteral(u"なし"), 0));
  effectLayout->addWidget(radio(effectGroup_, effects_, "EffectRaised", QStringLiteral(u"凸"), 1));
  effectLayout->addWidget(radio(effectGroup_, effects_, "EffectSunken", QStringLiteral(u"凹"), 2));
  effectLayout->addWidget(radio(effectGroup_, effects_, "EffectShadow", QStringLiteral(u"陰"), 3));
  // Hidden for the looks without effects, keeping its place.
  QSizePolicy keep = effectGroup_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  effectGroup_->setSizePolicy(keep);

  auto* offsets = new QWidget(this);
  offsets->setObjectName("Offsets");
  auto* offsetGrid = new QGridLayout(offsets);
  offsetGrid->setContentsMargins(0, 0, 0, 0);
  textTop_ = line(offsets, "TextTop", 48);
  textBottom_ = line(offsets, "TextBottom", 48);
  auto* topLabel = new QLabel(QStringLiteral(u"フォント表示上側のオフセット"), offsets);
  auto* bottomLabel = new QLabel(QStringLiteral(u"フォント表示下側のオフセット"), offsets);
  topLabel->setBuddy(textTop_);
  bottomLabel->setBuddy(textBottom_);
  offsetGrid->addWidget(topLabel, 0, 0);
  offsetGrid->addWidget(textTop_, 0, 1);
  offsetGrid->addWidget(bottomLabel, 1, 0);
  offsetGrid->addWidget(textBottom_, 1, 1);
  offsetGrid->setColumnStretch(2, 1);
  for (QLineEdit* e : {textTop_, textBottom_}) e->setToolTip(QStringLiteral(u"1～10"));

  // The skin.
  skinGroup_ = new QGroupBox(QStringLiteral(u"スキン設定"), this);
  skinGroup_->setObjectName("SkinGroup");
  auto* skinGrid = new QGridLayout(skinGroup_);
  skinGrid->setHorizontalSpacing(6);
  auto* fileLabel = new QLabel(QStringLiteral(u"ファイル名"), skinGroup_);
  skinFile_ = line(skinGroup_, "SkinFile", 0);
  fileLabel->setBuddy(skinFile_);
  chooseSkin_ = button(skinGroup_, "ChooseSkin", QStringLiteral("..."));
  chooseSkin_->setFixedWidth(32);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(skinFile_, 1);
  fileRow->addWidget(chooseSkin_);
  skinGrid->addLayout(fileRow, 0, 0);
  layouts_ = new QButtonGroup(this);
  const std::pair<const char*, const char16_t*> layoutNames[] = {{"LayoutTile", u"タイル表示"},
                                                                 {"LayoutStretch", u"ストレッチ表示"},
                                                                 {"LayoutFix", u"フィックス表示"},
                                                                 {"LayoutRegion", u"リージョン表示"},
                                                                 {"LayoutTransparent", u"透過表示"}};
  auto* layoutGrid = new QGridLayout;
  layoutGrid->setHorizontalSpacing(10);
  // Five layouts in two columns: i / 2 gives the row and i % 2 the column, so Transparent (i 4) is
  // alone on row 2. The ids 0–4 are the SkinLayout values.
  for (int i = 0; i < 5; ++i)
    layoutGrid->addWidget(
        radio(skinGroup_, layouts_, layoutNames[i].first, QString::fromUtf16(layoutNames[i].second), i), i / 2,
        i % 2);
  skinGrid->addLayout(layoutGrid, 1, 0);
  skinLeft_ = line(skinGroup_, "SkinLeft", 56);
  skinTop_ = line(skinGroup_, "SkinTop", 56);
  skinRight_ = line(skinGroup_, "SkinRight", 56);
  skinBottom_ = line(skinGroup_, "SkinBottom", 56);
  const std::pair<const char16_t*, QLineEdit*> rect[] = {
      {u"始点X", skinLeft_}, {u"始点Y", skinTop_}, {u"終点X", skinRight_}, {u"終点Y", skinBottom_}};
  auto* rectGrid = new QGridLayout;
  rectGrid->setHorizontalSpacing(6);
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QString::fromUtf16(rect[i].first), skinGroup_);
    label->setBuddy(rect[i].second);
    rect[i].second->setToolTip(QStringLiteral(u"0～1024"));
    // Each label sits in an even column with its edit to its right; End Y (i 3) takes row 1,
    // columns 2 and 3.
    rectGrid->addWidget(label, i / 2, (i % 2) * 2);
    rectGrid->addWidget(rect[i].second, i / 2, (i % 2) * 2 + 1);
  }
  rectGrid->setColumnStretch(4, 1);
  skinGrid->addLayout(rectGrid, 2, 0);

  ok_ = button(this, "Ok", QStringLiteral("&OK"));
  apply_ = button(this, "Apply", QStringLiteral(u"更新(&A)"));
  cancel_ = button(this, "Cancel", QStringLiteral(u"ｷｬﾝｾﾙ(&C)"));

  // Placing: the sample across the top, the list on the left, the set's
  // fields on the right, the closing buttons at the bottom.
  auto* upper = new QHBoxLayout;
  upper->setSpacing(10);
  upper->addWidget(colours);
  upper->addWidget(styles, 1);
  auto* leftLower = new QVBoxLayout;
  leftLower->addWidget(effectGroup_);
  leftLower->addWidget(offsets);
  leftLower->addStretch(1);
  auto* lower = new QHBoxLayout;
  lower->setSpacing(10);
  lower->addLayout(leftLower);
  lower->addWidget(skinGroup_, 1);
  auto* fields = new QVBoxLayout;
  fields->setSpacing(8);
  fields->addWidget(namePanel);
  fields->addLayout(upper);
  fields->addLayout(lower);
  fields->addStretch(1);
  auto* body = new QHBoxLayout;
  body->setSpacing(12);
  body->addWidget(listPanel, 1);
  body->addLayout(fields);
  auto* closing = new QHBoxLayout;
  closing->addStretch(1);
  closing->addWidget(ok_);
  closing->addWidget(apply_);
  closing->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(8);
  layout->addWidget(previewGroup);
  layout->addLayout(body, 1);
  layout->addLayout(closing);
}

void TNewColorSetForm::Connect() {
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { ListSelectionChanged(); });
  // textEdited fires only for user input, not for setText, so only typing and pasting are cut to
  // the byte limit.
  connect(name_, &QLineEdit::textEdited, name_, [this] { KeepWithinBytes(name_, kMaxColourSetNameBytes); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { NameEdited(); });
  const std::pair<QPushButton*, ColourField> picks[] = {{pickNews1_, ColourField::NewsColour1},
                                                        {pickBackLit_, ColourField::BackLit},
                                                        {pickBackUnlit_, ColourField::BackUnlit},
                                                        {pickNews2_, ColourField::NewsColour2}};
  // Structured bindings cannot be captured by name before C++20, so each lambda copies the field
  // through an init-capture.
  for (auto [pick, field] : picks)
    connect(pick, &QPushButton::clicked, this, [this, field = field] { ColourClicked(field); });
  connect(looks_, &QButtonGroup::idClicked, this, [this](int id) { LookClicked(static_cast<LookButton>(id)); });
  auto percent = [this] {
    // While the slider is dragged, nothing is written; the release signal then writes the final
    // value once. Clicks and keys change the value while the slider is not down, so they are
    // written at once.
    if (updating_ || metallicPercent_->isSliderDown()) return;
    session_->SetMetallicPercent(metallicPercent_->value());
    EditedSetChanged();
  };
  connect(metallicPercent_, &QSlider::valueChanged, this, percent);
  connect(metallicPercent_, &QSlider::sliderReleased, this, percent);
  connect(effects_, &QButtonGroup::idClicked, this, [this](int id) {
    if (updating_) return;
    session_->SetEffect(id);
    EditedSetChanged();
  });
  connect(layouts_, &QButtonGroup::idClicked, this, [this](int id) {
    if (updating_) return;
    // Only a layout the session actually changed refreshes the row and the fields.
    if (session_->SetSkinLayout(id)) EditedSetChanged();
  });
  connect(skinFile_, &QLineEdit::editingFinished, this, [this] { SkinFileEdited(); });
  connect(chooseSkin_, &QPushButton::clicked, this, [this] { ChooseSkinClicked(); });
  const std::pair<QLineEdit*, SkinRectField> rect[] = {{skinLeft_, SkinRectField::Left},
                                                       {skinTop_, SkinRectField::Top},
                                                       {skinRight_, SkinRectField::Right},
                                                       {skinBottom_, SkinRectField::Bottom}};
  for (auto [edit, field] : rect)
    connect(edit, &QLineEdit::editingFinished, this,
            [this, edit = edit, field = field] { RectangleEdited(edit, field); });
  connect(textTop_, &QLineEdit::editingFinished, this, [this] { OffsetEdited(textTop_, OffsetField::Top); });
  connect(textBottom_, &QLineEdit::editingFinished, this,
          [this] { OffsetEdited(textBottom_, OffsetField::Bottom); });

  connect(new_, &QPushButton::clicked, this, [this] { NewClick(); });
  connect(applyAll_, &QPushButton::clicked, this, [this] { ApplyAllClick(); });
  connect(duplicate_, &QPushButton::clicked, this, [this] { DuplicateClick(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(up_, &QPushButton::clicked, this, [this] { Move(true); });
  connect(down_, &QPushButton::clicked, this, [this] { Move(false); });
  connect(export_, &QPushButton::clicked, this, [this] { ExportClick(); });
  connect(import_, &QPushButton::clicked, this, [this] { ImportClick(); });
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(ok_, &QPushButton::clicked, this, [this] {
    // The focused field's pending text is taken before accepting; the modified flag makes a repeat
    // after editingFinished a no-op.
    CommitFocusedField();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

LResult TNewColorSetForm::WndProc(uint32_t msg, WParam wParam, LParam lParam) {
  // A wParam of 1 with a valid row in lParam first makes that row the only selected one. Any such
  // message then scrolls the edited row into view, and every other message returns 0.
  if (msg == to_list_window::kScrollToSelection) {
    if (wParam == 1 && lParam >= 0 && lParam < session_->Rows()) SelectOnly(static_cast<int>(lParam));
    ScrollToSelection();
  }
  return 0;
}

// ---- Rows ---------------------------------------------------------------------------

void TNewColorSetForm::FillRows() {
  // The earlier flag is restored rather than cleared, so a caller that already set updating_ keeps
  // it. Clearing the list fires selection signals, which ListSelectionChanged ignores meanwhile.
  const bool was = updating_;
  updating_ = true;
  list_->clear();
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < session_->Rows(); ++i) items.append(new QTreeWidgetItem);
  list_->addTopLevelItems(items);
  for (int i = 0; i < session_->Rows(); ++i) RefreshRow(i);
  updating_ = was;
}

void TNewColorSetForm::RefreshRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  // A row with no item, or one past the session's count, is skipped.
  if (!item || row >= session_->Rows()) return;
  const ColourSet& set = session_->List().Item(row);
  item->setText(0, Text(FieldText(set.Name)));
  item->setText(1, Text(ColourSetCategory(set)));
}

void TNewColorSetForm::RefreshRows(const std::vector<int>& rows) {
  for (int row : rows) RefreshRow(row);
}

std::vector<int> TNewColorSetForm::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Qt reports selected rows in selection order; sorting gives callers ascending rows, and Move
  // relies on this for its first and last row.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A missing row does nothing. The selection is set under updating_ so ListSelectionChanged does
// not react, and then the session, the fields and the scroll position follow.
void TNewColorSetForm::SelectOnly(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (!item) return;
  updating_ = true;
  list_->clearSelection();
  list_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  updating_ = false;
  session_->Select(row);
  FillControls();
  ScrollToSelection();
}

void TNewColorSetForm::ScrollToSelection() {
  if (QTreeWidgetItem* item = list_->topLevelItem(session_->Editing()))
    list_->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void TNewColorSetForm::ListSelectionChanged() {
  if (updating_) return;
  // The row clicked last is the one edited; among several selected rows
  // that is the current one.
  QTreeWidgetItem* current = list_->currentItem();
  // The current item wins when it is selected. Otherwise the lowest selected row is used, and an
  // empty selection leaves the edited set as it was.
  int row = current && current->isSelected() ? list_->indexOfTopLevelItem(current) : -1;
  if (row < 0) {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    row = rows.front();
  }
  const int edited = session_->Select(row);
  // The session may edit a different row than the one asked for; the list is then reset to that
  // row alone.
  if (edited != row) {
    SelectOnly(edited);
    return;
  }
  FillControls();
  ScrollToSelection();
}

// ---- Controls -------------------------------------------------------------------------

void TNewColorSetForm::SetSwatch(QLabel* swatch, uint32_t colour) {
  QPalette pal = swatch->palette();
  // The same byte order as ChooseColour: red in the low byte, blue in bits 16–23.
  pal.setColor(QPalette::Window,
               QColor(static_cast<int>(colour & 255), static_cast<int>((colour >> 8) & 255),
                      static_cast<int>((colour >> 16) & 255)));
  swatch->setPalette(pal);
}

void TNewColorSetForm::ShowLook(LookButton look) {
  if (QAbstractButton* b = looks_->button(int(look))) b->setChecked(true);
  // The slider is enabled only for the metallic look and the skin group only for the skin look.
  // The effect group is hidden for looks that EffectsApply rejects, but it keeps its space.
  metallicPercent_->setEnabled(look == LookButton::Metallic);
  skinGroup_->setEnabled(look == LookButton::Skin);
  effectGroup_->setVisible(EffectsApply(look));
}

void TNewColorSetForm::FillControls() {
  const ColourSet& set = session_->Edited();
  // updating_ makes the slider and button signals raised by this fill return early. Clearing every
  // modified flag afterwards keeps the editingFinished handlers from taking the filled text as
  // user input.
  updating_ = true;
  name_->setText(Text(FieldText(set.Name)));
  SetSwatch(swatchNews1_, set.NewsColour1);
  SetSwatch(swatchBackLit_, set.BackLit);
  SetSwatch(swatchBackUnlit_, set.BackUnlit);
  SetSwatch(swatchNews2_, set.NewsColour2);
  ShowLook(LookOf(set));
  // Display only: a stored 0 shows as 1, and because updating_ blocks the write-back, the set
  // keeps its 0.
  metallicPercent_->setValue(std::clamp(int{set.MetallicPercent}, 1, 100));
  if (QAbstractButton* b = effects_->button(set.Effect)) b->setChecked(true);
  if (QAbstractButton* b = layouts_->button(set.SkinLayout)) b->setChecked(true);
  skinFile_->setText(QString::fromStdString(ShownSkinPath(set)));
  skinLeft_->setText(QString::number(set.SkinLeft));
  skinTop_->setText(QString::number(set.SkinTop));
  skinRight_->setText(QString::number(set.SkinRight));
  skinBottom_->setText(QString::number(set.SkinBottom));
  textTop_->setText(QString::number(set.TextTop));
  textBottom_->setText(QString::number(set.TextBottom));
  for (QLineEdit* e : {name_, skinFile_, skinLeft_, skinTop_, skinRight_, skinBottom_, textTop_, textBottom_})
    e->setModified(false);
  updating_ = false;
  preview_->Show(set);
}

// The edited set changed: its row, its fields and the sample show it.
void TNewColorSetForm::EditedSetChanged() {
  RefreshRow(session_->Editing());
  FillControls();
}

void TNewColorSetForm::NameEdited() {
  // The name goes to every selected row, and only the rows the session reports as written are
  // redrawn.
  if (updating_ || !name_->isModified()) return;
  name_->setModified(false);
  RefreshRows(session_->SetName(SelectedRows(), platform::QStringToSjis(name_->text())));
}

void TNewColorSetForm::ColourClicked(ColourField field) {
  const ColourSet& set = session_->Edited();
  // Starts with the first news colour, which is the NewsColour1 case; the other cases replace both
  // the value and the title.
  uint32_t current = set.NewsColour1;
  QString title = QStringLiteral(u"ニュースの表示色1");
  switch (field) {
    case ColourField::NewsColour1: break;
    case ColourField::BackLit:
      current = set.BackLit;
      title = QStringLiteral(u"バックグラウンドの点灯色");
      break;
    case ColourField::BackUnlit:
      current = set.BackUnlit;
      title = QStringLiteral(u"バックグラウンドの消灯色");
      break;
    case ColourField::NewsColour2:
      current = set.NewsColour2;
      title = QStringLiteral(u"ニュースの表示色2");
      break;
  }
  const std::optional<uint32_t> chosen = ChooseColour(this, current, title);
  // A cancelled chooser leaves the set unchanged.
  if (!chosen) return;
  session_->SetColour(field, *chosen);
  EditedSetChanged();
}

void TNewColorSetForm::LookClicked(LookButton look) {
  if (updating_) return;
  session_->SetLook(look);
  EditedSetChanged();
}

void TNewColorSetForm::TakeSkinPicture(const std::string& path) {
  // The picture is installed under the data folder, and the set stores the installed path, not the
  // typed or chosen one.
  const SkinPictureResult result = InstallSkinPicture(path, app().DataFolder);
  if (!result.ok) {
    Warn(result.message);
    FillControls();  // the field shows the set's picture again
    return;
  }
  session_->SetSkinFile(platform::Utf8ToSjis(result.path));
  EditedSetChanged();
}

void TNewColorSetForm::SkinFileEdited() {
  if (updating_ || !skinFile_->isModified()) return;
  skinFile_->setModified(false);
  // The comparison uses the trimmed UTF-8 text, so leaving the field unchanged, or showing frame 1
  // of an animation, installs nothing. Empty text clears the set's skin file.
  const std::string text = skinFile_->text().trimmed().toStdString();
  if (text == ShownSkinPath(session_->Edited())) return;
  if (text.empty()) {
    session_->SetSkinFile({});
    EditedSetChanged();
    return;
  }
  TakeSkinPicture(text);
}

void TNewColorSetForm::ChooseSkinClicked() {
  const std::string current = ShownSkinPath(session_->Edited());
  FileDialogRequest request;
  request.caption = QStringLiteral(u"スキン画像の選択");
  request.filter = QStringLiteral(u"BMP/PNG File (*.bmp *.png *.BMP *.PNG)");
  const size_t slash = current.rfind('/');
  // The file dialog opens in the folder of the current picture, or in the data folder when the
  // path has no '/'.
  request.folder = QString::fromStdString(slash == std::string::npos ? app().DataFolder : current.substr(0, slash));
  const std::optional<std::string> chosen = ChooseFile(this, request);
  if (chosen) TakeSkinPicture(*chosen);
}

void TNewColorSetForm::RectangleEdited(QLineEdit* edit, SkinRectField field) {
  if (updating_ || !edit->isModified()) return;
  edit->setModified(false);
  // The text is applied to all selected rows; no value means the session refused it.
  const auto written = session_->SetRectangle(SelectedRows(), field, NumberText(edit));
  // Input that is not taken is dropped silently; the field shows the set again.
  if (written) RefreshRows(*written);
  // Always refills, so text that was refused is replaced by the stored value.
  FillControls();
}

void TNewColorSetForm::OffsetEdited(QLineEdit* edit, OffsetField field) {
  if (updating_ || !edit->isModified()) return;
  edit->setModified(false);
  const auto written = session_->SetOffset(SelectedRows(), field, NumberText(edit));
  if (written) RefreshRows(*written);
  FillControls();
}

void TNewColorSetForm::CommitFocusedField() {
  QWidget* focus = focusWidget();
  // At most one of these comparisons matches; each handler returns early unless its field is
  // modified.
  if (focus == name_) NameEdited();
  if (focus == skinFile_) SkinFileEdited();
  if (focus == skinLeft_) RectangleEdited(skinLeft_, SkinRectField::Left);
  if (focus == skinTop_) RectangleEdited(skinTop_, SkinRectField::Top);
  if (focus == skinRight_) RectangleEdited(skinRight_, SkinRectField::Right);
  if (focus == skinBottom_) RectangleEdited(skinBottom_, SkinRectField::Bottom);
  if (focus == textTop_) OffsetEdited(textTop_, OffsetField::Top);
  if (focus == textBottom_) OffsetEdited(textBottom_, OffsetField::Bottom);
}

// ---- Buttons --------------------------------------------------------------------------

void TNewColorSetForm::NewClick() {
  session_->New();
  FillRows();
  // The new set becomes the bar's at once (one that cannot be shown gives
  // way to the nearest earlier set); Cancel takes it back.
  SelectOnly(session_->Select(session_->Rows() - 1));
  session_->ApplyToBar();
  // Redraws the affected bars but does not open a bar that is not shown.
  RedrawBars(false);
  name_->setFocus();
}

void TNewColorSetForm::ApplyAllClick() {
  // A picture typed into the field is checked first: only the edited set's
  // accepted picture is copied into the other rows.
  CommitFocusedField();
  // Checks a skin field still marked modified once the focused field is committed; the handler
  // clears the flag, so it runs at most once.
  if (skinFile_->isModified()) SkinFileEdited();
  ColourFormContents form;
  form.name = platform::QStringToSjis(name_->text());
  form.skinFile = FieldText(session_->Edited().SkinFile);
  const int look = looks_->checkedId();
  // checkedId is -1 when no look is checked, and the edited set's own look is then used.
  form.look = look >= 0 ? static_cast<LookButton>(look) : LookOf(session_->Edited());
  RefreshRows(session_->ApplyForm(SelectedRows(), form));
  FillControls();
}

void TNewColorSetForm::DuplicateClick() {
  // Duplicates the edited row; a negative result means nothing was added and the list is left
  // alone.
  const int row = session_->Duplicate(session_->Editing());
  if (row < 0) return;
  FillRows();
  SelectOnly(row);
}

void TNewColorSetForm::DeleteClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // Delete returns the row to edit next, and the list is rebuilt before that row is selected.
  const int next = session_->Delete(rows);
  FillRows();
  SelectOnly(next);
}

void TNewColorSetForm::Move(bool up) {
  const std::vector<int> rows = SelectedRows();
  const std::vector<int> moved = up ? session_->MoveUp(rows) : session_->MoveDown(rows);
  if (moved.empty()) return;
  // Refreshes from one row before the first moved row to one row after the last, clamped to the
  // list. Moving rows {2, 3} in a list of ten refreshes rows 1–4.
  for (int row = std::max(moved.front() - 1, 0); row <= std::min(moved.back() + 1, session_->Rows() - 1); ++row)
    RefreshRow(row);
  updating_ = true;
  list_->clearSelection();
  // NoUpdate moves the current item to the edited row without touching the selection; the moved
  // rows are then selected again.
  list_->setCurrentItem(list_->topLevelItem(session_->Editing()), 0, QItemSelectionModel::NoUpdate);
  for (int row : moved) list_->topLevelItem(row)->setSelected(true);
  updating_ = false;
  ScrollToSelection();
}

void TNewColorSetForm::ExportClick() {
  CommitFocusedField();
  std::vector<int> rows = SelectedRows();
  // With nothing selected, only the edited set is exported.
  if (rows.empty()) rows = {session_->Editing()};
  FileDialogRequest request;
  request.save = true;
  request.caption = QStringLiteral(u"エクスポート");
  request.filter = ColourFileFilter();
  request.defaultSuffix = QStringLiteral("NCD");
  request.folder = QString::fromStdString(app().DataFolder);
  // The first set's name, as far as it makes a file name.
  QString proposed = Text(FieldText(session_->List().Item(rows.front()).Name)).trimmed();
  // '/' becomes '_', and a name that is empty or starts with '.' becomes "colours". For example,
  // "A/B" is proposed as "A_B.NCD".
  proposed.replace(QLatin1Char('/'), QLatin1Char('_'));
  if (proposed.isEmpty() || proposed.startsWith(QLatin1Char('.'))) proposed = QStringLiteral("colours");
  request.fileName = proposed + QStringLiteral(".NCD");
  const std::optional<std::string> path = ChooseFile(this, request);
  if (!path) return;
  if (!session_->Export(*path, rows)) {
    Warn(platform::Utf8ToSjis("「" + *path + "」に書き込めませんでした。色設定は書き出していません。") +
         SJ("\n理由：") + platform::SaveFailureReason(platform::LastFileError()));
    return;
  }
  platform::ShowMessage(ExportText(*path, "色設定", static_cast<int>(rows.size())));
}

void TNewColorSetForm::ImportClick() {
  CommitFocusedField();
  FileDialogRequest request;
  request.caption = QStringLiteral(u"インポート");
  request.filter = ColourFileFilter();
  request.defaultSuffix = QStringLiteral("NCD");
  request.folder = QString::fromStdString(app().DataFolder);
  const std::optional<std::string> path = ChooseFile(this, request);
  if (!path) return;
  const ColourImportResult result = session_->Import(*path);
  const std::string told = ColourImportText(*path, result);
  // When nothing was imported, only the warning is shown; otherwise the list is rebuilt and the
  // last imported set is selected.
  if (result.imported == 0) {
    Warn(told);
    return;
  }
  platform::ShowMessage(told);
  FillRows();
  SelectOnly(result.lastIndex);
}

void TNewColorSetForm::ApplyClick() {
  CommitFocusedField();
  session_->ApplyToBar();
  RefreshRow(session_->Editing());
  // true: a bar that is not shown yet is asked to open with this set.
  RedrawBars(true);
}

void TNewColorSetForm::RedrawBars(bool openBar) {
  for (int bar : session_->BarsToRedraw()) {
    // Bars without a monitor window are still marked drawn, so the session stops reporting them.
    if (TNewsMonitor* window = NewsMonitorOf(bar)) window->ReapplyColourSet();
    session_->Drawn(bar);
  }
  const int bar = session_->Bar();
  if (openBar && !NewsMonitorOf(bar))
    if (platform::WindowHandle main = MainWindowHandle())
      platform::PostMessage(main, to_main::kOpenBar, static_cast<WParam>(bar), bars()[bar].ColourSet);
}

// ---- Showing and closing ----------------------------------------------------------------

void TNewColorSetForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    QRect frame = frameGeometry();
    // Centres the frame on the available area, clamped so its top-left is never above or left of
    // that area; a frame larger than the area aligns to its left and top.
    frame.moveCenter(area.center());
    move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
  }
  // Posted rather than called, so the scroll happens after showing and layout are done; wParam 0
  // scrolls without changing the selection.
  platform::PostMessage(Handle(), to_list_window::kScrollToSelection, 0, 0);
  platform::ForceForeground(this);
  // Paired with PostAppButton(0, -1) in Close.
  PostAppButton(1, -1);
}

void TNewColorSetForm::Close(bool accepted) {
  // closed_ makes the closing work happen once, whether done or the destructor arrives first.
  if (closed_) return;
  closed_ = true;
  // On acceptance the edited set is applied before the session finishes, and only acceptance may
  // open the bar.
  if (accepted) session_->ApplyToBar();
  // A failing save is told by the save itself, naming the file and the
  // reason; the sets stay in memory and are saved at exit.
  session_->Finish(accepted);
  RedrawBars(accepted);
  DisableBars(0);
  PostAppButton(0, -1);
}

void TNewColorSetForm::done(int result) {
  // OK, Cancel, Esc and the window's close button all reach this through accept or reject.
  Close(result == QDialog::Accepted);
  QDialog::done(result);
}

}  // namespace lumetra
