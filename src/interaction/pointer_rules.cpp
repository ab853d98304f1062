/*
 * Pure pointer decisions for a bar, with no widgets involved. They cover the address under a
 * point, the hint text and whether it must change, sizing cursors for frame hit codes, counting
 * quick moves so a floating bar dodges and comes back, gating single-click opening, the list of
 * opened addresses and the clipboard text. HintFollower, AutoMoveCounter and SingleClickOpener
 * keep only what they need between calls; the caller drives them with times in milliseconds.
 */
#include "interaction/pointer_rules.h"

#include <algorithm>

#include "platform/sjis_text.h"
#include "ticker/bar_geometry.h"

namespace lumetra {

// ---- The headline under a point ---------------------------------------------

UrlHit UrlAt(const UrlAtInput& in) {
  // A null links pointer then behaves as an empty list.
  static const std::vector<std::string> none;
  const std::vector<std::string>& links = in.links ? *in.links : none;
  UrlHit hit;
  // With no links, the hit stays empty with index -1.
  if (in.weeklyTable) {
    if (!links.empty()) {
      hit.url = links.front();
      hit.index = 0;
    }
    return hit;
  }
  // The text rectangle grows by 8 pixels on each side. For skinRect (10,10,100,20), which spans x
  // 2..117 after growing, the point (120,15) takes the skin's link.
  if (in.skinLink && !in.skinLink->empty() && !in.skinRect.adjusted(-8, -8, 8, 8).contains(in.point)) {
    hit.url = *in.skinLink;
    hit.skinLink = true;
    return hit;
  }
  if (!in.lineAt) return hit;
  hit.index = in.lineAt(in.along);
  // An index past the links keeps its value but leaves url empty.
  if (hit.index >= 0 && hit.index < static_cast<int>(links.size())) hit.url = links[static_cast<size_t>(hit.index)];
  return hit;
}

std::string PointerHint(const std::string& definitionName, const UrlHit& hit, const std::string& skinTitle) {
  if (hit.url.empty()) return definitionName;
  if (hit.skinLink) return skinTitle + " <" + hit.url + ">";
  return definitionName + SJ("→") + hit.url;
}

HintFollow HintFollower::Under(const UrlHit& hit, const std::string& hint) {
  // Hints are compared by their text only. The first call always stores the hint and answers
  // Change or Hide; later, an empty-address hint that is unchanged answers Keep.
  if (hint_ && *hint_ == hint) return HintFollow::Keep;
  hint_ = hint;
  return hit.url.empty() ? HintFollow::Hide : HintFollow::Change;
}

// ---- Pointer shape --------------------------------------------------------------

std::optional<PointerShape> SizingShape(int hit) {
  switch (hit) {
    case kHitTopLeft:
    case kHitBottomRight: return PointerShape::SizeDiagonal;
    case kHitTopRight:
    case kHitBottomLeft: return PointerShape::SizeAntiDiagonal;
    case kHitLeft:
    case kHitRight: return PointerShape::SizeHorizontal;
    case kHitTop:
    case kHitBottom: return PointerShape::SizeVertical;
    default: return std::nullopt;
  }
}

// ---- Auto-move ---------------------------------------------------------------------

bool AutoMoveCounter::Move(int64_t nowMs, bool shiftHeld, int limit) {
  // Shift lets the user reach the bar.
  if (shiftHeld) return false;
  // The first move has no last_ and counts 1. With limit 3, moves at 0, 100, 200 and 300 ms count
  // 1 to 4, and the fourth returns true; a gap of 500 ms or more starts again at 1. Shift leaves
  // both the count and last_ untouched.
  if (last_ && nowMs - *last_ < kAutoMovePauseMs)
    ++count_;
  else
    count_ = 1;  // after a pause this move starts a new sweep
  last_ = nowMs;
  return count_ > limit;
}

QRect DodgeRect(const QRect& bar, const QRect& workArea) {
  // Candidates are tried left, right, up, down; if none fits, the bar still goes left.
  const QRect left = bar.translated(-bar.width(), 0);
  for (const QRect& r : {left, bar.translated(bar.width(), 0), bar.translated(0, -bar.height()),
                         bar.translated(0, bar.height())})
    if (workArea.contains(r)) return r;
  return left;
}

// Integer arithmetic: limit 4 gives 4*250/5+1 = 201 ms, and limit 0 gives 1 ms.
int AutoMoveReturnInterval(int limit) { return limit * 250 / 5 + 1; }

bool AutoMoveReturnTick(AutoMoveCounter& counter, const QRect& before, QPoint pointer) {
  const int m = kAutoMoveReturnMargin;
  // Ticks with the pointer inside the grown rectangle leave the count alone. From a count of 4,
  // four ticks away bring the bar back.
  if (!before.adjusted(-m, -m, m, m).contains(pointer)) counter.Set(counter.Count() - 1);
  return counter.Count() <= 0;
}

// ---- Opening headlines ------------------------------------------------------------

void SingleClickOpener::Press(QPoint global) { pressed_ = global; }

bool SingleClickOpener::Release(QPoint, bool dragged) {
  const bool open = pressed_.has_value() && !dragged;
  // The press is cleared whatever the outcome, so a press opens at most once.
  pressed_.reset();
  return open;
}

bool SingleClickOpener::MayOpen(const std::string& url, int64_t nowMs) {
  // A different address is always allowed. any_ keeps the zero lastAt_ from refusing an early
  // first open.
  if (any_ && url == lastUrl_ && nowMs - lastAt_ < kRepeatOpenMs) return false;
  any_ = true;
  lastUrl_ = url;
  lastAt_ = nowMs;
  return true;
}

void RememberOpened(std::deque<OpenedHeadline>& list, const std::string& url, const std::string& headline) {
  // An existing entry for the address is removed first, so reopening moves it to the front instead
  // of listing it twice.
  if (url.empty()) return;
  list.erase(std::remove_if(list.begin(), list.end(), [&url](const OpenedHeadline& o) { return o.url == url; }),
             list.end());
  list.push_front({url, headline});
  while (list.size() > static_cast<size_t>(kOpenedListLength)) list.pop_back();
}

// ---- Clipboard ------------------------------------------------------------------

std::string ClipboardText(const std::vector<std::string>& lines, int index, const std::string& url) {
  if (index < 0 || index >= static_cast<int>(lines.size())) return url;
  const std::string& line = lines[static_cast<size_t>(index)];
  const size_t b = line.find_first_not_of(' ');
  // Only ASCII spaces are trimmed: "  News  " becomes "News", and an all-space line yields "\n"
  // followed by the address.
  const std::string text = b == std::string::npos ? std::string() : line.substr(b, line.find_last_not_of(' ') - b + 1);
  return text + "\n" + url;
}

}  // namespace lumetra
