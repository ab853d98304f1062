/*
 * Reads a cached page line by line and turns its text into headlines for one bar. CacheLines
 * yields lines of at most kMaxLineBytes; PageParser decodes each to Shift-JIS, resolves
 * references, limits it to the area between the definition's start and end markers and runs a
 * state machine on it: SeekStart finds the next headline start (link, start tag, table cell, feed
 * item or weather cell), ScanRows or ScanItem collect up to three rows, and Complete or EndItem
 * pass them to the table grid, the weather walk, or Emit and AddHeadline. Table state and the
 * short-cell flag of a bar live in static arrays and carry over between parses of that bar.
 * RunPluginLines takes a plugin's text as one headline per line instead.
 */
#include "extraction/page_parser.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/app_state.h"
#include "core/bar_table.h"
#include "definitions/colour_sets.h"
#include "extraction/addresses.h"
#include "extraction/extraction_hooks.h"
#include "extraction/markers.h"
#include "extraction/page_line.h"
#include "extraction/parse_definition.h"
#include "extraction/row_split.h"
#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "encodings/encodings.h"
#include "retrieval/headline_store.h"
#include "retrieval/http_check.h"

namespace lumetra {

// ---- Reading the page cache ------------------------------------------------

CacheLines::CacheLines(const std::string& path) : file_(std::fopen(path.c_str(), "rb")), buffer_(1 << 16) {}

CacheLines::~CacheLines() {
  if (file_) std::fclose(file_);
}

// Refills the buffer from its start; false at the file's end or when the file could not be opened.
bool CacheLines::Fill() {
  if (!file_) return false;
  pos_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  return end_ > 0;
}

// Returns the next line without its break; "\n", "\r" and "\r\n" all end a line, and skipLf_ joins
// a "\r\n" split across two fills. A line longer than kMaxLineBytes comes back in pieces of that
// size. False only when nothing at all was read, so a last line without a break is still returned.
bool CacheLines::Next(std::string& line) {
  line.clear();
  bool any = false;
  while (true) {
    // `any` lets a last line without a break be returned when the file ends.
    if (pos_ >= end_ && !Fill()) return any;
    if (skipLf_) {
      skipLf_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    any = true;
    const char* start = buffer_.data() + pos_;
    // room is never 0 here: the loop returns as soon as the line reaches kMaxLineBytes.
    const size_t room = kMaxLineBytes - line.size();
    const size_t available = std::min(end_ - pos_, room);
    const char* stop = nullptr;
    for (size_t i = 0; i < available; ++i) {
      if (start[i] == '\n' || start[i] == '\r') {
        stop = start + i;
        break;
      }
    }
    if (stop) {
      line.append(start, static_cast<size_t>(stop - start));
      pos_ += static_cast<size_t>(stop - start) + 1;
      if (*stop == '\r') skipLf_ = true;
      return true;
    }
    line.append(start, available);
    pos_ += available;
    // A line that filled its limit without a break continues as the next line.
    if (line.size() >= kMaxLineBytes) return true;
  }
}

// ---- Per-bar parse state ---------------------------------------------------

bool& barAcceptShort(int bar) {
  // Kept between parses of the same bar; an invalid bar number uses slot 0.
  static std::array<bool, kBarSlots> flags{};
  return flags[static_cast<size_t>(ValidBar(bar) ? bar : 0)];
}

TableState& barTable(int bar) {
  static std::array<TableState, kBarSlots> tables;
  return tables[static_cast<size_t>(ValidBar(bar) ? bar : 0)];
}

namespace {

using Clock = std::chrono::steady_clock;

// Looking for a start, inside the start tag, collecting row 1, skipping a tag before row 2 or row
// 3, collecting those, or inside a feed item.
enum class Scan { SeekStart, SkipStartTag, Row1, SkipToRow2, Row2, SkipToRow3, Row3, InItem };

// How the address of a headline was given; None for headlines opened by a
// start tag other than a link (their first inner link gives the address).
enum class Form { None, HrefDouble, HrefSingle, NameSingle, NameDouble, HrefBare, NameBare };

constexpr int kStartTagBr = 10;
constexpr int kEndTagTdOrBr = 5;

struct Attribute {
  std::string name;   // lower case
  std::string value;  // as written
  char quote = 0;     // '"', '\'' or 0
};

// `complete` is false when a quoted value had no closing quote on the line; callers then ignore
// the attributes.
struct Tag {
  size_t end = 0;  // the ">" (or the line's end)
  bool closed = false;
  bool complete = true;  // no quote left open at the line's end
  std::vector<Attribute> attributes;
};

bool Space(unsigned char c) { return c == ' ' || c == '\t'; }

// The attributes of the tag whose name ends at `from`.
Tag ParseTag(const PageLine& line, size_t from) {
  // Names and values are taken at positions of the lower copy, values copied from the original
  // text to keep their case; a name without "=" is kept with an empty value. Example: `
  // href='a.htm' target=x>` gives href a.htm with quote ', target x without quote, and end at ">".
  Tag tag;
  const std::string& lower = line.Lower();
  const std::string& text = line.Text();
  const size_t n = lower.size();
  size_t i = from;
  // Slashes are skipped like blanks, so a self-closing tag still ends at its ">".
  while (i < n) {
    while (i < n && (Space(lower[i]) || lower[i] == '/')) ++i;
    if (i >= n) break;
    if (lower[i] == '>') {
      tag.end = i;
      tag.closed = true;
      return tag;
    }
    const size_t nameStart = i;
    while (i < n && !Space(lower[i]) && lower[i] != '=' && lower[i] != '>') ++i;
    Attribute a;
    a.name = lower.substr(nameStart, i - nameStart);
    size_t j = i;
    while (j < n && Space(lower[j])) ++j;
    if (j < n && lower[j] == '=') {
      ++j;
      while (j < n && Space(lower[j])) ++j;
      if (j < n && (lower[j] == '"' || lower[j] == '\'')) {
        a.quote = lower[j];
        const size_t close = lower.find(a.quote, j + 1);
        if (close == std::string::npos) {
          tag.complete = false;
          break;
        }
        a.value = text.substr(j + 1, close - j - 1);
        i = close + 1;
      } else {
        const size_t valueStart = j;
        while (j < n && !Space(lower[j]) && lower[j] != '>') ++j;
        a.value = text.substr(valueStart, j - valueStart);
        i = j;
      }
    }
    tag.attributes.push_back(std::move(a));
  }
  // Without ">" on the line the tag runs to the line's end and is not closed.
  tag.end = n;
  return tag;
}

// The address form of an anchor, in order of preference.
Form ChooseForm(const Tag& tag, std::string* value) {
  // Quoted forms rank above bare ones and the first attribute of a kind wins; blank values are
  // passed over. Example: name="x" href=y gives NameDouble, since no quoted href is present.
  struct Want {
    const char* name;
    char quote;
    Form form;
  };
  static constexpr Want kOrder[] = {{"href", '"', Form::HrefDouble}, {"href", '\'', Form::HrefSingle},
                                    {"name", '\'', Form::NameSingle}, {"name", '"', Form::NameDouble},
                                    {"href", 0, Form::HrefBare},      {"name", 0, Form::NameBare}};
  for (const Want& w : kOrder)
    for (const Attribute& a : tag.attributes)
      if (a.name == w.name && a.quote == w.quote && !Trimmed(a.value).empty()) {
        *value = std::string(Trimmed(a.value));
        return w.form;
      }
  return Form::None;
}

bool IsName(Form f) { return f == Form::NameSingle || f == Form::NameDouble || f == Form::NameBare; }

// A tag name ends here: blank, ">", "/" or the line's end.
bool TagNameEnds(const PageLine& line, size_t pos) {
  if (pos >= line.Size()) return true;
  const unsigned char c = line.Byte(pos);
  return Space(c) || c == '>' || c == '/';
}

// Splits a comma list into trimmed lower-case tags, skipping empty ones. With dropClosing a last
// ">" is removed, so "<p>, <li>" gives "<p" and "<li", which FindTagStart then also finds in "<p
// class=x>".
std::vector<std::string> Alternatives(const std::string& tags, bool dropClosing) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= tags.size()) {
    size_t comma = tags.find(',', start);
    std::string t(Trimmed(std::string_view(tags).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (dropClosing && !t.empty() && t.back() == '>') t.pop_back();
    if (!t.empty()) out.push_back(platform::SjisAsciiLower(t));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// How the bar lays out the rows of this definition's headlines.
RowSplitOptions SplitOptionsFor(const ParseRun& run) {
  // An end tag code of 0 or out of range means the link ends the headline; a colour set outside
  // the list gives skin layout 0; a negative definition index marks an announcement.
  RowSplitOptions o;
  const NewsDefinition& d = run.definition;
  const BarSlot& slot = bars()[static_cast<size_t>(ValidBar(run.bar) ? run.bar : 0)];
  o.endTagIsLink = d.EndTag == 0 || d.EndTag >= kEndTagCount;
  o.endTagIsRow = d.EndTag == 1;
  o.lineMode = slot.LineMode;
  const int colourSet = slot.ColourSet;
  o.skinLayout = (colourSet >= 0 && colourSet < ColourList().Count) ? ColourList().Item(colourSet).SkinLayout : 0;
  o.announcement = run.index < 0;
  o.characterMode = barHeadlines(run.bar).CharacterMode;
  return o;
}

// One parse of one page for one bar; as a WeatherParse it lets the weather walk read the bar and
// definition, change the area state, complete a cell and emit headlines while lines are read.
class PageParser final : public WeatherParse {
 public:
  PageParser(const ParseRun& run, ParseOutcome& out)
      : run_(run),
        def_(run.definition),
        out_(out),
        bar_(barHeadlines(run.bar)),
        table_(barTable(run.bar)),
        acceptShort_(barAcceptShort(run.bar)) {
    url_ = std::string(Trimmed(FieldText(def_.Url)));
    rss_ = def_.Rss != 0;
    board_ = def_.BoardMode != 0;
    // Weather handling applies only to numbered definitions; an announcement of the weather
    // category is parsed like other pages.
    weather_ = def_.Category == kCategoryWeather && run.index >= 0;
    sponsored_ = def_.Sponsor != 0;
    tableMode_ = def_.TableMode;
    oricon_ = url_.find("oricon") != std::string::npos;
    // HTML comments are tracked only on ordinary pages; feeds and weather pages scan through them.
    commentsOn_ = !weather_ && !rss_;
    defaultStart_ = def_.StartTag == 0 || def_.StartTag >= kStartTagCount;
    startAlternatives_ = Alternatives(StartTagText(def_.StartTag), true);
    endAlternatives_ = Alternatives(EndTagText(def_.EndTag), false);
    // An area start given by the run replaces the definition's start marker.
    startMarker_ = Marker::Parse(run.areaStart ? *run.areaStart : FieldText(def_.StartMarker));
    endMarker_ = Marker::Parse(FieldText(def_.EndMarker));
    base_ = MakePageBase(url_);
    // Without a start marker a non-weather page is inside the area from its first line.
    area_ = (!weather_ && startMarker_.Empty()) ? 2 : 0;
    if (area_ == 2) markerRun_.areaEntered = true;

    split_ = SplitOptionsFor(run);

    // The bar's table state and short flag are shared with earlier parses of the bar, so each
    // parse resets them.
    table_.Depth = 0;
    table_.Open = false;
    acceptShort_ = false;
    today_ = TodayDayNumber();
    lastYield_ = Clock::now();
  }

  void Run(CacheLines& lines) {
    // Finish is called only when the parse was not aborted and not run in the background; a stop
    // by the step limit or EndParse still finishes.
    if (weather_ && weatherWalk()) weatherWalk()->Begin(*this);
    std::string raw;
    while (!stop_ && lines.Next(raw)) {
      // Step runs before each line, so line reads count against the budget and can yield.
      if (!Step()) break;
      ++out_.linesRead;
      ProcessLine(raw);
    }
    if (weather_ && weatherWalk() && !out_.stopped && !run_.background) weatherWalk()->Finish(*this);
  }

  // ---- WeatherParse ----
  int Bar() const override { return run_.bar; }
  int Definition() const override { return run_.index; }
  bool Background() const override { return run_.background; }
  int AreaState() const override { return area_; }
  void SetAreaState(int state) override {
    // A change to state 10 first completes a headline still being collected.
    if (state == 10 && state_ != Scan::SeekStart && state_ != Scan::InItem) CompleteCell();
    area_ = state;
  }
  void SetAcceptShort(bool on) override { acceptShort_ = on; }
  void CompleteCell() override {
    if (state_ != Scan::SeekStart && state_ != Scan::InItem) Complete(cur_);
  }
  // Goes straight to Add with the page's own address, bypassing Emit's carry of short headlines.
  void EmitHeadline(const std::string& text) override { Add({text, "", ""}, url_); }
  void AddHistoryLine(const std::string& text, const std::string& address, bool keyword) override {
    if (!run_.background && run_.index >= 0) out_.historyLines.push_back(HistoryLine(today_, {}, keyword, text, address));
  }
  std::string BaseAddress() const override { return base_.page; }
  void EndParse() override { stop_ = true; }

 private:
  // ---- Steps and yielding ----

  bool Step() {
    // Once fewer than kStepReserve steps remain, each step counts 2, so the limit comes sooner;
    // passing kMaxParseSteps stops the parse.
    steps_ += (kMaxParseSteps - steps_ < kStepReserve) ? 2 : 1;
    if (steps_ > kMaxParseSteps) stop_ = true;
    // Text from consecutive lines of the ranking site stays apart.
    if (oricon_ && Collecting() && !rows_[0].empty()) rows_[0] += ' ';
    // At most once per YieldIntervalMs the bar's Yield callback runs; a false return aborts.
    if (Clock::now() - lastYield_ >= std::chrono::milliseconds(bar_.YieldIntervalMs)) {
      if (bar_.Yield && !bar_.Yield()) Abort();
      lastYield_ = Clock::now();
    }
    // Quitting or closing the bar aborts, which also marks the outcome as stopped.
    if (app().QuitAllowed || bar_.Closing) Abort();
    return !stop_;
  }

  void Abort() {
    stop_ = true;
    out_.stopped = true;
  }

  bool Collecting() const { return state_ != Scan::SeekStart && state_ != Scan::InItem; }

  // ---- One line ----

  void ProcessLine(std::string& raw) {
    // A UTF-16 page split at its line-feed bytes leaves the high byte of the
    // line feed at the start of the next line.
    if (def_.Encoding == kEncodingUtf16Le && !raw.empty() && raw[0] == '\0') raw.erase(0, 1);
    // The line is trimmed after decoding and its references resolved before any search; all later
    // positions refer to this processed text.
    std::string text(Trimmed(DecodeToSjis(raw, def_.Encoding)));
    std::string lower = platform::SjisAsciiLower(text);
    ReplaceReferences(text, lower);
    line_.Assign(std::move(text));
    cur_ = 0;
    lineResume_ = 0;
    // An empty line leaves a headline in progress open.
    if (line_.Size() == 0) return;
    NoteRedirect();

    // The walk sees the line first; the line is scanned only while the walk keeps the area state
    // at 2.
    if (weather_) {
      if (!weatherWalk()) return;
      weatherWalk()->Line(*this, line_.Lower());
      if (area_ != 2 || stop_) return;
      ScanLine();
      return;
    }

    // A line that is one comment drops the headline being collected.
    if (commentsOn_ && line_.At(0, "<!--") && line_.Size() >= 7 && line_.Find("-->", 4) == line_.Size() - 3) {
      // Only a line starting with "<!--" whose first "-->" after it ends the line gets here: "<!--
      // a -->" does, "<!-- a --> b" does not. Carried text is dropped too.
      DropHeadline();
      carried_.clear();
      return;
    }

    size_t from = 0, end = line_.Size(), endSearch = 0;
    bool areaEnds = false;
    // 999: an end marker closed the area on an earlier line.
    if (area_ == 999) {
      // Without a start marker nothing can open the area again.
      if (startMarker_.Empty()) {
        stop_ = true;
        return;
      }
      // With a start marker the area is looked for again from this line on.
      area_ = 0;
    }
    if (area_ == 0) {
      MarkerMatch m = MatchMarker(0, startMarker_, line_, 0, markerRun_);
      if (!m.position) return;
      area_ = 2;
      markerRun_.areaEntered = true;
      // The area begins at the marker, also on a page written as one line.
      from = m.position - 1;
      // The end marker is searched only after the start marker, so a text shared by both cannot
      // end the area at its own start.
      endSearch = from + m.length;
    }
    if (!endMarker_.Empty()) {
      MarkerMatch m = MatchMarker(1, endMarker_, line_, endSearch, markerRun_);
      if (m.position) {
        end = m.position - 1;
        areaEnds = true;
      }
    }
    // Positions from both matches refer to the uncut line; e.g. a start at 10 and an end at 30
    // keep bytes 10 to 29.
    if (from > 0 || end < line_.Size()) line_.Keep(from, end);
    ScanLine();
    // The end marker's line is scanned up to the marker before the area closes.
    if (areaEnds) {
      area_ = 999;
      // A headline is not continued in the next area.
      if (state_ != Scan::SeekStart) DropHeadline();
    }
  }

  // Records the quoted text after a script location or a refresh meta tag; the quote is searched
  // from 20 or 25 bytes on, the lengths of the two texts searched for. A later redirect on the
  // page replaces an earlier one.
  void NoteRedirect() {
    size_t at = line_.Find("window.location.href", 0);
    if (at == kNotFound) at = line_.Find("meta http-equiv=\"refresh\"", 0);
    if (at == kNotFound) return;
    const std::string& text = line_.Text();
    size_t q = text.find_first_of("\"'", at + (line_.At(at, "window") ? 20 : 25));
    if (q == std::string::npos) return;
    size_t close = text.find(text[q], q + 1);
    if (close == std::string::npos) return;
    out_.redirect = text.substr(q + 1, close - q - 1);
  }

  // A headline may stay open at the line's end; its state carries into the next line.
  void ScanLine() {
    TakeBase();
    while (!stop_ && cur_ < line_.Size()) {
      if (state_ == Scan::SeekStart) {
        if (!SeekStart()) return;
      } else if (state_ == Scan::InItem) {
        ScanItem();
      } else {
        ScanRows();
      }
    }
  }

  // Only the first "<base" of a line is looked at; its href, resolved against the current base,
  // becomes the base for all later links.
  void TakeBase() {
    size_t at = line_.Find("<base", 0);
    if (at == kNotFound || !TagNameEnds(line_, at + 5)) return;
    Tag tag = ParseTag(line_, at + 5);
    for (const Attribute& a : tag.attributes)
      if (a.name == "href" && !Trimmed(a.value).empty()) base_ = MakePageBase(ResolveLink(base_, a.value));
  }

  // ---- Looking for the next headline ----

  enum Found { kNone, kComment, kTableOpen, kTableClose, kLink, kStartTag, kCell, kRowEnd, kItem, kSkip, kWeatherCell };

  // The earliest start found so far; pos kNotFound means none, and for a link resume is the end of
  // its tag.
  struct Candidate {
    size_t pos = kNotFound;
    Found what = kNone;
    size_t length = 0;
    Form form = Form::None;
    std::string value;
    size_t resume = 0;
  };

  static Candidate Hit(size_t pos, Found what, size_t length) {
    Candidate c;
    c.pos = pos;
    c.what = what;
    c.length = length;
    return c;
  }

  static void Consider(Candidate& best, const Candidate& c) {
    // Only a strictly earlier position wins, so on a tie the candidate considered first is kept.
    if (c.pos != kNotFound && c.pos < best.pos) best = c;
  }

  // The next anchor from `from` that carries an address or a name.
  Candidate FindLink(size_t from) const {
    // An anchor needs a blank after "<a", which passes over "<abbr", and an address or name
    // attribute. A tag cut by the line's end inside a quote ends the search for this line.
    while (true) {
      size_t at = line_.Find("<a", from);
      if (at == kNotFound) return {};
      if (at + 2 >= line_.Size() || !Space(line_.Byte(at + 2))) {
        from = at + 2;
        continue;
      }
      Tag tag = ParseTag(line_, at + 2);
      Candidate c;
      if (tag.complete) c.form = ChooseForm(tag, &c.value);
      if (c.form != Form::None) {
        c.pos = at;
        c.what = kLink;
        c.resume = tag.end;
        return c;
      }
      // Nothing inside this tag can start a headline.
      if (!tag.complete) return {};
      from = std::max(tag.end, at + 2);
    }
  }

  // The tag text counts only where its name ends, so "<td" is not found in "<tdx".
  size_t FindTagStart(std::string_view tag, size_t from) const {
    while (true) {
      size_t at = line_.Find(tag, from);
      if (at == kNotFound || TagNameEnds(line_, at + tag.size())) return at;
      from = at + 1;
    }
  }

  // False when the rest of the line holds no more headline starts.
  bool SeekStart() {
    // Each pass takes the earliest start that applies to this kind of page; comments, tables, row
    // ends and skipped tokens are passed and the loop goes on, while a headline start changes the
    // state and returns true.
    const size_t n = line_.Size();
    while (cur_ < n && !stop_) {
      // Inside a comment only its end is looked for; a comment open at the line's end stays open
      // into the next line.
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
      Candidate best;
      if (commentsOn_) Consider(best, Hit(line_.Find("<!--", cur_), kComment, 4));
      if (tableMode_ != 0) {
        Consider(best, Hit(FindTagStart("<table", cur_), kTableOpen, 6));
        Consider(best, Hit(line_.Find("/table>", cur_), kTableClose, 7));
      }
      if (weather_) {
        // A weather cell opens at the first "<" or ">" from cur_; the ">" search starts at 1 or
        // later, so a ">" in the line's first byte is not taken.
        const size_t lt = line_.Find("<", cur_);
        const size_t gt = line_.Find(">", std::max<size_t>(cur_, 1));
        Consider(best, Hit(std::min(lt, gt), kWeatherCell, 0));
      } else if (table_.Open) {
        Consider(best, FindLink(cur_));
        Consider(best, Hit(FindTagStart("<td", cur_), kCell, 3));
        Consider(best, Hit(line_.Find("/tr>", cur_), kRowEnd, 4));
      } else if (rss_) {
        Consider(best, Hit(FindTagStart("<item", cur_), kItem, 5));
        Consider(best, Hit(FindTagStart("<rdf:description", cur_), kItem, 16));
        Consider(best, Hit(line_.Find("xmlns:pheedo=", cur_), kSkip, 13));
        // A feed whose definition names its own start tag looks for that too.
        if (!defaultStart_) FindStartTags(best);
      } else if (defaultStart_) {
        Consider(best, FindLink(cur_));
      } else {
        FindStartTags(best);
      }
      if (best.pos == kNotFound) {
        cur_ = n;
        return false;
      }
      switch (best.what) {
        case kComment:
          comment_ = true;
          cur_ = best.pos + 4;
          break;
        case kSkip:
          cur_ = best.pos + best.length;
          break;
        case kTableOpen:
          cur_ = best.pos + best.length;
          // Opening and closing a table each cost a step; a stop ends the scan.
          TableOpens();
          if (!Step()) return false;
          break;
        case kTableClose:
          cur_ = best.pos + best.length;
          TableCloses();
          if (!Step()) return false;
          break;
        case kRowEnd:
          // Rows are counted so that StoreCell counts columns in the first row only.
          ++table_.Rows;
          cur_ = best.pos + best.length;
          break;
        case kLink:
          OpenHeadline(best.form, best.value, best.resume);
          return true;
        case kStartTag:
        case kCell:
          OpenHeadline(Form::None, {}, best.pos + best.length);
          return true;
        case kWeatherCell:
          OpenWeatherCell(best.pos);
          return true;
        case kItem:
          OpenItem(best.pos + best.length);
          return true;
        case kNone:
          return false;
      }
    }
    return false;
  }

  void FindStartTags(Candidate& best) const {
    for (const std::string& tag : startAlternatives_) Consider(best, Hit(FindTagStart(tag, cur_), kStartTag, tag.size()));
  }

  // A link's address is resolved at once, a name attribute as an anchor of the page. Text carried
  // from a too-short headline opens row 1, followed by a blank. cell_ records whether a table is
  // open, which decides in Complete whether the headline is stored as a cell.
  void OpenHeadline(Form form, const std::string& value, size_t resume) {
    form_ = form;
    cell_ = table_.Open;
    address_.clear();
    if (form != Form::None) {
      address_ = IsName(form) ? ResolveAnchor(base_, value) : ResolveLink(base_, value);
      // A link headline turns short acceptance off again.
      acceptShort_ = false;
    }
    rows_ = {carried_.empty() ? std::string() : carried_ + " ", std::string(), std::string()};
    carried_.clear();
    skip_ = false;
    state_ = Scan::SkipStartTag;
    cur_ = resume;
  }

  // Weather cells accept short text. When the walk takes picture texts, the alt text of the first
  // picture after the cell start, e.g. "sunny" from `<img src="x.gif" alt="sunny">`, becomes the
  // cell at once and the rest of the line is passed.
  void OpenWeatherCell(size_t at) {
    OpenHeadline(Form::None, {}, at);
    acceptShort_ = true;
    WeatherWalk* walk = weatherWalk();
    if (!walk || !walk->TakePictureText()) return;
    // The weather given by a picture: its alt text.
    size_t img = line_.Find("img src", at);
    if (img == kNotFound) return;
    size_t alt = line_.Find("alt=\"", img);
    if (alt == kNotFound) return;
    size_t close = line_.Find("\">", alt + 5);
    const std::string& text = line_.Text();
    rows_ = {text.substr(alt + 5, (close == kNotFound ? text.size() : close) - alt - 5), {}, {}};
    Complete(line_.Size());
  }

  // fieldsComplete_ is set once the description has been read.
  void OpenItem(size_t resume) {
    rows_ = {};
    address_.clear();
    fieldsComplete_ = false;
    state_ = Scan::InItem;
    cur_ = resume;
  }

  // Returns to seeking without emitting; carried_ and the pending address are kept.
  void DropHeadline() {
    rows_ = {};
    address_.clear();
    form_ = Form::None;
    cell_ = false;
    skip_ = false;
    state_ = Scan::SeekStart;
  }

  // ---- Tables ----

  void TableOpens() {
    // Only the outermost table resets the grid and counts; nested tables just deepen the count.
    ++table_.Depth;
    if (table_.Depth <= 1) {
      table_.Open = true;
      table_.Columns = 0;
      table_.Rows = 0;
      table_.Cells.Count = 0;
      table_.Cells.HighWater = 1;
      acceptShort_ = false;
    }
  }

  // True when the outermost table closed.
  bool TableCloses() {
    // When the outermost table closes in table mode 1 or 2, the stored cells go through
    // EmitTableGrid with the definition's X or Y cell count, and each cell text that RowSplit
    // accepts without short text is added.
    if (table_.Depth > 0) --table_.Depth;
    // A stray closing tag does not emit the last table again.
    if (table_.Depth >= 1 || !table_.Open) return false;
    table_.Open = false;
    acceptShort_ = false;
    if (tableMode_ == 1 || tableMode_ == 2) {
      const int count = tableMode_ == 1 ? def_.TableCellsX : def_.TableCellsY;
      EmitTableGrid(table_, tableMode_, count, [this](const std::string& text, const std::string& address) {
        HeadlineRows rows{text, {}, {}};
        RowSplitOptions o = split_;
        o.acceptShort = false;
        if (RowSplit(rows, o)) Add(rows, address);
      });
    }
    return true;
  }

  // An unwanted cell is stored empty, so the grid keeps its place. Text and address are cut by
  // SjisCut to kCellTextLimit.
  void StoreCell(const HeadlineRows& rows, const std::string& address) {
    std::string text = rows[0] + rows[1] + rows[2];
    std::string link = address;
    if (Unwanted(rows, address)) text.clear(), link.clear();
    // Rows grows at each row end, so only cells of the first row count as columns.
    if (table_.Rows == 0) ++table_.Columns;
    TableCell& cell = table_.Cells.Item(table_.Cells.Count);
    cell.Text = SjisCut(text, kCellTextLimit);
    cell.Address = SjisCut(link, kCellTextLimit);
    ++table_.Cells.Count;
    ++table_.Cells.HighWater;
  }

  // ---- Inside a headline ----

  struct EndMatch {
    // With newLink the length is 0: the headline ends before the link, which is scanned again.
    size_t length = 0;
    bool newLink = false;
    bool rowEnd = false;  // a table row ended inside a cell
  };

  // A cell ends only at "</td>" or "</tr>"; a feed also at its item or description end. A weather
  // definition with end code kEndTagTdOrBr may be limited to "</td>" by its walk; otherwise any
  // end alternative of the definition ends the headline.
  EndMatch EndTagAt(size_t p) const {
    if (cell_) {
      if (size_t n = line_.TagAt(p, "</td>")) return {n};
      if (size_t n = line_.TagAt(p, "</tr>")) return {n, false, true};
      return {};
    }
    if (rss_) {
      for (const char* t : {"/rdf:", "</item>", "</description>"})
        if (size_t n = line_.TagAt(p, t)) return {n};
    }
    if (weather_ && def_.EndTag == kEndTagTdOrBr && weatherWalk() && weatherWalk()->TdOnly()) {
      if (size_t n = line_.TagAt(p, "</td>")) return {n};
    } else {
      for (const std::string& t : endAlternatives_)
        if (size_t n = line_.TagAt(p, t)) return {n};
    }
    // A new link ends a link headline.
    if (!weather_ && form_ != Form::None && line_.At(p, " href") && p + 5 < line_.Size() &&
        (line_.Byte(p + 5) == '=' || line_.Byte(p + 5) == ' '))
      return {0, true};
    return {};
  }

  // Returns the length to pass, 0 when none: in row 1 table cell tags end short text, in the start
  // tag div tags do; e.g. "</td class=x" gives 5 through TagAt and "</tdx" gives 4.
  size_t ShortTagAt(size_t p, bool rowState) const {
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
  size_t TagStartBefore(size_t p) const {
    // Walks back to the nearest "<", but not past a ">" or the point where scanning last resumed
    // on this line; without one, p itself. Example: with p at the blank before href in `<a
    // href=x>`, the "<" is returned.
    for (size_t i = p; i > lineResume_;) {
      --i;
      const unsigned char c = line_.Byte(i);
      if (c == '<') return i;
      if (c == '>') break;
    }
    return p;
  }

  // Bytes past kMaxRowBytes are dropped.
  void Append(int row) {
    std::string& r = rows_[static_cast<size_t>(row)];
    if (r.size() < kMaxRowBytes) r += line_.Text()[cur_];
  }

  void ScanRows() {
    // Plain bytes go straight into the row of the current state; only "<", ">", "-", blank and "/"
    // go to SpecialAt, and control bytes below 32 are dropped.
    const size_t n = line_.Size();
    // On the ranking site a ranking picture right after the start tag replaces the headline's
    // text.
    if (state_ == Scan::SkipStartTag && oricon_ && RankingPicture()) return;
    while (cur_ < n && !stop_) {
      const size_t p = cur_;
      const unsigned char c = line_.Byte(p);
      const bool special = c == '<' || c == '>' || c == '-' || c == ' ' || c == '/';
      if (!special) {
        // Row 1 text is not taken while skip_ marks an open span or font tag.
        if (c >= 32 && !comment_) {
          if (state_ == Scan::Row1 && !skip_) Append(0);
          else if (state_ == Scan::Row2) Append(1);
          else if (state_ == Scan::Row3) Append(2);
        }
        ++cur_;
        continue;
      }
      if (SpecialAt(p)) return;
    }
  }

  // One position that may hold a tag; true when the headline ended or the
  // scan moved elsewhere.
  bool SpecialAt(size_t p) {
    const unsigned char c = line_.Byte(p);
    // Table tags count only outside comments.
    const bool tableTags = tableMode_ != 0 && !(commentsOn_ && comment_);
    if (tableTags && c == '<') {
      if (line_.At(p, "<table") && TagNameEnds(line_, p + 6)) {
        // The table tag with its attributes is no text of the cell.
        const size_t gt = line_.Find(">", p + 6);
        // A table tag without ">" on the line uses up the line.
        cur_ = gt == kNotFound ? line_.Size() : gt + 1;
        TableOpens();
        Step();
        return false;
      }
      if (size_t len = line_.TagAt(p, "</table>")) {
        cur_ = p + len;
        // A headline open when the outermost table closes is dropped; one in a nested table goes
        // on.
        if (TableCloses()) DropHeadline();
        Step();
        return true;
      }
    }
    const bool rowState = state_ == Scan::Row1;
    const bool tagState = state_ == Scan::SkipStartTag;
    // Once row 1 has text, short headlines end at the first tag ShortTagAt knows, in row 1 or in
    // the start tag.
    if (acceptShort_ && !rows_[0].empty() && (rowState || tagState) && c == '<') {
      if (size_t len = ShortTagAt(p, rowState)) {
        // A closing tag is passed; an opening one starts the next cell.
        Complete(line_.At(p, "</") ? p + len : p);
        return true;
      }
    }
    // The end tag, except in a link's own start tag.
    const bool linkTag = tagState && form_ != Form::None && !cell_;
    if (!linkTag) {
      EndMatch m = EndTagAt(p);
      // A row end inside a cell drops the cell and counts the row.
      if (m.rowEnd) {
        ++table_.Rows;
        cur_ = p + m.length;
        DropHeadline();
        Step();
        return true;
      }
      if (m.newLink) {
        // Scanning resumes at the "<" of the tag that holds the new link, so SeekStart opens that
        // link next.
        Complete(TagStartBefore(p));
        return true;
      }
      if (m.length) {
        Complete(p + m.length);
        return true;
      }
    } else if (size_t len = line_.TagAt(p, "</a>")) {
      Complete(p + len);  // an anchor without text
      return true;
    }

    if (commentsOn_) {
      if (line_.At(p, "<!--")) {
        comment_ = true;
        cur_ = p + 4;
        return false;
      }
      if (line_.At(p, "-->")) {
        comment_ = false;
        cur_ = p + 3;
        return false;
      }
    }

    switch (state_) {
      case Scan::SkipStartTag:
        // The start tag ends at its ">"; what follows is row 1.
        if (c == '>') {
          state_ = Scan::Row1;
          cur_ = p + 1;
          return false;
        }
        // A blank in the start tag of a headline without an address may begin the href of an inner
        // link.
        if (c == ' ' && form_ == Form::None && address_.empty() && TakeInnerLink(p)) return false;
        break;
      case Scan::SkipToRow2:
      case Scan::SkipToRow3:
        if (c == '>') {
          state_ = state_ == Scan::SkipToRow2 ? Scan::Row2 : Scan::Row3;
          cur_ = p + 1;
          return false;
        }
        break;
      case Scan::Row1:
        if (c == '<') {
          if (cell_ && line_.At(p, "<a") && p + 2 < line_.Size() && Space(line_.Byte(p + 2))) {
            // A link restarts the cell.
            DropHeadline();
            cur_ = p;
            return true;
          }
          // Inline tags are passed and row 1 goes on; a span or font start with attributes sets
          // skip_ until its ">".
          for (const char* t : {"<b>", "</b>", "</a>", "<br>", "</span>", "</font>"}) {
            if (line_.At(p, t)) {
              cur_ = p + std::char_traits<char>::length(t);
              return false;
            }
          }
          if (line_.At(p, "<spa") || line_.At(p, "<fon")) {
            skip_ = true;
            cur_ = p + 4;
            return false;
          }
          // Any other tag ends row 1. With short acceptance the headline is complete. Otherwise a
          // link headline with text goes on to row 2; an empty row, a non-link headline or one in
          // a table goes back to the tag state, so row 1 continues after the tag.
          TrimInPlace(rows_[0]);
          if (acceptShort_ && !rows_[0].empty()) {
            Complete(p);
            return true;
          }
          state_ = (rows_[0].empty() || form_ == Form::None || table_.Open) ? Scan::SkipStartTag : Scan::SkipToRow2;
          cur_ = p + 1;
          return false;
        }
        if (c == '>' && skip_) {
          skip_ = false;
          cur_ = p + 1;
          return false;
        }
        if (!comment_ && !skip_) Append(0);
        break;
      case Scan::Row2:
      case Scan::Row3:
        if (c == '<') {
          if (line_.At(p, "<b>") || line_.At(p, "</b>")) {
            cur_ = p + (line_.At(p, "<b>") ? 3 : 4);
            return false;
          }
          // An empty row 2 waits for the next tag; one with text moves on to row 3, which keeps
          // collecting after each tag.
          if (state_ == Scan::Row2) {
            TrimInPlace(rows_[1]);
            state_ = rows_[1].empty() ? Scan::SkipToRow2 : Scan::SkipToRow3;
          } else {
            state_ = Scan::SkipToRow3;
          }
          cur_ = p + 1;
          return false;
        }
        if (!comment_) Append(state_ == Scan::Row2 ? 1 : 2);
        break;
      default:
        break;
    }
    cur_ = p + 1;
    return false;
  }

  // Inside a tag of a headline opened by another start tag: its first link
  // gives the headline its address.
  bool TakeInnerLink(size_t p) {
    // Only an href written with "=" counts; a name attribute or a tag cut by the line's end is
    // ignored. Scanning resumes at the tag's ">", which the tag state then reads as the start
    // tag's end.
    if (!line_.At(p, " href")) return false;
    size_t j = p + 5;
    while (j < line_.Size() && Space(line_.Byte(j))) ++j;
    if (j >= line_.Size() || line_.Byte(j) != '=') return false;
    Tag tag = ParseTag(line_, p);
    std::string value;
    Form f = tag.complete ? ChooseForm(tag, &value) : Form::None;
    if (f == Form::None || IsName(f)) return false;
    address_ = ResolveLink(base_, value);
    cur_ = tag.end;
    return true;
  }

  // The ranking site marks its places with pictures "icon_ranking...N.gif".
  bool RankingPicture() {
    // Takes the last digits before ".gif" in a picture name holding "icon_ranking":
    // "icon_ranking_03.gif" gives "No.03". Without digits the rest of the line is passed; either
    // way the line's remaining text is not collected.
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

  // ---- Feed items ----

  void ScanItem() {
    // Reads an item up to "/rdf:" or "/item>": elements fill fields from their text, attributes
    // from their quoted values, other bytes are passed.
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
      // Attribute tokens begin with "r", "d" or a blank and are tried only at character starts, so
      // a second byte of the same value cannot begin one.
      if ((c == 'r' || c == 'd' || c == ' ') && line_.CharStart(p) && ItemAttributeAt(p)) continue;
      cur_ = p + 1;
    }
  }

  // Which field a token fills: 0, 1, 2 rows 1-3; 3 the address.
  void Fill(int field, const std::string& value, bool completes) {
    // Once the description has completed the fields, later rows are ignored and an address is
    // taken only when none is known; before that a later address replaces an earlier one.
    std::string v(Trimmed(value));
    if (field == 3) {
      if (!v.empty() && (address_.empty() || !fieldsComplete_)) address_ = ResolveLink(base_, v);
      return;
    }
    if (fieldsComplete_) return;
    rows_[static_cast<size_t>(field)] = SjisCut(v, kMaxRowBytes);
    if (completes) fieldsComplete_ = true;
  }

  bool ItemElementAt(size_t p) {
    struct Element {
      const char* token;
      int field;
      bool completes;
    };
    static constexpr Element kElements[] = {{"<link>", 3, false},  {"<identifier>", 3, false}, {"<title>", 2, false},
                                            {"<subject>", 1, false}, {"<description>", 0, true}};
    // Example: "<title>News</title>" fills row 3 with "News" and leaves cur_ at "</title>". A
    // CDATA value runs to "]]>", a self-closed element is passed, and a start tag cut by the
    // line's end uses up the line.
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

  bool ItemAttributeAt(size_t p) {
    struct Attr {
      const char* token;
      int field;
    };
    static constexpr Attr kAttributes[] = {{"rdf:about", 3}, {"dc:identifier", 3}, {"dc:title", 2},
                                           {"dc:subject", 1}, {"dc:description", 0}, {" href", 3}};
    // A quoted value is required; without one, or without its closing quote, the byte is passed as
    // plain text.
    for (const Attr& a : kAttributes) {
      if (!line_.At(p, a.token)) continue;
      size_t j = p + std::char_traits<char>::length(a.token);
      while (j < line_.Size() && Space(line_.Byte(j))) ++j;
      if (j >= line_.Size() || line_.Byte(j) != '=') return false;
      ++j;
      while (j < line_.Size() && Space(line_.Byte(j))) ++j;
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

  void EndItem() {
    // The title (row 3) goes in front of the description: title "A" and description "B" give row 1
    // "A B"; a title equal to the description is dropped.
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
    // The item's text is resolved again, since a feed may escape its references twice.
    if (rows[0].find('&') != std::string::npos) rows[0] = ReplaceNamedReferencesAgain(rows[0]);
    rows[0] = ReplaceAll(ReplaceAll(rows[0], "%2f", "/"), "%20", " ");
    TrimInPlace(rows[0]);
    // Text carried from a too-short headline goes in front.
    if (!carried_.empty()) {
      rows[0] = carried_ + " " + rows[0];
      carried_.clear();
    }
    Emit(rows, address);
    Step();
  }

  // ---- Emission ----

  void Complete(size_t resume) {
    // The headline is copied and cleared before it is handed on, so a walk or Emit that completes
    // cells finds the machine at rest; `resume` also becomes the point TagStartBefore does not go
    // back past. Rows are trimmed, then stored as a cell, passed to the weather walk when RowSplit
    // accepts them with short text allowed, or emitted.
    HeadlineRows rows = rows_;
    std::string address = address_;
    const bool cell = cell_;
    DropHeadline();
    cur_ = resume;
    lineResume_ = resume;
    for (std::string& r : rows) TrimInPlace(r);
    if (cell) {
      StoreCell(rows, address);
    } else if (weather_) {
      RowSplitOptions o = split_;
      o.acceptShort = true;
      if (RowSplit(rows, o) && weatherWalk()) weatherWalk()->Cell(*this, rows);
    } else {
      Emit(rows, address);
    }
    Step();
  }

  // Mail links are dropped for every start tag; definitions with start tag code kStartTagBr also
  // drop rows holding the fixed text.
  bool Unwanted(const HeadlineRows& rows, const std::string& address) const {
    for (const std::string& r : rows)
      if (SjisContainsNoCase(r, "mailto:")) return true;
    if (SjisContainsNoCase(address, "mailto:")) return true;
    if (def_.StartTag == kStartTagBr) {
      static const std::string bookmark = SJ("ブックマーク");
      for (const std::string& r : rows)
        if (r.find(bookmark) != std::string::npos) return true;
    }
    return false;
  }

  void Emit(HeadlineRows rows, std::string address) {
    // A feed's row 2 equal to its address is cleared. RowSplit decides on a copy, so carried text
    // keeps the rows as read.
    if (Unwanted(rows, address)) return;
    if (rss_ && rows[1] == address) rows[1].clear();
    ReplacePartnerHost(address);

    HeadlineRows shown = rows;
    RowSplitOptions o = split_;
    o.acceptShort = acceptShort_;
    if (!RowSplit(shown, o)) {
      // Too short: remembered, and carried into the next headline.
      pendingAddress_ = address;
      carried_ = std::string(Trimmed(rows[0] + rows[1] + rows[2]));
      hasPending_ = true;
      return;
    }
    // The next accepted headline takes the remembered address when it has none, except on weather
    // and board pages; on board pages it takes it when its own address holds "#".
    if (hasPending_) {
      if (!weather_ && !board_ && address.empty()) address = pendingAddress_;
      if (board_ && address.find('#') != std::string::npos) address = pendingAddress_;
      hasPending_ = false;
      pendingAddress_.clear();
    }
    Add(shown, address);
  }

  void ReplacePartnerHost(std::string& address) const {
    const std::string& host = SponsorPartnerHost();
    if (!sponsored_ || host.empty() || url_.find(kSponsorPartnerDomain) == std::string::npos) return;
    size_t at = address.find("http://");
    if (at == std::string::npos) return;
    size_t hostStart = at + 7;
    size_t hostEnd = address.find('/', hostStart);
    address.replace(hostStart, (hostEnd == std::string::npos ? address.size() : hostEnd) - hostStart, host);
  }

  void Add(const HeadlineRows& rows, const std::string& address) {
    // History lines are kept only for numbered definitions read in the foreground, dated with the
    // day taken when the parser was built.
    HeadlineResult r = AddHeadline(run_.bar, run_.background, run_.index, def_, rows, address, run_.keywordCheck);
    if (!r.accepted) return;
    ++out_.produced;
    if (!run_.background && run_.index >= 0)
      out_.historyLines.push_back(HistoryLine(today_, {}, r.keywordMatched, r.historyText, r.address));
  }

  // ---- State ----

  const ParseRun& run_;
  NewsDefinition def_;
  ParseOutcome& out_;
  BarHeadlines& bar_;
  // table_ and acceptShort_ refer to the bar's static slots, shared with other parses of the same
  // bar.
  TableState& table_;
  bool& acceptShort_;

  std::string url_;
  bool rss_ = false, board_ = false, weather_ = false, sponsored_ = false, oricon_ = false, commentsOn_ = true;
  bool defaultStart_ = true;
  int tableMode_ = 0;
  std::vector<std::string> startAlternatives_, endAlternatives_;
  Marker startMarker_, endMarker_;
  MarkerRun markerRun_;
  PageBase base_;
  RowSplitOptions split_;
  int today_ = 0;

  // 0 before the area, 2 inside it, 999 after an end marker; the weather walk may set other
  // values.
  int area_ = 0;
  int steps_ = 0;
  bool stop_ = false;
  Clock::time_point lastYield_;

  PageLine line_;
  size_t cur_ = 0;
  // Where scanning last resumed on this line after a completed headline; TagStartBefore does not
  // look back past it.
  size_t lineResume_ = 0;
  Scan state_ = Scan::SeekStart;
  bool comment_ = false;
  bool skip_ = false;
  Form form_ = Form::None;
  bool cell_ = false;
  bool fieldsComplete_ = false;
  HeadlineRows rows_;
  std::string address_;
  // Text of a headline too short to emit, put in front of the next one.
  std::string carried_;
  std::string pendingAddress_;
  bool hasPending_ = false;
};

}  // namespace

ParseOutcome RunPageParser(const ParseRun& run, CacheLines& lines) {
  ParseOutcome out;
  PageParser parser(run, out);
  parser.Run(lines);
  return out;
}

// Each line of the plugin's text ended by "\r\n" is one headline, with the plugin's open address
// or, without one, the definition's. Blank lines and those RowSplit refuses are skipped, and at
// most kMaxParseSteps lines are read.
ParseOutcome RunPluginLines(const ParseRun& run, const PluginOutput& plugin) {
  ParseOutcome out;
  const RowSplitOptions options = SplitOptionsFor(run);
  const std::string address =
      plugin.openUrl.empty() ? std::string(Trimmed(FieldText(run.definition.Url))) : plugin.openUrl;
  const int today = TodayDayNumber();
  std::string_view rest = plugin.text;
  while (!rest.empty() && out.linesRead < kMaxParseSteps) {
    size_t end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    ++out.linesRead;
    HeadlineRows rows{std::string(Trimmed(line)), {}, {}};
    if (rows[0].empty() || !RowSplit(rows, options)) continue;
    HeadlineResult r = AddHeadline(run.bar, run.background, run.index, run.definition, rows, address, run.keywordCheck);
    if (!r.accepted) continue;
    ++out.produced;
    if (!run.background && run.index >= 0)
      out.historyLines.push_back(HistoryLine(today, {}, r.keywordMatched, r.historyText, r.address));
  }
  return out;
}

}  // namespace lumetra
