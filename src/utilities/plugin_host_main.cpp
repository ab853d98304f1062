// lumetra-plugin-host: runs one plug-in call in a process of its own, so that
// a plug-in that crashes, hangs or scribbles over memory takes only this
// process down. Loads the library, calls getversion, load, execute and
// unload in that order, and writes the version and the result to stdout.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "utilities/plugin_protocol.h"

namespace {

using lumetra::PluginHostExit;

using GetVersionFn = char* (*)(int32_t*);
using LoadFn = void (*)(char*, int32_t);
using ExecuteFn = char* (*)(char*, int32_t*);
using UnloadFn = void (*)();

int Exit(PluginHostExit code) { return static_cast<int>(code); }

bool WriteAll(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteBlock(const char* text, uint32_t length) {
  unsigned char size[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                           static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
  return WriteAll(size, 4) && (length == 0 || WriteAll(text, length));
}

// A length the plug-in reported, held to what may be read: the block it
// allocated (the contract says malloc, as it is released with free) and the
// text's end, so a wrong length never reads past its memory.
uint32_t Bounded(const char* text, int32_t length, uint32_t limit) {
  if (length <= 0) return 0;
  size_t n = std::min<size_t>(static_cast<uint32_t>(length), limit);
  n = std::min(n, ::malloc_usable_size(const_cast<char*>(text)));
  return static_cast<uint32_t>(::strnlen(text, n));
}

// A fresh 257-byte block holding `text` (cut to 256 bytes). The plug-in may
// keep it: it is never released while the host runs.
char* PathBlock(const std::string& text) {
  char* block = static_cast<char*>(std::calloc(lumetra::kPluginPathBuffer, 1));
  if (block) std::memcpy(block, text.data(), std::min<size_t>(text.size(), lumetra::kPluginPathBuffer - 1));
  return block;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s LIBRARY FOLDER CACHE\n", argv[0]);
    return Exit(PluginHostExit::Usage);
  }
  // Nothing the plug-in prints may reach the answer: its stdout goes to stderr.
  const int answer = ::dup(STDOUT_FILENO);
  if (answer < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return Exit(PluginHostExit::OutputFailed);

  void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "lumetra-plugin-host: %s\n", ::dlerror());
    return Exit(PluginHostExit::NotALibrary);
  }
  auto getversion = reinterpret_cast<GetVersionFn>(::dlsym(library, "getversion"));
  auto load = reinterpret_cast<LoadFn>(::dlsym(library, "load"));
  auto execute = reinterpret_cast<ExecuteFn>(::dlsym(library, "execute"));
  auto unload = reinterpret_cast<UnloadFn>(::dlsym(library, "unload"));
  if (!getversion || !load || !execute || !unload) {
    std::fprintf(stderr, "lumetra-plugin-host: %s lacks getversion, load, execute or unload\n", argv[1]);
    return Exit(PluginHostExit::MissingExport);
  }

  int32_t versionLength = 0;
  char* version = getversion(&versionLength);
  if (!version) return Exit(PluginHostExit::NullVersion);
  // The version is kept for display only when it is short.
  const uint32_t keptVersion = versionLength < 255 ? Bounded(version, versionLength, lumetra::kMaxPluginVersion) : 0;
  std::string versionText(version, keptVersion);

  load(PathBlock(argv[2]), 256);
  int32_t resultLength = 0;
  char* result = execute(PathBlock(argv[3]), &resultLength);
  unload();
  std::free(version);
  if (!result) return Exit(PluginHostExit::NullResult);

  if (::dup2(answer, STDOUT_FILENO) < 0) return Exit(PluginHostExit::OutputFailed);
  const uint32_t length = Bounded(result, resultLength, lumetra::kMaxPluginResult);
  const bool written = WriteAll(lumetra::kPluginHostMagic, 4) &&
                       WriteBlock(versionText.data(), static_cast<uint32_t>(versionText.size())) &&
                       WriteBlock(result, length);
  std::free(result);
  // The library is not closed: a plug-in's static destructors are its own
  // business, and the process ends now anyway.
  return Exit(written ? PluginHostExit::Ok : PluginHostExit::OutputFailed);
}
