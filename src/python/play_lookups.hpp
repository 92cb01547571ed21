#pragma once
// What the play loop asks of the game's Python side: where a map plot shows when a mod shows the map
// through a viewport, the art of a plot effect, and the cities with a building that is an area border
// obstacle. Main thread, interpreter lock held, between game-core jobs. None fails: a Python error is
// printed and a wrong-typed value named once, and the neutral answer comes back.
#include <string>
#include <utility>
#include <vector>

namespace vrn::python {

struct EffectArt
{
    std::string path; // empty when the game has none
    float scale = 1.0f;
};

// The map plot as the viewport shows it (the plot itself for maps without viewports).
std::pair<int, int> mapToViewport(std::pair<int, int> plot);
// The art of an effect, asked of Python once per id and served from a cache after.
EffectArt effectArt(int effectId);
// (x, y) of every city of a living player holding a border-obstacle building: players by index, each
// player's cities in the game core's order.
std::vector<std::pair<int, int>> borderObstacleCities();

} // namespace vrn::python
