#pragma once
// The game core's allocator: the memory slots of the root interface, on the C runtime's heap that the
// game core shares with the engine. MemoryOnlyRoot is the root the game core is left with once the
// engine's root interface is gone: the allocator, and every other slot a noisy stub.
#include "iface/stub_ifaces.hpp"

#include <cstddef>

namespace vrn::iface {

class EngineMemory : public stubs::UtilityIFace
{
public:
    void freeMemory(void* block) override;
    void freeMemoryArray(void* block) override;
    void* allocateMemory(std::size_t size) override;
    void* allocateMemoryArray(std::size_t size) override;
    void freeMemoryBlock(void* block) override;
    void* allocateMemoryBlock(std::size_t size) override;
    void* reallocateMemory(void* block, std::size_t size) override;
    // The usable size of a block of this heap.
    std::size_t memoryBlockSize(void* block) override;
};

class MemoryOnlyRoot : public EngineMemory
{
public:
#define VRN_SLOT(...) VRN_NOISY_STAND_IN(GkDLLUtilityIFaceBase, __VA_ARGS__)
#include "iface/utility_slots.inc"
#undef VRN_SLOT
};

} // namespace vrn::iface
