#pragma once
// The controls of the options dialog and the settings they edit. Each control
// is made by an OptionForm, named after the stored value it edits (so tests
// and the dialog find it by that name), and bound: `load` fills it from the
// settings, `store` takes it back into them. A number outside its range or
// not a number is refused: the old value stays and the field shows it again.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/option_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

namespace lumetra {

struct OptionBinding {
  QWidget* control;
  std::function<void()> load;
  std::function<bool()> store;  // false: refused, the old value kept
};

// What a file field browses for.
enum class FileKind { Sound, Program, Icon, Character };

// A colour setting: 0x00BBGGRR, or a system colour (0x80000000 + index).
QColor ColourOfSetting(int value);

// The font dialog as the options ask for it (tests replace it).
using FontChooser = std::function<std::optional<QFont>(QWidget* parent, const QFont& current, bool fixedPitchOnly)>;
FontChooser SetFontChooser(FontChooser chooser);
std::optional<QFont> ChooseFont(QWidget* parent, const QFont& current, bool fixedPitchOnly);
// The colour dialog (tests replace it).
using OptionColourChooser = std::function<std::optional<QColor>(QWidget* parent, const QColor& current)>;
OptionColourChooser SetOptionColourChooser(OptionColourChooser chooser);
std::optional<QColor> ChooseColour(QWidget* parent, const QColor& current);

// A label, an edit and its "..." button.
struct FileField {
  QLabel* label;
  QLineEdit* edit;
  QPushButton* browse;
};

// A colour swatch with its "..." button.
struct OptionColourField {
  QLabel* label;
  QLabel* swatch;
  QPushButton* browse;
};

class OptionForm {
 public:
  // `changed` runs after any change the user makes.
  OptionForm(std::vector<OptionBinding>& bindings, std::function<void()> changed);

  QLabel* Label(const char* captionUtf8);
  QCheckBox* Check(const char* captionUtf8, const char* name, bool& target);
  QLineEdit* Number(const char* name, int& target, NumberRange range);
  QLineEdit* Text(const char* name, std::string& target, bool masked = false);
  // The 45 hot-key choices.
  QComboBox* HotKey(const char* name, int& target);
  // Radio buttons side by side in a frameless row named `name`; `get`/`set`
  // move the chosen button's number.
  QWidget* Radios(const char* name, const std::vector<const char*>& captionsUtf8, std::function<int()> get,
                  std::function<void(int)> set, int columns = 0);
  QSlider* Slider(const char* name, int lo, int hi, std::function<int()> get, std::function<void(int)> set);
  FileField File(const char* captionUtf8, const char* name, std::string& target, FileKind kind);
  // A font family field: `vertical` keeps the '@' of vertical text.
  FileField FontName(const char* captionUtf8, const char* name, std::string& target, bool vertical);
  OptionColourField Colour(const char* captionUtf8, const char* name, int& target);
  // A "..." button.
  QPushButton* Browse(const char* name);

  // Watches a control made elsewhere for changes.
  void Watch(QWidget* control);
  void Bind(QWidget* control, std::function<void()> load, std::function<bool()> store);
  void Changed() const;

 private:
  std::vector<OptionBinding>& bindings_;
  std::function<void()> changed_;
};

// The file dialog for a field: starts at the folder and name of its text.
void BrowseForFile(QWidget* parent, QLineEdit* edit, FileKind kind);

}  // namespace lumetra
