#pragma once
// The found-URL list ("見つけたＵＲＬリスト", "SearchMuchList.txt"): one entry per
// find, newest first, at most 101. An entry is five tab-separated fields and
// a carriage return: the mark ("☆" not yet opened, "　" opened), the date of
// the find "yyyy/mm/dd", the headline, its link and the keyword that matched.
#include <optional>
#include <string>
#include <vector>

#include "definitions/text_lists.h"

namespace lumetra {

inline constexpr size_t kMaxFoundEntries = 101;

struct FoundEntry {
  std::string mark;
  std::string date;
  std::string headline;
  std::string link;
  std::string keyword;
  bool Opened() const;
};

// The fields of an entry; missing ones are empty.
FoundEntry ParseFoundEntry(const std::string& line);
// The entry's text with its final carriage return.
std::string FormatFoundEntry(const FoundEntry& entry);

// Today as the list writes it: "yyyy/mm/dd".
std::string FoundDateToday();

// A new find (`index` -1): nothing when an entry with the same headline and
// the same link (each without regard to ASCII case) is listed; otherwise the
// entry goes to the top, the oldest beyond 101 leave, and true is returned.
// `index` >= 0: that entry is marked opened and dated `today` in place.
bool RecordFind(TextList& list, int index, const std::string& headline, const std::string& link,
                const std::string& keyword, const std::string& today);

}  // namespace lumetra
