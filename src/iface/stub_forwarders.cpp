// The stub slots that pass their call on, arguments unchanged, to a slot of another interface obtained
// through the game core's root: the shared symbol slots of features, routes and rivers, and the entity
// slots behind destroying a plot builder or a flag. With no root, or no interface behind the getter (as
// after teardown), they answer the neutral value instead.
#include "gamecore/sdk/GkGlobals.h"
#include "iface/stub_ifaces.hpp"

namespace vrn::iface::stubs {

namespace {

GkDLLUtilityIFaceBase* root()
{
    return GkGlobals::getInstance().getDLLIFaceNonInl();
}

GkDLLSymbolIFaceBase* symbolIFace()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility ? utility->getSymbolIFace() : nullptr;
}

GkDLLRouteIFaceBase* routeIFace()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility ? utility->getRouteIFace() : nullptr;
}

GkDLLEntityIFaceBase* entityIFace()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility ? utility->getEntityIFace() : nullptr;
}

void symbolSlot2(GkSymbol* symbol, bool flag)
{
    if (GkDLLSymbolIFaceBase* target = symbolIFace())
        target->reserved2(symbol, flag);
}

void symbolSlot5(GkSymbol* symbol, bool flag)
{
    if (GkDLLSymbolIFaceBase* target = symbolIFace())
        target->reserved5(symbol, flag);
}

bool symbolSlot6(GkSymbol* symbol)
{
    GkDLLSymbolIFaceBase* target = symbolIFace();
    return target ? target->IsHidden(symbol) : false;
}

void symbolSlot7(GkSymbol* symbol)
{
    if (GkDLLSymbolIFaceBase* target = symbolIFace())
        target->reserved7(symbol);
}

} // namespace

void FeatureIFace::reserved8(GkFeature* feature, bool flag)
{
    symbolSlot2(feature, flag);
}

void FeatureIFace::reserved9(GkFeature* feature, bool flag)
{
    symbolSlot5(feature, flag);
}

bool FeatureIFace::IsHidden(GkFeature* feature)
{
    return symbolSlot6(feature);
}

void FeatureIFace::reserved11(GkFeature* feature)
{
    symbolSlot7(feature);
}

void RouteIFace::reserved3(GkRoute* route, bool flag)
{
    symbolSlot2(route, flag);
}

void RouteIFace::reserved4(GkRoute* route, bool flag)
{
    symbolSlot5(route, flag);
}

bool RouteIFace::IsHidden(GkRoute* route)
{
    return symbolSlot6(route);
}

void RouteIFace::reserved6(GkRoute* route)
{
    symbolSlot7(route);
}

void RiverIFace::reserved2(GkRiver* river, bool flag)
{
    if (GkDLLRouteIFaceBase* target = routeIFace())
        target->reserved3(river, flag);
}

void RiverIFace::reserved3(GkRiver* river, bool flag)
{
    if (GkDLLRouteIFaceBase* target = routeIFace())
        target->reserved4(river, flag);
}

bool RiverIFace::IsHidden(GkRiver* river)
{
    GkDLLRouteIFaceBase* target = routeIFace();
    return target ? target->IsHidden(river) : false;
}

void RiverIFace::reserved5(GkRiver* river)
{
    if (GkDLLRouteIFaceBase* target = routeIFace())
        target->reserved6(river);
}

void PlotBuilderIFace::destroy(std::uint64_t* entityHandle, bool immediate)
{
    if (GkDLLEntityIFaceBase* target = entityIFace())
        target->removeEntity(entityHandle, immediate);
}

void FlagEntityIFace::destroy(GkEntity* entity, bool flag)
{
    if (GkDLLEntityIFaceBase* target = entityIFace())
        target->reserved3(entity, flag);
}

} // namespace vrn::iface::stubs
