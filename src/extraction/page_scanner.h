#pragma once
// The scanner behind RunPageParser, one object per parse. Its work is kept
// in one file per concern:
//   page_scanner.cpp     the line loop: steps, markers, references, base
//   scan_seek_start.cpp  state SeekStart: the next headline, cell or item
//   scan_headline.cpp    the states inside a headline, token by token
//   headline_end_tags.cpp  which end tag closes a headline at a position
//   scan_feed_item.cpp   state InItem: the fields of a feed item
//   scan_tables.cpp      tables opening and closing, cells stored
//   headline_emission.cpp  a finished headline: clean-up, short ones, emission
// Beside it: cache_lines.h (reading the page cache), tag_reading.h (tags
// and their attributes), markers.h, addresses.h, row_split.h, table_cells.h,
// and plugin_lines.cpp for plug-ins without further analysis.
#include <chrono>
#include <string>
#include <vector>

#include "definitions/news_definition.h"
#include "extraction/extraction_hooks.h"
#include "extraction/addresses.h"
#include "extraction/markers.h"
#include "extraction/page_line.h"
#include "extraction/page_parser.h"
#include "extraction/parse_definition.h"
#include "extraction/row_split.h"
#include "extraction/table_cells.h"
#include "extraction/tag_reading.h"
#include "retrieval/headline_store.h"

namespace lumetra {

class CacheLines;

// Where the scanner stands in the page's text.
enum class ScanState {
  SeekStart,     // looking for the next headline start (or cell, or item)
  SkipStartTag,  // inside the tag that opened a headline
  Row1,          // collecting the first row
  SkipToRow2,    // inside a tag after row 1
  Row2,
  SkipToRow3,
  Row3,
  InItem,  // inside a feed item
};

// Where a feed item's value goes.
enum class FeedField { Title, Subject, Description, Link, Identifier, About, Href };
// The tag that opened a feed item, which decides the tag that ends it.
enum class ItemOpener { Item, Description, Entry };

// The fields of the feed item being read, each as first given.
struct FeedItem {
  ItemOpener opener = ItemOpener::Item;
  std::string title, subject, description;
  std::string link;        // <link> text
  std::string alternate;   // Atom: <link rel="alternate" href> or one without rel
  std::string identifier;  // <identifier>, dc:identifier
  std::string about;       // rdf:about
  std::string href;        // any other href inside the item
  // An element whose value is being read, perhaps across lines.
  bool reading = false;
  struct Reading {
    FeedField field = FeedField::Title;
    std::string closing;  // "</description"
    bool cdata = false;
    std::string value;
  } readingState;
};

// How the bar lays out the rows of this definition's headlines.
RowSplitOptions SplitOptionsFor(const ParseRun& run);

class PageScanner final : public WeatherParse {
 public:
  PageScanner(const ParseRun& run, ParseOutcome& out);
  void Run(CacheLines& lines);

  // ---- WeatherParse ----
  int Bar() const override { return run_.bar; }
  int Definition() const override { return run_.index; }
  bool Background() const override { return run_.background; }
  ParseArea AreaState() const override { return area_; }
  void SetAreaState(ParseArea area) override;
  void SetAcceptShort(bool on) override { acceptShort_ = on; }
  void CompleteCell() override;
  void EmitHeadline(const std::string& text) override { Add({text, "", ""}, url_); }
  void AddHistoryLine(const std::string& text, const std::string& address, bool keyword) override;
  std::string BaseAddress() const override { return base_.page; }
  void EndParse() override { stop_ = true; }

 private:
  // What a token at a position did inside a headline.
  enum class Token {
    None,      // not this token
    Consumed,  // passed over; scanning goes on from cur_
    Ended,     // the headline ended, or the scan moved elsewhere
  };

  // A possible next start in SeekStart, the earliest one wins.
  enum class Found { None, Comment, TableOpen, TableClose, Link, StartTag, Cell, RowEnd, Item, Skip, WeatherCell };
  struct Candidate {
    size_t pos = kNotFound;
    Found what = Found::None;
    size_t length = 0;
    LinkForm form = LinkForm::None;
    std::string value;
    size_t resume = 0;
    ItemOpener opener = ItemOpener::Item;
  };

  struct EndMatch {
    size_t length = 0;
    bool newLink = false;
    bool rowEnd = false;  // a table row ended inside a cell
  };

  // page_scanner.cpp
  bool Step();
  void Abort();
  bool Collecting() const { return state_ != ScanState::SeekStart && state_ != ScanState::InItem; }
  bool WeatherCellsRead() const { return area_ == ParseArea::Inside || area_ == ParseArea::SectionEnded; }
  void ProcessLine(std::string& raw);
  bool EnterArea(size_t& from, size_t& endSearch);
  void NoteRedirect();
  void ScanLine();
  void TakeBase();

  // scan_seek_start.cpp
  bool SeekStart();
  Candidate NextStart() const;
  static Candidate Hit(size_t pos, Found what, size_t length);
  static void Consider(Candidate& best, const Candidate& c);
  Candidate FindLink(size_t from) const;
  size_t FindTagStart(std::string_view tag, size_t from) const;
  void FindStartTags(Candidate& best) const;
  void OpenHeadline(LinkForm form, const std::string& value, size_t resume);
  void OpenWeatherCell(size_t at);
  bool WeatherPicture(size_t at);
  void OpenItem(size_t resume, ItemOpener opener);
  void DropHeadline();

  // scan_headline.cpp
  void ScanRows();
  bool SpecialAt(size_t p);
  Token TableTagAt(size_t p);
  Token ShortCellEndAt(size_t p);
  Token HeadlineEndAt(size_t p);
  Token CommentMarkAt(size_t p);
  Token InStartTagAt(size_t p);
  Token BetweenRowsAt(size_t p);
  Token InRow1At(size_t p);
  Token InLaterRowAt(size_t p);
  bool TakeInnerLink(size_t p);
  bool RankingPicture();
  void Append(int row);

  // headline_end_tags.cpp
  EndMatch EndTagAt(size_t p) const;
  size_t ShortTagAt(size_t p, bool rowState) const;
  size_t TagStartBefore(size_t p) const;

  // scan_feed_item.cpp
  void ScanItem();
  bool AtItemBoundary(size_t p, bool* ends) const;
  void ReadElementValue();
  void FinishElement();
  bool ItemElementAt(size_t p);
  void TakeAtomLink(size_t from);
  bool ItemAttributeAt(size_t p);
  void EndItem();

  // scan_tables.cpp
  void TableOpens();
  bool TableCloses();
  void StoreCell(const HeadlineRows& rows, const std::string& address);

  // headline_emission.cpp
  void Complete(size_t resume);
  bool Unwanted(const HeadlineRows& rows, const std::string& address) const;
  void Emit(HeadlineRows rows, std::string address);
  void ReplacePartnerHost(std::string& address) const;
  void Add(const HeadlineRows& rows, const std::string& address);

  // ---- The run and its definition ----
  const ParseRun& run_;
  NewsDefinition def_;
  ParseOutcome& out_;
  BarHeadlines& bar_;
  TableState& table_;
  bool& acceptShort_;

  std::string url_;
  bool rss_ = false, board_ = false, weather_ = false, sponsored_ = false, oricon_ = false, commentsOn_ = true;
  bool defaultStart_ = true;
  TableLayout tableLayout_ = TableLayout::None;
  std::vector<std::string> startAlternatives_, endAlternatives_;
  Marker startMarker_, endMarker_;
  MarkerRun markerRun_;
  PageBase base_;
  RowSplitOptions split_;
  int today_ = 0;

  // ---- Progress ----
  ParseArea area_ = ParseArea::SeekingStart;
  int steps_ = 0;
  bool stop_ = false;
  std::chrono::steady_clock::time_point lastYield_;

  // ---- The line and the headline being collected ----
  PageLine line_;
  size_t cur_ = 0;
  size_t lineResume_ = 0;
  ScanState state_ = ScanState::SeekStart;
  bool comment_ = false;
  bool skip_ = false;
  LinkForm form_ = LinkForm::None;
  bool cell_ = false;
  FeedItem item_;
  HeadlineRows rows_;
  std::string address_;
  std::string carried_;
  std::string pendingAddress_;
  bool hasPending_ = false;
};

}  // namespace lumetra
