/*
 * Generates the bodies of the stub classes by including each slot list with VRN_SLOT defined to
 * write one method per row. The row's kind picks the body: noisy rows count the call, silent ones
 * just answer, and served, memory and forward rows produce nothing here. VRN_SLOT must be
 * undefined after each list, before the next block gives it another class.
 */
#include "iface/stub_ifaces.hpp"

#include "iface/slot_stubs.hpp"

namespace vrn::iface::stubs {

#define VRN_SLOT(...) VRN_STUB_DEFINITION(UtilityIFace, GkDLLUtilityIFaceBase, __VA_ARGS__)
#include "iface/utility_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(InterfaceIFace, GkDLLInterfaceIFaceBase, __VA_ARGS__)
#include "iface/interface_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(EngineIFace, GkDLLEngineIFaceBase, __VA_ARGS__)
#include "iface/engine_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(EntityIFace, GkDLLEntityIFaceBase, __VA_ARGS__)
#include "iface/entity_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(XmlIFace, GkDLLXmlIFaceBase, __VA_ARGS__)
#include "iface/xml_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(SymbolIFace, GkDLLSymbolIFaceBase, __VA_ARGS__)
#include "iface/symbol_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(IniParserIFace, GkDLLIniParserIFaceBase, __VA_ARGS__)
#include "iface/ini_parser_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(FeatureIFace, GkDLLFeatureIFaceBase, __VA_ARGS__)
#include "iface/feature_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(RouteIFace, GkDLLRouteIFaceBase, __VA_ARGS__)
#include "iface/route_slots.inc"
#undef VRN_SLOT

#define VRN_SLOT(...) VRN_STUB_DEFINITION(RiverIFace, GkDLLRiverIFaceBase, __VA_ARGS__)
#include "iface/river_slots.inc"
#undef VRN_SLOT

// This class takes two passes. The entity slots it begins with all become silent, whatever kind
// their rows name, so even those served elsewhere get a body.
#define VRN_SLOT(...) VRN_SILENT_STUB_DEFINITION(PlotBuilderIFace, GkDLLPlotBuilderIFaceBase, __VA_ARGS__)
#include "iface/entity_slots.inc"
#undef VRN_SLOT
// The second pass covers the interface's own slots and follows their kinds again.
#define VRN_SLOT(...) VRN_STUB_DEFINITION(PlotBuilderIFace, GkDLLPlotBuilderIFaceBase, __VA_ARGS__)
#include "iface/plot_builder_slots.inc"
#undef VRN_SLOT

// The same two passes as for the plot builder.
#define VRN_SLOT(...) VRN_SILENT_STUB_DEFINITION(FlagEntityIFace, GkDLLFlagEntityIFaceBase, __VA_ARGS__)
#include "iface/entity_slots.inc"
#undef VRN_SLOT
#define VRN_SLOT(...) VRN_STUB_DEFINITION(FlagEntityIFace, GkDLLFlagEntityIFaceBase, __VA_ARGS__)
#include "iface/flag_entity_slots.inc"
#undef VRN_SLOT

} // namespace vrn::iface::stubs
