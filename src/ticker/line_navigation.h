#pragma once
// Which headline the strip shows next, as plain rules: the colour each
// headline takes as it starts, and the jumps of the navigation keys.
#include "ticker/ticker_colours.h"

namespace lumetra {

// Even headlines take the first news colour, odd ones the second.
Colour HeadlineColour(int index, Colour first, Colour second);

// The headline keys: the line to draw next, or a switch of site at the ends
// (the last two headlines forward, the first two backward).
struct HeadlineJump {
  bool switchSite = false;
  int target = -1;
};
HeadlineJump JumpHeadline(int showIndex, int count, bool forward);

}  // namespace lumetra
