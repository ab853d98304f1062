/*
 * Keeps one FetchStatus per definition, keyed by title and trimmed address, and turns it into the
 * words shown after a site's title. Of and Set look the index up in NewsList() at each call, so a
 * status follows the definition's current title and address. The word functions build on each
 * other: FetchStatusWords, then SiteStatusWords, then TitleLineText and SiteProblemText.
 */
#include "retrieval/fetch_status.h"

#include "definitions/news_definition.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "retrieval/fetch_text.h"

namespace lumetra {

std::string FetchStatusBoard::Key(int index) {
  TIPlist5& list = NewsList();
  // An index outside the list gives an empty key, which Of answers with NotYet and Set ignores.
  if (index < 0 || index >= list.Count) return {};
  const NewsDefinition& d = list.Item(index);
  return FieldText(d.Title) + '\t' + TrimBlanks(FieldText(d.Url));
}

FetchStatus FetchStatusBoard::Of(int index) const {
  const std::string key = Key(index);
  if (key.empty()) return {};
  const auto it = entries_.find(key);
  return it == entries_.end() ? FetchStatus{} : it->second;
}

void FetchStatusBoard::Set(int index, const FetchStatus& status) {
  const std::string key = Key(index);
  if (!key.empty()) entries_[key] = status;
}

FetchStatusBoard& fetchStatuses() {
  // Function-local static: one board for the whole program, built on first use.
  static FetchStatusBoard board;
  return board;
}

std::string FetchStatusWords(const FetchStatus& status, bool hasPage) {
  switch (status.phase) {
    case FetchPhase::Searching: return SJ("を探しています");
    case FetchPhase::Offline: return SJ("（オフラインのため取得できません）");
    case FetchPhase::Failed:
      return SJ("（取得できません：") + FetchProblemText(status.reason, status.status) + SJ("）");
    case FetchPhase::NotYet:
    case FetchPhase::Fetched: break;
  }
  // For NotYet and Fetched there are words only when no page is cached.
  return hasPage ? std::string() : SJ("（ページはまだありません）");
}

std::string SiteStatusWords(int index, bool hasPage) {
  TIPlist5& list = NewsList();
  if (index < 0 || index >= list.Count) return {};
  // Nothing is ever fetched for a definition without an address.
  if (TrimBlanks(FieldText(list.Item(index).Url)).empty()) return {};
  return FetchStatusWords(fetchStatuses().Of(index), hasPage);
}

std::string TitleLineText(int index, bool hasPage) {
  TIPlist5& list = NewsList();
  if (index < 0 || index >= list.Count) return {};
  return " " + FieldText(list.Item(index).Title) + SiteStatusWords(index, hasPage) + " ";
}

std::string SiteProblemText(int index) {
  TIPlist5& list = NewsList();
  if (index < 0 || index >= list.Count) return {};
  // A fetch in progress is not reported in the tray tip.
  if (fetchStatuses().Of(index).phase == FetchPhase::Searching) return {};
  const std::string words = SiteStatusWords(index, platform::FileExists(list.CachePath(index)));
  return words.empty() ? std::string() : FieldText(list.Item(index).Title) + words;
}

}  // namespace lumetra
