#pragma once
// The stub bases of the engine's interfaces, made from the slot lists: each answers the slots of its
// interface that the engine's own class does not serve (slot_stubs.hpp). Utility, Interface, Engine,
// Entities and Xml derive from the first five and serve the rest; the Python host and the path finder
// serve every slot of theirs. The symbol, ini-parser, feature, route, river, plot-builder and
// flag-entity interfaces are stubs through and through: one object of each lives in the Utility.
#include "gamecore/sdk/GkDLLEngineIFaceBase.h"
#include "gamecore/sdk/GkDLLEntityIFaceBase.h"
#include "gamecore/sdk/GkDLLInterfaceIFaceBase.h"
#include "gamecore/sdk/GkDLLSymbolIFaces.h"
#include "gamecore/sdk/GkDLLUtilityIFaceBase.h"
#include "gamecore/sdk/GkDLLXmlIFaceBase.h"
#include "iface/slot_stubs.hpp"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace vrn::iface::stubs {

class UtilityIFace : public GkDLLUtilityIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/utility_slots.inc"
#undef VRN_SLOT
};

class InterfaceIFace : public GkDLLInterfaceIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/interface_slots.inc"
#undef VRN_SLOT
};

class EngineIFace : public GkDLLEngineIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/engine_slots.inc"
#undef VRN_SLOT
};

class EntityIFace : public GkDLLEntityIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/entity_slots.inc"
#undef VRN_SLOT
};

class XmlIFace : public GkDLLXmlIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/xml_slots.inc"
#undef VRN_SLOT
};

class SymbolIFace : public GkDLLSymbolIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/symbol_slots.inc"
#undef VRN_SLOT
};

class IniParserIFace : public GkDLLIniParserIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/ini_parser_slots.inc"
#undef VRN_SLOT
};

class FeatureIFace : public GkDLLFeatureIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/feature_slots.inc"
#undef VRN_SLOT
};

class RouteIFace : public GkDLLRouteIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/route_slots.inc"
#undef VRN_SLOT
};

class RiverIFace : public GkDLLRiverIFaceBase
{
public:
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/river_slots.inc"
#undef VRN_SLOT
};

class PlotBuilderIFace : public GkDLLPlotBuilderIFaceBase
{
public:
#define VRN_SLOT VRN_SILENT_STUB_DECLARATION
#include "iface/entity_slots.inc"
#undef VRN_SLOT
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/plot_builder_slots.inc"
#undef VRN_SLOT
};

class FlagEntityIFace : public GkDLLFlagEntityIFaceBase
{
public:
#define VRN_SLOT VRN_SILENT_STUB_DECLARATION
#include "iface/entity_slots.inc"
#undef VRN_SLOT
#define VRN_SLOT VRN_STUB_DECLARATION
#include "iface/flag_entity_slots.inc"
#undef VRN_SLOT
};

} // namespace vrn::iface::stubs
