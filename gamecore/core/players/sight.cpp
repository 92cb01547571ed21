// Sight and contact between teams.
#include "gamecore/core/players/sight.hpp"

#include "gamecore/core/players/diplomacy.hpp"

#include <algorithm>
#include <utility>

namespace gk {

// Keeps what each team sees and has seen of the map, and which teams have met. updateSight clears
// the sight counts, rebuilds them from the units and cities of living players, and then goes over
// the plots again to find teams in view of each other or with touching borders. It and meetAround
// both leave the contact itself to meet. revealAround marks plots as seen without touching the
// counts.
void revealAround(int team, int x, int y, int radius)
{
    if (team < 0)
        return;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (Plot* plot = map().at(x + dx, y + dy))
                plot->reveal(team);
}

// Teams meet when their units or cities stand next to each other.
void meetAround(int team, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* plot = map().at(x + dx, y + dy);
            if (plot == nullptr)
                continue;
            // The team's own units may turn up here: meet ignores a team paired with itself.
            for (const IDInfo& id : plot->units)
                meet(team, teamOf(id.owner));
            if (plot->city.owner >= 0)
                meet(team, teamOf(plot->city.owner));
            // A unit at another people's border meets them, as their touching borders would: closed
            // borders turn it back without anyone seen.
            if (plot->owner >= 0)
                meet(team, teamOf(plot->owner));
        }
}

void meet(int teamA, int teamB)
{
    Team* a = teamOrNull(teamA);
    Team* b = teamOrNull(teamB);
    // Pairs that have met stop here, so callers may repeat a meeting freely and the greeting comes
    // once. One side's bit is enough to test because both are set together.
    if (a == nullptr || b == nullptr || teamA == teamB || (a->contacts >> teamB & 1u) != 0)
        return;
    a->contacts |= 1u << teamB;
    b->contacts |= 1u << teamA;
    // Zero means no contact yet, so a meeting on turn 0 is stored as turn 1. Meetings with the
    // barbarians do not count.
    for (const int t : {teamA, teamB})
        if (int& first = state().chronicle.firstContact[static_cast<std::size_t>(t)];
            teamA != barbarianTeam && teamB != barbarianTeam && first == 0)
            first = std::max(1, game().turn);
    greetOnContact(teamA, teamB);
}

void updateSight()
{
    Map& m = map();
    for (Plot& plot : m.plots)
        plot.sight.fill(0);
    for (int q = 0; q < maxPlayers; ++q) {
        const Player& who = player(q);
        if (!who.alive || who.team < 0)
            continue;
        const auto see = [&](int x, int y, int radius) {
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (Plot* plot = m.at(x + dx, y + dy)) {
                        auto& count = plot->sight[static_cast<std::size_t>(who.team)];
                        // The count is one byte: it stops at 255, since wrapping to 0 would read
                        // as unseen.
                        count = static_cast<std::uint8_t>(std::min(255, count + 1));
                        plot->reveal(who.team);
                    }
        };
        for (const auto& [id, unit] : who.units)
            see(unit->x, unit->y, 1);
        for (const auto& [id, city] : who.cities)
            see(city->x, city->y, 2);
    }
    // Teams meet whoever they see, and neighbours whose borders touch.
    for (const Plot& plot : m.plots) {
        // Four directions cover all eight neighbours, as the other four are checked from the
        // neighbour's side.
        if (plot.owner >= 0)
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{1, -1}})
                if (const Plot* next = m.at(plot.x + dx, plot.y + dy);
                    next != nullptr && next->owner >= 0 && next->owner != plot.owner)
                    meet(teamOf(plot.owner), teamOf(next->owner));
        // A city's owner goes before the units; without a city only the first unit's owner is met
        // here.
        const int owner =
            plot.city.owner >= 0 ? plot.city.owner : (plot.units.empty() ? -1 : plot.units.front().owner);
        const int ownerTeam = teamOf(owner);
        if (ownerTeam < 0)
            continue;
        for (int t = 0; t < maxTeams; ++t)
            if (t != ownerTeam && plot.sight[static_cast<std::size_t>(t)] != 0)
                meet(t, ownerTeam);
    }
}

} // namespace gk
