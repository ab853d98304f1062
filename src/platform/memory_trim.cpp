/*
 * Releases free heap memory back to the system through glibc's malloc_trim.
 */
#include "platform/memory_trim.h"

#include <malloc.h>

namespace lumetra::platform {

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace lumetra::platform
