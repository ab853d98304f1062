#pragma once
// Where an address runs in a line of the announcement window's text: the
// pointer becomes the hand over one.
#include <string_view>

namespace lumetra {

// Whether byte `offset` of `line` (program text) lies inside an address: a
// run that begins with "http://", "https://", "ftp://", "mailto:", "file://"
// (any case), two backslashes, or a drive letter, a colon and a backslash,
// and ends before a byte below 33, "(", ")" or a double-byte character.
bool AddressAt(std::string_view line, size_t offset);

}  // namespace lumetra
