#pragma once
// Stubs made from the slot lists (the *_slots.inc files). Each row names a slot's kind, which says what
// answers it:
//   served   the engine's own class for the interface (Utility, Interface, Engine, Entities, Xml, the
//            Python host, the path finder); the stub classes leave it abstract
//   memory   EngineMemory: the root's allocator slots
//   noisy    a stub that counts the call under the slot's SDK name ("GkDLLEngineIFaceBase::IsDirty")
//            in the unimplemented registry and answers a neutral value
//   silent   a stub that answers a neutral value without a trace
//   forward  a stub that passes the call on to a slot of another interface (stub_forwarders.cpp)
// A stub class includes a list with VRN_SLOT defined as VRN_STUB_DECLARATION, and its source file with
// VRN_SLOT defined as VRN_STUB_DEFINITION; stand-ins that answer every slot add the served slots as
// noisy stubs with VRN_NOISY_STAND_IN.
#include "iface/unimplemented.hpp"
#include "platform/slot_guard.hpp"

#include <type_traits>

namespace vrn::iface::stubs {

template <typename Result> Result noisyStub(const char* name)
{
    // Counting takes memory; a stub answers its neutral value even when there is none.
    platform::guardSlot(name, [name] { recordUnimplemented(name); });
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

template <typename Result> Result silentStub()
{
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

} // namespace vrn::iface::stubs

// clang-format off
#define VRN_STUB_DECLARATION(slot, kind, Result, name, Parameters) \
    VRN_STUB_DECLARATION_##kind(Result, name, Parameters)
#define VRN_STUB_DECLARATION_served(Result, name, Parameters)
#define VRN_STUB_DECLARATION_memory(Result, name, Parameters)
#define VRN_STUB_DECLARATION_noisy(Result, name, Parameters) Result name Parameters override;
#define VRN_STUB_DECLARATION_silent(Result, name, Parameters) Result name Parameters override;
#define VRN_STUB_DECLARATION_forward(Result, name, Parameters) Result name Parameters override;

// The plot-builder and flag-entity interfaces answer the entity slots they begin with silently.
#define VRN_SILENT_STUB_DECLARATION(slot, kind, Result, name, Parameters) \
    VRN_STUB_DECLARATION_silent(Result, name, Parameters)

#define VRN_STUB_DEFINITION(Stub, Interface, slot, kind, Result, name, Parameters) \
    VRN_STUB_DEFINITION_##kind(Stub, Interface, Result, name, Parameters)
#define VRN_STUB_DEFINITION_served(Stub, Interface, Result, name, Parameters)
#define VRN_STUB_DEFINITION_memory(Stub, Interface, Result, name, Parameters)
#define VRN_STUB_DEFINITION_noisy(Stub, Interface, Result, name, Parameters) \
    Result Stub::name Parameters { return noisyStub<Result>(#Interface "::" #name); }
#define VRN_STUB_DEFINITION_silent(Stub, Interface, Result, name, Parameters) \
    Result Stub::name Parameters { return silentStub<Result>(); }
#define VRN_STUB_DEFINITION_forward(Stub, Interface, Result, name, Parameters)

#define VRN_SILENT_STUB_DEFINITION(Stub, Interface, slot, kind, Result, name, Parameters) \
    VRN_STUB_DEFINITION_silent(Stub, Interface, Result, name, Parameters)

// Inside a class body: the slots the engine's own class serves, as noisy stubs (the memory-only root,
// and tests' stand-ins for the engine's classes).
#define VRN_NOISY_STAND_IN(Interface, slot, kind, Result, name, Parameters) \
    VRN_NOISY_STAND_IN_##kind(Interface, Result, name, Parameters)
#define VRN_NOISY_STAND_IN_served(Interface, Result, name, Parameters) \
    Result name Parameters override { return ::vrn::iface::stubs::noisyStub<Result>(#Interface "::" #name); }
#define VRN_NOISY_STAND_IN_memory(Interface, Result, name, Parameters)
#define VRN_NOISY_STAND_IN_noisy(Interface, Result, name, Parameters)
#define VRN_NOISY_STAND_IN_silent(Interface, Result, name, Parameters)
#define VRN_NOISY_STAND_IN_forward(Interface, Result, name, Parameters)
// clang-format on
