/*
 * String and geometry rules behind previews, all free of state. The address helpers sort an
 * address by its extension, strip a bulletin board's redirector, recognise the board's hosts and
 * addresses never to fetch, remove "../" segments, and trim a ticker line down to its headline.
 * The placement functions turn a pointer, a size and monitor rectangles into popup positions with
 * fixed pixel margins.
 */
#include "interaction/preview_rules.h"

#include <algorithm>
#include <cctype>

#include "platform/fixed_text.h"
#include "platform/sjis_text.h"

namespace lumetra {

namespace {

std::string Lower(std::string text) { return platform::SjisAsciiLower(text); }

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The host of an address with a scheme ("http://host:port/..."), lower case.
std::string HostOf(const std::string& url) {
  // Without a scheme the host is empty, so HostIn matches no domain.
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const size_t start = scheme + 3;
  size_t end = url.find_first_of("/:?#", start);
  if (end == std::string::npos) end = url.size();
  std::string host = Lower(url.substr(start, end - start));
  const size_t at = host.rfind('@');
  return at == std::string::npos ? host : host.substr(at + 1);
}

bool HostIn(const std::string& host, std::string_view domain) {
  // The match is exact or a subdomain at a dot boundary: "a.5ch.net" matches, "x5ch.net" does not.
  return host == domain ||
         (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
          host[host.size() - domain.size() - 1] == '.');
}

}  // namespace

PreviewKind PreviewKindOf(const std::string& url) {
  const size_t part = url.find_last_of("/:");
  const std::string last = Lower(part == std::string::npos ? url : url.substr(part + 1));
  const size_t dot = last.rfind('.');
  if (dot == std::string::npos) return PreviewKind::Article;
  const std::string ext = last.substr(dot);
  for (const char* picture : {".jpg", ".jpeg", ".gif", ".png"})
    if (ext == picture) return PreviewKind::Picture;
  for (const char* file : {".bmp", ".mpg", ".mov", ".avi", ".zip", ".lzh", ".cab", ".mid", ".wav", ".swf"})
    if (ext == file) return PreviewKind::Nothing;
  return PreviewKind::Article;
}

std::string WithoutBoardRedirector(const std::string& url) {
  const size_t marker = url.find("//ime.");
  if (marker == std::string::npos) return url;
  const size_t from = marker + 2;
  const size_t slash = url.find('/', from);
  if (slash == std::string::npos) return url;
  return url.substr(0, from) + url.substr(slash + 1);
}

bool BoardServiceHost(const std::string& url) {
  const std::string host = HostOf(url);
  return HostIn(host, "2ch.net") || HostIn(host, "5ch.net") || HostIn(host, "bbspink.com");
}

bool NeverFetched(const std::string& url) {
  if (BoardServiceHost(url) && url.find("/kako/") != std::string::npos) return true;
  const std::string lower = Lower(url);
  // The error-page prefix is compared without lower-casing.
  return StartsWith(lower, "file://") || StartsWith(lower, "about:blank") || StartsWith(url, SJ("サーバーが見付かりません"));
}

std::string WithoutDotSegments(const std::string& url) {
  const size_t scheme = url.find("://");
  // The path begins after the host; "../" never climbs above it.
  const size_t pathStart = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
  // An address with a host but no path is returned unchanged.
  if (pathStart == std::string::npos) return url;
  const size_t queryAt = url.find_first_of("?#", pathStart);
  std::string path = url.substr(pathStart, queryAt == std::string::npos ? std::string::npos : queryAt - pathStart);
  const std::string rest = queryAt == std::string::npos ? std::string() : url.substr(queryAt);
  // For "/a/b/../c", at=5 and the slash before "b" is at 2, so the five bytes "b/../" go and
  // "/a/c" is left. For "/../x", at=1, so only "../" goes, leaving "/x".
  for (size_t at; (at = path.find("../")) != std::string::npos;) {
    // From just after the "/" ahead of the segment before it.
    size_t from = at;
    if (at >= 2) {
      const size_t slash = path.rfind('/', at - 2);
      from = slash == std::string::npos ? 0 : slash + 1;
    }
    path.erase(from, at + 3 - from);
  }
  // The query and fragment were split off earlier and are reattached unchanged.
  if (path.empty() || path[0] != '/') path.insert(0, "/");
  return url.substr(0, pathStart) + path + rest;
}

std::string HeadlineSearchText(const std::string& tickerLine) {
  std::string_view text = platform::TrimBlanks(tickerLine);
  const std::string star = SJ("★"), wide = SJ("　");
  bool changed = true;
  // Stars, full-width blanks and plain blanks are removed in turns until a pass changes nothing.
  while (changed && !text.empty()) {
    changed = false;
    for (const std::string& mark : {star, wide}) {
      if (text.substr(0, mark.size()) == mark) {
        text.remove_prefix(mark.size());
        changed = true;
      }
    }
    if (text.size() >= wide.size() && text.substr(text.size() - wide.size()) == wide) {
      // A trailing full-width blank, unless it is the second half of another character.
      size_t i = 0;
      while (i + wide.size() < text.size()) i += platform::IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
      if (i == text.size() - wide.size()) {
        text.remove_suffix(wide.size());
        changed = true;
      }
    }
    const std::string_view trimmed = platform::TrimBlanks(text);
    if (trimmed.size() != text.size()) changed = true;
    text = trimmed;
  }
  return std::string(text);
}

// ---- Placement --------------------------------------------------------------

PopupSide PopupSideFromStored(int stored) {
  switch (stored) {
    case 1: return PopupSide::Above;
    case 2: return PopupSide::Below;
    // Stored values other than 1 or 2 mean Automatic.
    default: return PopupSide::Automatic;
  }
}

QRect TextPopupRect(const TextPopupPlace& place) {
  const QPoint point = place.pointer + QPoint(15, 15);
  bool below = place.side == PopupSide::Below;
  if (place.side == PopupSide::Automatic)
    below = place.bar0Monitor && point.y() < place.bar0Monitor->top() + place.bar0Monitor->height() / 2;
  const int w = place.size.width(), h = place.size.height();
  int x = point.x() - 24;
  int y = below ? point.y() + 16 : point.y() - 25 - h;
  const QRect& m = place.monitor;
  // Right and bottom limits apply first, so the left and top margins win for a popup larger than
  // the monitor. On a 1920×1080 monitor, a 400×300 popup below pointer (1800,900) goes from
  // (1791,931) to (1488,748).
  x = std::min(x, m.left() + m.width() - 32 - w);
  y = std::min(y, m.top() + m.height() - 32 - h);
  x = std::max(x, m.left() + 24);
  y = std::max(y, m.top() + 24);
  return QRect(x, y, w, h);
}

QPoint PicturePopupStart(QPoint pointer, QSize size, const QRect& workArea, const QRect& monitor,
                         const std::vector<QRect>& monitors) {
  int x = pointer.x();
  int y = pointer.y();
  // Only the bottom is kept within the work area; x is not limited on the right here.
  if (y + size.height() > workArea.top() + workArea.height()) y = workArea.top() + workArea.height() - size.height();
  int left = monitor.left(), top = monitor.top();
  // left and top are the minima over every monitor, so only a point beyond the whole desktop's
  // left or top edge moves.
  for (const QRect& m : monitors) {
    left = std::min(left, m.left());
    top = std::min(top, m.top());
  }
  if (x < left) x = monitor.left();
  if (y < top) y = monitor.top();
  return {x, y};
}

QRect PicturePopupFitted(QPoint at, QSize size, const QRect& monitor) {
  const int w = size.width(), h = size.height();
  int x = at.x(), y = at.y();
  const int right = monitor.left() + monitor.width(), bottom = monitor.top() + monitor.height();
  // On a 1920×1080 monitor, 640×480 at (1700,500) moves to x = 1888-640 = 1248; y stays 500, since
  // 980 does not pass 1048.
  if (x + w > right - 32) x = std::max(monitor.left(), right - 32 - w);
  if (y + h > bottom - 32) y = std::max(monitor.top(), bottom - 32 - h);
  x = std::max(x, monitor.left() + 24);
  y = std::max(y, monitor.top() + 24);
  return QRect(x, y, w, h);
}

}  // namespace lumetra
