#pragma once
// TNewColorSetForm: the dialog "スキン・表示色のカスタマイズ" for one bar. It
// edits the sets of ColourList() in place through a ColourEditSession and
// shows the edited set on a sample bar; "更新(&A)" gives the bar the set,
// "&OK" does so and saves the list, Cancel (Esc, the close box) returns the
// list and the bars to the opening. It is application-modal: while it is
// open no bar menu changes the list behind it.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dialogs/colour_set_editing.h"
#include "platform/message_port.h"

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTreeWidget;

namespace lumetra {

class ColourSetPreview;

// Opens the editor for `bar` (any other number means bar 0), or brings the
// open one forward. The dialog deletes itself when it closes.
QDialog* OpenColourSetEditor(int bar);
bool ColourSetEditorOpen();
// Ends the open editor as cancelled (shutdown); nothing when none is open.
void CloseColourSetEditor();

// The colour dialog as the editor asks for it: the chosen 0x00BBGGRR colour,
// nothing when cancelled. Tests replace it (an empty one restores the real
// dialog); returns the previous.
using ColourChooser = std::function<std::optional<uint32_t>(QWidget* parent, uint32_t current, const QString& title)>;
ColourChooser SetColourChooser(ColourChooser chooser);

class TNewColorSetForm : public QDialog {
 public:
  explicit TNewColorSetForm(int bar, QWidget* parent = nullptr);
  ~TNewColorSetForm() override;

  platform::WindowHandle Handle() const { return port_->Handle(); }
  ColourEditSession& Session() { return *session_; }
  ColourSetPreview& Preview() { return *preview_; }
  // Selected rows, ascending.
  std::vector<int> SelectedRows() const;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void Connect();
  platform::LResult WndProc(uint32_t msg, platform::WParam wParam, platform::LParam lParam);

  void FillRows();
  void RefreshRow(int row);
  void RefreshRows(const std::vector<int>& rows);
  void SelectOnly(int row);
  void ScrollToSelection();
  void ListSelectionChanged();
  void FillControls();
  void ShowLook(LookButton look);
  void SetSwatch(QLabel* swatch, uint32_t colour);
  void EditedSetChanged();

  void NameEdited();
  void ColourClicked(ColourField field);
  void LookClicked(LookButton look);
  void SkinFileEdited();
  void ChooseSkinClicked();
  void TakeSkinPicture(const std::string& path);
  void RectangleEdited(QLineEdit* edit, SkinRectField field);
  void OffsetEdited(QLineEdit* edit, OffsetField field);
  void CommitFocusedField();

  void NewClick();
  void ApplyAllClick();
  void DuplicateClick();
  void DeleteClick();
  void Move(bool up);
  void ExportClick();
  void ImportClick();
  void ApplyClick();
  // The bars whose set changed take it; with `openBar` the editor's bar is
  // opened when it is not.
  void RedrawBars(bool openBar);
  // Closing, once: OK keeps and saves, otherwise the opening returns.
  void Close(bool accepted);

  std::unique_ptr<ColourEditSession> session_;
  std::unique_ptr<platform::MessagePort> port_;
  bool updating_ = false;
  bool closed_ = false;

  ColourSetPreview* preview_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLineEdit *name_ = nullptr, *skinFile_ = nullptr, *textTop_ = nullptr, *textBottom_ = nullptr,
            *skinLeft_ = nullptr, *skinTop_ = nullptr, *skinRight_ = nullptr, *skinBottom_ = nullptr;
  QLabel *swatchNews1_ = nullptr, *swatchBackLit_ = nullptr, *swatchBackUnlit_ = nullptr, *swatchNews2_ = nullptr;
  QPushButton *pickNews1_ = nullptr, *pickBackLit_ = nullptr, *pickBackUnlit_ = nullptr, *pickNews2_ = nullptr;
  QButtonGroup *looks_ = nullptr, *effects_ = nullptr, *layouts_ = nullptr;
  QSlider* metallicPercent_ = nullptr;
  QGroupBox *effectGroup_ = nullptr, *skinGroup_ = nullptr;
  QPushButton* chooseSkin_ = nullptr;
  QPushButton *new_ = nullptr, *applyAll_ = nullptr, *duplicate_ = nullptr, *delete_ = nullptr, *up_ = nullptr,
              *down_ = nullptr, *export_ = nullptr, *import_ = nullptr, *ok_ = nullptr, *apply_ = nullptr,
              *cancel_ = nullptr;
};

}  // namespace lumetra
