// The stub root interface leaves its memory slots to EngineMemory; tests that need a root of their own
// start from this one, whose memory slots hand out nothing.
#pragma once

#include "host/iface/stub_ifaces.hpp"

#include <cstddef>

namespace vrn::test {

struct RootWithoutMemory : vrn::host::stubs::UtilityIFace
{
    void freeMemory(void*) override {}
    void freeMemoryArray(void*) override {}
    void* allocateMemory(std::size_t) override { return nullptr; }
    void* allocateMemoryArray(std::size_t) override { return nullptr; }
    void freeMemoryBlock(void*) override {}
    void* allocateMemoryBlock(std::size_t) override { return nullptr; }
    void* reallocateMemory(void*, std::size_t) override { return nullptr; }
    std::size_t memoryBlockSize(void*) override { return 0; }
};

} // namespace vrn::test
