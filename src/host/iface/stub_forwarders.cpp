/*
 * Relays calls to the symbol, route and entity interfaces that the game core's root hands out at
 * that moment. Each forwarder asks one of three lookup helpers for its target. The helpers start
 * from the global root on each call and cache nothing, so a replaced interface is picked up by the
 * next call.
 */
#include "host/iface/stub_forwarders.hpp"

#include "gamecore/sdk/GkDLLUtilityIFaceBase.h"
#include "gamecore/sdk/GkGlobals.h"

namespace vrn::host::stubs {

namespace {

GkDLLUtilityIFaceBase* root()
{
    return GkGlobals::getInstance().getDLLIFaceNonInl();
}

GkDLLSymbolIFaceBase* symbolIFace()
{
    GkDLLUtilityIFaceBase* utility = root();
    // The root is tested before its getter runs, so a missing root and a missing interface both
    // reach the forwarders as null.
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

} // namespace

void forwardSymbolSlot2(GkSymbol* symbol, bool flag)
{
    if (GkDLLSymbolIFaceBase* target = symbolIFace())
        target->reserved2(symbol, flag);
}

void forwardSymbolSlot5(GkSymbol* symbol, bool flag)
{
    if (GkDLLSymbolIFaceBase* target = symbolIFace())
        target->reserved5(symbol, flag);
}

bool forwardSymbolSlot6(GkSymbol* symbol)
{
    GkDLLSymbolIFaceBase* target = symbolIFace();
    // Without a target the answer is false, which a caller cannot tell from a symbol that is not
    // hidden.
    return target ? target->IsHidden(symbol) : false;
}

void forwardSymbolSlot7(GkSymbol* symbol)
{
    if (GkDLLSymbolIFaceBase* target = symbolIFace())
        target->reserved7(symbol);
}

void forwardRouteSlot3(GkRoute* route, bool flag)
{
    if (GkDLLRouteIFaceBase* target = routeIFace())
        target->reserved3(route, flag);
}

void forwardRouteSlot4(GkRoute* route, bool flag)
{
    if (GkDLLRouteIFaceBase* target = routeIFace())
        target->reserved4(route, flag);
}

bool forwardRouteSlot5(GkRoute* route)
{
    GkDLLRouteIFaceBase* target = routeIFace();
    return target ? target->IsHidden(route) : false;
}

void forwardRouteSlot6(GkRoute* route)
{
    if (GkDLLRouteIFaceBase* target = routeIFace())
        target->reserved6(route);
}

// Takes a pointer to a 64-bit handle, unlike slot 3, which takes the entity itself.
void forwardEntitySlot6(std::uint64_t* entityHandle, bool immediate)
{
    if (GkDLLEntityIFaceBase* target = entityIFace())
        target->removeEntity(entityHandle, immediate);
}

void forwardEntitySlot3(GkEntity* entity, bool flag)
{
    if (GkDLLEntityIFaceBase* target = entityIFace())
        target->reserved3(entity, flag);
}

} // namespace vrn::host::stubs
