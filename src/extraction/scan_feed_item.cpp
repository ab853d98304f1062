// State InItem: the fields of a feed item (RSS 1.0/RDF, RSS 2.0, Atom 1.0
// and 0.3) picked out by element and attribute names, and the headline an
// item makes. An element's value runs to its closing tag, across lines and
// through the markup it holds; nothing inside it is taken for a field of
// the item, so links inside a description never become the item's link.
#include <string>

#include "extraction/feed_text.h"
#include "extraction/page_scanner.h"

namespace lumetra {

namespace {

// Bytes of one element's value kept while it is read; a headline shows far
// less, and a value that never closes cannot grow without bound.
constexpr size_t kMaxValueBytes = 4 * kMaxRowBytes;

std::string& FieldOf(FeedItem& item, FeedField field) {
  switch (field) {
    case FeedField::Title: return item.title;
    case FeedField::Subject: return item.subject;
    case FeedField::Description: return item.description;
    case FeedField::Link: return item.link;
    case FeedField::Identifier: return item.identifier;
    case FeedField::About: return item.about;
    case FeedField::Href: return item.href;
  }
  return item.href;
}

}  // namespace

bool PageScanner::AtItemBoundary(size_t p, bool* ends) const {
  if (line_.Byte(p) != '<' && line_.Byte(p) != '/') return false;
  const char* end = item_.opener == ItemOpener::Entry ? "</entry>"
                    : item_.opener == ItemOpener::Description ? "/rdf:description"
                                                               : "/item>";
  if (line_.TagAt(p, end) || line_.At(p, "</rdf:rdf")) {
    *ends = true;
    return true;
  }
  // A new item that begins ends one whose closing tag is missing.
  for (std::string_view start : {"<item", "<entry", "<rdf:description"})
    if (line_.At(p, start) && TagNameEnds(line_, p + start.size())) {
      *ends = false;
      return true;
    }
  return false;
}

void PageScanner::ScanItem() {
  const size_t n = line_.Size();
  while (cur_ < n && !stop_ && state_ == ScanState::InItem) {
    if (item_.reading) {
      ReadElementValue();
      continue;
    }
    const size_t p = cur_;
    const unsigned char c = line_.Byte(p);
    bool ends = false;
    if (AtItemBoundary(p, &ends)) {
      if (ends) {
        const size_t gt = line_.Find(">", p);
        cur_ = gt == kNotFound ? n : gt + 1;
      }
      EndItem();
      return;
    }
    if (c == '<' && ItemElementAt(p)) continue;
    if ((c == 'r' || c == 'd' || c == ' ') && line_.CharStart(p) && ItemAttributeAt(p)) continue;
    cur_ = p + 1;
  }
}

// An element's value from cur_ up to its closing tag; what is left at the
// line's end is kept with a blank and reading goes on in the next line.
void PageScanner::ReadElementValue() {
  FeedItem::Reading& r = item_.readingState;
  const std::string& text = line_.Text();
  const size_t n = line_.Size();
  auto keep = [&](size_t from, size_t to) {
    if (r.value.size() < kMaxValueBytes) r.value += SjisCut(std::string_view(text).substr(from, to - from), kMaxValueBytes - r.value.size());
  };
  while (cur_ < n) {
    if (r.cdata) {
      const size_t close = line_.Find("]]>", cur_);
      // A CDATA section that never closes ends where the item does.
      size_t boundary = kNotFound;
      for (size_t p = line_.Find("<", cur_); p != kNotFound && p < close; p = line_.Find("<", p + 1)) {
        bool ends = false;
        if (AtItemBoundary(p, &ends)) {
          boundary = p;
          break;
        }
      }
      if (boundary != kNotFound) {
        keep(cur_, boundary);
        cur_ = boundary;
        FinishElement();
        return;
      }
      if (close == kNotFound) {
        keep(cur_, n);
        r.value += ' ';
        cur_ = n;
        return;
      }
      keep(cur_, close);
      r.cdata = false;
      cur_ = close + 3;
      continue;
    }
    const size_t close = line_.Find(r.closing, cur_);
    const size_t cdata = line_.Find("<![cdata[", cur_);
    size_t stop = close;
    for (size_t p = line_.Find("<", cur_); p != kNotFound && p < stop; p = line_.Find("<", p + 1)) {
      bool ends = false;
      if (p == cdata || AtItemBoundary(p, &ends)) {
        stop = p;
        break;
      }
    }
    if (stop == kNotFound) {
      keep(cur_, n);
      r.value += ' ';
      cur_ = n;
      return;
    }
    keep(cur_, stop);
    if (stop == cdata) {
      r.cdata = true;
      cur_ = cdata + 9;
      continue;
    }
    if (stop == close) {
      const size_t gt = line_.Find(">", close);
      cur_ = gt == kNotFound ? n : gt + 1;
    } else {
      cur_ = stop;  // the item's boundary, handled by ScanItem
    }
    FinishElement();
    return;
  }
}

void PageScanner::FinishElement() {
  FeedItem::Reading& r = item_.readingState;
  item_.reading = false;
  std::string& field = FieldOf(item_, r.field);
  // The first value of a field counts.
  if (field.empty()) field = std::string(Trimmed(r.value));
  r = {};
}

bool PageScanner::ItemElementAt(size_t p) {
  struct Element {
    const char* token;
    FeedField field;
  };
  static constexpr Element kElements[] = {
      {"<link>", FeedField::Link},         {"<identifier>", FeedField::Identifier}, {"<title>", FeedField::Title},
      {"<subject>", FeedField::Subject},   {"<description>", FeedField::Description},
      {"<summary>", FeedField::Description}, {"<content>", FeedField::Description}};
  const size_t n = line_.Size();
  for (const Element& e : kElements) {
    const size_t len = line_.TagAt(p, e.token);
    if (!len) continue;
    size_t start = p + len;
    if (line_.Byte(p + len - 1) != '>') {
      // The element carries attributes: its value follows its ">".
      const size_t gt = line_.Find(">", p + len - 1);
      if (e.field == FeedField::Link) TakeAtomLink(p + len - 1);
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
    const std::string_view token(e.token);
    item_.reading = true;
    item_.readingState = {};
    item_.readingState.field = e.field;
    item_.readingState.closing = "</" + std::string(token.substr(1, token.size() - 2));
    cur_ = start;
    return true;
  }
  return false;
}

// An Atom link: the first one that is the entry's own page ("alternate", or
// no relation given) is the headline's address.
void PageScanner::TakeAtomLink(size_t from) {
  Tag tag = ParseTag(line_, from);
  std::string href, rel;
  for (const Attribute& a : tag.attributes) {
    if (a.name == "href") href = std::string(Trimmed(a.value));
    if (a.name == "rel") rel = platform::SjisAsciiLower(std::string(Trimmed(a.value)));
  }
  if (!href.empty() && (rel.empty() || rel == "alternate") && item_.alternate.empty()) item_.alternate = href;
}

bool PageScanner::ItemAttributeAt(size_t p) {
  struct Attr {
    const char* token;
    FeedField field;
  };
  static constexpr Attr kAttributes[] = {{"rdf:about", FeedField::About},      {"dc:identifier", FeedField::Identifier},
                                         {"dc:title", FeedField::Title},       {"dc:subject", FeedField::Subject},
                                         {"dc:description", FeedField::Description}, {" href", FeedField::Href}};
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
    std::string& field = FieldOf(item_, a.field);
    if (field.empty()) field = SjisCut(Trimmed(std::string_view(line_.Text()).substr(j + 1, close - j - 1)), kMaxValueBytes);
    cur_ = close + 1;
    return true;
  }
  return false;
}

void PageScanner::EndItem() {
  if (item_.reading) FinishElement();
  FeedItem item = std::move(item_);
  item_ = {};
  DropHeadline();
  // Row 1 the description, row 2 the subject, row 3 the title.
  HeadlineRows rows = {SjisCut(FeedPlainText(item.description), kMaxRowBytes),
                       SjisCut(FeedPlainText(item.subject), kMaxRowBytes),
                       SjisCut(FeedPlainText(item.title), kMaxRowBytes)};
  std::string address;
  for (const std::string* a : {&item.link, &item.alternate, &item.identifier, &item.about, &item.href}) {
    const std::string link = FeedPlainText(*a);
    if (!link.empty()) {
      address = ResolveLink(base_, link);
      break;
    }
  }
  if (rows[2] == rows[0]) {
    rows[2].clear();
  } else if (!rows[2].empty()) {
    rows[0] = rows[2] + (rows[0].empty() ? "" : " " + rows[0]);
    rows[2].clear();
  }
  if (rows[0].find('&') != std::string::npos) rows[0] = ReplaceNamedReferencesAgain(rows[0]);
  rows[0] = ReplaceAll(ReplaceAll(rows[0], "%2f", "/"), "%20", " ");
  TrimInPlace(rows[0]);
  Emit(rows, address);
  Step();
}

}  // namespace lumetra
