#pragma once
// A run that must stay on this machine: with LUMETRA_LOOPBACK_ONLY=1 in the
// environment (the test suite, benchmarks and fuzzing set it) host names
// other than this machine's own do not resolve and no connection leaves for
// another address. A default that points at a real server (the board menu,
// say) can then never reach out from a test.
#include <string>

namespace lumetra::platform {

bool LoopbackOnly();
// "localhost" and the loopback addresses (127.0.0.0/8, ::1).
bool IsLoopbackName(const std::string& name);

}  // namespace lumetra::platform
