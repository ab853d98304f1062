// The settings file's parser (regedit's export format, as Lumetra writes it
// and as exported on Windows). What it accepts must come back unchanged
// through writing and reading again.
#include <cstdlib>
#include <string_view>

#include "platform/registry.h"

using namespace lumetra::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool foreign : {false, true}) {
    std::optional<RegistryStore> parsed = RegistryStore::Parse(text, RootKey::CurrentUser, foreign);
    if (!parsed) continue;
    const std::string written = parsed->Serialize();
    std::optional<RegistryStore> again = RegistryStore::Parse(written, RootKey::CurrentUser);
    if (!again || again->Serialize() != written) std::abort();
  }
  return 0;
}
