// State InItem: the fields of a feed item (RSS 1.0/RDF and RSS 2.0) picked
// out by element and attribute names, and the headline an item makes.
#include <string>

#include "extraction/page_scanner.h"

namespace lumetra {

void PageScanner::ScanItem() {
  const size_t n = line_.Size();
  while (cur_ < n && !stop_) {
    const size_t p = cur_;
    const unsigned char c = line_.Byte(p);
    if (c == '/' || c == '<') {
      size_t len = line_.TagAt(p, "/rdf:");
      if (!len) len = line_.TagAt(p, "/item>");
      if (len) {
        cur_ = p + len;
        EndItem();
        return;
      }
    }
    if (c == '<' && ItemElementAt(p)) continue;
    if ((c == 'r' || c == 'd' || c == ' ') && line_.CharStart(p) && ItemAttributeAt(p)) continue;
    cur_ = p + 1;
  }
}

// Which field a token fills: 0, 1, 2 rows 1-3; 3 the address.
void PageScanner::Fill(int field, const std::string& value, bool completes) {
  std::string v(Trimmed(value));
  if (field == 3) {
    if (!v.empty() && (address_.empty() || !fieldsComplete_)) address_ = ResolveLink(base_, v);
    return;
  }
  if (fieldsComplete_) return;
  rows_[static_cast<size_t>(field)] = SjisCut(v, kMaxRowBytes);
  if (completes) fieldsComplete_ = true;
}

bool PageScanner::ItemElementAt(size_t p) {
  struct Element {
    const char* token;
    int field;
    bool completes;
  };
  static constexpr Element kElements[] = {{"<link>", 3, false},  {"<identifier>", 3, false}, {"<title>", 2, false},
                                          {"<subject>", 1, false}, {"<description>", 0, true}};
  const std::string& text = line_.Text();
  const size_t n = line_.Size();
  for (const Element& e : kElements) {
    size_t len = line_.TagAt(p, e.token);
    if (!len) continue;
    size_t start = p + len;
    if (line_.Byte(p + len - 1) != '>') {
      // The element carries attributes: its value follows its ">".
      size_t gt = line_.Find(">", p + len - 1);
      if (gt == kNotFound) {
        cur_ = n;
        return true;
      }
      if (gt > 0 && line_.Byte(gt - 1) == '/') {
        cur_ = gt + 1;
        return true;
      }
      start = gt + 1;
    }
    std::string value;
    if (line_.At(start, "<![cdata[")) {
      size_t close = line_.Find("]]>", start + 9);
      value = text.substr(start + 9, (close == kNotFound ? n : close) - start - 9);
      cur_ = close == kNotFound ? n : close + 3;
    } else {
      size_t lt = line_.Find("<", start);
      value = text.substr(start, (lt == kNotFound ? n : lt) - start);
      cur_ = lt == kNotFound ? n : lt;
    }
    Fill(e.field, value, e.completes);
    return true;
  }
  return false;
}

bool PageScanner::ItemAttributeAt(size_t p) {
  struct Attr {
    const char* token;
    int field;
  };
  static constexpr Attr kAttributes[] = {{"rdf:about", 3}, {"dc:identifier", 3}, {"dc:title", 2},
                                         {"dc:subject", 1}, {"dc:description", 0}, {" href", 3}};
  for (const Attr& a : kAttributes) {
    if (!line_.At(p, a.token)) continue;
    size_t j = p + std::char_traits<char>::length(a.token);
    while (j < line_.Size() && IsSpace(line_.Byte(j))) ++j;
    if (j >= line_.Size() || line_.Byte(j) != '=') return false;
    ++j;
    while (j < line_.Size() && IsSpace(line_.Byte(j))) ++j;
    if (j >= line_.Size() || (line_.Byte(j) != '"' && line_.Byte(j) != '\'')) return false;
    const char quote = static_cast<char>(line_.Byte(j));
    size_t close = line_.Text().find(quote, j + 1);
    if (close == std::string::npos) return false;
    std::string value = line_.Text().substr(j + 1, close - j - 1);
    // A link inside an item only supplies a missing address.
    if (a.token[0] != ' ' || address_.empty()) Fill(a.field, value, false);
    cur_ = close + 1;
    return true;
  }
  return false;
}

void PageScanner::EndItem() {
  HeadlineRows rows = rows_;
  std::string address = address_;
  DropHeadline();
  for (std::string& r : rows) TrimInPlace(r);
  if (rows[2] == rows[0]) {
    rows[2].clear();
  } else if (!rows[2].empty()) {
    rows[0] = rows[2] + " " + rows[0];
    rows[2].clear();
  }
  if (rows[0].find('&') != std::string::npos) rows[0] = ReplaceNamedReferencesAgain(rows[0]);
  rows[0] = ReplaceAll(ReplaceAll(rows[0], "%2f", "/"), "%20", " ");
  TrimInPlace(rows[0]);
  if (!carried_.empty()) {
    rows[0] = carried_ + " " + rows[0];
    carried_.clear();
  }
  Emit(rows, address);
  Step();
}

}  // namespace lumetra
