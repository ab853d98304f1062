#pragma once
// The keyword watch as the page parser meets it: every accepted headline is
// tested against the watched keywords (textLists().KeywordList); each
// keyword that matches records the headline with its link at the top of the
// found-URL list (textLists().FoundList), which is written to its file at
// once, and the bar is told so (message 1234) when the find is new. The
// compiled keywords are kept until the list changes.
#include <functional>
#include <optional>
#include <string>

#include "extraction/extraction_hooks.h"
#include "watch/keyword_match.h"

namespace lumetra {

class KeywordWatcher final : public KeywordWatch {
 public:
  // `found` hears of every new find with the bar it was made on.
  explicit KeywordWatcher(std::function<void(int bar)> found = {});

  bool MatchHeadline(int bar, const std::string& text, const std::string& link, int definition) override;

  // Writes the found list to its file in the data folder; false when it failed.
  static bool SaveFoundList();
  static bool SaveKeywordList();

 private:
  const KeywordMatcher& Matcher();

  std::function<void(int bar)> found_;
  std::optional<KeywordMatcher> matcher_;
  bool saveFailureTold_ = false;
};

}  // namespace lumetra
