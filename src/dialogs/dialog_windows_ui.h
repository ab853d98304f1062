#pragma once
// The dialogs as the main window reaches them (its DialogsPort slot): the
// definition editor, the options dialog, the about box, the set-up wizard,
// the splash and the opacity dialog of the bars. Making it also installs the
// one-line input and the opacity dialog for the windows below this library
// (core/small_dialogs.h); they go again with it.
#include <QIcon>
#include <functional>
#include <memory>
#include <string>

#include "core/subsystem_ports.h"

namespace lumetra {

struct DialogWindowsContext {
  SubsystemPorts* ports = nullptr;  // the main window's, for the options' effects
  std::string version;              // the project's version, for the about box
  // The tray's pictures: a built-in one (tray_logic.h numbering) and a file.
  std::function<QIcon(int builtInImage)> builtInPicture;
  std::function<QIcon(const std::string& path)> pictureFile;
  // "見逃したくないキーワードの登録" for a bar, once the keyword watch exists.
  std::function<void(int bar)> keywordList;
};

std::unique_ptr<DialogsPort> MakeDialogWindows(DialogWindowsContext context = {});

}  // namespace lumetra
