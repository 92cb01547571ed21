#pragma once
// Short ways to the running game's objects, the game core's and the engine's, for the tests that drive a
// game through the interfaces the engine uses (after coreSession).
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vrn::test {

inline GkGame& game()
{
    return globals().getGame();
}

inline GkPlayerAI& player(int p)
{
    return GkPlayerAI::getPlayerNonInl(p);
}

// The info type of a name; -1 when the data has none.
inline int typeOf(const char* name)
{
    return globals().getInfoTypeForString(name, false);
}

// The engine's root interface, as the core holds it.
inline iface::Utility& utility()
{
    return *static_cast<iface::Utility*>(globals().getDLLIFaceNonInl());
}

inline iface::GameInterface& ui()
{
    return utility().interface;
}

// The player's units in the core's order.
std::vector<GkUnit*> unitsOf(int p);

// The player's first unit of that type, or null.
GkUnit* unitOfType(int p, const char* type);

// The two teams know each other, as the world builder's scenarios set it: they may go to war now.
void meet(int team, int otherTeam);

// A game message of player 0's, read from the bytes a peer would send (type, player, count, values),
// handed to the engine and run with its queue, as before an update.
void runPlayerZeroMessage(int type, std::initializer_list<std::int32_t> values);

} // namespace vrn::test
