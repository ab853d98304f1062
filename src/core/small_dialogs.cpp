/*
 * Keeps one process-wide set of small-dialog callbacks, created empty on first use;
 * InstallSmallDialogs swaps a new set in and hands the previous one back, so a caller can restore
 * it later.
 */
#include "core/small_dialogs.h"

namespace lumetra {
namespace {
SmallDialogs& Installed() {
  static SmallDialogs dialogs;
  return dialogs;
}
}  // namespace

SmallDialogs InstallSmallDialogs(SmallDialogs dialogs) {
  SmallDialogs before = std::move(Installed());
  Installed() = std::move(dialogs);
  return before;
}

const SmallDialogs& smallDialogs() { return Installed(); }

std::optional<std::string> AskLine(const LineInputRequest& request) {
  if (!Installed().lineInput) return std::nullopt;
  return Installed().lineInput(request);
}

// True once the dialog has run, whether it ended with OK or not; the caller reads `opacity` for
// the outcome.
bool AskOpacity(QWidget* window, int& opacity, int keyColour) {
  if (!Installed().opacity) return false;
  Installed().opacity(window, opacity, keyColour);
  return true;
}

}  // namespace lumetra
