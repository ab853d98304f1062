/*
 * Turns the watched keyword entries into compiled wide-character regular expressions in the AWK
 * dialect and tests text against them. The constructor splits each entry that holds "&" into at
 * most kMaxAndParts pieces and compiles each one. An entry matches only when every one of its
 * pieces is found somewhere in the text. Text is converted from Shift_JIS to wide characters and
 * cut to kMaxTestedCharacters before searching. KeywordFault splits an entry the same way to
 * report the first piece that fails to compile.
 */
#include "watch/keyword_match.h"

#include <QString>
#include <optional>

#include "platform/sjis_text.h"

namespace lumetra {

namespace {

std::wstring Wide(const std::string& sjis) { return platform::SjisToQString(sjis).toStdWString(); }

// A pattern the engine rejects becomes nullopt, which Search treats as no match, so one bad entry
// leaves the others working.
std::optional<std::wregex> Compile(const std::string& expression) {
  try {
    return std::wregex(Wide(expression), std::regex::awk);
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
}

bool Search(const std::optional<std::wregex>& re, const std::wstring& text) {
  if (!re) return false;
  try {
    return std::regex_search(text, *re);
  } catch (const std::regex_error&) {
    // Too complex for this text: no match rather than no answer.
    return false;
  }
}

}  // namespace

struct KeywordMatcher::Entry {
  std::string text;
  bool group = false;
  // One slot per piece; a single nullopt slot makes the whole entry fail.
  std::vector<std::optional<std::wregex>> parts;
};

KeywordMatcher::KeywordMatcher(const std::vector<std::string>& keywords) : keywords_(keywords) {
  for (const std::string& keyword : keywords_) {
    Entry e;
    e.text = keyword;
    e.group = keyword.find('&') != std::string::npos;
    if (!e.group) {
      e.parts.push_back(Compile(keyword));
    } else {
      // "a&b" reads as "a&b&": each piece before an "&" is a part, ten at most.
      const std::string rest = keyword + "&";
      size_t start = 0;
      // Trace "a&b": rest is "a&b&", the first find gives "a" (start 0, amp 1), the next gives "b"
      // (start 2, amp 3), and then find returns npos. From an entry with eleven pieces, the
      // eleventh is never compiled.
      for (size_t amp; static_cast<int>(e.parts.size()) < kMaxAndParts && (amp = rest.find('&', start)) != std::string::npos;
           start = amp + 1)
        e.parts.push_back(Compile(rest.substr(start, amp - start)));
    }
    entries_.push_back(std::move(e));
  }
}

KeywordMatcher::~KeywordMatcher() = default;
KeywordMatcher::KeywordMatcher(KeywordMatcher&&) noexcept = default;
KeywordMatcher& KeywordMatcher::operator=(KeywordMatcher&&) noexcept = default;

std::vector<std::string> KeywordMatcher::Matches(const std::string& text) const {
  std::vector<std::string> found;
  // With no entries, the text is not converted at all.
  if (entries_.empty()) return found;
  std::wstring wide = Wide(text);
  // A 2500-character text is searched only in its first 2000 characters.
  if (wide.size() > kMaxTestedCharacters) wide.resize(kMaxTestedCharacters);
  for (const Entry& e : entries_) {
    bool all = !e.parts.empty();
    for (const auto& part : e.parts)
      if (!Search(part, wide)) {
        all = false;
        break;
      }
    if (all) found.push_back(e.text);
  }
  return found;
}

bool KeywordMatches(const std::string& keyword, const std::string& text) {
  // Compiles the entry anew on every call.
  return !KeywordMatcher({keyword}).Matches(text).empty();
}

std::optional<std::string> KeywordFault(const std::string& keyword) {
  if (keyword.find('&') == std::string::npos) {
    if (!Compile(keyword)) return keyword;
    return std::nullopt;
  }
  const std::string rest = keyword + "&";
  size_t start = 0;
  int parts = 0;
  // The same kMaxAndParts limit as the constructor, so a bad piece past the tenth is not reported,
  // just as the matcher never compiles it.
  for (size_t amp; parts < kMaxAndParts && (amp = rest.find('&', start)) != std::string::npos; start = amp + 1, ++parts) {
    const std::string part = rest.substr(start, amp - start);
    if (!Compile(part)) return part;
  }
  return std::nullopt;
}

}  // namespace lumetra
