// The one game: its setup, the map, the game object, and every player and team slot.
#include "gamecore/core/game/state.hpp"

namespace gk {

InitCore& initCore()
{
    static InitCore value;
    return value;
}

InitCore& loadedInitCore()
{
    static InitCore value;
    return value;
}

Game& game()
{
    static Game value;
    return value;
}

Map& map()
{
    static Map value;
    return value;
}

namespace {

std::array<Player, maxPlayers>& players()
{
    static std::array<Player, maxPlayers> values;
    return values;
}

std::array<Team, maxTeams>& teams()
{
    static std::array<Team, maxTeams> values;
    return values;
}

} // namespace

Player* playerOrNull(int index)
{
    return index >= 0 && index < maxPlayers ? &players()[index] : nullptr;
}

Team* teamOrNull(int index)
{
    return index >= 0 && index < maxTeams ? &teams()[index] : nullptr;
}

// A stray index answers the first slot rather than memory outside the table, as the engine expects an
// object for every index it asks about.
Player& player(int index)
{
    Player* found = playerOrNull(index);
    return found != nullptr ? *found : players()[0];
}

Team& team(int index)
{
    Team* found = teamOrNull(index);
    return found != nullptr ? *found : teams()[0];
}

Plot* plotOf(const Unit& unit)
{
    return map().at(unit.x, unit.y);
}

City* cityAt(const Plot& plot)
{
    Player* owner = playerOrNull(plot.city.owner);
    return owner != nullptr ? owner->city(plot.city.id) : nullptr;
}

Unit* unitOf(const IDInfo& id)
{
    Player* owner = playerOrNull(id.owner);
    return owner != nullptr ? owner->unit(id.id) : nullptr;
}

int teamOf(int playerIndex)
{
    const Player* p = playerOrNull(playerIndex);
    return p != nullptr ? p->team : -1;
}

} // namespace gk
