#pragma once
// The watched keywords ("見逃したくないキーワード") as compiled expressions.
// An entry is a regular expression in the AWK dialect; an entry with "&" is
// an AND group of up to ten expressions. Expressions work on characters, not
// on Shift_JIS bytes, so a keyword never matches half of a double-byte
// character and "ソ" (whose second byte is a backslash) is an ordinary letter.
// An entry that is no valid expression matches nothing.
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace lumetra {

// Headline text beyond this many characters is not tested (no headline is
// that long; the expression engine's effort grows with the text).
inline constexpr size_t kMaxTestedCharacters = 2000;
inline constexpr int kMaxAndParts = 10;

class KeywordMatcher {
 public:
  explicit KeywordMatcher(const std::vector<std::string>& keywords);
  ~KeywordMatcher();
  KeywordMatcher(KeywordMatcher&&) noexcept;
  KeywordMatcher& operator=(KeywordMatcher&&) noexcept;

  // The entries (as written) that match `text` (program text), in list order.
  std::vector<std::string> Matches(const std::string& text) const;
  const std::vector<std::string>& Keywords() const { return keywords_; }

 private:
  struct Entry;
  std::vector<std::string> keywords_;
  std::vector<Entry> entries_;
};

// One entry against one text (program text both).
bool KeywordMatches(const std::string& keyword, const std::string& text);

// The first part of an entry that is no valid expression (program text), or
// nullopt when every part is one: such an entry would match nothing.
std::optional<std::string> KeywordFault(const std::string& keyword);

}  // namespace lumetra
