#include "host/iface/path_finder.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Callbacks in the shape the game core writes them: the data value is the game core's own object.
struct Unit
{
    std::vector<int> blockedColumns;
    int stepValidCalls = 0;
};

int stepValid(GkPathNode*, GkPathNode* node, int, const void* data, GkAStarState*)
{
    auto* unit = const_cast<Unit*>(static_cast<const Unit*>(data));
    ++unit->stepValidCalls;
    for (int column : unit->blockedColumns)
        if (node->x == column)
            return 0;
    return 1;
}

int twoPerStep(GkPathNode*, GkPathNode*, int, const void*, GkAStarState*)
{
    return 2;
}

int chebyshev(int x, int y, int destX, int destY)
{
    return 2 * std::max(std::abs(x - destX), std::abs(y - destY));
}

TEST(PathFinder, SearchesThroughTheInterfaceAsTheGameCoreDoes)
{
    vrn::host::PathFinder finder;
    GkDLLZAStarIFaceBase* iface = &finder;
    Unit unit;
    GkAStarState* state = iface->createState();
    ASSERT_NE(state, nullptr);
    iface->initialize(state, 12, 8, false, false, nullptr, chebyshev, twoPerStep, stepValid, nullptr, nullptr,
                      &unit);
    ASSERT_TRUE(iface->generatePath(state, 1, 1, 6, 4, false, 42, false));
    EXPECT_EQ(iface->getStartX(state), 1);
    EXPECT_EQ(iface->getStartY(state), 1);
    EXPECT_EQ(iface->getDestinationX(state), 6);
    EXPECT_EQ(iface->getDestinationY(state), 4);
    EXPECT_EQ(iface->getInfo(state), 42);
    EXPECT_TRUE(iface->isStartPlot(state, 1, 1));
    EXPECT_FALSE(iface->isStartPlot(state, 1, 2));
    EXPECT_TRUE(iface->isDestinationPlot(state, 6, 4));

    // The game core walks the path back through the parent links.
    const GkPathNode* node = iface->getLastNode(state);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->knownCost, 10);
    int steps = 0;
    while (node->parent != nullptr) {
        node = node->parent;
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_TRUE(iface->isStartPlot(state, node->x, node->y));

    // A wall of blocked columns, then another unit (data) on the same state: a fresh search.
    Unit walled;
    walled.blockedColumns = {4};
    iface->setData(state, &walled);
    EXPECT_FALSE(iface->generatePath(state, 1, 1, 6, 4, false, 42, true));
    EXPECT_EQ(iface->getLastNode(state), nullptr);
    EXPECT_GT(walled.stepValidCalls, 0);

    // forceReset makes the next reusing call start over.
    iface->setData(state, &unit);
    ASSERT_TRUE(iface->generatePath(state, 1, 1, 6, 4, false, 42, false));
    iface->forceReset(state);
    const int before = unit.stepValidCalls;
    ASSERT_TRUE(iface->generatePath(state, 1, 1, 6, 4, false, 42, true));
    EXPECT_GT(unit.stepValidCalls, before + 1);

    iface->destroyState(&state);
    EXPECT_EQ(state, nullptr);
    iface->destroyState(&state); // a null state only stores null
    EXPECT_EQ(state, nullptr);
    iface->destroyState(nullptr);
}

} // namespace
