#pragma once
// The small dialogs that windows below the dialogs' library ask for (the mail
// window asks for a password again and for its opacity). The dialogs'
// library installs them when the main window makes its dialogs; until then
// a request is answered as cancelled and the opacity stays.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace lumetra {

// Which control of the one-line input takes the text.
enum class LineInputKind { Plain, Masked, List };

struct LineInputRequest {
  std::string caption;  // Shift_JIS
  std::string text;     // shown first (Shift_JIS)
  LineInputKind kind = LineInputKind::Plain;
  char passwordCharacter = '*';    // Masked
  std::vector<std::string> items;  // List
};

struct SmallDialogs {
  // The confirmed text; nothing when cancelled.
  std::function<std::optional<std::string>(const LineInputRequest&)> lineInput;
  // The opacity dialog over `window`: moving its slider previews on the
  // window, OK leaves the choice (10-255) in `opacity`; closing otherwise
  // puts `opacity` back on the window. `keyColour` (0x00BBGGRR) turns
  // see-through at the lowest step.
  std::function<void(QWidget* window, int& opacity, int keyColour)> opacity;
};

// Returns those installed before.
SmallDialogs InstallSmallDialogs(SmallDialogs dialogs);
const SmallDialogs& smallDialogs();

std::optional<std::string> AskLine(const LineInputRequest& request);
// False (nothing shown) while no opacity dialog is installed.
bool AskOpacity(QWidget* window, int& opacity, int keyColour);

}  // namespace lumetra
