#pragma once
// Rebuilds the board definitions from the board menu page, driven by bar 0's
// round driver (PatrolHooks::boardWorkTick): the first tick fetches the menu
// through the page check, the tick after the fetch parses it and replaces
// the boards. While it runs the round stays where it was; afterwards bar 0
// goes on with its round from the definition it showed.
#include <functional>
#include <string>
#include <vector>

#include "extraction/board_list.h"

namespace lumetra {

class THttpCheck;

enum class BoardRefreshState { Idle, Fetching };

// Why a rebuild ended without new boards.
enum class BoardRefreshFailure { None, FetchFailed, Unusable, ListFull };

struct BoardRefreshHooks {
  // Saves the definition list ("NewsUrl.USR"); false when it could not.
  std::function<bool()> saveDefinitions;
  // The boards changed: bar 0's menus are to be rebuilt.
  std::function<void()> boardsChanged;
  // The menu page is of no use (too short, another layout) or failed again:
  // its page cache and the board-list definition are for the user to look at.
  std::function<void(int index, const std::string& cachePath)> correct;
  // A rebuild the user asked for ended: what happened, in program text.
  std::function<void(const std::string& text, bool failed)> told;
  // Seconds since the epoch (tests run their own clock).
  std::function<double()> now;
};

class BoardListRefresh {
 public:
  explicit BoardListRefresh(THttpCheck& fetcher) : fetcher_(fetcher) {}
  void SetHooks(BoardRefreshHooks hooks) { hooks_ = std::move(hooks); }

  // A rebuild is wanted: `byUser` for the menu command (its outcome is told),
  // false for the one due at a round's end.
  void Request(bool byUser);
  bool Requested() const { return requested_; }
  // The round driver's tick: true when the tick was spent on the rebuild.
  bool Tick();
  bool Running() const { return state_ != BoardRefreshState::Idle; }
  BoardRefreshState State() const { return state_; }
  BoardRefreshFailure LastFailure() const { return lastFailure_; }

  // At a round's end: asks for a rebuild when one is due ("Itaget",
  // "ItaUpdateInterval", "BoardList.txt"); an automatic rebuild that failed
  // is not tried again for an hour.
  void RoundEnded();

 private:
  void Finish(bool parsed);
  void Fail(BoardRefreshFailure failure, const std::string& text, bool offerCorrection);
  double Now() const;

  THttpCheck& fetcher_;
  BoardRefreshHooks hooks_;
  BoardRefreshState state_ = BoardRefreshState::Idle;
  BoardRefreshFailure lastFailure_ = BoardRefreshFailure::None;
  bool requested_ = false;
  bool byUser_ = false;
  int index_ = -1;
  double firstFailure_ = 0;      // seconds; 0 when the last fetch did not fail
  double automaticPause_ = 0;    // no automatic rebuild before this time
};

}  // namespace lumetra
