#pragma once
// Rivers: courses along plot edges from inland springs down to the sea, joining where they meet.
#include "gamecore/core/game/state.hpp"

#include <vector>

namespace gk {

// Where a river may rise: a land plot, and a coin the map's stream tossed for it (0 or 1, -1 when none),
// which picks between courses of the same length.
struct RiverSpring
{
    int x = 0;
    int y = 0;
    int coin = -1;
};

// Runs a river from each spring that lies at least two plot edges from the sea and clear of every river so
// far, down the shortest way over land edges to a corner that touches water or to a river it joins. Sets the
// plots' nOfRiver (the river runs along the plot's south edge) and wOfRiver (along its east edge) flags.
// Springs that no course leads to the sea from rise nowhere.
void runRivers(Map& m, const std::vector<RiverSpring>& springs);

} // namespace gk
