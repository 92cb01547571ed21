// Combat: strength, defenders, battles, experience and healing.
#include "gamecore/core/units/combat.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/defeat.hpp"
#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/movement.hpp"

#include <algorithm>

namespace gk {

namespace {

// Each bit of the unit's promotions stands for the table entry of the same index, which is why the
// count stops at 32. Bits 0 and 2 set, for example, add up the percentages of entries 0 and 2.
int promotionPercent(const Unit& unit)
{
    int percent = 0;
    for (int p = 0; p < infos().promotions.size() && p < 32; ++p)
        if ((unit.promotions >> p & 1u) != 0)
            percent += infos().promotions.at(p).combatPercent;
    return percent;
}

// Strength in hundredths, as damage has left it.
int strength(const Unit& unit, const Plot& plot, bool defending)
{
    // Bonuses add up rather than multiply: an unpromoted defender on hills in a walled city has
    // 100 + 25 + 15 + 25 = 165 percent. An attacker gets only its promotions.
    int percent = 100 + promotionPercent(unit);
    if (defending) {
        if (plot.plotType == plotHills)
            percent += 25;
        if (infos().features.has(plot.feature) && infos().features.at(plot.feature).movementCost > 1)
            percent += 25;
        // The bonus stops growing at 4 turns, or 20 percent, though healUnits keeps counting
        // beyond that.
        if (unit.activity == 2)
            percent += std::min(unit.fortifyTurns, 4) * 5;
        if (const City* city = cityAt(plot)) {
            percent += 15;
            const int walls = infos().typeIndex("BUILDING_WALLS");
            // An index below zero means the data has no walls, and must not reach the array.
            if (walls >= 0 && city->buildings[static_cast<std::size_t>(walls)] != 0)
                percent += 25;
            if (unit.info().defaultAI == infos().typeIndex("UNITAI_CITY_GUARD"))
                percent += 25;
        }
    }
    const int base = unit.info().combat * percent;
    // Multiplying before dividing keeps the fraction: combat 4 at 125 percent is 500, and 250 at
    // half health. The floor of 1 keeps the sum of two strengths above zero where the odds divide
    // by it.
    return std::max(1, base * (maxDamage - unit.damage) / maxDamage);
}

// Picks the strongest unit at war with the attacker's team; on a tie the earlier one in the plot's
// list stays.
Unit* bestDefender(const Plot& plot, int attackerTeam)
{
    Unit* best = nullptr;
    int bestStrength = -1;
    for (const IDInfo& id : plot.units) {
        Unit* unit = unitOf(id);
        if (unit == nullptr || !atWarTeams(attackerTeam, teamOf(unit->owner)))
            continue;
        // At sea the ship fights for its cargo, which goes down with it.
        if (unit->transport >= 0 && plot.water())
            continue;
        // An unarmed unit scores 0 and an armed one at least 1, so the unarmed are chosen only
        // when no armed enemy is there. Starting from -1 lets that 0 still count as a find.
        const int s = unit->info().combat > 0 ? strength(*unit, plot, true) : 0;
        if (s > bestStrength) {
            best = unit;
            bestStrength = s;
        }
    }
    return best;
}

void gainExperience(Unit& unit, int amount)
{
    // The sum is made in 64 bits so that it cannot overflow before it is bounded.
    unit.experience = bounded(std::int64_t{unit.experience} + amount, 0, maxStore);
    // A promotion at 2, 5, 10, 17 ... experience: the first the unit lacks, in table order.
    const int needed = unit.level * unit.level + 1;
    if (unit.experience < needed)
        return;
    // Each call grants one promotion at most, even if the gain passes two thresholds; the next
    // gain then grants another. Experience is not spent, and a unit with nothing left to learn
    // keeps its level.
    for (int p = 0; p < infos().promotions.size() && p < 32; ++p)
        if ((unit.promotions >> p & 1u) == 0) {
            unit.promotions |= 1u << p;
            ++unit.level;
            return;
        }
}

// One battle: rounds until one side is beaten. True when the attacker won.
bool fight(Unit& attacker, Unit& defender)
{
    Plot& plot = *map().at(defender.x, defender.y);
    // Both strengths are taken once, before the first round, so wounds from this battle do not
    // shift its odds.
    const int a = strength(attacker, *plotOf(attacker), false);
    const int d = strength(defender, plot, true);
    // Every round won takes a fifth of the loser's health: strength decides the rounds, not their weight.
    const int hitOnDefender = 20;
    const int hitOnAttacker = 20;
    int attackerHits = 0, defenderHits = 0;
    // The attacker's chance in thousandths: 600 against 400 gives 600, so draws from 0 to 599 win
    // the round. As the defender's strength is at least 1, the result stays below 1000 and no
    // attacker is certain of a round.
    const int odds = 1000 * a / (a + d);
    // Each round wounds just one side, so the two cannot fall together and the defender's damage
    // alone tells who won.
    while (attacker.damage < maxDamage && defender.damage < maxDamage) {
        if (game().syncRand.get(1000) < odds) {
            defender.damage = std::min(maxDamage, defender.damage + hitOnDefender);
            ++attackerHits;
        } else {
            attacker.damage = std::min(maxDamage, attacker.damage + hitOnAttacker);
            ++defenderHits;
        }
    }
    showBattle(attacker, defender, attackerHits, defenderHits);
    return defender.damage >= maxDamage;
}

std::wstring withArticle(const std::wstring& noun)
{
    const bool vowel = !noun.empty() && std::wstring(L"AEIOUaeiou").find(noun.front()) != std::wstring::npos;
    return (vowel ? L"an " : L"a ") + noun;
}

// Both sides of a battle find it in their logs.
void reportBattle(const Unit& attacker, const Unit& defender, bool attackerWon)
{
    const std::wstring ours = attacker.info().getDescription(0);
    const std::wstring theirs = defender.info().getDescription(0);
    if (attackerWon) {
        logCombat(attacker.owner, L"Your " + ours + L" defeated " + withArticle(theirs) + L".");
        logCombat(defender.owner, L"Your " + theirs + L" fell to an attacking " + ours + L".");
    } else {
        logCombat(attacker.owner, L"Your " + ours + L" fell attacking " + withArticle(theirs) + L".");
        logCombat(defender.owner, L"Your " + theirs + L" held against an attacking " + ours + L".");
    }
}

} // namespace

// True means that the attack took place, not that it was won: the unit may be dead by then, so a
// caller must not go on using it unchecked.
bool attack(Unit& unit, Plot& to)
{
    Player& owner = player(unit.owner);
    if (unit.info().combat <= 0)
        return false;
    Unit* defender = bestDefender(to, owner.team);
    if (defender == nullptr)
        return false;
    unit.activity = 0;
    unit.fortifyTurns = 0;
    // An attack costs the whole turn's moves, however many were left, and is paid before the
    // outcome is known.
    unit.moves = unit.maxMoves();
    if (defender->info().combat <= 0) {
        // The defenceless are taken without a fight.
        noteUnitKilled(unit.owner, defender->owner);
        killUnit(*defender);
    } else if (fight(unit, *defender)) {
        // Experience and the report need both units, and the loser's player is looked up through
        // the defender, so all of this comes before killUnit.
        gainExperience(unit, 2);
        reportBattle(unit, *defender, true);
        Player& loser = player(defender->owner);
        noteUnitKilled(unit.owner, loser.id);
        killUnit(*defender);
        dieIfBeaten(loser);
    } else {
        gainExperience(*defender, 1);
        reportBattle(unit, *defender, false);
        noteUnitKilled(defender->owner, unit.owner);
        killUnit(unit);
        dieIfBeaten(owner);
        // The attacker is gone, so control must not reach the step below that moves it onto the
        // plot.
        return true;
    }
    // Beaten ground with nobody left on it is taken.
    if (!hostileUnitsOn(to, owner.team) && !foreignUnitsOn(to, owner.team))
        relocate(unit, to);
    return true;
}

std::string whyNoAirStrike(const Unit& aircraft, const Plot& target)
{
    const UnitInfo& info = aircraft.info();
    if (info.domain != domainAir || info.combat <= 0)
        return "the unit does not strike from the air";
    // A target at exactly airRange is still within reach.
    if (plotDistance(aircraft.x, aircraft.y, target.x, target.y) > info.airRange)
        return "the plot is out of the aircraft's range";
    if (aircraft.moves >= aircraft.maxMoves())
        return "the aircraft has no moves left this turn";
    const Unit* defender = bestDefender(target, player(aircraft.owner).team);
    if (defender == nullptr)
        return "no enemy stands on the plot";
    return {};
}

bool airStrike(Unit& aircraft, Plot& target)
{
    if (!whyNoAirStrike(aircraft, target).empty())
        return false;
    Player& owner = player(aircraft.owner);
    // The check above has just found a defender by the same search, and nothing has changed since,
    // so the pointer is not null.
    Unit& defender = *bestDefender(target, owner.team);
    aircraft.activity = 0;
    aircraft.fortifyTurns = 0;
    aircraft.moves = aircraft.maxMoves();
    // The plane flies out, strikes and flies home: the engine shows it over the target.
    showTimedAction(aircraft, "MISSION_BOMBARD", &target, 20.0f);
    // The battle's own rounds, cut short: a strike wounds and is no fight to the end.
    const int a = strength(aircraft, *plotOf(aircraft), false);
    // Unlike in attack, an unarmed defender is not simply taken: its strength comes out as 1, and
    // the rounds are drawn as usual.
    const int d = strength(defender, target, true);
    const int odds = 1000 * a / (a + d);
    // Three rounds of 20 cost a side at most 60 damage, so only one that was already wounded can
    // fall here.
    for (int round = 0; round < airStrikeRounds && aircraft.damage < maxDamage && defender.damage < maxDamage;
         ++round) {
        if (game().syncRand.get(1000) < odds)
            defender.damage = std::min(maxDamage, defender.damage + 20);
        else
            aircraft.damage = std::min(maxDamage, aircraft.damage + 20);
    }
    if (defender.damage >= maxDamage) {
        gainExperience(aircraft, 2);
        reportBattle(aircraft, defender, true);
        Player& loser = player(defender.owner);
        noteUnitKilled(owner.id, loser.id);
        killUnit(defender);
        dieIfBeaten(loser);
    } else if (aircraft.damage >= maxDamage) {
        gainExperience(defender, 1);
        reportBattle(aircraft, defender, false);
        noteUnitKilled(defender.owner, owner.id);
        killUnit(aircraft);
        dieIfBeaten(owner);
    } else {
        // Both sides survived: the aircraft still learns a little, the defender nothing.
        gainExperience(aircraft, 1);
    }
    return true;
}

void healUnits(Player& p)
{
    for (auto& [id, unit] : p.units) {
        // Only a unit that spent no moves heals, so this test must come before moves go back to 0.
        // An attacker has spent them all and gets nothing, while a defender that stayed put heals
        // even after a battle.
        if (unit->moves == 0 && unit->damage > 0) {
            const Plot* plot = plotOf(*unit);
            const bool inCity = plot != nullptr && plot->city.owner == p.id;
            const bool inLand = plot != nullptr && plot->owner == p.id;
            // The best place counts alone: 15 in the player's own city, 10 on its own land, 5
            // elsewhere. Damage of 12 in a city ends at 0, not below.
            unit->damage = std::max(0, unit->damage - (inCity ? 15 : (inLand ? 10 : 5)));
        }
        if (unit->activity == 2)
            ++unit->fortifyTurns;
        // Units set aside for a turn are back for the next.
        if (unit->activity == activityWaiting)
            unit->activity = 0;
        unit->moves = 0;
    }
}

} // namespace gk
