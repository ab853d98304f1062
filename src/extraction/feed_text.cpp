/*
 * Makes feed markup plain. Tags are stripped, references are decoded, and tags are stripped again,
 * because decoding can produce new tags ("&lt;p&gt;" becomes "<p>"). Runs of blanks then become
 * one space. The tag scan steps over Shift_JIS double-byte characters whole.
 */
#include "extraction/feed_text.h"

#include "extraction/page_line.h"
#include "platform/fixed_text.h"

namespace lumetra {

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The name of the tag at `lt` (lower case, without "/"), or "" when `lt`
// opens no tag; `end` receives the position after its ">".
std::string TagAt(std::string_view text, size_t lt, size_t& end) {
  size_t i = lt + 1;
  if (i < text.size() && (text[i] == '/' || text[i] == '!' || text[i] == '?')) ++i;
  // After "<!" any character is accepted, so comments and declarations count as tags. "A < B"
  // fails here and keeps its "<".
  if (i >= text.size() || !(IsAsciiLetter(static_cast<unsigned char>(text[i])) || text[i - 1] == '!')) return {};
  const size_t gt = text.find('>', i);
  // A "<" with no later ">" opens no tag and stays as text.
  if (gt == std::string_view::npos) return {};
  size_t nameEnd = i;
  while (nameEnd < gt && (IsAsciiLetter(static_cast<unsigned char>(text[nameEnd])) ||
                          (text[nameEnd] >= '0' && text[nameEnd] <= '9')))
    ++nameEnd;
  end = gt + 1;
  std::string name = platform::SjisAsciiLower(text.substr(i, nameEnd - i));
  // A comment or declaration has no letters in its name, so it gets "!" and is removed without
  // leaving a blank.
  return name.empty() ? std::string("!") : name;
}

std::string StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c) && i + 1 < text.size()) {
      // The second byte of a double-byte character is never a "<".
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    size_t end = 0;
    const std::string name = c == '<' ? TagAt(text, i, end) : std::string();
    if (name.empty()) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // These tags leave a blank so that the words on either side do not run together.
    if (name == "br" || name == "p" || name == "div" || name == "li") out += ' ';
    i = end;
  }
  return out;
}

std::string DecodeReferences(std::string text) {
  // When the text has no '&' and no '%', the lower-cased copy that ReplaceReferences takes is
  // never made.
  if (text.find('&') == std::string::npos && text.find('%') == std::string::npos) return text;
  std::string lower = platform::SjisAsciiLower(text);
  ReplaceReferences(text, lower);
  return text;
}

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char ch : text) {
    if (IsBlank(static_cast<unsigned char>(ch))) {
      blank = true;
      continue;
    }
    // A space goes out only between kept characters, so leading and trailing blanks vanish:
    // "␣␣a␣\t␣b␣␣" gives "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += ch;
  }
  return out;
}

}  // namespace

std::string FeedPlainText(std::string_view text) {
  // For "&lt;p&gt;Hi" the first strip changes nothing, decoding gives "<p>Hi", the second strip
  // gives " Hi", and the collapse gives "Hi".
  return CollapseBlanks(StripTags(DecodeReferences(StripTags(text))));
}

}  // namespace lumetra
