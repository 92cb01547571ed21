// Stand-ins for the engine's own interface classes: every slot answers, the slots the engine's class
// serves as noisy stubs made from the same slot lists, the rest as the stubs the product uses.
#pragma once

#include "iface/engine_memory.hpp"
#include "iface/python_host_link.hpp"
#include "iface/slot_stubs.hpp"
#include "iface/stub_ifaces.hpp"

#include <cstddef>
#include <string>

namespace vrn::test {

// A root of a test's own whose memory slots hand out nothing.
struct RootWithoutMemory : vrn::iface::MemoryOnlyRoot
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

struct EngineStandIn : vrn::iface::stubs::EngineIFace
{
#define VRN_SLOT(...) VRN_NOISY_STAND_IN(GkDLLEngineIFaceBase, __VA_ARGS__)
#include "iface/engine_slots.inc"
#undef VRN_SLOT
};

struct InterfaceStandIn : vrn::iface::stubs::InterfaceIFace
{
#define VRN_SLOT(...) VRN_NOISY_STAND_IN(GkDLLInterfaceIFaceBase, __VA_ARGS__)
#include "iface/interface_slots.inc"
#undef VRN_SLOT
};

struct EntityStandIn : vrn::iface::stubs::EntityIFace
{
#define VRN_SLOT(...) VRN_NOISY_STAND_IN(GkDLLEntityIFaceBase, __VA_ARGS__)
#include "iface/entity_slots.inc"
#undef VRN_SLOT
};

struct XmlStandIn : vrn::iface::stubs::XmlIFace
{
#define VRN_SLOT(...) VRN_NOISY_STAND_IN(GkDLLXmlIFaceBase, __VA_ARGS__)
#include "iface/xml_slots.inc"
#undef VRN_SLOT
};

// The Python host as the root knows it, with no scripts.
struct PythonStandIn : vrn::iface::PythonHostLink
{
#define VRN_SLOT(...) VRN_NOISY_STAND_IN(GkDLLPythonIFaceBase, __VA_ARGS__)
#include "iface/python_slots.inc"
#undef VRN_SLOT
    bool hasScript(const std::string&) const override
    {
        return false;
    }
};

} // namespace vrn::test
