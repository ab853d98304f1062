#include "extraction/board_list_refresh.h"

#include "core/app_state.h"
#include "core/settings.h"
#include "definitions/text_lists.h"
#include "encodings/encodings.h"
#include "platform/date_time.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"

namespace lumetra {

using platform::FieldText;

namespace {

// A failed fetch of the menu is the user's to look at when it fails again
// this long after the first time.
constexpr double kRepeatedFailureSeconds = 10;
// An automatic rebuild that failed waits this long before the next try.
constexpr double kAutomaticPauseSeconds = 3600;

}  // namespace

double BoardListRefresh::Now() const {
  return hooks_.now ? hooks_.now() : static_cast<double>(platform::NowDayCount()) * 86400.0;
}

void BoardListRefresh::Request(bool byUser) {
  requested_ = true;
  byUser_ = byUser_ || byUser;
}

void BoardListRefresh::RoundEnded() {
  if (requested_ || Running()) return;
  const Settings& s = settings();
  const std::string listFile = platform::JoinPath(app().DataFolder, kBoardListFile);
  if (!BoardListDue(s.Itaget, s.ItaUpdateInterval, NewsList().BoardListDate, platform::NowDayCount(),
                    textLists().BoardList.size(), platform::FileExists(listFile)))
    return;
  if (Now() < automaticPause_) return;
  Request(false);
}

bool BoardListRefresh::Tick() {
  if (!requested_) return false;
  TIPlist5& list = NewsList();
  if (state_ == BoardRefreshState::Idle) {
    // The definition editor holds the generated boards while it is open: the
    // rebuild waits for it.
    if (HoldingList().Count > 0) return false;
    // The address the user gave the board-list definition in the editor
    // wins over the one of the file header, and becomes it.
    const int known = FindBoardListDefinition(list);
    if (known >= 0 && !FieldText(list.Item(known).Url).empty()) list.BoardMenuUrl = FieldText(list.Item(known).Url);
    index_ = PrepareBoardListDefinition(list, list.BoardMenuUrl);
    if (index_ < 0) {
      Fail(BoardRefreshFailure::ListFull, SJ("ニュース定義が多すぎるため板一覧を更新できません"), false);
      return false;
    }
    platform::RemoveFile(list.CachePath(index_));
    fetcher_.Patrol().Bar(0).patrolPosition = list.CurrentIndex;
    fetcher_.ForceNextRequest(index_);
    fetcher_.BeginStep(0, index_);
    state_ = BoardRefreshState::Fetching;
    return true;
  }
  // The round driver ticks only while the page check is idle: the fetch is
  // over, unless a redirection is still to be followed.
  if (fetcher_.RedirectPending()) return true;
  const StepReport& report = fetcher_.LastReport();
  index_ = FindBoardListDefinition(list);
  if (index_ < 0) {
    Fail(BoardRefreshFailure::FetchFailed, SJ("板一覧の定義が見つかりません"), false);
    return true;
  }
  list.Item(index_).Patrol = 0;
  const bool fetched = report.index == index_ &&
                       (report.result == StepResult::Changed || report.result == StepResult::Unchanged) &&
                       platform::FileExists(list.CachePath(index_));
  if (!fetched) {
    const double now = Now();
    const bool repeated = firstFailure_ != 0 && now - firstFailure_ > kRepeatedFailureSeconds;
    if (firstFailure_ == 0) firstFailure_ = now;
    std::string why = StepProblemText(report);
    if (why.empty()) why = SJ("ページを取得できませんでした");
    Fail(BoardRefreshFailure::FetchFailed, SJ("板一覧を取得できませんでした: ") + why, repeated);
    return true;
  }
  firstFailure_ = 0;
  Finish(true);
  return true;
}

void BoardListRefresh::Finish(bool) {
  TIPlist5& list = NewsList();
  const NewsDefinition& menu = list.Item(index_);
  const auto page = platform::ReadWholeFile(list.CachePath(index_));
  std::vector<BoardMenuLine> lines;
  if (page)
    lines = ReadBoardMenu(DecodeToSjis(*page, menu.Encoding), FieldText(menu.Url), FieldText(menu.StartMarker),
                          FieldText(menu.EndMarker));
  std::vector<std::string> categories;
  if (static_cast<int>(lines.size()) <= kMinMenuLines || !ReplaceBoards(list, lines, categories)) {
    Fail(BoardRefreshFailure::Unusable, SJ("板一覧のページから板を読み取れませんでした。板一覧の定義を確認してください"),
         true);
    return;
  }
  textLists().BoardList = categories;
  SaveTextList(platform::JoinPath(app().DataFolder, kBoardListFile), categories);
  list.BoardListDate = platform::NowDayCount();
  bool saved = true;
  if (hooks_.saveDefinitions) saved = hooks_.saveDefinitions();
  // Bar 0 goes on with its round from the definition it shows.
  fetcher_.Patrol().Bar(0).patrolPosition = list.CurrentIndex;
  int boards = 0;
  for (int i = 0; i < list.Count; ++i) boards += IsGeneratedBoard(list.Item(i)) ? 1 : 0;
  if (hooks_.boardsChanged) hooks_.boardsChanged();
  const bool byUser = byUser_;
  state_ = BoardRefreshState::Idle;
  requested_ = false;
  byUser_ = false;
  lastFailure_ = BoardRefreshFailure::None;
  if (byUser && hooks_.told) {
    std::string text = SJ("板一覧を更新しました（") + std::to_string(categories.size()) + SJ("カテゴリ、") +
                       std::to_string(boards) + SJ("板）");
    if (!saved) text += SJ("。ニュース定義ファイルを保存できませんでした");
    hooks_.told(text, !saved);
  }
}

void BoardListRefresh::Fail(BoardRefreshFailure failure, const std::string& text, bool offerCorrection) {
  lastFailure_ = failure;
  state_ = BoardRefreshState::Idle;
  requested_ = false;
  const bool byUser = byUser_;
  byUser_ = false;
  if (!byUser) automaticPause_ = Now() + kAutomaticPauseSeconds;
  const int index = FindBoardListDefinition(NewsList());
  if (offerCorrection && index >= 0 && hooks_.correct) hooks_.correct(index, NewsList().CachePath(index));
  if (byUser && hooks_.told) hooks_.told(text + SJ("。今までの板はそのまま残してあります"), true);
}

}  // namespace lumetra
