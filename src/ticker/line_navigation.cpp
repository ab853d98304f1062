/*
 * Plain headline rules: an index's parity picks its colour, and the navigation keys yield the next
 * line or a site switch.
 */
#include "ticker/line_navigation.h"

namespace lumetra {

Colour HeadlineColour(int index, Colour first, Colour second) { return index % 2 != 0 ? second : first; }

HeadlineJump JumpHeadline(int showIndex, int count, bool forward) {
  if (forward ? showIndex >= count - 2 : showIndex < 2) return {true, -1};
  return {false, forward ? showIndex + 1 : showIndex - 1};
}

}  // namespace lumetra
