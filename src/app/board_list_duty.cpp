/*
 * Connects the board-list rebuild and the definition test walk to a THttpCheck's patrol scheduler
 * and to the user's dialogs and messages. Each attach function copies the patrol's current hooks,
 * adds its own and writes them back. AttachBoardListRefresh replaces boardWorkTick and
 * boardRefreshRunning, while AttachDefinitionTestWalk chains onto them, so the walk has to be
 * attached second. The hooks hold raw pointers to the returned objects and a reference to the
 * ports, which therefore must outlive the patrol's use of them.
 */
#include "app/board_list_duty.h"

#include "core/app_state.h"
#include "core/subsystem_ports.h"
#include "definitions/default_set.h"
#include "platform/file_io.h"
#include "platform/process_launcher.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"

namespace lumetra {

std::unique_ptr<BoardListRefresh> AttachBoardListRefresh(THttpCheck& check, SubsystemPorts& ports) {
  auto refresh = std::make_unique<BoardListRefresh>(check);
  BoardRefreshHooks hooks;
  hooks.saveDefinitions = [] {
    // The whole definition list is written to the definitions file in the data folder.
    return NewsList().SaveDefinitions(platform::JoinPath(app().DataFolder, kDefinitionsFile));
  };
  // The menu page's cache and its definition, for the user to correct.
  hooks.correct = [&ports](int index, const std::string& cachePath) {
    // The cache is opened only if it exists; the editor is offered either way.
    if (platform::FileExists(cachePath)) platform::OpenAddress(cachePath);
    // No second editor opens while one is open, and a null dialogs port skips editing.
    if (ports.dialogs && !ports.dialogs->DefinitionEditorOpen()) ports.dialogs->EditDefinition(index);
  };
  hooks.told = [](const std::string& text, bool failed) {
    platform::ShowMessage(text, failed ? platform::PromptIcon::Error : platform::PromptIcon::Information);
  };
  refresh->SetHooks(std::move(hooks));

  PatrolHooks patrol = check.Patrol().Hooks();
  BoardListRefresh* r = refresh.get();
  patrol.boardWorkTick = [r] { return r->Tick(); };
  patrol.boardRefreshRunning = [r] { return r->Running(); };
  // A roundEnded hook set earlier keeps running, before the refresh's own.
  auto previous = patrol.roundEnded;
  patrol.roundEnded = [r, previous] {
    if (previous) previous();
    r->RoundEnded();
  };
  check.Patrol().SetHooks(std::move(patrol));
  return refresh;
}

void RequestBoardListRebuild(BoardListRefresh& refresh, THttpCheck& check) {
  // The request is followed by an immediate round tick, so the rebuild starts now rather than at
  // the next round.
  refresh.Request(true);
  check.Patrol().TickRoundNow();
}

std::unique_ptr<DefinitionTestWalk> AttachDefinitionTestWalk(THttpCheck& check, SubsystemPorts& ports) {
  auto walk = std::make_unique<DefinitionTestWalk>(check);
  TestWalkHooks hooks;
  hooks.correct = [&ports](int index, const std::string& cachePath) {
    if (platform::FileExists(cachePath)) platform::OpenAddress(cachePath);
    if (ports.dialogs && !ports.dialogs->DefinitionEditorOpen()) ports.dialogs->EditDefinition(index);
  };
  hooks.told = [](const std::string& text, bool failed) {
    platform::ShowMessage(text, failed ? platform::PromptIcon::Warning : platform::PromptIcon::Information);
  };
  walk->SetHooks(std::move(hooks));

  // After the board-list rebuild's share of the ticks.
  PatrolHooks patrol = check.Patrol().Hooks();
  DefinitionTestWalk* w = walk.get();
  auto tick = patrol.boardWorkTick;
  // The walk ticks only when the rebuild's tick returns false: while the rebuild's tick returns
  // true, w->Tick is never called.
  patrol.boardWorkTick = [w, tick] { return (tick && tick()) || w->Tick(); };
  auto running = patrol.boardRefreshRunning;
  // Counts as running while either the rebuild or the walk is running.
  patrol.boardRefreshRunning = [w, running] { return (running && running()) || w->Running(); };
  check.Patrol().SetHooks(std::move(patrol));
  return walk;
}

void StartDefinitionTestWalk(DefinitionTestWalk& walk, THttpCheck& check) {
  walk.Start();
  check.Patrol().TickRoundNow();
}

}  // namespace lumetra
