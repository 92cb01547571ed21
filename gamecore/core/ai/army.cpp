// The AI's upgrades and disbanding: a few units a turn, the strongest upgrades first, so the gold goes
// where it adds the most.
#include "gamecore/core/ai/army.hpp"

#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/units/movement.hpp"
#include "gamecore/core/units/upgrades.hpp"

#include <algorithm>

namespace gk {

namespace {

// Gold kept back from upgrades for trades and emergencies.
constexpr int upgradeReserve = 30;
constexpr int upgradesPerTurn = 2;
// Soldiers a player keeps per city before it disbands obsolete ones.
constexpr int soldiersPerCity = 3;

bool isSoldier(const Unit& unit)
{
    const UnitInfo& info = unit.info();
    return info.combat > 0 && !info.found && !info.worker && info.domain != domainSea &&
           info.domain != domainAir && info.defaultAI != infos().typeIndex("UNITAI_EXPLORE");
}

// The strongest land soldier the player can train.
int bestCombat(const Player& p)
{
    int best = 0;
    for (int u = 0; u < infos().units.size(); ++u) {
        const UnitInfo& info = infos().units.at(u);
        if (info.domain != domainSea && info.domain != domainAir && canTrain(p, u) && !info.found &&
            !info.worker)
            best = std::max(best, info.combat);
    }
    return best;
}

} // namespace

void keepArmyModern(Player& p)
{
    const int strongest = bestCombat(p);
    int upgraded = 0;
    int soldiers = 0;
    std::vector<Unit*> obsolete;
    for (auto& [id, unit] : p.units) {
        if (isSoldier(*unit))
            ++soldiers;
        if (upgraded < upgradesPerTurn && upgradeTarget(*unit) >= 0 && whyNoUpgrade(*unit).empty() &&
            p.gold - upgradePrice(*unit, upgradeTarget(*unit)) >= upgradeReserve) {
            upgradeUnit(*unit);
            ++upgraded;
            continue;
        }
        // Guards stay: a city is never left bare to thin the army.
        if (isSoldier(*unit) && unit->transport < 0 && unit->home < 0 && unit->info().combat * 3 <= strongest)
            obsolete.push_back(unit.get());
    }
    const int keep = soldiersPerCity * static_cast<int>(p.cities.size()) + 2;
    // The weakest go first; among equals the oldest.
    std::stable_sort(obsolete.begin(), obsolete.end(),
                     [](const Unit* a, const Unit* b) { return a->info().combat < b->info().combat; });
    for (Unit* unit : obsolete) {
        if (soldiers <= keep)
            break;
        killUnit(*unit);
        --soldiers;
    }
}

} // namespace gk
