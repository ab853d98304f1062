#pragma once
// The maintenance walk over the definition list ("ニュース定義ファイルの
// 更新" with Shift held), driven by bar 0's round driver like the board-list
// rebuild: every definition in turn (weather and search definitions skipped)
// has its page cache deleted, is fetched afresh and parsed. One that yields
// two headlines or fewer stops the walk and is handed to the user with its
// page cache; the walk ends at the end of the list. While it runs, bar 0's
// patrol position is the walk's; afterwards bar 0's round goes on where it
// was.
#include <functional>
#include <string>

namespace lumetra {

class THttpCheck;

struct TestWalkHooks {
  // Definition `index` yielded too little: its page cache and its
  // definition are for the user to look at.
  std::function<void(int index, const std::string& cachePath)> correct;
  // How the walk ended, in program text.
  std::function<void(const std::string& text, bool failed)> told;
};

class DefinitionTestWalk {
 public:
  // Headlines a definition must yield for the walk to go on past it.
  static constexpr int kEnoughHeadlines = 3;

  explicit DefinitionTestWalk(THttpCheck& fetcher) : fetcher_(fetcher) {}
  void SetHooks(TestWalkHooks hooks) { hooks_ = std::move(hooks); }

  // Starts from the first definition (a walk under way starts over).
  void Start();
  bool Running() const { return running_; }
  // The definition the walk is at.
  int Position() const { return position_; }
  // The round driver's tick: true when the tick was spent on the walk.
  bool Tick();

 private:
  bool Fetch();
  void End(const std::string& text, bool failed);

  THttpCheck& fetcher_;
  TestWalkHooks hooks_;
  bool running_ = false;
  bool fetching_ = false;
  int position_ = 0;
  int checked_ = 0;
  int patrolPosition_ = 0;  // bar 0's, given back at the end
};

}  // namespace lumetra
