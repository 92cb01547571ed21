#pragma once
// The C runtime's heap, shared by the engine and the game core.
#include <cstddef>

namespace vrn::platform {

// The usable size of a block that malloc, calloc or realloc returned; 0 for null.
std::size_t heapBlockSize(void* block);

} // namespace vrn::platform
