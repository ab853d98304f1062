/*
 * Keeps subscribers to applied option changes in a process-wide map keyed by identifier.
 * Identifiers start at 1 and only increase, so they are never reused, and listeners are called in
 * the order they were added.
 */
#include "core/options_listeners.h"

#include <map>

namespace lumetra {
namespace {
struct Listeners {
  std::map<int, OptionsListener> byId;
  int next = 1;
};
Listeners& All() {
  static Listeners listeners;
  return listeners;
}
}  // namespace

int AddOptionsListener(OptionsListener listener) {
  const int id = All().next++;
  All().byId[id] = std::move(listener);
  return id;
}

void RemoveOptionsListener(int id) { All().byId.erase(id); }

void NotifyOptionsApplied(const OptionsChange& change) {
  // A listener may remove itself (or another) while it runs.
  const std::map<int, OptionsListener> now = All().byId;
  for (const auto& [id, listener] : now)
    if (All().byId.count(id) && listener) listener(change);
}

}  // namespace lumetra
