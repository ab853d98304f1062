#pragma once
// What the read-ahead does with the address under the pointer, and where its
// two popups go, as plain rules: pictures open the picture popup, archives,
// sounds and other files nothing; a bulletin board's redirector and "../"
// segments are taken out before the request; the text popup sits below or
// above the pointer inside the bar's monitor; the picture popup starts at the
// pointer and, once the picture's size is known, is kept inside its monitor.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

enum class PreviewKind {
  Article,  // fetched and its text shown
  Picture,  // shown in the picture popup
  Nothing,  // a file no popup can show
};

// By the extension of the address's last part (after its last "/" or ":"):
// ".jpg", ".jpeg", ".gif", ".png" are pictures; ".bmp", ".mpg", ".mov", ".avi",
// ".zip", ".lzh", ".cab", ".mid", ".wav", ".swf" show nothing.
PreviewKind PreviewKindOf(const std::string& url);

// A bulletin board's redirector taken out: in an address with "//ime.", the
// part from "ime." up to and including the next "/".
std::string WithoutBoardRedirector(const std::string& url);

// Addresses that are never fetched: old-thread archives of the bulletin-board
// service ("/kako/" on its hosts), local files, the browser's blank and error pages.
bool NeverFetched(const std::string& url);

// The bulletin-board service's hosts (2ch.net, 5ch.net, bbspink.com and their subdomains).
bool BoardServiceHost(const std::string& url);

// Each "../" of the path removes itself and the segment before it.
std::string WithoutDotSegments(const std::string& url);

// The headline as the page would show it: the ticker's blanks and its "★"
// (a headline of a definition without a link) taken off.
std::string HeadlineSearchText(const std::string& tickerLine);

// ---- Placement --------------------------------------------------------------

enum class PopupSide { Automatic = 0, Above = 1, Below = 2 };
PopupSide PopupSideFromStored(int stored);

struct TextPopupPlace {
  QPoint pointer;                      // screen coordinates
  QSize size;                          // the popup's
  PopupSide side = PopupSide::Automatic;
  std::optional<QRect> bar0Monitor;    // bar 0's monitor, when bar 0 exists
  QRect monitor;                       // the bar's monitor
};
// The read-ahead popup's rectangle: 24 pixels left of and 16 pixels below
// (or, above, its bottom 25 pixels over) the point 15 pixels right of and
// below the pointer, inside the monitor with 32 pixels free at its right and
// bottom and 24 at its left and top.
QRect TextPopupRect(const TextPopupPlace& place);

// The picture popup at the pointer before its picture arrived: its top moves
// up to end at the work area's bottom, and a window left of (above) every
// monitor moves to its monitor's left (top) edge.
QPoint PicturePopupStart(QPoint pointer, QSize size, const QRect& workArea, const QRect& monitor,
                         const std::vector<QRect>& monitors);
// The picture popup at its picture's size: moved left (up) to leave 32 pixels
// at the monitor's right (bottom), or to its left (top) when it does not fit,
// and at least 24 pixels from the monitor's left and top.
QRect PicturePopupFitted(QPoint at, QSize size, const QRect& monitor);

}  // namespace lumetra
