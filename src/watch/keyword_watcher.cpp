/*
 * Connects the parser's headline hook to the keyword matcher and to the found list. MatchHeadline
 * skips some definitions, matches the trimmed headline, and records each matching keyword. After
 * each new record, the found list is written to its file and the callback is told the bar. The
 * compiled matcher is cached and rebuilt whenever the keyword list differs from the one it was
 * built from.
 */
#include "watch/keyword_watcher.h"

#include <cstdio>

#include "core/app_state.h"
#include "definitions/news_definition.h"
#include "definitions/text_lists.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"
#include "watch/found_list.h"

namespace lumetra {

KeywordWatcher::KeywordWatcher(std::function<void(int bar)> found) : found_(std::move(found)) {}

bool KeywordWatcher::SaveFoundList() {
  return SaveTextList(platform::JoinPath(app().DataFolder, kFoundListFile), textLists().FoundList);
}

bool KeywordWatcher::SaveKeywordList() {
  return SaveTextList(platform::JoinPath(app().DataFolder, kKeywordListFile), textLists().KeywordList);
}

const KeywordMatcher& KeywordWatcher::Matcher() {
  // The editor replaces the list as a whole; compiled again when it differs.
  const TextList& keywords = textLists().KeywordList;
  // Compares the whole list on every call; any difference recompiles every entry.
  if (!matcher_ || matcher_->Keywords() != keywords) matcher_.emplace(keywords);
  return *matcher_;
}

bool KeywordWatcher::MatchHeadline(int bar, const std::string& text, const std::string& link, int definition) {
  TextLists& lists = textLists();
  // Without a link there is nothing to record.
  if (lists.KeywordList.empty() || link.empty()) return false;
  TIPlist5& news = NewsList();
  // An index outside the list skips the sponsor and weather check instead of refusing the
  // headline.
  if (definition >= 0 && definition < news.Count) {
    const NewsDefinition& d = news[definition];
    if (d.Sponsor != 0 || d.Category == kCategoryWeather) return false;
  }
  const std::string tested(platform::TrimBlanks(text));
  if (tested.empty()) return false;
  const std::vector<std::string> matched = Matcher().Matches(tested);
  if (matched.empty()) return false;
  const std::string today = FoundDateToday();
  for (const std::string& keyword : matched) {
    // When RecordFind reports false, that keyword gets no save and no callback.
    if (!RecordFind(lists.FoundList, -1, tested, link, keyword, today)) continue;
    // Only the first failure is reported for this watcher; later failures stay silent.
    if (!SaveFoundList() && !saveFailureTold_) {
      saveFailureTold_ = true;
      std::fprintf(stderr, "lumetra: %s could not be written; the finds are kept until the program ends\n",
                   kFoundListFile);
    }
    if (found_) found_(bar);
  }
  // True whenever a keyword matched, even if none of the finds was new.
  return true;
}

}  // namespace lumetra
