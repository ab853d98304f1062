#pragma once
// What a bar shows: the definition it is on, the headlines and their links on
// its strip, and its model in the patrol (armed when the bar is created, asked
// to fetch the shown definition, answering the patrol's parse requests).
#include <memory>
#include <string>
#include <vector>

namespace lumetra {

class TNewsMonitor;
struct PatrolBar;

class BarNews {
 public:
  explicit BarNews(TNewsMonitor& bar);
  ~BarNews();

  // The definition the bar shows: bar 0 the list's CurrentIndex, the others
  // their slot's Definition (so index shifts in the list reach it).
  int DefinitionIndex() const;
  // Shows definition `index` (bar 0 moves the list's CurrentIndex).
  void ShowDefinition(int index);
  // The page cache of definition `index` is parsed: for the display
  // (`background` false) or, bar 0 only, for the keyword watch.
  void ParseDefinition(int index, bool background);
  // The definition whose headlines the strip shows (-1: none yet).
  int ShownDefinition() const { return shown_; }
  // The fetch status of definition `index` changed: when the bar shows it,
  // its title line says what the fetch is doing or why it failed.
  void FollowFetchStatus(int index);
  // Puts the headlines into the ticker and starts it afresh.
  void SetHeadlines(std::vector<std::string> lines, std::vector<std::string> links);
  // The weekly table is shown while the ticker shows weather and the last
  // forecast parse asked for it; the bar floats meanwhile.
  void FollowWeatherView();
  const std::vector<std::string>& Links() const { return links_; }
  // Rebuilds the ticker and draws the current headline again.
  void RestartTicker();
  // Bar 0 steps to the next (1) or previous (0) patrolled definition
  // available to it; the other bars show their own definition again. The
  // definition shown is then fetched.
  void NewsChange(int direction);
  // The headline keys: the next or previous headline at once, or the next
  // or previous site at the ends.
  void JumpHeadline(bool forward);
  // Line change (the renderer, before it draws line `index`): headlines
  // alternate between the set's two news colours; after a whole round a bar
  // asked to move on switches to the next site; the site counts as seen.
  void OnLineNext(int index);
  // Whether the bar moves on to the next site after each round of headlines.
  void SetMoveOnAfterRound(bool on) { moveOnAfterRound_ = on; }
  // Message 1230: the headlines of every patrolled definition again.
  void RecollectPatrolled();

  // The bar's model in the patrol (nullptr without a page-check window).
  PatrolBar* PatrolModel() const;
  // Fills the model and runs the first patrol step at once.
  void ArmPatrol();
  // Asks the patrol to fetch the bar's own definition now.
  void FetchShownDefinition();
  // Close: the name of the definition shown goes into the slot (before the
  // settings are saved); then the patrol lets go of the bar.
  void RememberShownName();
  void LeavePatrol();

 private:
  class PatrolClient;
  // The strip shows only the site's line (no page cached yet).
  void ShowPlaceholder(int index);

  TNewsMonitor& bar_;
  std::unique_ptr<PatrolClient> patrolClient_;
  std::vector<std::string> links_;
  int shown_ = -1;
  int placeholder_ = -1;  // the definition whose line alone the strip shows
  bool moveOnAfterRound_ = false;
  int lastLineIndex_ = -1;
};

}  // namespace lumetra
