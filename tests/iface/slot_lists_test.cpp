// The slot lists say which slots the engine's own classes serve; the compiler holds the classes to it. A
// served slot left unanswered leaves its class abstract; a stub slot the class answers itself would
// leave a stub that never runs, and fails here.
#include "iface/engine.hpp"
#include "iface/entities.hpp"
#include "iface/interface.hpp"
#include "iface/utility.hpp"
#include "iface/xml_interface.hpp"

#include <type_traits>

namespace {

// The class that declares the member of signature `Function` that `member` names.
template <typename Function, typename Owner> Owner declaringClass(Function Owner::*member);

// clang-format off
#define VRN_STUB_KEPT(Real, slot, kind, Result, name, Parameters) VRN_STUB_KEPT_##kind(Real, Result, name, Parameters)
#define VRN_STUB_KEPT_served(Real, Result, name, Parameters)
#define VRN_STUB_KEPT_memory(Real, Result, name, Parameters)
#define VRN_STUB_KEPT_noisy(Real, Result, name, Parameters) VRN_STUB_KEPT_silent(Real, Result, name, Parameters)
#define VRN_STUB_KEPT_forward(Real, Result, name, Parameters) VRN_STUB_KEPT_silent(Real, Result, name, Parameters)
#define VRN_STUB_KEPT_silent(Real, Result, name, Parameters)                                                  \
    static_assert(!std::is_same_v<decltype(declaringClass<Result Parameters>(&Real::name)), Real>,            \
                  #Real " answers " #name " itself: mark the slot served in its list");
// clang-format on

#define VRN_SLOT(...) VRN_STUB_KEPT(vrn::iface::Utility, __VA_ARGS__)
#include "iface/utility_slots.inc"
#undef VRN_SLOT
#define VRN_SLOT(...) VRN_STUB_KEPT(vrn::iface::Interface, __VA_ARGS__)
#include "iface/interface_slots.inc"
#undef VRN_SLOT
#define VRN_SLOT(...) VRN_STUB_KEPT(vrn::iface::Engine, __VA_ARGS__)
#include "iface/engine_slots.inc"
#undef VRN_SLOT
#define VRN_SLOT(...) VRN_STUB_KEPT(vrn::iface::Entities, __VA_ARGS__)
#include "iface/entity_slots.inc"
#undef VRN_SLOT
#define VRN_SLOT(...) VRN_STUB_KEPT(vrn::iface::Xml, __VA_ARGS__)
#include "iface/xml_slots.inc"
#undef VRN_SLOT

static_assert(!std::is_abstract_v<vrn::iface::Utility>);
static_assert(!std::is_abstract_v<vrn::iface::Interface>);
static_assert(!std::is_abstract_v<vrn::iface::Engine>);
static_assert(!std::is_abstract_v<vrn::iface::Entities>);
static_assert(!std::is_abstract_v<vrn::iface::Xml>);

} // namespace
