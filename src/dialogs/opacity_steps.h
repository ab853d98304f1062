#pragma once
// The opacity dialog's twenty slider steps and where it starts.
#include <array>

namespace lumetra {

inline constexpr std::array<int, 20> kOpacitySteps = {10,  50,  75,  100, 125, 150, 165, 175, 185, 195,
                                                      205, 210, 215, 220, 225, 230, 235, 240, 245, 255};

// The highest position from 19 down to 1 whose opacity is not above
// `opacity`; 0 when there is none.
int OpacityStartPosition(int opacity);
// The opacity of a position (clamped to 0-19).
int OpacityAt(int position);

}  // namespace lumetra
