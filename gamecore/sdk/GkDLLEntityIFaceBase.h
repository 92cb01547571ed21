#pragma once
// The entity interface (root slot 0): the game core reports its units' visible representations through
// it. The plot-builder and flag-entity interfaces extend it. Declaration order is slot order (the
// trailing numbers); the reservedN slots are ones the engine answers silently.
#include "GkForward.h"
#include "GkTypes.h"

#include <cstdint>

// Base of every game object that has a visible representation. The engine writes the object's own
// address into the handle (entity slot 5) and clears it (slot 6); the handle sits right after the table
// pointer.
class GkEntity
{
public:
    virtual ~GkEntity() = default;

    std::uint64_t m_entityHandle = 0;
};
GK_ASSERT_OFFSET(GkEntity, m_entityHandle, 8)

class GkDLLEntityIFaceBase
{
public:
    virtual void reserved0() = 0;                                               // 0
    virtual void reserved1() = 0;                                               // 1
    virtual void reserved2() = 0;                                               // 2
    virtual void reserved3(GkEntity* entity, bool flag) = 0;                    // 3
    virtual void reserved4() = 0;                                               // 4
    virtual void initEntityId(GkEntity* entity) = 0;                            // 5
    virtual void removeEntity(std::uint64_t* entityHandle, bool immediate) = 0; // 6
    virtual void reserved7() = 0;                                               // 7
    virtual void reserved8() = 0;                                               // 8
    virtual bool isEntitySelected(GkUnit* unit) = 0;                            // 9
    virtual void reserved10() = 0;                                              // 10
    virtual void reserved11() = 0;                                              // 11
    virtual void reserved12() = 0;                                              // 12
    virtual void setEntityEvent(GkUnit* unit, int event) = 0;                   // 13
    virtual void reserved14() = 0;                                              // 14
    virtual void reserved15() = 0;                                              // 15
    virtual void reserved16() = 0;                                              // 16
    virtual void reserved17() = 0;                                              // 17
    virtual void addMission(GkMissionDefinition* mission) = 0;                  // 18
    virtual void reserved19() = 0;                                              // 19
    virtual void reserved20() = 0;                                              // 20
    virtual void reserved21() = 0;                                              // 21
    virtual void reserved22() = 0;                                              // 22
    virtual void reserved23() = 0;                                              // 23
    virtual void reserved24() = 0;                                              // 24
    virtual bool reserved25() = 0;                                              // 25

protected:
    GkDLLEntityIFaceBase() = default;
    GkDLLEntityIFaceBase(const GkDLLEntityIFaceBase&) = default;
    GkDLLEntityIFaceBase& operator=(const GkDLLEntityIFaceBase&) = default;
    ~GkDLLEntityIFaceBase() = default;
};

class GkPlotBuilder : public GkEntity
{};

// Root slot 7: the entity slots 0-25, then 26-28.
class GkDLLPlotBuilderIFaceBase : public GkDLLEntityIFaceBase
{
public:
    virtual void reserved26() = 0;                                         // 26
    virtual GkPlotBuilder* create() = 0;                                   // 27
    virtual void destroy(std::uint64_t* entityHandle, bool immediate) = 0; // 28

protected:
    GkDLLPlotBuilderIFaceBase() = default;
    GkDLLPlotBuilderIFaceBase(const GkDLLPlotBuilderIFaceBase&) = default;
    GkDLLPlotBuilderIFaceBase& operator=(const GkDLLPlotBuilderIFaceBase&) = default;
    ~GkDLLPlotBuilderIFaceBase() = default;
};

class GkFlagEntity : public GkEntity
{};

// Root slot 11: the entity slots 0-25, then 26-33.
class GkDLLFlagEntityIFaceBase : public GkDLLEntityIFaceBase
{
public:
    virtual GkFlagEntity* create(PlayerTypes player) = 0;  // 26
    virtual int getPlayer(GkFlagEntity* flag) = 0;         // 27
    virtual GkPlot* getPlot(GkFlagEntity* flag) = 0;       // 28
    virtual void reserved29() = 0;                         // 29
    virtual void reserved30() = 0;                         // 30
    virtual void reserved31() = 0;                         // 31
    virtual void destroy(GkEntity* entity, bool flag) = 0; // 32
    virtual void reserved33() = 0;                         // 33

protected:
    GkDLLFlagEntityIFaceBase() = default;
    GkDLLFlagEntityIFaceBase(const GkDLLFlagEntityIFaceBase&) = default;
    GkDLLFlagEntityIFaceBase& operator=(const GkDLLFlagEntityIFaceBase&) = default;
    ~GkDLLFlagEntityIFaceBase() = default;
};
