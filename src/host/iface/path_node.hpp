// The node record of the path finder, shared with the game core's callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrn::host {

struct PathNode
{
    std::int32_t x;
    std::int32_t y;
    std::int32_t totalCost;
    std::int32_t knownCost;
    std::int32_t heuristicCost;
    std::int32_t childCount;
    std::int32_t data1;
    std::int32_t data2;
    bool onStack;
    std::int32_t listState;
    PathNode* parent;
    PathNode* reserved[3];
    PathNode* children[8];
};

static_assert(offsetof(PathNode, onStack) == 32);
static_assert(offsetof(PathNode, listState) == 36);
static_assert(offsetof(PathNode, parent) == 40);
static_assert(offsetof(PathNode, children) == 72);
static_assert(sizeof(PathNode) == 136);

} // namespace vrn::host
