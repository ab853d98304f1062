// State SeekStart: the earliest thing in the rest of the line that starts a
// headline (a link or the definition's start tag), a table cell, a feed item
// or a weather cell, with comments and table tags on the way.
#include <algorithm>

#include "extraction/page_scanner.h"

namespace lumetra {

PageScanner::Candidate PageScanner::Hit(size_t pos, Found what, size_t length) {
  Candidate c;
  c.pos = pos;
  c.what = what;
  c.length = length;
  return c;
}

void PageScanner::Consider(Candidate& best, const Candidate& c) {
  if (c.pos != kNotFound && c.pos < best.pos) best = c;
}

// The next anchor from `from` that carries an address or a name.
PageScanner::Candidate PageScanner::FindLink(size_t from) const {
  while (true) {
    size_t at = line_.Find("<a", from);
    if (at == kNotFound) return {};
    if (at + 2 >= line_.Size() || !IsSpace(line_.Byte(at + 2))) {
      from = at + 2;
      continue;
    }
    Tag tag = ParseTag(line_, at + 2);
    Candidate c;
    if (tag.complete) c.form = ChooseForm(tag, &c.value);
    if (c.form != LinkForm::None) {
      c.pos = at;
      c.what = Found::Link;
      c.resume = tag.end;
      return c;
    }
    // Nothing inside this tag can start a headline.
    if (!tag.complete) return {};
    from = std::max(tag.end, at + 2);
  }
}

size_t PageScanner::FindTagStart(std::string_view tag, size_t from) const {
  while (true) {
    size_t at = line_.Find(tag, from);
    if (at == kNotFound || TagNameEnds(line_, at + tag.size())) return at;
    from = at + 1;
  }
}

void PageScanner::FindStartTags(Candidate& best) const {
  for (const std::string& tag : startAlternatives_) Consider(best, Hit(FindTagStart(tag, cur_), Found::StartTag, tag.size()));
}

// What may come next depends on the kind of page: weather cells, table
// cells while a table is open, feed items, links or the start tag.
PageScanner::Candidate PageScanner::NextStart() const {
  Candidate best;
  if (commentsOn_) Consider(best, Hit(line_.Find("<!--", cur_), Found::Comment, 4));
  if (tableLayout_ != TableLayout::None) {
    Consider(best, Hit(FindTagStart("<table", cur_), Found::TableOpen, 6));
    Consider(best, Hit(line_.Find("/table>", cur_), Found::TableClose, 7));
  }
  if (weather_) {
    const size_t lt = line_.Find("<", cur_);
    const size_t gt = line_.Find(">", std::max<size_t>(cur_, 1));
    Consider(best, Hit(std::min(lt, gt), Found::WeatherCell, 0));
  } else if (table_.Open) {
    Consider(best, FindLink(cur_));
    Consider(best, Hit(FindTagStart("<td", cur_), Found::Cell, 3));
    Consider(best, Hit(line_.Find("/tr>", cur_), Found::RowEnd, 4));
  } else if (rss_) {
    Consider(best, Hit(FindTagStart("<item", cur_), Found::Item, 5));
    Candidate description = Hit(FindTagStart("<rdf:description", cur_), Found::Item, 16);
    description.opener = ItemOpener::Description;
    Consider(best, description);
    Candidate entry = Hit(FindTagStart("<entry", cur_), Found::Item, 6);
    entry.opener = ItemOpener::Entry;
    Consider(best, entry);
    Consider(best, Hit(line_.Find("xmlns:pheedo=", cur_), Found::Skip, 13));
    if (!defaultStart_) FindStartTags(best);
  } else if (defaultStart_) {
    Consider(best, FindLink(cur_));
  } else {
    FindStartTags(best);
  }
  return best;
}

// False when the rest of the line holds no more headline starts.
bool PageScanner::SeekStart() {
  const size_t n = line_.Size();
  while (cur_ < n && !stop_) {
    if (commentsOn_ && comment_) {
      size_t close = line_.Find("-->", cur_);
      if (close == kNotFound) {
        cur_ = n;
        return false;
      }
      cur_ = close + 3;
      comment_ = false;
      continue;
    }
    const Candidate best = NextStart();
    if (best.pos == kNotFound) {
      cur_ = n;
      return false;
    }
    switch (best.what) {
      case Found::Comment:
        comment_ = true;
        cur_ = best.pos + 4;
        break;
      case Found::Skip:
        cur_ = best.pos + best.length;
        break;
      case Found::TableOpen:
        cur_ = best.pos + best.length;
        TableOpens();
        if (!Step()) return false;
        break;
      case Found::TableClose:
        cur_ = best.pos + best.length;
        TableCloses();
        if (!Step()) return false;
        break;
      case Found::RowEnd:
        ++table_.Rows;
        cur_ = best.pos + best.length;
        break;
      case Found::Link:
        OpenHeadline(best.form, best.value, best.resume);
        return true;
      case Found::StartTag:
      case Found::Cell:
        OpenHeadline(LinkForm::None, {}, best.pos + best.length);
        return true;
      case Found::WeatherCell:
        OpenWeatherCell(best.pos);
        return true;
      case Found::Item:
        OpenItem(best.pos + best.length, best.opener);
        return true;
      case Found::None:
        return false;
    }
  }
  return false;
}

// ---- Leaving SeekStart ---------------------------------------------------------

void PageScanner::OpenHeadline(LinkForm form, const std::string& value, size_t resume) {
  form_ = form;
  cell_ = table_.Open;
  address_.clear();
  if (form != LinkForm::None) {
    address_ = IsNameForm(form) ? ResolveAnchor(base_, value) : ResolveLink(base_, value);
    acceptShort_ = false;
  }
  rows_ = {carried_.empty() ? std::string() : carried_ + " ", std::string(), std::string()};
  carried_.clear();
  skip_ = false;
  state_ = ScanState::SkipStartTag;
  cur_ = resume;
}

void PageScanner::OpenWeatherCell(size_t at) {
  OpenHeadline(LinkForm::None, {}, at);
  acceptShort_ = true;
  WeatherPicture(at);
}

// The weather given by a picture: when the walk wants it, a cell whose tag
// at `at` is followed on its line by "img src" and alt=" takes the alt text
// (up to its closing quote: further attributes may follow) and is complete;
// the rest of the line is passed over.
bool PageScanner::WeatherPicture(size_t at) {
  if (!weatherWalk()->TakePictureText(*this)) return false;
  size_t img = line_.Find("img src", at);
  if (img == kNotFound) return false;
  size_t alt = line_.Find("alt=\"", img);
  if (alt == kNotFound) return false;
  size_t close = line_.Find("\"", alt + 5);
  const std::string& text = line_.Text();
  rows_ = {text.substr(alt + 5, (close == kNotFound ? text.size() : close) - alt - 5), {}, {}};
  Complete(line_.Size());
  return true;
}

void PageScanner::OpenItem(size_t resume, ItemOpener opener) {
  rows_ = {};
  address_.clear();
  item_ = {};
  item_.opener = opener;
  state_ = ScanState::InItem;
  cur_ = resume;
}

// Back to SeekStart without a headline.
void PageScanner::DropHeadline() {
  rows_ = {};
  address_.clear();
  form_ = LinkForm::None;
  cell_ = false;
  skip_ = false;
  state_ = ScanState::SeekStart;
}

}  // namespace lumetra
