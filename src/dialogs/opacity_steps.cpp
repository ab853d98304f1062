/*
 * Converts between slider positions and opacities in kOpacitySteps. For example, an opacity below
 * 50 starts at position 0.
 */
#include "dialogs/opacity_steps.h"

#include <algorithm>

namespace lumetra {

int OpacityStartPosition(int opacity) {
  for (int position = 19; position >= 1; --position)
    if (kOpacitySteps[static_cast<size_t>(position)] <= opacity) return position;
  return 0;
}

int OpacityAt(int position) { return kOpacitySteps[static_cast<size_t>(std::clamp(position, 0, 19))]; }

}  // namespace lumetra
