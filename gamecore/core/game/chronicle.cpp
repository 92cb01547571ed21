// The game's chronicle as text, for the tools that report on AI games: what the chronicle counted since
// the game began or was loaded, and what the game holds now of techs, buildings and contacts. One
// "key value" line each; the text stays valid until the next call.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"

#include <bit>
#include <string>

namespace gk {

namespace {

int eraOfTech(int tech)
{
    return infos().techs.has(tech) ? infos().techs.at(tech).era : -1;
}

std::string chronicleText()
{
    const Chronicle& c = state().chronicle;
    const InfoTables& tables = infos();
    std::string out;
    const auto line = [&](const std::string& key, const std::string& value) {
        out += key + " " + value + "\n";
    };
    line("turn", std::to_string(game().turn));
    line("wars", std::to_string(c.wars));
    line("captures", std::to_string(c.captures));
    line("captures by barbarians", std::to_string(c.barbarianCaptures));
    line("landings", std::to_string(c.landings));
    line("path searches", std::to_string(c.pathSearches));
    for (const auto& [kind, count] : c.deals)
        line("deal " + kind, std::to_string(count));
    // Techs known by the living civilizations' teams, and buildings standing, by the era of their tech.
    std::vector<int> techs(static_cast<std::size_t>(tables.eras.size()), 0);
    std::vector<int> buildings(techs.size(), 0);
    std::uint32_t teams = 0, everTeams = 0;
    for (int q = 0; q < maxCivPlayers; ++q) {
        const Player& p = player(q);
        if (p.everAlive && p.team >= 0)
            everTeams |= 1u << p.team;
        if (!p.alive)
            continue;
        teams |= 1u << p.team;
        for (const auto& [id, city] : p.cities)
            for (int b = 0; b < tables.buildings.size() && b < static_cast<int>(city->buildings.size()); ++b)
                if (city->buildings[static_cast<std::size_t>(b)] != 0) {
                    const int era = eraOfTech(tables.buildings.at(b).techPrereq);
                    buildings[static_cast<std::size_t>(era < 0 ? 0 : era)] += 1;
                }
    }
    line("civilizations",
         std::to_string(std::popcount(everTeams)) + " alive " + std::to_string(std::popcount(teams)));
    bool everyoneMet = true;
    for (int t = 0; t < maxCivPlayers; ++t) {
        if ((teams >> t & 1u) == 0)
            continue;
        const Team& team = state().teams[static_cast<std::size_t>(t)];
        for (int tech = 0; tech < tables.techs.size(); ++tech)
            if (team.hasTech(tech) && eraOfTech(tech) >= 0 &&
                eraOfTech(tech) < static_cast<int>(techs.size()))
                techs[static_cast<std::size_t>(eraOfTech(tech))] += 1;
        // Met is met, whether or not those it met are still alive; before a load the turn is not known.
        const bool met = (team.contacts & everTeams & ~(1u << t)) != 0;
        everyoneMet = everyoneMet && ((team.contacts & teams) == teams);
        const int first = c.firstContact[static_cast<std::size_t>(t)];
        line("team " + std::to_string(t) + " first met",
             !met ? "never" : (first > 0 ? std::to_string(first) : "before the load"));
    }
    for (int era = 0; era < static_cast<int>(techs.size()); ++era)
        line(std::string("era ") + tables.eras.at(era).getType(),
             "techs " + std::to_string(techs[static_cast<std::size_t>(era)]) + " buildings " +
                 std::to_string(buildings[static_cast<std::size_t>(era)]));
    line("everyone met", everyoneMet ? "yes" : "no");
    // What stands at the end, by domain and role.
    std::map<std::string, int> units;
    for (int q = 0; q < maxCivPlayers; ++q)
        for (const auto& [id, unit] : player(q).units)
            ++units[unit->info().getType()];
    std::string standing;
    for (const auto& [type, count] : units)
        standing += (standing.empty() ? "" : ", ") + type + " " + std::to_string(count);
    line("units", standing);
    // The army at the end, and how much of it its owners' teams know to be obsolete.
    int army = 0, obsolete = 0;
    for (int q = 0; q < maxCivPlayers; ++q)
        for (const auto& [id, unit] : player(q).units) {
            const UnitInfo& info = unit->info();
            if (info.combat <= 0 || info.found || info.worker)
                continue;
            ++army;
            obsolete += info.obsoleteTech >= 0 && team(player(q).team).hasTech(info.obsoleteTech) ? 1 : 0;
        }
    line("army", std::to_string(army) + " obsolete " + std::to_string(obsolete));
    std::string treasuries;
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            treasuries += (treasuries.empty() ? "" : ", ") + std::to_string(player(q).gold);
    line("gold", treasuries);
    // The improvements on the land and the sea at the end.
    std::map<std::string, int> improvements;
    for (const Plot& plot : map().plots)
        if (tables.improvements.has(plot.improvement))
            ++improvements[tables.improvements.at(plot.improvement).getType()];
    std::string improved;
    for (const auto& [type, count] : improvements)
        improved += (improved.empty() ? "" : ", ") + type + " " + std::to_string(count);
    line("improvements", improved);
    int cities = 0;
    for (int q = 0; q < maxCivPlayers; ++q)
        cities += static_cast<int>(player(q).cities.size());
    line("cities", std::to_string(cities));
    // Each living civilization's size at the end.
    for (int q = 0; q < maxCivPlayers; ++q)
        if (const Player& p = player(q); p.alive) {
            int population = 0;
            for (const auto& [id, city] : p.cities)
                population += city->population;
            line("player " + std::to_string(q), "cities " + std::to_string(p.cities.size()) + " population " +
                                                    std::to_string(population) + " units " +
                                                    std::to_string(p.units.size()));
        }
    std::string victory = "none";
    if (c.victoryTurn >= 0) {
        victory = c.victoryTeam < 0 ? "nobody" : c.victoryKind;
        victory += " turn " + std::to_string(c.victoryTurn) + " team " + std::to_string(c.victoryTeam);
    }
    line("victory", victory);
    return out;
}

} // namespace

} // namespace gk

// Found by name in the loaded library by the report tools; the engine never asks for it.
extern "C" const char* vrnCoreChronicle()
{
    static std::string text;
    text = gk::chronicleText();
    return text.c_str();
}
