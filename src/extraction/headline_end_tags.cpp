// Which tag ends the headline being collected at a position: a table cell's
// "</td>" or "</tr>", a feed item's end, the definition's end tag (each of
// its alternatives), or a new link; and the short-cell ends of weather cells.
#include "extraction/page_scanner.h"

namespace lumetra {

namespace {
constexpr int kEndTagTdOrBr = 5;
}  // namespace

PageScanner::EndMatch PageScanner::EndTagAt(size_t p) const {
  if (cell_) {
    if (size_t n = line_.TagAt(p, "</td>")) return {n};
    if (size_t n = line_.TagAt(p, "</tr>")) return {n, false, true};
    return {};
  }
  if (rss_) {
    for (const char* t : {"/rdf:", "</item>", "</description>"})
      if (size_t n = line_.TagAt(p, t)) return {n};
  }
  if (weather_ && def_.EndTag == kEndTagTdOrBr && weatherWalk() && weatherWalk()->TdOnly(*this)) {
    if (size_t n = line_.TagAt(p, "</td>")) return {n};
  } else {
    for (const std::string& t : endAlternatives_)
      if (size_t n = line_.TagAt(p, t)) return {n};
  }
  // A new link ends a link headline.
  if (!weather_ && form_ != LinkForm::None && line_.At(p, " href") && p + 5 < line_.Size() &&
      (line_.Byte(p + 5) == '=' || line_.Byte(p + 5) == ' '))
    return {0, true};
  return {};
}

size_t PageScanner::ShortTagAt(size_t p, bool rowState) const {
  static constexpr const char* kRow[] = {"</td>", "<td>", "</dt>", "</h2>", "</h3>", "</th>"};
  static constexpr const char* kTag[] = {"</div>", "<div>", "</dt>", "</h2>", "</h3>", "</th>"};
  for (const char* t : rowState ? kRow : kTag)
    if (size_t n = line_.TagAt(p, t)) return n;
  // "</td" and "</div" end a cell whatever follows.
  if (rowState && line_.At(p, "</td")) return 4;
  if (!rowState && line_.At(p, "</div")) return 5;
  return 0;
}

// Where scanning resumes after a headline that a new link ended: at the
// start of the tag that carries the link.
size_t PageScanner::TagStartBefore(size_t p) const {
  for (size_t i = p; i > lineResume_;) {
    --i;
    const unsigned char c = line_.Byte(i);
    if (c == '<') return i;
    if (c == '>') break;
  }
  return p;
}

}  // namespace lumetra
