#pragma once
// Subsystems that act on settings beyond reading them when needed (a timer
// set from a value, a program loaded for a file) hear when the options
// dialog has applied new ones. A subsystem adds its listener when it starts
// and removes it when it ends.
#include <functional>

#include "core/settings.h"

namespace lumetra {

struct OptionsChange {
  const Settings& before;
  const Settings& after;
  int bar;  // the bar the dialog edits
};

using OptionsListener = std::function<void(const OptionsChange&)>;

// Returns an identifier for RemoveOptionsListener.
int AddOptionsListener(OptionsListener listener);
void RemoveOptionsListener(int id);
// Called by the options dialog after each Apply.
void NotifyOptionsApplied(const OptionsChange& change);

}  // namespace lumetra
