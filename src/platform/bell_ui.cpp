/*
 * Sounds the system beep only when a widget application exists.
 */
#include "platform/bell_ui.h"

#include <QApplication>

namespace lumetra::platform {

void SystemBeep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace lumetra::platform
