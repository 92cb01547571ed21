// The units' rules the players' rules set off, installed when the library loads.
#include "gamecore/core/players/unit_rules.hpp"
#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/movement.hpp"
#include "gamecore/core/units/placements.hpp"
#include "gamecore/core/units/trespassers.hpp"

namespace gk {

namespace {

void disband(Unit& unit)
{
    showTimedAction(unit, "MISSION_DISBAND", nullptr, disbandSlices);
    killUnit(unit);
}

[[maybe_unused]] const bool installed = [] {
    UnitRules& rules = unitRules();
    rules.evictTrespassers = &evictTrespassers;
    rules.disband = &disband;
    rules.checkPlacements = &checkPlacements;
    return true;
}();

} // namespace

} // namespace gk
