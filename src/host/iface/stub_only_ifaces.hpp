/*
 * Gives the game core's calls through seven SDK base classes a place to land. A call goes through
 * the base's virtual table to the override declared here, so the slot order is the base's and
 * reordering these declarations changes nothing for the caller. Each reserved method carries its
 * zero-based position in its class, with the named methods counted too. The override keyword makes
 * the compiler refuse a signature that drifts from the SDK's, which would otherwise become a
 * separate method and leave the base's slot as it was.
 */
#pragma once
// The seven interfaces the game core can obtain from the root but the engine does not implement: one
// object of each lives in the Utility. Named slots are noisy stubs, unnamed ones silent, and a few pass
// their call on (stub_forwarders.hpp). They hold nothing but their table pointer.
#include "gamecore/sdk/GkDLLEntityIFaceBase.h"
#include "gamecore/sdk/GkDLLSymbolIFaces.h"

#include <cstdint>
#include <string>

namespace vrn::host::stubs {

class SymbolIFace : public GkDLLSymbolIFaceBase
{
public:
    void reserved0() override;
    GkSymbol* createSymbol() override;
    void reserved2(GkSymbol*, bool) override;
    void reserved3() override;
    void reserved4() override;
    void reserved5(GkSymbol*, bool) override;
    bool IsHidden(GkSymbol*) override;
    void reserved7(GkSymbol*) override;
    int getID(GkSymbol*) override;
    int getSymbol(GkSymbol*) override;
    void reserved10() override;
};

class IniParserIFace : public GkDLLIniParserIFaceBase
{
public:
    GkIniParser* create(const char*) override;
    // The pointer comes by reference, unlike in the other destroy methods here, so a body is able
    // to change the caller's own pointer.
    void destroy(GkIniParser*&) override;
    bool SetGroupKey(GkIniParser*, const char*) override;
    // The five overloads are told apart by the type of the last parameter alone. Pointers to
    // different number types do not convert to one another, so a caller holding a short has to
    // reach the short overload.
    bool GetKeyValue(GkIniParser*, const char*, bool*) override;
    bool GetKeyValue(GkIniParser*, const char*, short*) override;
    bool GetKeyValue(GkIniParser*, const char*, int*) override;
    bool GetKeyValue(GkIniParser*, const char*, float*) override;
    bool GetKeyValue(GkIniParser*, const char*, std::string&) override;
};

class FeatureIFace : public GkDLLFeatureIFaceBase
{
public:
    GkFeature* createFeature() override;
    void reserved1() override;
    GkFeature* getFeature(GkPlot*) override;
    void reserved3() override;
    void reserved4() override;
    void reserved5() override;
    // The string is returned by value, so caller and engine must be built with the same
    // std::string layout.
    std::string pickDummyTag(int, int) override;
    void reserved7() override;
    void reserved8(GkFeature*, bool) override;
    void reserved9(GkFeature*, bool) override;
    bool IsHidden(GkFeature*) override;
    void reserved11(GkFeature*) override;
};

// A gap in the numbers is a named method: reserved1 is followed by getRoute at position 2, then by
// reserved3.
class RouteIFace : public GkDLLRouteIFaceBase
{
public:
    GkRoute* createRoute() override;
    void reserved1() override;
    GkRoute* getRoute(GkPlot*) override;
    void reserved3(GkRoute*, bool) override;
    void reserved4(GkRoute*, bool) override;
    bool IsHidden(GkRoute*) override;
    void reserved6(GkRoute*) override;
    int getConnectionMask(GkRoute*) override;
    void reserved8() override;
};

// Unlike features and routes, rivers have no lookup by plot.
class RiverIFace : public GkDLLRiverIFaceBase
{
public:
    GkRiver* createRiver() override;
    void reserved1() override;
    void reserved2(GkRiver*, bool) override;
    void reserved3(GkRiver*, bool) override;
    bool IsHidden(GkRiver*) override;
    void reserved5(GkRiver*) override;
};

// Positions 0 to 25 have the same names and signatures as in FlagEntityIFace. From 26 on the two
// differ: here create is at 27 and destroy at 28.
class PlotBuilderIFace : public GkDLLPlotBuilderIFaceBase
{
public:
    void reserved0() override;
    void reserved1() override;
    void reserved2() override;
    void reserved3(GkEntity*, bool) override;
    void reserved4() override;
    void initEntityId(GkEntity*) override;
    // Takes a pointer to a 64-bit integer where its neighbours take a GkEntity; an override with
    // the entity type would not match the base.
    void removeEntity(std::uint64_t*, bool) override;
    void reserved7() override;
    void reserved8() override;
    bool isEntitySelected(GkUnit*) override;
    void reserved10() override;
    void reserved11() override;
    void reserved12() override;
    void setEntityEvent(GkUnit*, int) override;
    void reserved14() override;
    void reserved15() override;
    void reserved16() override;
    void reserved17() override;
    void addMission(GkMissionDefinition*) override;
    void reserved19() override;
    void reserved20() override;
    void reserved21() override;
    void reserved22() override;
    void reserved23() override;
    void reserved24() override;
    bool reserved25() override;
    void reserved26() override;
    GkPlotBuilder* create() override;
    void destroy(std::uint64_t*, bool) override;
};

// Neither this class nor PlotBuilderIFace derives from the other, so a change to a signature they
// share has to be made in both.
class FlagEntityIFace : public GkDLLFlagEntityIFaceBase
{
public:
    void reserved0() override;
    void reserved1() override;
    void reserved2() override;
    void reserved3(GkEntity*, bool) override;
    void reserved4() override;
    void initEntityId(GkEntity*) override;
    void removeEntity(std::uint64_t*, bool) override;
    void reserved7() override;
    void reserved8() override;
    bool isEntitySelected(GkUnit*) override;
    void reserved10() override;
    void reserved11() override;
    void reserved12() override;
    void setEntityEvent(GkUnit*, int) override;
    void reserved14() override;
    void reserved15() override;
    void reserved16() override;
    void reserved17() override;
    void addMission(GkMissionDefinition*) override;
    void reserved19() override;
    void reserved20() override;
    void reserved21() override;
    void reserved22() override;
    void reserved23() override;
    void reserved24() override;
    bool reserved25() override;
    GkFlagEntity* create(PlayerTypes) override;
    int getPlayer(GkFlagEntity*) override;
    GkPlot* getPlot(GkFlagEntity*) override;
    void reserved29() override;
    void reserved30() override;
    void reserved31() override;
    // Position 32, and it takes a GkEntity pointer, while the plot builder's destroy takes a
    // 64-bit integer pointer.
    void destroy(GkEntity*, bool) override;
    void reserved33() override;
};

} // namespace vrn::host::stubs
