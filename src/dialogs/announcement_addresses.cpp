/*
 * Finds address runs in a Shift_JIS line by scanning from its start. A double-byte character is
 * stepped over whole, so its trail byte is never taken for the start of a scheme. Each run that is
 * found is skipped past in one jump.
 */
#include "dialogs/announcement_addresses.h"

#include <array>

#include "platform/fixed_text.h"

namespace lumetra {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only the text is lowercased; the scheme prefixes are already written in lowercase.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool AddressStarts(std::string_view rest) {
  static constexpr std::array<std::string_view, 5> kSchemes = {"http://", "https://", "ftp://", "mailto:", "file://"};
  for (std::string_view scheme : kSchemes)
    if (StartsWithNoCase(rest, scheme)) return true;
  if (rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') return true;
  return rest.size() >= 3 && IsLetter(rest[0]) && rest[1] == ':' && rest[2] == '\\';
}

// A Shift_JIS lead byte ends an address, so an address followed directly by Japanese text stops
// before it.
bool EndsAddress(unsigned char c) { return c < 33 || c == '(' || c == ')' || platform::IsSjisLeadByte(c); }

}  // namespace

bool AddressAt(std::string_view line, size_t offset) {
  size_t i = 0;
  // Scanning stops after the offset, because a run starting later cannot contain it.
  while (i < line.size() && i <= offset) {
    if (AddressStarts(line.substr(i))) {
      size_t end = i;
      while (end < line.size() && !EndsAddress(static_cast<unsigned char>(line[end]))) ++end;
      if (offset < end) return true;
      // The scan resumes at the end of the run, so a scheme appearing inside an address does not
      // start a new one.
      i = end;
      continue;
    }
    i += platform::IsSjisLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
  }
  return false;
}

}  // namespace lumetra
