#pragma once
// What the definition editor and the other definition windows ask of the bar
// windows. Those windows lie above the bars and the bars' menu, which lies
// between them, fills these in when it plugs into the bars; until then no
// bar exists and the calls do nothing.
#include <functional>

namespace lumetra {

struct EditorBarCalls {
  std::function<bool(int bar)> barExists;
  std::function<void(int bar)> makeCurrentBar;       // the bar becomes the current bar
  std::function<void(int bar)> showDefinitionAgain;  // after OK
  std::function<bool()> maintenanceWalkRunning;      // the board-list maintenance walk
};
// Returns the calls installed before.
EditorBarCalls InstallEditorBarCalls(EditorBarCalls calls);
bool BarExists(int bar);
void MakeCurrentBar(int bar);
void ShowDefinitionAgain(int bar);
bool MaintenanceWalkRunning();

}  // namespace lumetra
