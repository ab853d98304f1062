#include "extraction/definition_test_walk.h"

#include "definitions/news_definition.h"
#include "extraction/parse_definition.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"

namespace lumetra {

void DefinitionTestWalk::Start() {
  if (!running_) patrolPosition_ = fetcher_.Patrol().Bar(0).patrolPosition;
  running_ = true;
  fetching_ = false;
  position_ = 0;
  checked_ = 0;
}

bool DefinitionTestWalk::Tick() {
  if (!running_) return false;
  TIPlist5& list = NewsList();
  if (!fetching_) return Fetch();
  // The round driver ticks only while the page check is idle: the fetch is
  // over, unless a redirection is still to be followed.
  if (fetcher_.RedirectPending()) return true;
  fetching_ = false;
  if (position_ >= list.Count) return Fetch();  // the list shrank meanwhile
  const int index = position_;
  const std::string title(platform::FieldText(list.Item(index).Title));
  const std::string cache = list.CachePath(index);
  // Parsed into bar 0's background list: the ticker keeps what it shows.
  BarHeadlines& lists = barHeadlines(0);
  const int count = list.Count;
  int produced = 0;
  if (platform::FileExists(cache) && ParseDefinition(0, index, true, false, fetcher_.PartnerHost()))
    produced = static_cast<int>(lists.Background.size());
  lists.Background.clear();
  if (list.Count < count) return true;  // withdrawn: deleted by the parse, the next one is at `index`
  if (produced < kEnoughHeadlines) {
    std::string why = StepProblemText(fetcher_.LastReport());
    if (why.empty()) why = SJ("見出しが") + std::to_string(produced) + SJ("件しか取り出せません");
    End(SJ("ニュース定義の点検を「") + title + SJ("」で止めました: ") + why, true);
    if (hooks_.correct) hooks_.correct(index, cache);
    return true;
  }
  ++checked_;
  ++position_;
  return true;
}

bool DefinitionTestWalk::Fetch() {
  TIPlist5& list = NewsList();
  while (position_ < list.Count && (list.Item(position_).Category == kCategoryWeather ||
                                    list.Item(position_).Category == kCategorySearch))
    ++position_;
  if (position_ >= list.Count) {
    End(SJ("ニュース定義の点検が終わりました（") + std::to_string(checked_) + SJ("件）"), false);
    return false;
  }
  platform::RemoveFile(list.CachePath(position_));
  fetcher_.Patrol().Bar(0).patrolPosition = position_;
  fetcher_.ForceNextRequest(position_);
  fetcher_.BeginStep(0, position_);
  fetching_ = true;
  return true;
}

void DefinitionTestWalk::End(const std::string& text, bool failed) {
  running_ = false;
  fetching_ = false;
  fetcher_.Patrol().Bar(0).patrolPosition = patrolPosition_;
  if (hooks_.told) hooks_.told(text, failed);
}

}  // namespace lumetra
