/*
 * Builds option controls, each tied to a setting by two closures pushed into a vector the caller
 * owns. Load copies the setting into the control; store copies it back and returns false when the
 * text is refused. Watch connects each control's change signal to the form's changed callback.
 * Font and colour picking go through replaceable choosers that fall back to the Qt dialogs, and
 * file fields open ChooseFile with a request built from the field's text. Colour settings are
 * 0x00BBGGRR numbers, or system colours when the top bit is set.
 */
#include "dialogs/option_bindings_ui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "core/hotkey_table.h"
#include "dialogs/definition_menu_ui.h"
#include "platform/fonts_ui.h"
#include "platform/sjis_text.h"

namespace lumetra {

using platform::QStringToSjis;
using platform::SjisToQString;

namespace {

QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

// The chooser is a function-local static, empty until set, so an empty chooser means the Qt font
// dialog is used.
FontChooser& Fonts() {
  static FontChooser chooser;
  return chooser;
}

OptionColourChooser& Colours() {
  static OptionColourChooser chooser;
  return chooser;
}

// The swatch keeps the setting's number, so an untouched system colour stays one.
constexpr const char* kColourValue = "colourValue";

// The swatch shows the resolved colour but keeps the raw number. Store reads the number back, so a
// setting such as 0x80000018 survives unchanged unless a colour is picked.
void ShowSwatch(QLabel* swatch, int value) {
  swatch->setProperty(kColourValue, value);
  const QColor colour = ColourOfSetting(value);
  swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(colour.name()));
}

FileDialogRequest RequestFor(FileKind kind, const QString& current) {
  FileDialogRequest r;
  switch (kind) {
    case FileKind::Sound:
      r.caption = U8("再生ファイルの選択");
      r.filter = U8("サウンドファイル (*.wav *.WAV *.ogg *.OGG *.oga);;すべてのファイル (*)");
      break;
    case FileKind::Program:
      r.caption = U8("プログラムの選択");
      r.filter = U8("プログラム (*)");
      r.executables = true;
      break;
    case FileKind::Icon:
      r.caption = U8("アイコンファイルの選択");
      r.filter = U8("アイコンファイル (*.ico *.ICO *.png *.PNG *.svg *.xpm);;すべてのファイル (*)");
      break;
    case FileKind::Character:
      r.caption = U8("キャラクターファイルの選択");
      r.filter = U8("キャラクター (*.acs *.ACS);;すべてのファイル (*)");
      break;
  }
  // The folder and name are split at the last separator of the field's text.
  const int cut = std::max(current.lastIndexOf('/'), current.lastIndexOf('\\'));
  if (cut >= 0) {
    r.folder = current.left(cut);
    r.fileName = current.mid(cut + 1);
  } else {
    r.fileName = current;
  }
  // A folder that is not an existing directory is dropped, leaving the chooser's default folder.
  if (!r.folder.isEmpty() && !QFileInfo(r.folder).isDir()) r.folder.clear();
  return r;
}

}  // namespace

// A value without the top bit is read as 0x00BBGGRR, so 0x00336699 gives red 0x99, green 0x66 and
// blue 0x33. With the top bit set, the low byte picks a palette role, and any unlisted byte gives
// WindowText.
QColor ColourOfSetting(int value) {
  const uint32_t v = static_cast<uint32_t>(value);
  if (v & 0x80000000u) {
    // The system colours the defaults name: the tooltip's background and the window's text.
    const QPalette palette = QApplication::palette();
    switch (v & 0xFF) {
      case 0x18: return palette.color(QPalette::ToolTipBase);
      case 0x17: return palette.color(QPalette::ToolTipText);
      case 0x05: return palette.color(QPalette::Base);
      default: return palette.color(QPalette::WindowText);
    }
  }
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// The previous chooser is returned so that the caller can put it back.
FontChooser SetFontChooser(FontChooser chooser) {
  FontChooser previous = std::move(Fonts());
  Fonts() = std::move(chooser);
  return previous;
}

// A set chooser's answer is used as it is. Otherwise the Qt dialog is shown, and cancelling it
// returns nullopt.
std::optional<QFont> ChooseFont(QWidget* parent, const QFont& current, bool fixedPitchOnly) {
  if (Fonts()) return Fonts()(parent, current, fixedPitchOnly);
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, current, parent, U8("フォントの選択"),
                                          fixedPitchOnly ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions());
  if (!ok) return std::nullopt;
  return font;
}

OptionColourChooser SetOptionColourChooser(OptionColourChooser chooser) {
  OptionColourChooser previous = std::move(Colours());
  Colours() = std::move(chooser);
  return previous;
}

std::optional<QColor> ChooseColour(QWidget* parent, const QColor& current) {
  if (Colours()) return Colours()(parent, current);
  const QColor colour = QColorDialog::getColor(current, parent, U8("色の選択"));
  // QColorDialog returns an invalid colour on cancel, which becomes nullopt.
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

void BrowseForFile(QWidget* parent, QLineEdit* edit, FileKind kind) {
  const std::optional<std::string> chosen = ChooseFile(parent, RequestFor(kind, edit->text()));
  if (!chosen) return;
  // The chosen path replaces the field's text, and the focus goes back to the field.
  edit->setText(QString::fromStdString(*chosen));
  edit->setFocus();
}

OptionForm::OptionForm(std::vector<OptionBinding>& bindings, std::function<void()> changed)
    : bindings_(bindings), changed_(std::move(changed)) {}

void OptionForm::Changed() const {
  if (changed_) changed_();
}

// bindings_ refers to the caller's vector. The closures hold references to the settings, so those
// settings must outlive the bindings.
void OptionForm::Bind(QWidget* control, std::function<void()> load, std::function<bool()> store) {
  bindings_.push_back({control, std::move(load), std::move(store)});
}

void OptionForm::Watch(QWidget* control) {
  // These signals also fire when a load closure changes a control, so the changed callback may run
  // during loading. Controls of other types are not watched.
  auto changed = [this] { Changed(); };
  if (auto* box = qobject_cast<QCheckBox*>(control)) QObject::connect(box, &QCheckBox::toggled, changed);
  else if (auto* radio = qobject_cast<QRadioButton*>(control)) QObject::connect(radio, &QRadioButton::toggled, changed);
  else if (auto* edit = qobject_cast<QLineEdit*>(control)) QObject::connect(edit, &QLineEdit::textChanged, changed);
  else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    QObject::connect(combo, &QComboBox::currentIndexChanged, changed);
    // An editable combo also reports typed text, not only index changes.
    if (combo->isEditable()) QObject::connect(combo, &QComboBox::editTextChanged, changed);
  } else if (auto* slider = qobject_cast<QSlider*>(control)) QObject::connect(slider, &QSlider::valueChanged, changed);
}

QLabel* OptionForm::Label(const char* captionUtf8) { return new QLabel(U8(captionUtf8)); }

QCheckBox* OptionForm::Check(const char* captionUtf8, const char* name, bool& target) {
  auto* box = new QCheckBox(U8(captionUtf8));
  box->setObjectName(QString::fromLatin1(name));
  Bind(box, [box, &target] { box->setChecked(target); },
       [box, &target] {
         target = box->isChecked();
         return true;
       });
  Watch(box);
  return box;
}

QLineEdit* OptionForm::Number(const char* name, int& target, NumberRange range) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setProperty("minimum", range.lo);
  edit->setProperty("maximum", range.hi);
  // The field is as wide as the larger bound's digits plus two spare characters, plus 12 px. For
  // example, a range of -10 to 1000 gives the width of six zeros.
  const int digits = QString::number(std::max(std::abs(range.lo), std::abs(range.hi))).size() + 2;
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, '0')) + 12);
  edit->setAlignment(Qt::AlignRight);
  Bind(edit, [edit, &target] { edit->setText(QString::number(target)); },
       [edit, &target, range] {
         // Unparsable or out-of-range text is put back to the setting's current value, and false
         // reports the refusal.
         if (std::optional<int> value = NumberInRange(edit->text().toStdString(), range)) {
           target = *value;
           return true;
         }
         edit->setText(QString::number(target));
         return false;
       });
  Watch(edit);
  return edit;
}

QLineEdit* OptionForm::Text(const char* name, std::string& target, bool masked) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  if (masked) edit->setEchoMode(QLineEdit::Password);
  Bind(edit, [edit, &target] { edit->setText(SjisToQString(target)); },
       [edit, &target] {
         // The text is stored as Shift JIS, matching the conversion used when it is loaded.
         target = QStringToSjis(edit->text());
         return true;
       });
  Watch(edit);
  return edit;
}

QComboBox* OptionForm::HotKey(const char* name, int& target) {
  auto* combo = new QComboBox;
  combo->setObjectName(QString::fromLatin1(name));
  for (int i = 0; i < kHotKeyChoices; ++i) combo->addItem(SjisToQString(HotKeyLabel(i)));
  combo->setMaxVisibleItems(15);
  // A target outside 0 to kHotKeyChoices-1 shows no selection, and store then leaves that target
  // unchanged.
  Bind(combo, [combo, &target] { combo->setCurrentIndex(target >= 0 && target < kHotKeyChoices ? target : -1); },
       [combo, &target] {
         if (combo->currentIndex() >= 0) target = combo->currentIndex();
         return true;
       });
  Watch(combo);
  return combo;
}

QWidget* OptionForm::Radios(const char* name, const std::vector<const char*>& captionsUtf8, std::function<int()> get,
                            std::function<void(int)> set, int columns) {
  auto* row = new QWidget;
  row->setObjectName(QString::fromLatin1(name));
  auto* layout = new QGridLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(16);
  auto* group = new QButtonGroup(row);
  // With columns of 0 or less, all the radios go in one row. For example, five captions in two
  // columns fill grid rows 0, 0, 1, 1 and 2.
  const int perRow = columns > 0 ? columns : static_cast<int>(captionsUtf8.size());
  for (size_t i = 0; i < captionsUtf8.size(); ++i) {
    auto* radio = new QRadioButton(U8(captionsUtf8[i]));
    radio->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
    group->addButton(radio, static_cast<int>(i));
    layout->addWidget(radio, static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
    Watch(radio);
  }
  // The empty stretching column after the last radio keeps the radios packed to the left.
  layout->setColumnStretch(perRow, 1);
  Bind(row, [group, get] {
         // If get() returns an id that has no button, nothing is checked, and store then leaves
         // the setting untouched.
         if (QAbstractButton* b = group->button(get())) b->setChecked(true);
       },
       [group, set] {
         if (group->checkedId() >= 0) set(group->checkedId());
         return true;
       });
  return row;
}

QSlider* OptionForm::Slider(const char* name, int lo, int hi, std::function<int()> get, std::function<void(int)> set) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(lo, hi);
  slider->setTickPosition(QSlider::TicksBelow);
  // Ticks fall every tenth of the range, but at least every 1. For example, 0 to 255 gives 25, and
  // 0 to 5 gives 1.
  slider->setTickInterval(std::max(1, (hi - lo) / 10));
  slider->setPageStep(1);
  Bind(slider, [slider, get] { slider->setValue(get()); },
       [slider, set] {
         set(slider->value());
         return true;
       });
  Watch(slider);
  return slider;
}

QPushButton* OptionForm::Browse(const char* name) {
  auto* button = new QPushButton(QStringLiteral("..."));
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
  return button;
}

FileField OptionForm::File(const char* captionUtf8, const char* name, std::string& target, FileKind kind) {
  // The browse button's object name is the field's name with "Browse" appended.
  FileField field{Label(captionUtf8), Text(name, target), Browse((std::string(name) + "Browse").c_str())};
  field.label->setBuddy(field.edit);
  QLineEdit* edit = field.edit;
  QObject::connect(field.browse, &QPushButton::clicked, edit, [edit, kind] { BrowseForFile(edit, edit, kind); });
  return field;
}

FileField OptionForm::FontName(const char* captionUtf8, const char* name, std::string& target, bool vertical) {
  FileField field{Label(captionUtf8), Text(name, target), Browse((std::string(name) + "Browse").c_str())};
  field.label->setBuddy(field.edit);
  QLineEdit* edit = field.edit;
  QObject::connect(field.browse, &QPushButton::clicked, edit, [edit, vertical] {
    // The field's current text is resolved to a font to start the dialog. For a vertical font, the
    // chosen family is stored with an "@" in front.
    const std::optional<QFont> font = ChooseFont(edit, platform::ResolveFont(QStringToSjis(edit->text())), false);
    if (!font) return;
    edit->setText((vertical ? QStringLiteral("@") : QString()) + font->family());
  });
  return field;
}

OptionColourField OptionForm::Colour(const char* captionUtf8, const char* name, int& target) {
  OptionColourField field{Label(captionUtf8), new QLabel, Browse((std::string(name) + "Browse").c_str())};
  QLabel* swatch = field.swatch;
  swatch->setObjectName(QString::fromLatin1(name));
  swatch->setFixedSize(48, 20);
  Bind(swatch, [swatch, &target] { ShowSwatch(swatch, target); },
       [swatch, &target] {
         target = swatch->property(kColourValue).toInt();
         return true;
       });
  // The swatch is never watched, so Changed() is called here after a pick. The number is rebuilt
  // as 0x00BBGGRR, so red 0x11, green 0x22 and blue 0x33 give 0x332211.
  QObject::connect(field.browse, &QPushButton::clicked, swatch, [this, swatch] {
    const std::optional<QColor> colour = ChooseColour(swatch, ColourOfSetting(swatch->property(kColourValue).toInt()));
    if (!colour) return;
    ShowSwatch(swatch, colour->red() | (colour->green() << 8) | (colour->blue() << 16));
    Changed();
  });
  return field;
}

}  // namespace lumetra
