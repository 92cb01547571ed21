// The one game state, and the ways into it.
#include "gamecore/core/game/state.hpp"

namespace gk {

State& state()
{
    static State value;
    return value;
}

InitCore& initCore()
{
    return state().setup;
}

InitCore& loadedInitCore()
{
    return state().loadedSetup;
}

Game& game()
{
    return state().game;
}

Map& map()
{
    return state().map;
}

Player* playerOrNull(int index)
{
    return index >= 0 && index < maxPlayers ? &state().players[index] : nullptr;
}

Team* teamOrNull(int index)
{
    return index >= 0 && index < maxTeams ? &state().teams[index] : nullptr;
}

// A stray index answers the first slot rather than memory outside the table, as the engine expects an
// object for every index it asks about.
Player& player(int index)
{
    Player* found = playerOrNull(index);
    return found != nullptr ? *found : state().players[0];
}

Team& team(int index)
{
    Team* found = teamOrNull(index);
    return found != nullptr ? *found : state().teams[0];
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
