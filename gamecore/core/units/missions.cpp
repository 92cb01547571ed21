// Battles and timed actions as the entity interface reads them, the units' entity events and moves.
#include "gamecore/core/units/missions.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/options.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/units/combat.hpp"

#include <deque>

namespace gk {

namespace {

// Turns battles and timed actions into Battle records for the engine's entity interface, while
// moves and other entity events go to it directly as an event index. The record sits in
// state().battles, and the accessors at the end read it back through the base-class pointer given
// to addMission. Without an interface, or for a unit whose m_entityHandle is 0, the show functions
// return and nothing is shown.
GkDLLEntityIFaceBase* entities()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility != nullptr ? utility->getEntityIFace() : nullptr;
}

} // namespace

// Call this after the damage is applied and before either unit is removed: the winner is read from
// the defender's damage, and the record keeps plain pointers to both units.
void showBattle(const Unit& attacker, const Unit& defender, int attackerHits, int defenderHits)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    // Quick combat: the battle's outcome stands at once, without being played out on the map.
    if (entityIFace == nullptr || attacker.m_entityHandle == 0 || defender.m_entityHandle == 0 ||
        gameOption("GAMEOPTION_QUICK_COMBAT"))
        return;
    // The old record goes before the new one is added, so the list does not grow. The new one
    // lives in the game state, not on the stack, so its address outlasts this call.
    auto& kept = state().battles;
    if (!kept.empty())
        kept.pop_front();
    Battle& battle = kept.emplace_back();
    battle.missionType = infos().typeIndex("MISSION_BATTLE");
    battle.units = {&attacker, &defender};
    battle.plot = map().at(defender.x, defender.y);
    const int rounds = attackerHits + defenderHits;
    battle.time = static_cast<float>(rounds);
    const int attackerFigures = attacker.info().groupSize;
    const int defenderFigures = defender.info().groupSize;
    // Each hit by either side makes one round, so 3 hits and 2 hits give 5 rounds and a time of 5.
    // Every round starts out with both groups whole; only the last is changed below.
    for (int r = 0; r < rounds; ++r) {
        Round round;
        round.alive = {attackerFigures, defenderFigures};
        battle.rounds.push_back(round);
    }
    if (!battle.rounds.empty()) {
        Round& last = battle.rounds.back();
        // The losses all fall in the last round. With groups of 3 and 2 and a defender at
        // maxDamage, killed becomes {0, 2} and alive {3, 0}; otherwise the attacker's whole group
        // is lost.
        const bool attackerWon = defender.damage >= maxDamage;
        last.killed = {attackerWon ? 0 : attackerFigures, attackerWon ? defenderFigures : 0};
        last.alive = {attackerWon ? attackerFigures : 0, attackerWon ? 0 : defenderFigures};
    }
    entityIFace->addMission(&battle);
    // Dust where the battle was.
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLEngineIFaceBase* engine = utility != nullptr ? utility->getEngineIFace() : nullptr;
    const int effect = infos().typeIndex("EFFECT_EXPLOSION_DIRT");
    if (engine != nullptr && effect >= 0 && battle.plot != nullptr) {
        const float size = GkGlobals::getInstance().getPLOT_SIZE();
        GkPoint3 point;
        // Takes the plot's centre, measured from the middle of the map: on a map 80 wide, x 0
        // gives -39.5 plot sizes and x 40 gives 0.5.
        point.x = (static_cast<float>(battle.plot->x) + 0.5f - static_cast<float>(map().width) / 2.0f) * size;
        point.y =
            (static_cast<float>(battle.plot->y) + 0.5f - static_cast<float>(map().height) / 2.0f) * size;
        engine->queuePlotEffect(effect, point, 0.0f);
    }
}

void showTimedAction(const Unit& unit, const char* mission, const Plot* plot, float slices)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    const int type = infos().typeIndex(mission);
    if (entityIFace == nullptr || unit.m_entityHandle == 0 || type < 0)
        return;
    auto& kept = state().battles;
    if (!kept.empty())
        kept.pop_front();
    Battle& action = kept.emplace_back();
    action.missionType = type;
    // The empty second place makes getUnit(1) return null, and no rounds are added for an action
    // of one unit.
    action.units = {&unit, nullptr};
    action.plot = plot != nullptr ? plot : map().at(unit.x, unit.y);
    action.time = slices;
    entityIFace->addMission(&action);
}

void showEntityEvent(Unit& unit, const char* type)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    const int event = infos().typeIndex(type);
    if (entityIFace != nullptr && unit.m_entityHandle != 0 && event >= 0)
        entityIFace->setEntityEvent(&unit, event);
}

void showMove(Unit& unit)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    if (entityIFace == nullptr || unit.m_entityHandle == 0)
        return;
    const int event = infos().typeIndex("ENTITY_EVENT_GROUP_MOVE");
    if (event >= 0)
        entityIFace->setEntityEvent(&unit, event);
}

} // namespace gk

namespace {

const gk::Battle& battleOf(const GkMissionDefinition* mission)
{
    // The cast is unchecked, so whatever is passed to addMission must be a gk::Battle.
    return *static_cast<const gk::Battle*>(mission);
}

} // namespace

// Every definition handed to the entity interface is a battle, the only mission the rules show.
int GkMissionDefinition::getMissionType() const
{
    return battleOf(this).missionType;
}

const GkUnit* GkMissionDefinition::getUnit(int index) const
{
    return index == 0 || index == 1 ? battleOf(this).units[static_cast<std::size_t>(index)] : nullptr;
}

float GkMissionDefinition::getMissionTime() const
{
    return battleOf(this).time;
}

const GkPlot* GkMissionDefinition::getPlot() const
{
    return battleOf(this).plot;
}

bool GkBattleRound::isRangedRound() const
{
    return false;
}

int GkBattleRound::getNumKilled(int side) const
{
    return side == 0 || side == 1
               ? static_cast<const gk::Round*>(this)->killed[static_cast<std::size_t>(side)]
               : 0;
}

int GkBattleRound::getNumAlive(int side) const
{
    return side == 0 || side == 1 ? static_cast<const gk::Round*>(this)->alive[static_cast<std::size_t>(side)]
                                  : 0;
}

int GkBattleDefinition::getNumBattleRounds() const
{
    return static_cast<int>(battleOf(this).rounds.size());
}

const GkBattleRound& GkBattleDefinition::getBattleRound(int index) const
{
    // Returned by reference for an index out of range, so it has to outlive the call.
    static const gk::Round none;
    const auto& rounds = battleOf(this).rounds;
    return index >= 0 && index < static_cast<int>(rounds.size()) ? rounds[static_cast<std::size_t>(index)]
                                                                 : none;
}
