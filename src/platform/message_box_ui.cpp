/*
 * Installs a prompt handler that shows each PromptRequest as a modal QMessageBox and maps the
 * clicked button back to a PromptAnswer. The handler blocks in exec() until the user answers, and
 * an empty caption falls back to the application title.
 */
#include "platform/message_box_ui.h"

#include <QMessageBox>

#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra::platform {

void InstallMessageBoxPrompts() {
  SetPromptHandler([](const PromptRequest& request) {
    QMessageBox box;
    box.setWindowTitle(request.caption.empty() ? QString(kApplicationTitle) : SjisToQString(request.caption));
    box.setText(SjisToQString(request.text));
    switch (request.icon) {
      case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
      case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
      case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
      case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
      case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Each PromptButtons value maps to one fixed set of standard buttons; the icon switch above
    // maps Error to Qt's Critical.
    QMessageBox::StandardButtons buttons;
    switch (request.buttons) {
      case PromptButtons::Ok: buttons = QMessageBox::Ok; break;
      case PromptButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
      case PromptButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
      case PromptButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(buttons);
    // Enter gives the answer a box without a display would have given.
    QMessageBox::StandardButton preferred = QMessageBox::Ok;
    switch (request.defaultAnswer) {
      case PromptAnswer::Ok: preferred = QMessageBox::Ok; break;
      case PromptAnswer::Cancel: preferred = QMessageBox::Cancel; break;
      case PromptAnswer::Yes: preferred = QMessageBox::Yes; break;
      case PromptAnswer::No: preferred = QMessageBox::No; break;
    }
    // A default answer whose button is not in the set is not applied, so Qt keeps its own choice
    // of default button.
    if (buttons.testFlag(preferred)) box.setDefaultButton(preferred);
    // Any result other than Yes, No or Cancel, Ok included, is reported as Ok.
    switch (box.exec()) {
      case QMessageBox::Yes: return PromptAnswer::Yes;
      case QMessageBox::No: return PromptAnswer::No;
      case QMessageBox::Cancel: return PromptAnswer::Cancel;
      default: return PromptAnswer::Ok;
    }
  });
}

}  // namespace lumetra::platform
