#pragma once
// The article preview's text, cut out of a fetched page without a window:
// which reading of the page's bytes to trust (automatic, EUC-JP, UTF-8, with
// the check for the half-width katakana a wrong reading produces), the page's
// title, where the article begins (the headline's second occurrence, not the
// link to it), the mark-up that breaks lines, the scan that collects the first
// lines up to the popup's width and line limits, and the entities decoded
// when the popup shows. All texts are program text (Shift_JIS).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// ---- Readings -----------------------------------------------------------------

// Readings above this many bytes are not previewed.
inline constexpr size_t kMaxPreviewTextBytes = 102400;
// A reading with this many garbage bytes or more is a wrong one.
inline constexpr int kGarbageLimit = 11;

enum class ArticleReading { Automatic, Euc, Utf8 };

struct ChosenReading {
  std::string text;
  ArticleReading reading = ArticleReading::Automatic;
  // The automatic reading is too long to be previewed.
  bool tooLong = false;
};

// Bytes of program text typical of a wrong decoding: zero, 0xA5 and the
// half-width katakana 0xB1-0xDD, outside double-byte characters.
int GarbageCount(std::string_view sjis);

// The three readings (automatic detection, EUC-JP, UTF-8), the shortest
// sensible one first, then the others in the order EUC-JP, UTF-8, automatic
// while the one in use looks like garbage. Bytes that are not valid EUC-JP
// (or UTF-8) have no such reading.
ChosenReading ChooseReading(std::string_view bytes);

// Binary data (a program, an archive, a picture served under a page's name):
// a zero byte, or many control bytes, near the start.
bool LooksBinary(std::string_view bytes);

// ---- The article ------------------------------------------------------------

struct ArticleScanOptions {
  int maxLineWidth = 480;  // "PopupLen3", pixels
  int maxLines = 10;       // "PopupLine2"
  // A bulletin-board page: "[PR]" at the start of a line begins an advertisement.
  bool boardPage = false;
  // The width of one character (one byte, or a double-byte character) in the
  // popup's font; by default 6 pixels a byte.
  std::function<int(std::string_view character)> charWidth;
};

// The text between "<title>" and "</title>", trimmed; "タイトル無し" when empty.
std::string ArticleTitle(std::string_view page);

// The part of the page's body where the article begins: the headline's hit
// (its second one unless the address is one of Yahoo's), passed over where it
// is a link or the title; a shortened headline when the whole one is missing.
std::string_view LocateArticle(std::string_view body, std::string_view headline, bool yahoo);

// Mark-up that breaks lines becomes "\r\n" ("<br>", "<dd>", "<dt>", "<tr>",
// "</tr>"; "<p>" two of them), the full-width space a blank, the sites' end-of-
// article comments an end mark, and the joke-news notice goes.
std::string MarkupToBreaks(std::string_view text);

// The first lines of the article: comments, scripts, styles, tags and
// advertisements skipped, lines closed at the popup's width and at line ends,
// stopped by the end mark, a date line, navigation links or the line limit.
std::vector<std::string> ScanArticleText(std::string_view text, const ArticleScanOptions& options);

// The popup's text for an answer to the read-ahead: "title\t\r\n\r\n lines
// \r\n\r\n url" for a page, "url\r\n\r\nstatus reason" for a status other than
// 200; nullopt when nothing is to be shown. `url` is the address asked for,
// `headline` the headline's text as the bar shows it.
struct ArticleAnswer {
  std::string url;
  std::string headline;
  int status = 200;
  std::string reason;
  std::string_view bytes;
  bool yahoo = false;  // the address belongs to Yahoo!
};
std::optional<std::string> ArticlePopupText(const ArticleAnswer& answer, const ArticleScanOptions& options);

// ---- Showing ----------------------------------------------------------------

// The entities the popup decodes before it shows ("<br>", "&lt;", "&gt;",
// "&laquo;", "&raquo;", "&lsaquo;", "&rsaquo;", "&quot;", "&amp;", "&nbsp;",
// "&acute;", "%20", "%2f", in that order, case-insensitively), then numeric
// character references.
std::string DecodePopupEntities(std::string_view text);

// The popup's lines; a line that ends with a tab is the title.
struct PopupLine {
  std::string text;
  bool title = false;
};
std::vector<PopupLine> PopupLines(std::string_view text);

}  // namespace lumetra
