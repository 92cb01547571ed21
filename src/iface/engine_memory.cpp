/*
 * Serves the game core's memory requests straight from the C runtime heap: the plain, array and
 * block variants all end in the same malloc and free, so a block from one variant may be released
 * or resized through another.
 */
#include "iface/engine_memory.hpp"

#include "platform/heap.hpp"

#include <cstdlib>

namespace vrn::iface {

void EngineMemory::freeMemory(void* block)
{
    std::free(block);
}

void EngineMemory::freeMemoryArray(void* block)
{
    std::free(block);
}

void* EngineMemory::allocateMemory(std::size_t size)
{
    return std::malloc(size);
}

void* EngineMemory::allocateMemoryArray(std::size_t size)
{
    return std::malloc(size);
}

void EngineMemory::freeMemoryBlock(void* block)
{
    std::free(block);
}

void* EngineMemory::allocateMemoryBlock(std::size_t size)
{
    return std::malloc(size);
}

void* EngineMemory::reallocateMemory(void* block, std::size_t size)
{
    return std::realloc(block, size);
}

std::size_t EngineMemory::memoryBlockSize(void* block)
{
    return platform::heapBlockSize(block);
}

} // namespace vrn::iface
