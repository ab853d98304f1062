/*
 * Parses the attributes of a tag on a page line, picks an anchor's address by a fixed order of
 * preference, tests where a tag name ends, and splits a comma-separated tag setting. ParseTag
 * finds names and positions in the line's lowered copy but takes values from its original text, so
 * the two copies must have equal lengths.
 */
#include "extraction/tag_reading.h"

#include <string_view>

#include "platform/fixed_text.h"

namespace lumetra {

Tag ParseTag(const PageLine& line, size_t from) {
  Tag tag;
  const std::string& lower = line.Lower();
  const std::string& text = line.Text();
  const size_t n = lower.size();
  size_t i = from;
  // Each pass skips blanks and slashes, then reads one attribute. A name with no "=" after it is
  // kept with an empty value.
  while (i < n) {
    while (i < n && (IsSpace(lower[i]) || lower[i] == '/')) ++i;
    if (i >= n) break;
    if (lower[i] == '>') {
      tag.end = i;
      tag.closed = true;
      return tag;
    }
    const size_t nameStart = i;
    while (i < n && !IsSpace(lower[i]) && lower[i] != '=' && lower[i] != '>') ++i;
    Attribute a;
    a.name = lower.substr(nameStart, i - nameStart);
    size_t j = i;
    while (j < n && IsSpace(lower[j])) ++j;
    if (j < n && lower[j] == '=') {
      ++j;
      while (j < n && IsSpace(lower[j])) ++j;
      if (j < n && (lower[j] == '"' || lower[j] == '\'')) {
        a.quote = lower[j];
        // With no closing quote on the line, the tag runs past the line's end. The result is then
        // marked incomplete and its end is the line's end.
        const size_t close = lower.find(a.quote, j + 1);
        if (close == std::string::npos) {
          tag.complete = false;
          break;
        }
        a.value = text.substr(j + 1, close - j - 1);
        i = close + 1;
      } else {
        const size_t valueStart = j;
        while (j < n && !IsSpace(lower[j]) && lower[j] != '>') ++j;
        a.value = text.substr(valueStart, j - valueStart);
        i = j;
      }
    }
    tag.attributes.push_back(std::move(a));
  }
  tag.end = n;
  return tag;
}

LinkForm ChooseForm(const Tag& tag, std::string* value) {
  struct Want {
    const char* name;
    char quote;
    LinkForm form;
  };
  static constexpr Want kOrder[] = {{"href", '"', LinkForm::HrefDouble}, {"href", '\'', LinkForm::HrefSingle},
                                    {"name", '\'', LinkForm::NameSingle}, {"name", '"', LinkForm::NameDouble},
                                    {"href", 0, LinkForm::HrefBare},      {"name", 0, LinkForm::NameBare}};
  // The preference order is the outer loop, so an attribute's place in the tag does not matter:
  // for <a name='x' href=y> the quoted name wins over the bare href. A value that trims to empty
  // is passed over for the next candidate.
  for (const Want& w : kOrder)
    for (const Attribute& a : tag.attributes)
      if (a.name == w.name && a.quote == w.quote && !Trimmed(a.value).empty()) {
        *value = std::string(Trimmed(a.value));
        return w.form;
      }
  return LinkForm::None;
}

bool TagNameEnds(const PageLine& line, size_t pos) {
  if (pos >= line.Size()) return true;
  const unsigned char c = line.Byte(pos);
  return IsSpace(c) || c == '>' || c == '/';
}

std::vector<std::string> TagAlternatives(const std::string& tags, bool dropClosing) {
  std::vector<std::string> out;
  size_t start = 0;
  // With "</td>,<br>" and dropClosing this yields "</td" and "<br". Empty pieces, such as the one
  // after a trailing comma, are skipped.
  while (start <= tags.size()) {
    size_t comma = tags.find(',', start);
    std::string t(Trimmed(std::string_view(tags).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (dropClosing && !t.empty() && t.back() == '>') t.pop_back();
    if (!t.empty()) out.push_back(platform::SjisAsciiLower(t));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace lumetra
