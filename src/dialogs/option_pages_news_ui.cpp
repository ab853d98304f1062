// Pages 8 ヘッドラインニュース, 10 ウィンドウの配置 and 12 先読みポップアップ, with
// the popup's live sample.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "dialogs/option_pages_ui.h"
#include "platform/fonts_ui.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::QStringToSjis;
using platform::SjisToQString;

namespace {

// "１行", "２行", "３行" and the line modes they stand for.
constexpr int kLineModeOfItem[] = {1, 0, 2};

// A label and a "..." button that opens another dialog for the bar.
void AddOpener(OptionPageBuild& b, QGridLayout* grid, int row, const char* caption, const char* name,
               const std::function<void(int)>& open) {
  // The caption goes in column 0 and the button in column 1; callers set the stretch on column 2.
  grid->addWidget(b.form.Label(caption), row, 0);
  QPushButton* button = b.form.Browse(name);
  // An empty callback leaves the button disabled, so the page still builds when the dialog was
  // given no editor for it.
  button->setEnabled(static_cast<bool>(open));
  // The bar number is copied out now because the build object is a local of BuildPages; the click
  // then hands the callback the bar this dialog edits.
  const int bar = b.bar;
  QObject::connect(button, &QPushButton::clicked, button, [open, bar] {
    if (open) open(bar);
  });
  grid->addWidget(button, row, 1);
}

}  // namespace

// Maps a stored line mode to its list row: 0 gives row 1 ("２行"), 2 gives row 2 ("３行"), and 1 or
// any other value gives row 0 ("１行"), so an unknown stored mode shows as one line.
int LineModeItem(int lineMode) { return lineMode == 0 ? 1 : (lineMode == 2 ? 2 : 0); }
// The inverse, through kLineModeOfItem; the row is clamped first, so -1 (nothing selected) gives
// line mode 1 and row 1 gives mode 0.
int LineModeOfItem(int item) { return kLineModeOfItem[std::clamp(item, 0, 2)]; }

// Edits both the bar this dialog was opened for (its BarSlot and its entries in the per-bar arrays
// of Settings) and settings shared by every headline bar.
QWidget* BuildHeadlinesPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(8, column);
  Settings& s = b.settings;
  BarSlot& slot = b.slot;
  OptionForm& f = b.form;
  // A reference into this bar's entry, so the check box loads and stores that entry only; the
  // dialog's constructor keeps b.bar inside the bar table.
  bool& visible = s.NewsMonitorVisible[static_cast<size_t>(b.bar)];

  QGridLayout* grid = nullptr;
  QGroupBox* bar = NewGroup("このヘッドラインニュース", grid);
  grid->addWidget(f.Check("ヘッドラインニュースを表示する", "NewsMonitorVisible", visible), 0, 0, 1, 3);
  grid->addWidget(f.Label("ヘッドラインニュースを確認する間隔 ( 5 - 320 )"), 1, 0);
  grid->addLayout(Row({f.Number("HeadLineNewsInterval", slot.PatrolInterval, option_ranges::kPatrolInterval),
                       f.Label("分")}),
                  1, 1, 1, 2);
  grid->addWidget(f.Label("表示する行数"), 2, 0);
  // Not bound through the form: Watch only reports edits, LoadControls selects the row with
  // LineModeItem, and DataSet reads it back with LineModeOfItem, both through controls.lineMode.
  auto* lines = new QComboBox;
  lines->setObjectName(QStringLiteral("HeadLineNewsLineMode_"));
  lines->addItems({Utf8("１行"), Utf8("２行"), Utf8("３行")});
  f.Watch(lines);
  b.controls.lineMode = lines;
  grid->addLayout(Row({lines}), 2, 1, 1, 2);
  FileField horizontal = f.FontName("横スクロール用のフォント", "NewsMonitorFontNames", slot.FontName, false);
  FileField vertical = f.FontName("縦スクロール用のフォント", "NewsMonitorFontNames2", slot.VerticalFontName, true);
  int r = 3;
  // The two font rows fill rows 3 and 4 across three columns (label, edit, browse); r ends at 5,
  // where the weather group goes.
  for (const FileField& font : {horizontal, vertical}) {
    font.edit->setMinimumWidth(220);
    grid->addWidget(font.label, r, 0);
    grid->addWidget(font.edit, r, 1);
    grid->addWidget(font.browse, r, 2);
    ++r;
  }
  QGridLayout* weather = nullptr;
  QGroupBox* weatherGroup = NewGroup("天気予報", weather);
  // Both weather boxes bind to this bar's entries, like the visibility box.
  weather->addLayout(Row({f.Check("波", "NewsMonitorNami", s.NewsMonitorNami[static_cast<size_t>(b.bar)]),
                          f.Check("風", "NewsMonitorKaze", s.NewsMonitorKaze[static_cast<size_t>(b.bar)])}),
                     0, 0);
  grid->addWidget(weatherGroup, r, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  column->addWidget(bar);

  QGridLayout* common = nullptr;
  QGroupBox* all = NewGroup("すべてのヘッドラインニュース", common);
  common->addWidget(f.Label("ヘッドラインニュースのログを保存する記事の数( 10-500)"), 0, 0);
  common->addWidget(f.Number("HistoryLength", s.HistoryLength, option_ranges::kHistory), 0, 1);
  common->addWidget(f.Check("ブラウザーが開いている間ニュースを止める", "NewsMonitorStop", s.NewsMonitorStop), 1, 0, 1, 2);
  common->addWidget(f.Check("シングルクリックでブラウザーを起動", "NewsSingleClick", s.NewsSingleClick), 2, 0, 1, 2);
  common->addWidget(f.Check("スクリーンセーバー起動中はニュースを止める", "ScrCheckGo2", s.ScrCheckGo2), 3, 0, 1, 2);
  // Reading clamps the stored priority to 0..6, so a stored 9 shows at 高; moving the slider stores
  // the position as it is.
  QSlider* level = f.Slider("NewsThreadLevel", 0, 6, [&s] { return std::clamp(s.NewsThreadLevel, 0, 6); },
                            [&s](int position) { s.NewsThreadLevel = position; });
  level->setMinimumWidth(160);
  common->addWidget(f.Label("表示処理の優先度"), 4, 0);
  common->addLayout(Row({f.Label("低"), level, f.Label("高")}), 4, 1);
  // The auto-close box and its seconds field share one row spanning both columns.
  common->addLayout(Row({f.Check("見つけたウィンドウを自動的に閉じる", "UrlCloseTimerGo", s.UrlCloseTimerGo),
                         f.Number("UrlCloseTime", s.UrlCloseTime, option_ranges::kSeconds), f.Label("秒")}),
                    5, 0, 1, 2);
  common->setColumnStretch(2, 1);
  column->addWidget(all);

  QGridLayout* open = nullptr;
  QGroupBox* editors = NewGroup("カスタマイズ", open);
  // Each opener takes its callback from the dialog's context; AddOpener disables the button when
  // that callback is empty.
  AddOpener(b, open, 0, "取得ニュースのカスタマイズ", "DefinitionEditorButton", b.context.definitionEditor);
  AddOpener(b, open, 1, "スキン・表示色のカスタマイズ", "ColourEditorButton", b.context.colourEditor);
  AddOpener(b, open, 2, "見逃したくないキーワードの登録", "KeywordListButton", b.context.keywordList);
  open->setColumnStretch(2, 1);
  column->addWidget(editors);
  column->addStretch(1);
  return page;
}

// Page 10 holds the per-bar fit options from the slot, plus the shared mouse-dodging settings.
QWidget* BuildPlacementPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(10, column);
  Settings& s = b.settings;
  BarSlot& slot = b.slot;
  OptionForm& f = b.form;
  OptionControls& c = b.controls;
  column->addWidget(f.Check("ウィンドウの自動リサイズ時に右に揃える", "NewsRightFit", slot.RightFit));
  column->addWidget(f.Check("ウィンドウの自動リサイズ時に下に揃える", "NewsBottomFit", slot.BottomFit));
  QGridLayout* grid = nullptr;
  QGroupBox* dodge = NewGroup("マウスをよける", grid);
  // Kept in the controls so UpdateDependencies can enable autoMoveDependents from its state.
  c.autoMove = f.Check("自動的にマウスからウインドウをよける", "NewsMonitorAutoMove", s.NewsMonitorAutoMove);
  QLabel* sensitivity = f.Label("感度");
  QLabel* dull = f.Label("鈍感");
  QLabel* keen = f.Label("敏感");
  // The slider runs opposite to the stored limit: a limit of 3 shows at position 7, and moving the
  // slider to 7 stores 3 again.
  QSlider* slider = f.Slider("AutoMoveLimit", 0, 10, [&s] { return AutoMoveSliderPosition(s.AutoMoveLimit); },
                             [&s](int position) { s.AutoMoveLimit = AutoMoveLimitFor(position); });
  slider->setMinimumWidth(200);
  // Bound to the slot's Hidden field, so vanishing is set per bar although dodging itself is
  // shared.
  QCheckBox* vanish = f.Check("よけるときに消える", "NewsMonitorHide", slot.Hidden);
  grid->addWidget(c.autoMove, 0, 0, 1, 2);
  grid->addWidget(sensitivity, 1, 0);
  grid->addLayout(Row({dull, slider, keen}), 1, 1);
  grid->addWidget(vanish, 2, 0, 1, 2);
  grid->setColumnStretch(2, 1);
  // These five follow the auto-move box; UpdateDependencies disables them all when it is off.
  c.autoMoveDependents = {sensitivity, dull, slider, keen, vanish};
  column->addWidget(dodge);
  column->addStretch(1);
  return page;
}

QWidget* BuildPopupPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(12, column);
  Settings& s = b.settings;
  OptionForm& f = b.form;
  OptionControls& c = b.controls;
  column->addWidget(f.Check("ＵＲＬを先読みしてポップアップ表示する", "PopupURL", s.PopupURL));

  QGridLayout* grid = nullptr;
  QGroupBox* look = NewGroup("表示", grid);
  // An editable list of the installed families, so a name that is not installed can still be typed
  // and kept.
  c.popupFont = new QComboBox;
  c.popupFont->setObjectName(QStringLiteral("PopupFontName3"));
  c.popupFont->setEditable(true);
  c.popupFont->addItems(QFontDatabase::families());
  c.popupFont->setMinimumWidth(220);
  c.popupFont->setMaximumWidth(300);
  QComboBox* font = c.popupFont;
  // Loading shows the stored Shift-JIS name as edit text; storing trims the text, converts it back
  // and returns true, so this field never counts as refused in DataSet.
  f.Bind(font, [font, &s] { font->setEditText(SjisToQString(s.PopupFontName3)); },
         [font, &s] {
           s.PopupFontName3 = QStringToSjis(font->currentText().trimmed());
           return true;
         });
  // Watching makes typing or picking a family mark the dialog changed, which also repaints the
  // sample.
  f.Watch(font);
  // Kept so UpdateDependencies can read the size text for the sample.
  c.popupSize = f.Number("PopupFontSize", s.PopupFontSize, option_ranges::kPopupFontSize);
  grid->addWidget(f.Label("フォント"), 0, 0);
  grid->addLayout(Row({font, f.Label("サイズ"), c.popupSize}), 0, 1, 1, 3);
  OptionColourField back = f.Colour("背景色", "PopupBkColor", s.PopupBkColor);
  OptionColourField text = f.Colour("テキストの色", "PopupTextColor", s.PopupTextColor);
  OptionColourField title = f.Colour("タイトルの色", "PopupTitleColor", s.PopupTitleColor);
  // The swatches carry a "colourValue" property, which UpdateDependencies turns into the sample's
  // colours.
  c.popupBack = back.swatch;
  c.popupText = text.swatch;
  c.popupTitle = title.swatch;
  grid->addLayout(Row({back.label, back.swatch, back.browse, text.label, text.swatch, text.browse, title.label,
                       title.swatch, title.browse}),
                  1, 0, 1, 4);
  // Not bound to any setting; it only shows what the controls above hold.
  c.popupSample = new PopupSample;
  c.popupSample->setObjectName(QStringLiteral("PopupSample"));
  grid->addWidget(c.popupSample, 2, 0, 1, 4);
  grid->setColumnStretch(3, 1);
  column->addWidget(look);

  QGridLayout* limits = nullptr;
  QGroupBox* limitGroup = NewGroup("表示制限", limits);
  limits->addLayout(Row({f.Label("折返し"), f.Number("PopupLen3", s.PopupLen3, option_ranges::kPopupWidth),
                         f.Label("行数"), f.Number("PopupLine2", s.PopupLine2, option_ranges::kPopupLines)}),
                    0, 0);
  column->addWidget(limitGroup);

  QGridLayout* where = nullptr;
  QGroupBox* position = NewGroup("ポップアップ位置", where);
  where->addWidget(f.Radios("PopupPosition", {"自動", "マウスポインタの上", "マウスポインタの下"},
                            [&s] { return std::clamp(s.PopupPosition, 0, 2); },
                            [&s](int button) { s.PopupPosition = button; }),
                   0, 0);
  column->addWidget(position);
  column->addLayout(Row({f.Label("先読み開始までのウエイト 0 - 10000 [ms]"),
                         f.Number("PopupWait", s.PopupWait, option_ranges::kPopupWait)}));
  column->addStretch(1);
  return page;
}

PopupSample::PopupSample(QWidget* parent) : QWidget(parent) {}

// A fixed preferred size; minimumSizeHint returns the same, so the layout never squeezes the
// sample.
QSize PopupSample::sizeHint() const { return {420, 52}; }

void PopupSample::Show(const QString& family, int size, const QColor& back, const QColor& text, const QColor& title) {
  // A missing family falls back to an installed Japanese one; any size is
  // drawn, clipped to the sample, which keeps its own size.
  font_ = platform::ResolveFont(QStringToSjis(family), std::clamp(size, 1, 100));
  // The colours are kept as given; update() schedules a repaint rather than painting now.
  back_ = back;
  text_ = text;
  title_ = title;
  update();
}

void PopupSample::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background goes first, then a grey frame. The rect is shrunk by one on the right and
  // bottom because a one-pixel pen drawn on rect() would fall outside the widget there.
  p.fillRect(rect(), back_);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Text is clipped inside the frame, so a large font cannot paint over it.
  p.setClipRect(rect().adjusted(1, 1, -1, -1));
  p.setFont(font_);
  const QFontMetrics m(font_);
  // The first baseline sits 3 pixels plus the ascent below the top, so the tallest glyphs start 3
  // pixels down; the next line is one font height lower.
  int y = 3 + m.ascent();
  p.setPen(title_);
  // The header line is drawn in the title colour and the body line in the text colour.
  p.drawText(4, y, Utf8("152: 投稿者： 名無しさん 投稿日：04/08/02 17:20"));
  y += m.height();
  p.setPen(text_);
  p.drawText(4, y, Utf8("人生七転び矢吹。"));
}

}  // namespace lumetra
