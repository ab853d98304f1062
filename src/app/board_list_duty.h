#pragma once
// The board-list rebuild in the running program: bar 0's round driver runs
// it, the round's end asks for it when due, the bar menu's
// "２ちゃんねる板一覧の更新" starts it, and the user hears how it went. The
// maintenance walk over the definitions runs on the same ticks after it.
#include <memory>

#include "extraction/board_list_refresh.h"
#include "extraction/definition_test_walk.h"

namespace lumetra {

class THttpCheck;
struct SubsystemPorts;

std::unique_ptr<BoardListRefresh> AttachBoardListRefresh(THttpCheck& check, SubsystemPorts& ports);
// The menu command: a rebuild now (the round driver ticks at once).
void RequestBoardListRebuild(BoardListRefresh& refresh, THttpCheck& check);

std::unique_ptr<DefinitionTestWalk> AttachDefinitionTestWalk(THttpCheck& check, SubsystemPorts& ports);
// The menu command with Shift: the walk from the first definition now.
void StartDefinitionTestWalk(DefinitionTestWalk& walk, THttpCheck& check);

}  // namespace lumetra
