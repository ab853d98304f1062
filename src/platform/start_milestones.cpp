/*
 * Appends one timestamped line for each distinct milestone name to the file LUMETRA_START_TRACE
 * names.
 */
#include "platform/start_milestones.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <time.h>

namespace lumetra::platform {

void NoteStartMilestone(const char* name) {
  // Read once per process; a later change to the variable has no effect.
  static const char* const file = std::getenv("LUMETRA_START_TRACE");
  if (!file || !*file) return;
  static std::mutex lock;
  static std::set<std::string> noted;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::lock_guard<std::mutex> hold(lock);
  // A name seen before returns here, before the file is opened.
  if (!noted.insert(name).second) return;
  if (FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%s %.6f\n", name, static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9);
    std::fclose(out);
  }
}

}  // namespace lumetra::platform
