// The space race: a team builds the parts of a spaceship as projects in its cities, launches it once every
// part stands, and wins when it arrives. Launching is a game message like any order, so every peer sees
// the same ship leave on the same turn.
#include "gamecore/core/players/spaceship.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/options.hpp"
#include "gamecore/core/players/messages.hpp"

namespace gk {

namespace {

// Turns between the launch and the arrival.
constexpr int flightTurns = 10;

} // namespace

bool canCreate(const City& city, int project)
{
    const InfoTables& tables = infos();
    if (!tables.projects.has(project))
        return false;
    const ProjectInfo& info = tables.projects.at(project);
    const Team& builder = team(player(city.owner).team);
    if (info.cost <= 0 || !builder.hasTech(info.techPrereq) ||
        builder.projects[static_cast<std::size_t>(project)] >= info.maxTeamInstances)
        return false;
    // A ship that has left takes no more parts; a victory out of play needs none.
    if (info.spaceship && builder.launchTurn >= 0)
        return false;
    return info.victoryPrereq < 0 || victoryInPlay(info.victoryPrereq);
}

void completeProject(City& city, Player& owner, int project)
{
    ++team(owner.team).projects[static_cast<std::size_t>(project)];
    tell(owner.id, city.name + L" completed " + infos().projects.at(project).getDescription() + L".", city.x,
         city.y);
}

std::string whyNoLaunch(const Team& ship, int victory)
{
    if (!victoryInPlay(victory))
        return "victory " + std::to_string(victory) + " is not in play";
    if (ship.launchTurn >= 0)
        return "team " + std::to_string(ship.id) + " launched its spaceship already";
    int parts = 0;
    for (int p = 0; p < infos().projects.size(); ++p) {
        const ProjectInfo& info = infos().projects.at(p);
        if (!info.spaceship || info.victoryPrereq != victory)
            continue;
        ++parts;
        if (ship.projects[static_cast<std::size_t>(p)] == 0)
            return std::string("the spaceship lacks ") + info.getType();
    }
    return parts > 0 ? std::string() : "no spaceship flies for victory " + std::to_string(victory);
}

void launchSpaceship(Player& who, int victory)
{
    Team& ship = team(who.team);
    ship.launchTurn = game().turn;
    ship.launchVictory = victory;
    const std::wstring text = who.getCivilizationShortDescription(0) +
                              L" launched a spaceship; it arrives in turn " +
                              std::to_wstring(spaceshipArrival(ship)) + L".";
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            tell(q, text);
}

int spaceshipArrival(const Team& ship)
{
    return ship.launchTurn >= 0 ? ship.launchTurn + flightTurns : -1;
}

} // namespace gk
