#include "pathfind/path_finder.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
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
    vrn::pathfind::PathFinder finder;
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

int throwsInColumnThree(GkPathNode*, GkPathNode* node, int, const void*, GkAStarState*)
{
    if (node->x == 3)
        throw std::runtime_error("the unit is gone");
    return 1;
}

// An exception from the game core's own callback stops at the slot: the search fails with one line and
// is not continued, and the next search runs normally.
TEST(PathFinder, AThrowingCallbackFailsTheSearchWithOneLine)
{
    vrn::pathfind::PathFinder finder;
    GkDLLZAStarIFaceBase* iface = &finder;
    GkAStarState* state = iface->createState();
    iface->initialize(state, 8, 1, false, false, nullptr, nullptr, nullptr, throwsInColumnThree, nullptr,
                      nullptr, nullptr);
    ASSERT_TRUE(iface->generatePath(state, 0, 0, 2, 0, false, 0, false));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(iface->generatePath(state, 0, 0, 6, 0, false, 0, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] GkDLLZAStarIFaceBase::generatePath failed: the unit is gone\n");
    EXPECT_EQ(iface->getLastNode(state), nullptr);
    ASSERT_TRUE(iface->generatePath(state, 0, 0, 2, 0, false, 0, true));
    EXPECT_EQ(iface->getLastNode(state)->knownCost, 2);
    iface->destroyState(&state);
}

#ifndef __SANITIZE_ADDRESS__
// Caps the address space a little above what the process holds, so that a big grid's allocation fails for
// certain and quickly; then sets up grids too big to hold and too big to index, and a small one. Exits
// with 0 when each search came out as it should.
[[noreturn]] void searchWithCappedMemory()
{
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{2} << 30);
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);

    vrn::pathfind::PathFinder finder;
    GkDLLZAStarIFaceBase* iface = &finder;
    GkAStarState* state = iface->createState();
    bool sound = true;
    for (const int side : {20000, 65536}) {
        iface->initialize(state, side, side, false, false, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
        sound = sound && !iface->generatePath(state, 0, 0, 1, 1, false, 0, false);
    }
    iface->initialize(state, 4, 4, false, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr);
    sound = sound && iface->generatePath(state, 0, 0, 3, 3, false, 0, false);
    iface->destroyState(&state);
    std::exit(sound ? 0 : 1);
}

// A grid the process has no memory for gets no nodes, as one too large to index does: searches on it
// fail, and a later grid of a sensible size works.
TEST(PathFinder, GridsWithoutMemoryOrBeyondTheIndexAreRefused)
{
    EXPECT_EXIT(searchWithCappedMemory(), testing::ExitedWithCode(0),
                "^\\[vrncore\\] path finder: no memory for a grid of 20000 x 20000 plots\n"
                "\\[vrncore\\] path finder: grid of 65536 x 65536 plots is too large\n$");
}
#endif

} // namespace
