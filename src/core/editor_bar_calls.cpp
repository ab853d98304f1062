/*
 * Holds one process-wide set of callbacks through which the definition windows reach the bar
 * windows. InstallEditorBarCalls swaps a set in and hands back the previous one, so the installer
 * can put it back later. Each wrapper checks that its callback is set, so before installation the
 * actions do nothing and the queries answer false.
 */
#include "core/editor_bar_calls.h"

#include <utility>

#include "core/bar_table.h"

namespace lumetra {
namespace {

EditorBarCalls& Calls() {
  static EditorBarCalls calls;
  return calls;
}

}  // namespace

EditorBarCalls InstallEditorBarCalls(EditorBarCalls calls) {
  // Moving out leaves the static slot empty only until the next line fills it.
  EditorBarCalls previous = std::move(Calls());
  Calls() = std::move(calls);
  return previous;
}

// The range check runs first, so a bar outside 0..kBarCount-1 never reaches the installed
// callback.
bool BarExists(int bar) { return bar >= 0 && bar < kBarCount && Calls().barExists && Calls().barExists(bar); }

void MakeCurrentBar(int bar) {
  if (Calls().makeCurrentBar) Calls().makeCurrentBar(bar);
}

void ShowDefinitionAgain(int bar) {
  // Unlike MakeCurrentBar, this goes through BarExists, so the callback only sees a bar that is in
  // range and exists.
  if (BarExists(bar) && Calls().showDefinitionAgain) Calls().showDefinitionAgain(bar);
}

bool MaintenanceWalkRunning() { return Calls().maintenanceWalkRunning && Calls().maintenanceWalkRunning(); }

}  // namespace lumetra
