#pragma once
// TLineEdit: the one-line input. The caller puts the shared text in, sets
// the caption, chooses the control (the masked edit by making it visible,
// else the plain edit; the drop-down list when both edits are hidden), runs
// it modally and reads Confirmed and SharedText afterwards. Enter confirms,
// Esc cancels.
#include <QDialog>
#include <optional>
#include <string>

#include "core/small_dialogs.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumetra {

class TLineEdit : public QDialog {
 public:
  explicit TLineEdit(QWidget* parent = nullptr);
  ~TLineEdit() override;

  QLineEdit* Edit1;      // plain, visible by default
  QLineEdit* MaskEdit1;  // masked, hidden and disabled by default
  QComboBox* ComboBox1;  // hidden by default
  QPushButton* OkButton;
  QPushButton* CancelButton;

  std::string SharedText;  // Shift_JIS, in and out
  int Confirmed = 0;       // 1 when the entry was confirmed

  // Shows the masked edit with this password character.
  void UseMaskedEdit(QChar passwordCharacter);
  // Hides both edits: the list takes the text.
  void UseList();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void Confirm();
  QWidget* Chosen() const;
  void PlaceControls();
  bool maskedChosen_ = false;
  bool listChosen_ = false;
};

// The dialog for a request: the confirmed text, nothing when cancelled.
std::optional<std::string> RunLineInput(const LineInputRequest& request);

}  // namespace lumetra
