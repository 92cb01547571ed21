// War and peace.
#include "gamecore/core/players/war.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/unit_rules.hpp"

#include <string>

namespace gk {

// Keeps wars as one bit per opponent in each team and answers questions built on them. whyNoWar
// tells whether a war may start, but declareWar does not ask it: the caller must have done so.
// declareWar changes both teams' bits, notes the turn, tells the living members and, after a
// peace, has trespassing units moved.
bool atWarTeams(int firstTeam, int secondTeam)
{
    const Team* first = teamOrNull(firstTeam);
    // The range is checked before the shift. Reading one side is enough, as declareWar writes
    // both.
    return first != nullptr && secondTeam >= 0 && secondTeam < maxTeams && firstTeam != secondTeam &&
           (first->wars >> secondTeam & 1u) != 0;
}

bool hostileUnitsOn(const Plot& plot, int team)
{
    for (const IDInfo& id : plot.units)
        if (atWarTeams(team, teamOf(id.owner)))
            return true;
    return false;
}

bool foreignUnitsOn(const Plot& plot, int team)
{
    for (const IDInfo& id : plot.units)
        if (teamOf(id.owner) != team)
            return true;
    return false;
}

int teamPower(int teamIndex)
{
    constexpr int powerPerCity = 50;
    const int explore = infos().typeIndex("UNITAI_EXPLORE");
    int power = 0;
    for (int q = 0; q < maxPlayers; ++q) {
        const Player& who = player(q);
        if (!who.alive || who.team != teamIndex)
            continue;
        for (const auto& [id, unit] : who.units)
            if (const UnitInfo& info = unit->info();
                info.combat > 0 && info.domain == domainLand && info.defaultAI != explore)
                power += info.combat * (100 - unit->damage);
        // On the same scale an unhurt soldier of combat 6 adds 600, and at 25 damage 450.
        power += powerPerCity * static_cast<int>(who.cities.size());
    }
    return power;
}

std::string whyNoWar(int teamA, int teamB)
{
    const Team* a = teamOrNull(teamA);
    bool inGame = false;
    // A team counts as in the game only while a civilization's player on it lives.
    for (int p = 0; p < maxCivPlayers; ++p)
        inGame = inGame || (player(p).alive && player(p).team == teamB);
    // This must come first: it ensures that teamB is a living player's team before its number is
    // used as a shift below.
    if (a == nullptr || teamB == teamA || teamB == barbarianTeam || !inGame)
        return "no team " + std::to_string(teamB) + " in the game to make war on";
    if ((a->contacts >> teamB & 1u) == 0)
        return "team " + std::to_string(teamB) + " has not been met";
    if (atWarTeams(teamA, teamB))
        return "team " + std::to_string(teamB) + " is at war already";
    if (atPeaceByTreaty(teamA, teamB))
        return "a peace treaty with team " + std::to_string(teamB) + " is running";
    return {};
}

void declareWar(int teamA, int teamB, bool war)
{
    Team* a = teamOrNull(teamA);
    Team* b = teamOrNull(teamB);
    // Declaring the state that already holds ends here, so it is neither counted, stamped nor
    // announced again.
    if (a == nullptr || b == nullptr || teamA == teamB || atWarTeams(teamA, teamB) == war)
        return;
    if (war) {
        a->wars |= 1u << teamB;
        b->wars |= 1u << teamA;
    } else {
        a->wars &= ~(1u << teamB);
        b->wars &= ~(1u << teamA);
    }
    state().chronicle.wars += war ? 1 : 0;
    a->warChanged[static_cast<std::size_t>(teamB)] = game().turn;
    b->warChanged[static_cast<std::size_t>(teamA)] = game().turn;
    for (int p = 0; p < maxCivPlayers; ++p) {
        const Player& who = player(p);
        if (who.alive && (who.team == teamA || who.team == teamB))
            tell(p, war ? L"War has been declared." : L"Peace has been made.");
    }
    // Runs after the war bits are cleared, so the units' rules find the teams at peace.
    if (!war)
        unitRules().evictTrespassers();
}

} // namespace gk
