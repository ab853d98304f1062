/*
 * Holds the ticker bar's geometry and state rules as plain functions over values, with no widget
 * access. Callers pass a BarSlot, monitor rectangles, hit codes or a SlideState, and get back
 * rectangles, edges, placements or updated slots to apply. The size rules all scale by the factor
 * from LineFactor, so the clamps and ChangeLineMode need the same skin flag to agree. The only
 * shared state is the process-wide AutoHideEdges table from autoHideEdges(), which keeps one bar
 * number per docked edge.
 */
#include "ticker/bar_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>


namespace lumetra {

// --- Lines and placement -----------------------------------------------------

int LineFactor(int lineMode, bool skin) {
  // A skin ignores the line mode, so under a skin both factors are 1 and ChangeLineMode never
  // rescales.
  if (skin) return 1;
  // Any mode other than 0 and 2, out-of-range values included, counts as one line.
  switch (lineMode) {
    case 0: return 2;
    case 2: return 3;
    default: return 1;
  }
}

BarEdge EdgeForPlacement(BarPlacement placement, bool weeklyTable, bool fixedSkin) {
  // The weekly table and fixed-size skins float whatever the slot asks for.
  if (weeklyTable || fixedSkin) return BarEdge::Float;
  switch (placement) {
    case BarPlacement::Top: return BarEdge::Top;
    case BarPlacement::Bottom: return BarEdge::Bottom;
    case BarPlacement::Left: return BarEdge::Left;
    case BarPlacement::Right: return BarEdge::Right;
    // Automatic and Free fall through to floating; no edge is picked here for Automatic.
    case BarPlacement::Automatic:
    case BarPlacement::Free: break;
  }
  return BarEdge::Float;
}

BarPlacement ChoosePlacement(BarPlacement current, BarPlacement chosen, bool fixedSkin) {
  // Under a fixed-size skin a choice for which AtAnEdge holds is refused by returning the current
  // placement, while other choices still pass.
  if (AtAnEdge(chosen) && fixedSkin) return current;
  return chosen;
}

BarPlacement PlacementAfterDrag(BarEdge edge, BarPlacement placement) {
  switch (edge) {
    case BarEdge::Top: return BarPlacement::Top;
    case BarEdge::Bottom: return BarPlacement::Bottom;
    case BarEdge::Left: return BarPlacement::Left;
    case BarEdge::Right: return BarPlacement::Right;
    case BarEdge::Unknown:
    case BarEdge::Float: break;
  }
  // A floating drop keeps a placement for which AtAnEdge is false, and turns one for which it is
  // true into Automatic.
  return AtAnEdge(placement) ? BarPlacement::Automatic : placement;
}

// --- Size limits -----------------------------------------------------------

void ClampFloatRect(BarSlot& s, int a, bool fixedSkin) {
  if (fixedSkin) return;
  // Example: with a = 2 the threshold is 24, so a floating width of 20 is reset to 0...200; the
  // height is checked on its own.
  if (s.FloatRight - s.FloatLeft < 12 * a) {
    s.FloatLeft = 0;
    s.FloatRight = 200;
  }
  if (s.FloatBottom - s.FloatTop < 12 * a) {
    s.FloatTop = 0;
    s.FloatBottom = 16;
  }
}

void ClampDockSizes(BarSlot& s, int a) {
  // Example: with a = 3 both sizes end up within 36...360.
  s.HorzDockSize = std::clamp(s.HorzDockSize, 12 * a, 120 * a);
  s.VertDockSize = std::clamp(s.VertDockSize, 12 * a, 120 * a);
}

int ClampThickness(int thickness, int a, bool vertical, int weatherExtra) {
  // Only a horizontal bar gets weatherExtra above the cap; e.g. a = 1 and weatherExtra 40 allow up
  // to 160.
  const int most = vertical ? 120 * a : weatherExtra + 120 * a;
  // The lower bound is applied last, so 12a wins whenever it exceeds the cap.
  return std::max(12 * a, std::min(thickness, most));
}

namespace {
int Scaled(int value, int numerator, int denominator) {
  // The product is formed in 64 bits so value * numerator cannot overflow int; division truncates,
  // e.g. Scaled(20, 2, 3) = 13.
  return static_cast<int>(static_cast<int64_t>(value) * numerator / denominator);
}
}  // namespace

void ChangeLineMode(BarSlot& s, int newMode, bool skin) {
  // Example: from one line (factor 1) to three (factor 3), both dock sizes triple and a 20-pixel
  // floating height becomes 60, FloatTop moving up 40 while FloatBottom stays.
  const int from = LineFactor(s.LineMode, skin), to = LineFactor(newMode, skin);
  // The mode is stored even when the factors match, so a skin still records the chosen mode.
  s.LineMode = newMode;
  if (from == to) return;
  s.HorzDockSize = Scaled(s.HorzDockSize, to, from);
  s.VertDockSize = Scaled(s.VertDockSize, to, from);
  const int height = Scaled(s.FloatBottom - s.FloatTop, to, from);
  s.FloatTop = s.FloatBottom - height;
}

void ChangeLedStyle(BarSlot& s, bool intoLed) {
  // The height is read before FloatTop changes; the floating left and right are not touched.
  const int height = s.FloatBottom - s.FloatTop;
  if (intoLed) {
    s.HorzDockSize = Scaled(s.HorzDockSize, 3, 2);
    s.VertDockSize = Scaled(s.VertDockSize, 3, 2);
    // Example: a 20-pixel height grows to 30 by lifting the top 10 pixels.
    s.FloatTop -= height / 2;
  } else {
    s.HorzDockSize = Scaled(s.HorzDockSize, 2, 3);
    s.VertDockSize = Scaled(s.VertDockSize, 2, 3);
    // Example: a 30-pixel height shrinks to 20, the top moving down 10.
    s.FloatTop += height / 3;
  }
}

// --- Text height -------------------------------------------------------------

int ShowFontHeightFor(const FontHeightInput& in) {
  const int T = in.thickness, f = in.frame, i = in.inset;
  // With text offsets or a fixed skin, one band of text fills the thickness less one frame and
  // both insets.
  if (in.offsetsOrFixedSkin) return T - f - 2 * i;
  if (!in.led) {
    switch (in.lineMode) {
      // Two lines share what is left after three frame widths; T = 21, f = 1, i = 1 gives (21 - 3
      // - 2) / 2 = 8.
      case 0: return (T - 3 * f - 2 * i) / 2;
      // Three lines round to nearest rather than truncate: T = 21 gives lround(15 / 3.0) = 5.
      case 2: return static_cast<int>(std::lround((T - 4 * f - 2 * i) / 3.0));
      default: return T - 2 * f - 2 * i;
    }
  }
  // Three LED lines: T = 63, f = 1, i = 1 gives lround(49 / 9.0) = 5.
  if (in.lineMode == 2) return static_cast<int>(std::lround((T - 12 * f - 2 * i) / 9.0));
  // Mode 0 takes 9 frame widths and divides by 6; any other mode takes 6 and divides by 3, e.g. T
  // = 21, f = 1, i = 1 gives lround(13 / 3.0) = 4.
  const int mode = in.lineMode == 0 ? 0 : 1;
  return static_cast<int>(std::lround((T - (3 - mode) * 3 * f - 2 * i) / 3.0 / (2 - mode)));
}

QRect TickerRectFor(QSize client, bool vertical, int inset, int borderAcross, int thickness) {
  // Across the bar the ticker sits borderAcross / 2 closer to the edge than the inset; the bar
  // layout passes 0, so both offsets equal the inset.
  const int across = inset - borderAcross / 2;
  // The length along the bar stays at least 1, so a tiny client never yields an empty rectangle.
  if (vertical) return QRect(across, inset, thickness, std::max(1, client.height() - 2 * inset));
  return QRect(inset, across, std::max(1, client.width() - 2 * inset), thickness);
}

// --- Pointer -----------------------------------------------------------------

int BarHitTest(QPoint p, QSize size, int alpha, bool glass, int marginX) {
  // In glass mode the band on every side is half the margin, e.g. MarginX 10 gives 5 pixels.
  const int band = glass ? marginX / 2 : 4;
  const bool left = p.x() < band, right = p.x() >= size.width() - band;
  const bool top = p.y() < band, bottom = p.y() >= size.height() - band;
  // The colour-keyed rule is tested before the corners, so it overrides them.
  if (alpha <= 10 && !glass) return right && bottom ? kHitBottomRight : kHitCaption;
  // Corners come before single edges, so a point within the band on two sides sizes diagonally.
  if (top && left) return kHitTopLeft;
  if (top && right) return kHitTopRight;
  if (bottom && left) return kHitBottomLeft;
  if (bottom && right) return kHitBottomRight;
  if (left) return kHitLeft;
  if (right) return kHitRight;
  if (top) return kHitTop;
  if (bottom) return kHitBottom;
  return kHitCaption;
}

int DockedHitCode(int hit, BarEdge edge) {
  auto any = [hit](std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), hit) != codes.end(); };
  switch (edge) {
    // A bar docked at the top sizes only downward: any bottom code, corners included, becomes
    // plain bottom sizing, and every other code drags it.
    case BarEdge::Top: return any({kHitBottom, kHitBottomLeft, kHitBottomRight}) ? kHitBottom : kHitCaption;
    case BarEdge::Bottom: return any({kHitTop, kHitTopLeft, kHitTopRight}) ? kHitTop : kHitCaption;
    case BarEdge::Left: return any({kHitRight, kHitTopRight, kHitBottomRight}) ? kHitRight : kHitCaption;
    case BarEdge::Right: return any({kHitLeft, kHitTopLeft, kHitBottomLeft}) ? kHitLeft : kHitCaption;
    case BarEdge::Unknown:
    case BarEdge::Float: break;
  }
  // Floating and unknown edges keep the code unchanged.
  return hit;
}

// --- Monitors ------------------------------------------------------------------

int NearestMonitor(const QRect& rect, const std::vector<MonitorArea>& monitors) {
  // First pass: the largest overlap wins, and a tie keeps the earlier monitor because only a
  // strictly larger area replaces it.
  int best = -1;
  int64_t bestArea = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const QRect overlap = rect.intersected(monitors[i].geometry);
    // The area is computed in 64 bits so large widths and heights cannot overflow int.
    const int64_t area = overlap.isEmpty() ? 0 : static_cast<int64_t>(overlap.width()) * overlap.height();
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i);
    }
  }
  // best is still -1 only when no monitor overlaps or the list is empty; then the distance pass
  // decides.
  if (best >= 0) return best;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const QRect& m = monitors[i].geometry;
    // The gap on each axis is zero where the ranges meet; squared distances order the monitors
    // like true distances, with no square root.
    const int64_t dx = std::max({0, m.left() - rect.right(), rect.left() - m.right()});
    const int64_t dy = std::max({0, m.top() - rect.bottom(), rect.top() - m.bottom()});
    if (dx * dx + dy * dy < bestDistance) {
      bestDistance = dx * dx + dy * dy;
      best = static_cast<int>(i);
    }
  }
  // An empty list returns -1.
  return best;
}

std::optional<QRect> RecoverOntoMonitor(const QRect& bar, const std::vector<MonitorArea>& monitors, bool weeklyTable) {
  // contains needs the whole bar inside one enlarged monitor, so a bar straddling two monitors is
  // still moved.
  for (const MonitorArea& m : monitors)
    if (m.geometry.adjusted(-8, -8, 8, 8).contains(bar)) return std::nullopt;
  const int index = NearestMonitor(bar, monitors);
  if (index < 0) return std::nullopt;
  const MonitorArea& m = monitors[static_cast<size_t>(index)];
  QRect r = bar;
  // A size is replaced only when it exceeds the monitor's full geometry, not its work area.
  if (r.width() > m.geometry.width()) r.setWidth(128);
  if (r.height() > m.geometry.height()) r.setHeight(64);
  // expandedTo raises each side to at least 128 x 64 and never shrinks it.
  if (weeklyTable) r.setSize(r.size().expandedTo(QSize(128, 64)));
  const QRect& work = m.workArea;
  // Left and top are clamped before right and bottom, so a rectangle larger than the work area
  // ends flush with its right and bottom.
  if (r.left() < work.left()) r.moveLeft(work.left());
  if (r.top() < work.top()) r.moveTop(work.top());
  if (r.right() > work.right()) r.moveRight(work.right());
  if (r.bottom() > work.bottom()) r.moveBottom(work.bottom());
  return r;
}

// --- Docking -------------------------------------------------------------------

QRect DockedRect(BarEdge edge, const QRect& m, const DockNeighbours& n, int t) {
  const platform::EdgeReach& o = n.others;
  switch (edge) {
    case BarEdge::Top:
      // A top bar spans the monitor less the other programs' side reservations, pushed down by
      // their top reservation and this program's earlier bars.
      return QRect(m.left() + o.left, m.top() + o.top + n.ownBefore, m.width() - o.left - o.right, t);
    case BarEdge::Bottom:
      // bottom() + 1 is the exclusive bottom; e.g. a monitor 1080 high at y 0 with a 40-pixel
      // bottom reservation and no own bars places the bar at y = 1040 - t.
      return QRect(m.left() + o.left, m.bottom() + 1 - o.bottom - n.ownBefore - t, m.width() - o.left - o.right, t);
    case BarEdge::Left:
    case BarEdge::Right: {
      const int top = m.top() + o.top + n.ownTop;
      const int bottom = m.bottom() + 1 - o.bottom - n.ownBottom;
      const int x = edge == BarEdge::Left ? m.left() + o.left + n.ownBefore : m.right() + 1 - o.right - n.ownBefore - t;
      // Side bars run between the top and bottom reservations and this program's top and bottom
      // bars, at least 1 pixel long.
      return QRect(x, top, t, std::max(1, bottom - top));
    }
    case BarEdge::Unknown:
    case BarEdge::Float: break;
  }
  return QRect();
}

QRect AutoHiddenRect(BarEdge edge, const QRect& shown) {
  switch (edge) {
    // Each strip keeps the outer side of the shown rectangle, so the visible 2 pixels touch the
    // screen edge the bar docks to.
    case BarEdge::Top: return QRect(shown.left(), shown.top(), shown.width(), kAutoHideStrip);
    case BarEdge::Bottom: return QRect(shown.left(), shown.bottom() + 1 - kAutoHideStrip, shown.width(), kAutoHideStrip);
    case BarEdge::Left: return QRect(shown.left(), shown.top(), kAutoHideStrip, shown.height());
    case BarEdge::Right: return QRect(shown.right() + 1 - kAutoHideStrip, shown.top(), kAutoHideStrip, shown.height());
    case BarEdge::Unknown:
    case BarEdge::Float: break;
  }
  // A floating bar has no strip and stays as shown.
  return shown;
}

BarEdge EdgeForDragPoint(QPoint p, const QRect& m, BarPlacement placement, bool fixedSkin, bool weeklyTable) {
  if (placement == BarPlacement::Free || fixedSkin || weeklyTable) return BarEdge::Float;
  // The bottom is listed first, so on a tie min_element, which keeps the first smallest, prefers
  // bottom, then top, left and right.
  const std::pair<int, BarEdge> distances[] = {{m.bottom() - p.y(), BarEdge::Bottom},
                                               {p.y() - m.top(), BarEdge::Top},
                                               {p.x() - m.left(), BarEdge::Left},
                                               {m.right() - p.x(), BarEdge::Right}};
  const auto* nearest = std::min_element(std::begin(distances), std::end(distances),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
  // A negative distance means the pointer is beyond that side, and the bar floats; e.g. 10 pixels
  // above the monitor's bottom docks at the bottom, 40 pixels floats.
  return nearest->first >= 0 && nearest->first < kDockZone ? nearest->second : BarEdge::Float;
}

QRect DraggedFloatRect(QPoint pointer, QPoint grabOffset, QSize size) {
  // The grab offset is clamped into the size, so an offset of 150 in a width of 100 becomes 99 and
  // the pointer stays over the bar.
  const QPoint offset(std::clamp(grabOffset.x(), 0, std::max(0, size.width() - 1)),
                      std::clamp(grabOffset.y(), 0, std::max(0, size.height() - 1)));
  return QRect(pointer - offset, size);
}

QRect SizedRect(const QRect& start, int hit, QPoint d, QSize minimum) {
  // The edges are kept exclusive, so width and height come straight from the differences.
  int left = start.left(), top = start.top(), right = start.right() + 1, bottom = start.bottom() + 1;
  const bool movesLeft = hit == kHitLeft || hit == kHitTopLeft || hit == kHitBottomLeft;
  const bool movesRight = hit == kHitRight || hit == kHitTopRight || hit == kHitBottomRight;
  const bool movesTop = hit == kHitTop || hit == kHitTopLeft || hit == kHitTopRight;
  const bool movesBottom = hit == kHitBottom || hit == kHitBottomLeft || hit == kHitBottomRight;
  // An edge follows the delta but stops a minimum away from the opposite edge; e.g. left 100,
  // right 300, minimum width 50 and d.x 280 stop left at 250.
  if (movesLeft) left = std::min(left + d.x(), right - minimum.width());
  // No hit code moves both left and right, so the left used here is still the start's.
  if (movesRight) right = std::max(right + d.x(), left + minimum.width());
  if (movesTop) top = std::min(top + d.y(), bottom - minimum.height());
  if (movesBottom) bottom = std::max(bottom + d.y(), top + minimum.height());
  return QRect(left, top, right - left, bottom - top);
}

// --- Hide-all slide ----------------------------------------------------------------

SlideState StartSlide(bool outwards) {
  SlideState s;
  s.outwards = outwards;
  // Outwards starts at the slowest step (0.01), back at the fastest (0.22).
  s.speedIndex = outwards ? 0 : static_cast<int>(kSlideSpeeds.size()) - 1;
  return s;
}

void SlideStep(SlideState& s) {
  if (s.done) return;
  s.progress += kSlideSpeeds[static_cast<size_t>(s.speedIndex)];
  // The final step clamps progress to 1 and marks the slide done; later calls return at once.
  if (s.progress >= 1.0) {
    s.progress = 1.0;
    s.done = true;
  }
  // Example: outwards at progress 0.35 gives tenths 3 and speed 0.06; back at 0.35 gives index 6
  // and speed 0.14.
  const int tenths = std::min(9, static_cast<int>(s.progress * 10.0));
  s.speedIndex = s.outwards ? tenths : 9 - tenths;
}

QPoint SlideTarget(const QRect& bar, const QRect& desktop, int vertical, int horizontal) {
  QPoint to = bar.topLeft();
  // vertical 0 puts the bar just above the desktop, 1 just below; any other value moves it only
  // sideways.
  if (vertical == 0) {
    to.setY(desktop.top() - bar.height());
  } else if (vertical == 1) {
    to.setY(desktop.bottom() + 1);
  } else {
    // horizontal 0 goes just left of the desktop, any other value just right.
    to.setX(horizontal == 0 ? desktop.left() - bar.width() : desktop.right() + 1);
  }
  return to;
}

QPoint SlidePosition(QPoint home, QPoint away, const SlideState& s) {
  // Progress runs from 0 to 1 in both directions; only the start and end swap.
  const QPoint from = s.outwards ? home : away, to = s.outwards ? away : home;
  // Example: home x 100, away x -200, outwards at 0.25 gives 100 + lround(-75) = 25.
  return QPoint(from.x() + static_cast<int>(std::lround((to.x() - from.x()) * s.progress)),
                from.y() + static_cast<int>(std::lround((to.y() - from.y()) * s.progress)));
}

// --- Transparency ------------------------------------------------------------------

int ClampAlpha(int alpha) { return std::clamp(alpha, 10, 255); }

AlphaLook AlphaLookFor(int alpha) {
  // The lower bound of ClampAlpha, 10, falls on ColourKey.
  if (alpha >= 255) return AlphaLook::Opaque;
  if (alpha <= 10) return AlphaLook::ColourKey;
  return AlphaLook::Translucent;
}

// --- Auto-hide -----------------------------------------------------------------------

bool AutoHideEdges::Claim(int bar, BarEdge edge) {
  // Floating and unknown edges cannot be claimed.
  if (!IsDockedEdge(edge)) return false;
  int& holder = holder_[static_cast<size_t>(edge)];
  // Claiming the edge a bar already holds succeeds without change.
  if (holder == bar) return true;
  if (holder != -1) return false;
  // Releasing first frees any other edge this bar held, so each bar holds at most one.
  Release(bar);
  holder = bar;
  return true;
}

void AutoHideEdges::Release(int bar) {
  // A bar that holds no edge leaves the table unchanged.
  for (int& h : holder_)
    if (h == bar) h = -1;
}

int AutoHideEdges::Holder(BarEdge edge) const { return IsDockedEdge(edge) ? holder_[static_cast<size_t>(edge)] : -1; }

AutoHideEdges& autoHideEdges() {
  // A function-local static: one table shared by all bars, created on first use.
  static AutoHideEdges edges;
  return edges;
}

}  // namespace lumetra
