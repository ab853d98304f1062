#pragma once
// Reading tags out of a page line: a tag's attributes, the address form of
// an anchor, where a tag name ends, and the alternatives of a start or end
// tag setting ("</td>,<br>").
#include <string>
#include <vector>

#include "extraction/page_line.h"

namespace lumetra {

// How the address of a headline was given; None for headlines opened by a
// start tag other than a link (their first inner link gives the address).
enum class LinkForm { None, HrefDouble, HrefSingle, NameSingle, NameDouble, HrefBare, NameBare };

inline bool IsNameForm(LinkForm f) {
  return f == LinkForm::NameSingle || f == LinkForm::NameDouble || f == LinkForm::NameBare;
}

inline bool IsSpace(unsigned char c) { return c == ' ' || c == '\t'; }

struct Attribute {
  std::string name;   // lower case
  std::string value;  // as written
  char quote = 0;     // '"', '\'' or 0
};

struct Tag {
  size_t end = 0;  // the ">" (or the line's end)
  bool closed = false;
  bool complete = true;  // no quote left open at the line's end
  std::vector<Attribute> attributes;
};

// The attributes of the tag whose name ends at `from`.
Tag ParseTag(const PageLine& line, size_t from);

// The address form of an anchor, in order of preference, and its trimmed
// value; None when the tag carries neither an address nor a name.
LinkForm ChooseForm(const Tag& tag, std::string* value);

// A tag name ends here: blank, ">", "/" or the line's end.
bool TagNameEnds(const PageLine& line, size_t pos);

// The comma-separated alternatives of a tag setting, lower case; with
// `dropClosing` each without its closing ">".
std::vector<std::string> TagAlternatives(const std::string& tags, bool dropClosing);

}  // namespace lumetra
