#pragma once
// TAlphaChangeForm "ウインドウの透明度の変更": a slider of twenty steps; moving
// it shows the opacity on the window at once, "&OK" keeps it in the caller's
// variable, anything else puts the variable's opacity back.
#include <QDialog>
#include <functional>

class QPushButton;
class QSlider;

namespace lumetra {

class TAlphaChangeForm : public QDialog {
 public:
  // `apply` shows an opacity on the target; `variable` is read at opening
  // and written by "&OK".
  TAlphaChangeForm(int& variable, std::function<void(int)> apply, QWidget* parent = nullptr);

  QSlider* TrackBar1;
  QPushButton* OkButton;
  QPushButton* CancelButton;

  // At the pointer, kept on the screen.
  void PlaceAtPointer();

 protected:
  void done(int result) override;

 private:
  int& variable_;
  std::function<void(int)> apply_;
};

// Runs the dialog modally; afterwards `variable` holds the chosen opacity
// and the target shows it.
void OpenOpacityDialog(int& variable, std::function<void(int)> apply);
// For a window of its own kind (mail window, connection monitor): the
// opacity goes on through SetWindowAlpha with `keyColour` (0x00BBGGRR).
void OpenWindowOpacityDialog(QWidget* window, int& variable, int keyColour);
// For bar `bar`: its Alpha slot, shown through the bar's own rule (colour key
// at 10, the grab panel, region skins).
void OpenBarOpacityDialog(int bar);

}  // namespace lumetra
