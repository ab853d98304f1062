#pragma once
// Where the subsystems that build on a bar attach, without changing the bar
// window: each slot is empty until its subsystem installs itself, and the bar
// then does nothing for it. The pointer and menu attach per bar instead
// (BarInputHandler, through SetBarCreatedHandler of bar_list.h).
#include <functional>
#include <memory>
#include <string>

namespace lumetra {

class TLightStr;
struct TickerBar;

// Message 1229: a headline starts to scroll on bar 0 while it is visible.
struct HeadlineStarted {
  int bar = 0;
  int definition = -1;  // the definition the bar shows
  int index = -1;       // the headline's line
  std::string text;     // the line as the strip shows it (program text)
  bool roundStart = false;  // the first headline of a new round
};

// The weekly weather table of a bar whose definition is a weekly forecast:
// the ticker then holds one picture, and the bar sizes itself to it.
class WeeklyTableView {
 public:
  virtual ~WeeklyTableView() = default;
  // Rows the table adds across a horizontal bar beyond its usual thickness.
  virtual int ExtraThickness(const TickerBar& bar) const = 0;
  // Draws the table into the ticker's strip (the renderer's call in that view).
  virtual void Draw(TickerBar& bar, TLightStr& ticker) = 0;
};

struct BarAttachments {
  // Read-aloud and the speaking character.
  std::function<void(const HeadlineStarted&)> headlineStarted;
  // Message 1234: the found-URL list, for a new find (`byUser` false: with
  // the hit sound) or at the user's request.
  std::function<void(int bar, bool byUser)> showFoundList;
  // A changed page of the bar's own definition is on its strip now (the
  // updated-headlines sound); `hidden`: the bar is not shown.
  std::function<void(int bar, bool hidden)> headlinesUpdated;
  // The news screen saver started while bar 0 exists (the speaking
  // character goes).
  std::function<void()> screenSaverStarted;
  // Made for each bar window as it is created; when empty the bar makes its
  // own (weekly_table_ui.h).
  std::function<std::unique_ptr<WeeklyTableView>(TickerBar&)> weeklyTable;
};

// Replaces the attachments; returns those installed before.
BarAttachments InstallBarAttachments(BarAttachments attachments);
const BarAttachments& barAttachments();

}  // namespace lumetra
