#pragma once
// The text of a rich-text (RTF) announcement, for a window that shows plain
// text: paragraphs become lines, "\'hh" escapes give their bytes (the maker
// writes code page 932), and the font, colour and style tables, pictures and
// other hidden groups are dropped. Formatting is lost; the words are not.
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// Program text with CR LF line ends; nothing when `rtf` is not RTF.
std::optional<std::string> RtfToText(std::string_view rtf);

}  // namespace lumetra
