// The game core's reports on its units' visible representations: the latest event of each unit,
// battles, timed unit actions and traces of unit groups, kept for the map snapshot to copy and draw,
// and the pacing that slows the AI while battles are on screen.
#pragma once

#include "iface/stub_ifaces.hpp"
#include "platform/clock.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrn::iface {

class Interface;

class Entities : public stubs::EntityIFace
{
public:
    // One battle.
    struct Action
    {
        struct Round
        {
            bool ranged = false;
            std::int32_t killed0 = 0;
            std::int32_t killed1 = 0;
            std::int32_t alive0 = 0;
            std::int32_t alive1 = 0;
        };

        std::uint64_t battle = 0;
        IDInfo attacker;
        IDInfo defender;
        std::int32_t attackerX = 0;
        std::int32_t attackerY = 0;
        std::int32_t defenderX = 0;
        std::int32_t defenderY = 0;
        std::vector<Round> rounds;
        std::int32_t slices = 1;
        std::int32_t recentEvent44Units = 0;
        std::int64_t time = 0;
    };

    // One timed unit action.
    struct Effect
    {
        IDInfo unit;
        std::int32_t kind = 0; // 1 mission 18, 3 mission 41, 2 missions 12-17 and 39
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::string effectName;
        float duration = 0.0f;
        std::int64_t time = 0;
    };

    // A unit group as it was when event 22 was played on it: the latest such moment of each unit.
    struct UnitTrace
    {
        std::uint64_t unit = 0; // the unit's entity key
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t owner = 0;
        std::int32_t facing = 0;
        std::vector<const GkArtInfoUnit*> arts;
        std::int64_t time = 0;
    };

    explicit Entities(Interface* userInterface, platform::Clock& clock = platform::steadyClock());
    Entities(const Entities&) = delete;
    Entities& operator=(const Entities&) = delete;
    ~Entities() = default;

    // Slots.
    void initEntityId(GkEntity* entity) override;
    void removeEntity(std::uint64_t* entityHandle, bool immediate) override;
    bool isEntitySelected(GkUnit* unit) override;
    void setEntityEvent(GkUnit* unit, int event) override;
    void addMission(GkMissionDefinition* mission) override;

    // Host-side operations: each prunes its list by age, then copies what remains.
    void snapshotUnitTraces(std::vector<UnitTrace>& out);
    void snapshotEffects(std::vector<Effect>& out);
    void snapshotActions(std::vector<Action>& out);
    // True while battles are on screen and the AI passed less than 150 ms ago.
    bool animationsPending();
    // True while a unit action the game reported is still being shown.
    bool effectsPlaying();

    // Process-wide lists; they survive across games and are only pruned by age. unitEvents has no lock:
    // only the slots write it, and the map snapshot reads it between game-core jobs.
    static std::unordered_map<std::uint64_t, std::int32_t> unitEvents;
    static std::mutex event44Mutex;
    static std::unordered_map<std::uint64_t, std::int64_t> event44Times;
    static std::mutex actionsMutex;
    static std::vector<Action> actions;
    static std::mutex effectsMutex;
    static std::vector<Effect> effects;
    static std::mutex unitTracesMutex;
    static std::vector<UnitTrace> unitTraces;

private:
    std::int64_t now() const { return clock_.now().count(); }
    void recordBattle(GkMissionDefinition& mission);
    void recordAction(GkMissionDefinition& mission, int type);
    void recordTrace(GkUnit& unit);

    Interface* userInterface_;
    platform::Clock& clock_;
    // Process-wide, like the lists.
    static std::uint64_t battleCounter_;
    static std::int64_t pacingTime_;
};

} // namespace vrn::iface
