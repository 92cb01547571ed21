/*
 * Reports the usable size, which may exceed the size requested.
 */
#include "platform/heap.hpp"

#include <malloc.h>

namespace vrn::platform {

std::size_t heapBlockSize(void* block)
{
    return block != nullptr ? malloc_usable_size(block) : 0;
}

} // namespace vrn::platform
