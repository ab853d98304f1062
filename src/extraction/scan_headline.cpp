// The states inside a headline (SkipStartTag, Row1, SkipToRow2, Row2,
// SkipToRow3, Row3): text is collected into the rows, and at every byte
// that may begin a tag the tokens are tried by kind, first table tags, then
// the short-cell ends, the headline's end, comment marks, and last the
// current state's own tags.
#include <string>

#include "extraction/page_scanner.h"

namespace lumetra {

void PageScanner::ScanRows() {
  const size_t n = line_.Size();
  if (state_ == ScanState::SkipStartTag && oricon_ && RankingPicture()) return;
  while (cur_ < n && !stop_) {
    const size_t p = cur_;
    const unsigned char c = line_.Byte(p);
    const bool special = c == '<' || c == '>' || c == '-' || c == ' ' || c == '/';
    if (!special) {
      if (c >= 32 && !comment_) {
        if (state_ == ScanState::Row1 && !skip_) Append(0);
        else if (state_ == ScanState::Row2) Append(1);
        else if (state_ == ScanState::Row3) Append(2);
      }
      ++cur_;
      continue;
    }
    if (SpecialAt(p)) return;
  }
}

// One position that may hold a tag; true when the headline ended or the
// scan moved elsewhere.
bool PageScanner::SpecialAt(size_t p) {
  // A weather cell still without text that reaches a tag on a later line
  // (it opened at the end of the line before) looks there for its picture.
  if (weather_ && rows_[0].empty() && (state_ == ScanState::SkipStartTag || state_ == ScanState::Row1) &&
      line_.Byte(p) == '<' && WeatherPicture(p))
    return true;
  for (Token (PageScanner::*kind)(size_t) :
       {&PageScanner::TableTagAt, &PageScanner::ShortCellEndAt, &PageScanner::HeadlineEndAt, &PageScanner::CommentMarkAt}) {
    const Token t = (this->*kind)(p);
    if (t != Token::None) return t == Token::Ended;
  }
  Token t = Token::None;
  switch (state_) {
    case ScanState::SkipStartTag: t = InStartTagAt(p); break;
    case ScanState::SkipToRow2:
    case ScanState::SkipToRow3: t = BetweenRowsAt(p); break;
    case ScanState::Row1: t = InRow1At(p); break;
    case ScanState::Row2:
    case ScanState::Row3: t = InLaterRowAt(p); break;
    case ScanState::SeekStart:
    case ScanState::InItem: break;
  }
  if (t != Token::None) return t == Token::Ended;
  cur_ = p + 1;
  return false;
}

// ---- Tokens by kind ------------------------------------------------------------

// A table opening or closing inside a headline (table mode only).
PageScanner::Token PageScanner::TableTagAt(size_t p) {
  if (tableLayout_ == TableLayout::None || (commentsOn_ && comment_) || line_.Byte(p) != '<') return Token::None;
  if (line_.At(p, "<table") && TagNameEnds(line_, p + 6)) {
    // The table tag with its attributes is no text of the cell.
    const size_t gt = line_.Find(">", p + 6);
    cur_ = gt == kNotFound ? line_.Size() : gt + 1;
    TableOpens();
    Step();
    return Token::Consumed;
  }
  if (size_t len = line_.TagAt(p, "</table>")) {
    cur_ = p + len;
    if (TableCloses()) DropHeadline();
    Step();
    return Token::Ended;
  }
  return Token::None;
}

// While short texts are accepted (weather cells), a cell's closing tag, or
// the opening of the next, completes it.
PageScanner::Token PageScanner::ShortCellEndAt(size_t p) {
  const bool rowState = state_ == ScanState::Row1;
  const bool tagState = state_ == ScanState::SkipStartTag;
  if (!acceptShort_ || rows_[0].empty() || !(rowState || tagState) || line_.Byte(p) != '<') return Token::None;
  const size_t len = ShortTagAt(p, rowState);
  if (!len) return Token::None;
  // A closing tag is passed; an opening one starts the next cell.
  Complete(line_.At(p, "</") ? p + len : p);
  return Token::Ended;
}

// The end tag, a new link or a table row's end; in a link's own start tag
// only the "</a>" of an anchor without text.
PageScanner::Token PageScanner::HeadlineEndAt(size_t p) {
  const bool linkTag = state_ == ScanState::SkipStartTag && form_ != LinkForm::None && !cell_;
  if (linkTag) {
    const size_t len = line_.TagAt(p, "</a>");
    if (!len) return Token::None;
    Complete(p + len);
    return Token::Ended;
  }
  const EndMatch m = EndTagAt(p);
  if (m.rowEnd) {
    ++table_.Rows;
    cur_ = p + m.length;
    DropHeadline();
    Step();
    return Token::Ended;
  }
  if (m.newLink) {
    Complete(TagStartBefore(p));
    return Token::Ended;
  }
  if (m.length) {
    Complete(p + m.length);
    return Token::Ended;
  }
  return Token::None;
}

// "<!--" and "-->" switch the comment flag; text inside is not collected.
PageScanner::Token PageScanner::CommentMarkAt(size_t p) {
  if (!commentsOn_) return Token::None;
  if (line_.At(p, "<!--")) {
    comment_ = true;
    cur_ = p + 4;
    return Token::Consumed;
  }
  if (line_.At(p, "-->")) {
    comment_ = false;
    cur_ = p + 3;
    return Token::Consumed;
  }
  return Token::None;
}

// ---- The states' own tags --------------------------------------------------------

PageScanner::Token PageScanner::InStartTagAt(size_t p) {
  const unsigned char c = line_.Byte(p);
  if (c == '>') {
    state_ = ScanState::Row1;
    cur_ = p + 1;
    return Token::Consumed;
  }
  if (c == ' ' && form_ == LinkForm::None && address_.empty() && TakeInnerLink(p)) return Token::Consumed;
  return Token::None;
}

PageScanner::Token PageScanner::BetweenRowsAt(size_t p) {
  if (line_.Byte(p) != '>') return Token::None;
  state_ = state_ == ScanState::SkipToRow2 ? ScanState::Row2 : ScanState::Row3;
  cur_ = p + 1;
  return Token::Consumed;
}

PageScanner::Token PageScanner::InRow1At(size_t p) {
  const unsigned char c = line_.Byte(p);
  if (c == '<') {
    if (cell_ && line_.At(p, "<a") && p + 2 < line_.Size() && IsSpace(line_.Byte(p + 2))) {
      // A link restarts the cell.
      DropHeadline();
      cur_ = p;
      return Token::Ended;
    }
    // Tags that stay inside the first row.
    for (const char* t : {"<b>", "</b>", "</a>", "<br>", "</span>", "</font>"}) {
      if (line_.At(p, t)) {
        cur_ = p + std::char_traits<char>::length(t);
        return Token::Consumed;
      }
    }
    // Spans and fonts with attributes: skipped up to their ">".
    if (line_.At(p, "<spa") || line_.At(p, "<fon")) {
      skip_ = true;
      cur_ = p + 4;
      return Token::Consumed;
    }
    TrimInPlace(rows_[0]);
    if (acceptShort_ && !rows_[0].empty()) {
      Complete(p);
      return Token::Ended;
    }
    // Any other tag ends the first row.
    state_ = (rows_[0].empty() || form_ == LinkForm::None || table_.Open) ? ScanState::SkipStartTag : ScanState::SkipToRow2;
    cur_ = p + 1;
    return Token::Consumed;
  }
  if (c == '>' && skip_) {
    skip_ = false;
    cur_ = p + 1;
    return Token::Consumed;
  }
  if (!comment_ && !skip_) Append(0);
  return Token::None;
}

PageScanner::Token PageScanner::InLaterRowAt(size_t p) {
  if (line_.Byte(p) != '<') {
    if (!comment_) Append(state_ == ScanState::Row2 ? 1 : 2);
    return Token::None;
  }
  if (line_.At(p, "<b>") || line_.At(p, "</b>")) {
    cur_ = p + (line_.At(p, "<b>") ? 3 : 4);
    return Token::Consumed;
  }
  if (state_ == ScanState::Row2) {
    TrimInPlace(rows_[1]);
    state_ = rows_[1].empty() ? ScanState::SkipToRow2 : ScanState::SkipToRow3;
  } else {
    state_ = ScanState::SkipToRow3;
  }
  cur_ = p + 1;
  return Token::Consumed;
}

// ---- Helpers ---------------------------------------------------------------------

void PageScanner::Append(int row) {
  std::string& r = rows_[static_cast<size_t>(row)];
  if (r.size() < kMaxRowBytes) r += line_.Text()[cur_];
}

// Inside a tag of a headline opened by another start tag: its first link
// gives the headline its address.
bool PageScanner::TakeInnerLink(size_t p) {
  if (!line_.At(p, " href")) return false;
  size_t j = p + 5;
  while (j < line_.Size() && IsSpace(line_.Byte(j))) ++j;
  if (j >= line_.Size() || line_.Byte(j) != '=') return false;
  Tag tag = ParseTag(line_, p);
  std::string value;
  LinkForm f = tag.complete ? ChooseForm(tag, &value) : LinkForm::None;
  if (f == LinkForm::None || IsNameForm(f)) return false;
  address_ = ResolveLink(base_, value);
  cur_ = tag.end;
  return true;
}

// The ranking site marks its places with pictures "icon_ranking...N.gif".
bool PageScanner::RankingPicture() {
  size_t img = line_.Find("img src", cur_);
  if (img == kNotFound) return false;
  size_t icon = line_.Find("icon_ranking", img);
  if (icon == kNotFound) return false;
  size_t gif = line_.Find(".gif", icon);
  if (gif == kNotFound) return false;
  const std::string& lower = line_.Lower();
  size_t last = gif;
  while (last > icon && !(lower[last - 1] >= '0' && lower[last - 1] <= '9')) --last;
  size_t first = last;
  while (first > icon && lower[first - 1] >= '0' && lower[first - 1] <= '9') --first;
  if (first < last) {
    rows_ = {"No." + lower.substr(first, last - first), {}, {}};
    Complete(line_.Size());
  } else {
    cur_ = line_.Size();
  }
  return true;
}

}  // namespace lumetra
