/*
 * Hands out the single AppState, built on the first call and kept for the run.
 */
#include "core/app_state.h"

namespace lumetra {

AppState& app() {
  static AppState state;
  return state;
}

}  // namespace lumetra
