#pragma once
// What Apply does to the running program beyond the settings themselves:
// the bar's patrol timer takes a new interval, its fonts and line mode lay it
// out again, windows follow their switches (mail window, dial-up monitor,
// watchers, the bar itself), and the subsystems that keep copies hear of it.
// The tray, its menu and the hot keys follow through the main window.
#include "core/settings.h"
#include "core/subsystem_ports.h"

namespace lumetra {

struct AppliedOptions {
  const Settings& before;
  const BarSlot& slotBefore;
  int bar;       // the bar the dialog edits
  int lineMode;  // the line mode chosen (the bar changes it itself)
};

void ApplyOptionsToProgram(SubsystemPorts* ports, const AppliedOptions& applied);

}  // namespace lumetra
