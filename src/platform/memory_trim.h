#pragma once
// Hands memory the program has freed back to the system. The allocator keeps
// freed blocks for reuse; a ticker that runs all day frees most of what a
// patrol round allocated, and without this its resident size only grows.
namespace lumetra::platform {

void ReturnFreedMemory();

}  // namespace lumetra::platform
