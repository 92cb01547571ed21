#pragma once
// Slots of the stub-only interfaces that pass their call on, arguments unchanged, to a slot of another
// interface obtained through the game core's root. With no root, or no interface behind the getter (as
// after teardown), they answer the neutral value instead.
#include "gamecore/sdk/GkDLLEntityIFaceBase.h"
#include "gamecore/sdk/GkDLLSymbolIFaces.h"

#include <cstdint>

namespace vrn::host::stubs {

void forwardSymbolSlot2(GkSymbol* symbol, bool flag);
void forwardSymbolSlot5(GkSymbol* symbol, bool flag);
bool forwardSymbolSlot6(GkSymbol* symbol);
void forwardSymbolSlot7(GkSymbol* symbol);
void forwardRouteSlot3(GkRoute* route, bool flag);
void forwardRouteSlot4(GkRoute* route, bool flag);
bool forwardRouteSlot5(GkRoute* route);
void forwardRouteSlot6(GkRoute* route);
void forwardEntitySlot6(std::uint64_t* entityHandle, bool immediate);
void forwardEntitySlot3(GkEntity* entity, bool flag);

} // namespace vrn::host::stubs
