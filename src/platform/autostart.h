#pragma once
// Starting with the desktop session: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/lumetra.desktop, default ~/.config/autostart).
#include <string>

namespace lumetra::platform {

std::string AutostartEntryPath();
bool AutostartEnabled();
// Writes the entry starting `executable` (on), or removes it (off). False
// when the file could not be written or removed.
bool SetAutostart(bool on, const std::string& executable);

}  // namespace lumetra::platform
