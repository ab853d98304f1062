/*
 * Turns RTF into plain text in one pass over the characters. A stack of flags, one per open group,
 * says whether that group's text is hidden; inner groups inherit it, and a known non-text
 * destination or "\*" sets it. Control words add nothing except par and line (CRLF) and tab.
 */
#include "dialogs/rtf_text.h"

#include <cctype>
#include <vector>

namespace lumetra {
namespace {

// Only checked on the first control word of a group.
bool HiddenDestination(std::string_view word) {
  for (std::string_view hidden : {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                                  "object", "listtable", "listoverridetable", "generator", "themedata"})
    if (word == hidden) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> RtfToText(std::string_view rtf) {
  // Anything not opening with "{\rtf" gives nullopt, as does nesting 256 groups deep.
  if (rtf.substr(0, 5) != "{\\rtf") return std::nullopt;
  std::string out;
  // Per group: whether its text is hidden.
  std::vector<bool> hidden{false};
  bool groupStart = false;
  constexpr size_t kMaxDepth = 256;
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      if (hidden.size() >= kMaxDepth) return std::nullopt;
      // A new group starts hidden if its parent is, so everything inside a font table stays out.
      hidden.push_back(hidden.back());
      groupStart = true;
      continue;
    }
    if (c == '}') {
      // A stray '}' never pops the outermost entry, so back() stays valid.
      if (hidden.size() > 1) hidden.pop_back();
      groupStart = false;
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (c != '\\') {
      groupStart = false;
      if (!hidden.back()) out.push_back(c);
      continue;
    }
    if (++i >= rtf.size()) break;
    const char n = rtf[i];
    if (n == '\'' && i + 2 < rtf.size()) {
      const int hi = HexValue(rtf[i + 1]), lo = HexValue(rtf[i + 2]);
      i += 2;
      // "\'e9" gives hi 14, lo 9, so byte 233.
      if (hi >= 0 && lo >= 0 && !hidden.back()) out.push_back(static_cast<char>(hi * 16 + lo));
      groupStart = false;
      continue;
    }
    if (n == '*') {
      hidden.back() = true;  // an optional destination this reader does not know
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(n))) {
      // "\\", "\{", "\}" stand for themselves; "\~" is a hard blank.
      if (!hidden.back()) out.push_back(n == '~' ? ' ' : n);
      groupStart = false;
      continue;
    }
    size_t end = i;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
    const std::string_view word = rtf.substr(i, end - i);
    while (end < rtf.size() && (rtf[end] == '-' || std::isdigit(static_cast<unsigned char>(rtf[end])))) ++end;
    if (end < rtf.size() && rtf[end] == ' ') ++end;  // the delimiter belongs to the word
    // The loop's ++i then lands on the first character after the word.
    i = end - 1;
    // "{\fonttbl" hides its group, but "{\b\fonttbl" does not, since groupStart is cleared after
    // \b.
    if (groupStart && HiddenDestination(word)) hidden.back() = true;
    groupStart = false;
    if (hidden.back()) continue;
    if (word == "par" || word == "line") out += "\r\n";
    else if (word == "tab") out.push_back('\t');
  }
  return out;
}

}  // namespace lumetra
