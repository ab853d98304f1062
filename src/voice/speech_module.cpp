/*
 * Loads the desktop speech module at most once and hands out its table of calls, all under one
 * mutex. The first SpeechModule call settles the path, either the one given to SetSpeechModule or
 * the shipped helper path, and stores the table or the reason it failed. After that attempt, later
 * calls return the stored result and SetSpeechModule changes nothing.
 */
#include "voice/speech_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

#include "core/app_state.h"
#include "core/shipped_files.h"

namespace lumetra {

namespace {

// tried stays true after a failure, so a missing module is tried and reported once rather than at
// every call.
struct Loaded {
  std::mutex mutex;
  bool tried = false;
  std::string path;
  std::string problem;
  const DesktopSpeechApi* api = nullptr;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

// Never unloaded: its engine thread may outlive any caller.
const DesktopSpeechApi* Load(const std::string& path, std::string& problem) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    problem = why ? why : path + ": cannot be loaded";
    return nullptr;
  }
  using Entry = const DesktopSpeechApi* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, kDesktopSpeechEntry));
  const DesktopSpeechApi* api = entry ? entry() : nullptr;
  // A missing entry, a null table and a different version all count as one failure with the same
  // problem text.
  if (!api || api->version != kDesktopSpeechApiVersion) {
    problem = path + ": not this version's desktop speech module";
    return nullptr;
  }
  return api;
}

}  // namespace

const DesktopSpeechApi* SpeechModule() {
  Loaded& l = loaded();
  std::lock_guard lock(l.mutex);
  if (!l.tried) {
    l.tried = true;
    const std::string path = l.path.empty() ? HelperProgramPath(app().ProgramFolder, kDesktopSpeechModule) : l.path;
    l.api = Load(path, l.problem);
    if (!l.api) std::fprintf(stderr, "lumetra: no desktop speech: %s\n", l.problem.c_str());
  }
  return l.api;
}

void SetSpeechModule(const std::string& path) {
  Loaded& l = loaded();
  std::lock_guard lock(l.mutex);
  if (!l.tried) l.path = path;
}

std::string SpeechModuleProblem() {
  Loaded& l = loaded();
  std::lock_guard lock(l.mutex);
  return l.problem;
}

}  // namespace lumetra
