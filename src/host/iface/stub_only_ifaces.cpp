/*
 * Implements seven engine-style interfaces, from symbols and ini parsing to flag entities, as
 * placeholders whose bodies are each a single helper call. Methods that would have to produce an
 * object or a value mostly go to noisyStub along with an identifying string, while unnamed slots
 * and entity notifications go to silentNothing or silentFalse. A third group passes its arguments
 * on to a forwardSymbolSlot, forwardRouteSlot or forwardEntitySlot helper, so features, routes,
 * rivers and entities share the handling of a more general interface. No method here touches a
 * member, so the bodies themselves need no call order.
 */
#include "host/iface/stub_only_ifaces.hpp"

#include "host/iface/stub_forwarders.hpp"
#include "host/iface/stub_support.hpp"

namespace vrn::host::stubs {

// The number in a reservedN name is the count of definitions before it in its class, starting at
// zero: createSymbol sits at 1, so the next one is reserved2. Keep that numbering intact when
// adding or moving methods, because the forwarders name their targets by the same positions.
void SymbolIFace::reserved0()
{
    silentNothing();
}

GkSymbol* SymbolIFace::createSymbol()
{
    // The template argument repeats the return type, and the string carries the GkDLL...IFaceBase
    // spelling instead of this class's name, so search for that spelling when tracing a call back
    // to here.
    return noisyStub<GkSymbol*>("GkDLLSymbolIFaceBase::createSymbol");
}

void SymbolIFace::reserved2(GkSymbol*, bool)
{
    silentNothing();
}

void SymbolIFace::reserved3()
{
    silentNothing();
}

void SymbolIFace::reserved4()
{
    silentNothing();
}

void SymbolIFace::reserved5(GkSymbol*, bool)
{
    silentNothing();
}

// Position 6 in this class, which is the number FeatureIFace::IsHidden and RouteIFace::IsHidden
// use when they call forwardSymbolSlot6.
bool SymbolIFace::IsHidden(GkSymbol*)
{
    return noisyStub<bool>("GkDLLSymbolIFaceBase::IsHidden");
}

void SymbolIFace::reserved7(GkSymbol*)
{
    silentNothing();
}

int SymbolIFace::getID(GkSymbol*)
{
    return noisyStub<int>("GkDLLSymbolIFaceBase::getID");
}

int SymbolIFace::getSymbol(GkSymbol*)
{
    return noisyStub<int>("GkDLLSymbolIFaceBase::getSymbol");
}

void SymbolIFace::reserved10()
{
    silentNothing();
}

GkIniParser* IniParserIFace::create(const char*)
{
    return noisyStub<GkIniParser*>("GkDLLIniParserIFaceBase::create");
}

// The parameter is a reference to the caller's pointer, but it is unnamed and never assigned, so
// the caller still holds its old pointer value afterwards.
void IniParserIFace::destroy(GkIniParser*&)
{
    // Returning a void expression from a void function is legal C++, which lets this body keep the
    // same shape as the value-returning ones.
    return noisyStub<void>("GkDLLIniParserIFaceBase::destroy");
}

bool IniParserIFace::SetGroupKey(GkIniParser*, const char*)
{
    return noisyStub<bool>("GkDLLIniParserIFaceBase::SetGroupKey");
}

// The five GetKeyValue overloads differ just in the type of the last parameter and pass an
// identical string, so that string alone can't tell which one was called. None of them writes
// through the output argument; a caller has to initialise its variable beforehand.
bool IniParserIFace::GetKeyValue(GkIniParser*, const char*, bool*)
{
    return noisyStub<bool>("GkDLLIniParserIFaceBase::GetKeyValue");
}

bool IniParserIFace::GetKeyValue(GkIniParser*, const char*, short*)
{
    return noisyStub<bool>("GkDLLIniParserIFaceBase::GetKeyValue");
}

bool IniParserIFace::GetKeyValue(GkIniParser*, const char*, int*)
{
    return noisyStub<bool>("GkDLLIniParserIFaceBase::GetKeyValue");
}

bool IniParserIFace::GetKeyValue(GkIniParser*, const char*, float*)
{
    return noisyStub<bool>("GkDLLIniParserIFaceBase::GetKeyValue");
}

bool IniParserIFace::GetKeyValue(GkIniParser*, const char*, std::string&)
{
    return noisyStub<bool>("GkDLLIniParserIFaceBase::GetKeyValue");
}

GkFeature* FeatureIFace::createFeature()
{
    return noisyStub<GkFeature*>("GkDLLFeatureIFaceBase::createFeature");
}

void FeatureIFace::reserved1()
{
    silentNothing();
}

GkFeature* FeatureIFace::getFeature(GkPlot*)
{
    return noisyStub<GkFeature*>("GkDLLFeatureIFaceBase::getFeature");
}

void FeatureIFace::reserved3()
{
    silentNothing();
}

void FeatureIFace::reserved4()
{
    silentNothing();
}

void FeatureIFace::reserved5()
{
    silentNothing();
}

// Returns a std::string by value, so noisyStub must be instantiable for a class type as well as
// for pointers, numbers and void.
std::string FeatureIFace::pickDummyTag(int, int)
{
    return noisyStub<std::string>("GkDLLFeatureIFaceBase::pickDummyTag");
}

void FeatureIFace::reserved7()
{
    silentNothing();
}

// From here the feature methods reuse symbol slots, and the positions don't line up: feature 8, 9,
// 10 and 11 map to symbol 2, 5, 6 and 7. Check the target by its signature, not by its number;
// slot 2 matches SymbolIFace::reserved2, which also takes a pointer and a bool.
void FeatureIFace::reserved8(GkFeature* feature, bool flag)
{
    forwardSymbolSlot2(feature, flag);
}

void FeatureIFace::reserved9(GkFeature* feature, bool flag)
{
    forwardSymbolSlot5(feature, flag);
}

bool FeatureIFace::IsHidden(GkFeature* feature)
{
    return forwardSymbolSlot6(feature);
}

void FeatureIFace::reserved11(GkFeature* feature)
{
    forwardSymbolSlot7(feature);
}

GkRoute* RouteIFace::createRoute()
{
    return noisyStub<GkRoute*>("GkDLLRouteIFaceBase::createRoute");
}

void RouteIFace::reserved1()
{
    silentNothing();
}

GkRoute* RouteIFace::getRoute(GkPlot*)
{
    return noisyStub<GkRoute*>("GkDLLRouteIFaceBase::getRoute");
}

// Routes reach the same four symbol slots as features, but from positions 3 to 6, so route 3 goes
// to symbol 2 and route 6 to symbol 7.
void RouteIFace::reserved3(GkRoute* route, bool flag)
{
    forwardSymbolSlot2(route, flag);
}

void RouteIFace::reserved4(GkRoute* route, bool flag)
{
    forwardSymbolSlot5(route, flag);
}

bool RouteIFace::IsHidden(GkRoute* route)
{
    return forwardSymbolSlot6(route);
}

void RouteIFace::reserved6(GkRoute* route)
{
    forwardSymbolSlot7(route);
}

int RouteIFace::getConnectionMask(GkRoute*)
{
    return noisyStub<int>("GkDLLRouteIFaceBase::getConnectionMask");
}

void RouteIFace::reserved8()
{
    silentNothing();
}

GkRiver* RiverIFace::createRiver()
{
    return noisyStub<GkRiver*>("GkDLLRiverIFaceBase::createRiver");
}

void RiverIFace::reserved1()
{
    silentNothing();
}

// Rivers go through the route slots instead of the symbol ones, each one position higher: river 2,
// 3, 4 and 5 map to route 3, 4, 5 and 6. Renumbering RouteIFace would therefore affect this class
// too.
void RiverIFace::reserved2(GkRiver* river, bool flag)
{
    forwardRouteSlot3(river, flag);
}

void RiverIFace::reserved3(GkRiver* river, bool flag)
{
    forwardRouteSlot4(river, flag);
}

bool RiverIFace::IsHidden(GkRiver* river)
{
    return forwardRouteSlot5(river);
}

void RiverIFace::reserved5(GkRiver* river)
{
    forwardRouteSlot6(river);
}

// Positions 0 to 25 have the same names and signatures as those of FlagEntityIFace, so a change to
// this common run belongs in both classes. They diverge at 26, where this class has reserved26 and
// the other has create.
void PlotBuilderIFace::reserved0()
{
    silentNothing();
}

void PlotBuilderIFace::reserved1()
{
    silentNothing();
}

void PlotBuilderIFace::reserved2()
{
    silentNothing();
}

void PlotBuilderIFace::reserved3(GkEntity*, bool)
{
    silentNothing();
}

void PlotBuilderIFace::reserved4()
{
    silentNothing();
}

void PlotBuilderIFace::initEntityId(GkEntity*)
{
    silentNothing();
}

void PlotBuilderIFace::removeEntity(std::uint64_t*, bool)
{
    silentNothing();
}

void PlotBuilderIFace::reserved7()
{
    silentNothing();
}

void PlotBuilderIFace::reserved8()
{
    silentNothing();
}

// A bool slot needs a value, so it uses silentFalse where its void neighbours use silentNothing.
bool PlotBuilderIFace::isEntitySelected(GkUnit*)
{
    return silentFalse();
}

void PlotBuilderIFace::reserved10()
{
    silentNothing();
}

void PlotBuilderIFace::reserved11()
{
    silentNothing();
}

void PlotBuilderIFace::reserved12()
{
    silentNothing();
}

void PlotBuilderIFace::setEntityEvent(GkUnit*, int)
{
    silentNothing();
}

void PlotBuilderIFace::reserved14()
{
    silentNothing();
}

void PlotBuilderIFace::reserved15()
{
    silentNothing();
}

void PlotBuilderIFace::reserved16()
{
    silentNothing();
}

void PlotBuilderIFace::reserved17()
{
    silentNothing();
}

void PlotBuilderIFace::addMission(GkMissionDefinition*)
{
    silentNothing();
}

void PlotBuilderIFace::reserved19()
{
    silentNothing();
}

void PlotBuilderIFace::reserved20()
{
    silentNothing();
}

void PlotBuilderIFace::reserved21()
{
    silentNothing();
}

void PlotBuilderIFace::reserved22()
{
    silentNothing();
}

void PlotBuilderIFace::reserved23()
{
    silentNothing();
}

void PlotBuilderIFace::reserved24()
{
    silentNothing();
}

bool PlotBuilderIFace::reserved25()
{
    return silentFalse();
}

void PlotBuilderIFace::reserved26()
{
    silentNothing();
}

GkPlotBuilder* PlotBuilderIFace::create()
{
    return noisyStub<GkPlotBuilder*>("GkDLLPlotBuilderIFaceBase::create");
}

// Takes a handle pointer, not a GkPlotBuilder, and passes it to entity slot 6, the position and
// signature of removeEntity.
void PlotBuilderIFace::destroy(std::uint64_t* entityHandle, bool immediate)
{
    forwardEntitySlot6(entityHandle, immediate);
}

void FlagEntityIFace::reserved0()
{
    silentNothing();
}

void FlagEntityIFace::reserved1()
{
    silentNothing();
}

void FlagEntityIFace::reserved2()
{
    silentNothing();
}

void FlagEntityIFace::reserved3(GkEntity*, bool)
{
    silentNothing();
}

void FlagEntityIFace::reserved4()
{
    silentNothing();
}

void FlagEntityIFace::initEntityId(GkEntity*)
{
    silentNothing();
}

void FlagEntityIFace::removeEntity(std::uint64_t*, bool)
{
    silentNothing();
}

void FlagEntityIFace::reserved7()
{
    silentNothing();
}

void FlagEntityIFace::reserved8()
{
    silentNothing();
}

bool FlagEntityIFace::isEntitySelected(GkUnit*)
{
    return silentFalse();
}

void FlagEntityIFace::reserved10()
{
    silentNothing();
}

void FlagEntityIFace::reserved11()
{
    silentNothing();
}

void FlagEntityIFace::reserved12()
{
    silentNothing();
}

void FlagEntityIFace::setEntityEvent(GkUnit*, int)
{
    silentNothing();
}

void FlagEntityIFace::reserved14()
{
    silentNothing();
}

void FlagEntityIFace::reserved15()
{
    silentNothing();
}

void FlagEntityIFace::reserved16()
{
    silentNothing();
}

void FlagEntityIFace::reserved17()
{
    silentNothing();
}

void FlagEntityIFace::addMission(GkMissionDefinition*)
{
    silentNothing();
}

void FlagEntityIFace::reserved19()
{
    silentNothing();
}

void FlagEntityIFace::reserved20()
{
    silentNothing();
}

void FlagEntityIFace::reserved21()
{
    silentNothing();
}

void FlagEntityIFace::reserved22()
{
    silentNothing();
}

void FlagEntityIFace::reserved23()
{
    silentNothing();
}

void FlagEntityIFace::reserved24()
{
    silentNothing();
}

bool FlagEntityIFace::reserved25()
{
    return silentFalse();
}

GkFlagEntity* FlagEntityIFace::create(PlayerTypes)
{
    return noisyStub<GkFlagEntity*>("GkDLLFlagEntityIFaceBase::create");
}

int FlagEntityIFace::getPlayer(GkFlagEntity*)
{
    return noisyStub<int>("GkDLLFlagEntityIFaceBase::getPlayer");
}

GkPlot* FlagEntityIFace::getPlot(GkFlagEntity*)
{
    return noisyStub<GkPlot*>("GkDLLFlagEntityIFaceBase::getPlot");
}

void FlagEntityIFace::reserved29()
{
    silentNothing();
}

void FlagEntityIFace::reserved30()
{
    silentNothing();
}

void FlagEntityIFace::reserved31()
{
    silentNothing();
}

// Unlike PlotBuilderIFace::destroy, this one receives the entity pointer itself and so uses entity
// slot 3, whose position here is reserved3(GkEntity*, bool).
void FlagEntityIFace::destroy(GkEntity* entity, bool flag)
{
    forwardEntitySlot3(entity, flag);
}

void FlagEntityIFace::reserved33()
{
    silentNothing();
}

} // namespace vrn::host::stubs
