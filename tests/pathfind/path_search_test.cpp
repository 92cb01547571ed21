#include "pathfind/path_search.hpp"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using vrn::pathfind::PathNode;
using vrn::pathfind::ZAStar;

// A map of entry costs (0 = blocked) and a log of every callback, reached through the search's data value.
struct World
{
    int width = 0;
    int height = 0;
    bool wrapX = false;
    bool wrapY = false;
    std::vector<int> cost;        // cost of entering a plot; 0 blocks it
    std::vector<std::string> log; // callback trace, when logging
    bool logging = false;
    int refusedDestX = -100;
    int refusedDestY = -100;
    int propagations = 0;
    int closedImprovements = 0;

    int at(int x, int y) const { return cost[static_cast<std::size_t>(y * width + x)]; }
};

World* worldOf(ZAStar::Data data)
{
    return const_cast<World*>(static_cast<const World*>(data));
}

ZAStar::Data dataOf(World& world)
{
    return &world;
}

std::string where(const PathNode* node)
{
    return node == nullptr ? std::string("-") : std::to_string(node->x) + "," + std::to_string(node->y);
}

int destValid(int x, int y, ZAStar::Data data, GkAStarState*)
{
    World* world = worldOf(data);
    if (world->logging)
        world->log.push_back("dest " + std::to_string(x) + "," + std::to_string(y));
    return !(x == world->refusedDestX && y == world->refusedDestY);
}

int stepValid(PathNode* parent, PathNode* node, int, ZAStar::Data data, GkAStarState*)
{
    World* world = worldOf(data);
    if (world->logging)
        world->log.push_back("valid " + where(parent) + ">" + where(node));
    return world->cost.empty() || world->at(node->x, node->y) > 0;
}

int stepCost(PathNode*, PathNode* node, int, ZAStar::Data data, GkAStarState*)
{
    World* world = worldOf(data);
    return world->cost.empty() ? 1 : world->at(node->x, node->y);
}

World* heuristicWorld = nullptr; // the heuristic gets no data value

int wrappedDistance(int a, int b, int size, bool wrap)
{
    const int d = std::abs(a - b);
    return wrap ? std::min(d, size - d) : d;
}

int chebyshevHeuristic(int x, int y, int destX, int destY)
{
    const World& w = *heuristicWorld;
    return std::max(wrappedDistance(x, destX, w.width, w.wrapX),
                    wrappedDistance(y, destY, w.height, w.wrapY));
}

int notifyChild(PathNode* parent, PathNode* node, int kind, ZAStar::Data data, GkAStarState*)
{
    World* world = worldOf(data);
    if (kind == ZAStar::childPropagated)
        ++world->propagations;
    if (kind == ZAStar::childCheaperClosed)
        ++world->closedImprovements;
    if (world->logging)
        world->log.push_back("child" + std::to_string(kind) + " " + where(parent) + ">" + where(node));
    return 0;
}

int notifyList(PathNode*, PathNode* node, int kind, ZAStar::Data data, GkAStarState*)
{
    World* world = worldOf(data);
    if (world->logging)
        world->log.push_back("list" + std::to_string(kind) + " " + where(node));
    return 0;
}

ZAStar::Callbacks loggingCallbacks()
{
    ZAStar::Callbacks callbacks;
    callbacks.destValid = destValid;
    callbacks.stepValid = stepValid;
    callbacks.stepCost = stepCost;
    callbacks.notifyChild = notifyChild;
    callbacks.notifyList = notifyList;
    return callbacks;
}

std::vector<std::string> taken(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind("list2 ", 0) == 0)
            out.push_back(line.substr(6));
    return out;
}

TEST(PathSearch, OnePlotGridFindsItsStart)
{
    World world;
    world.logging = true;
    ZAStar search;
    search.initialize(1, 1, false, false, loggingCallbacks(), dataOf(world));
    ASSERT_TRUE(search.generatePath(0, 0, 0, 0, false, 0, false));
    ASSERT_EQ(search.lastNode(), search.node(0, 0));
    EXPECT_EQ(search.lastNode()->knownCost, 0);
    EXPECT_EQ(search.lastNode()->parent, nullptr);
    const std::vector<std::string> expected = {"dest 0,0",     "valid ->0,0", "list1 0,0",
                                               "child0 ->0,0", "list2 0,0",   "list3 0,0"};
    EXPECT_EQ(world.log, expected);
}

TEST(PathSearch, ReuseAnswersAtOnceAndContinuesTowardsAMovedDestination)
{
    World world;
    world.logging = true;
    ZAStar search;
    search.initialize(10, 10, false, false, loggingCallbacks(), dataOf(world));
    ASSERT_TRUE(search.generatePath(0, 0, 3, 0, false, 7, false));
    EXPECT_EQ(search.lastNode()->knownCost, 3);
    EXPECT_EQ(search.startX(), 0);
    EXPECT_EQ(search.destX(), 3);
    EXPECT_EQ(search.info(), 7);

    // The goal is already closed: only the destination check runs.
    world.log.clear();
    ASSERT_TRUE(search.generatePath(0, 0, 3, 0, false, 7, true));
    EXPECT_EQ(search.lastNode(), search.node(3, 0));
    EXPECT_EQ(world.log, std::vector<std::string>{"dest 3,0"});

    // A moved destination continues the same search: no new start node.
    world.log.clear();
    ASSERT_TRUE(search.generatePath(0, 0, 5, 0, false, 7, true));
    EXPECT_EQ(search.lastNode()->knownCost, 5);
    for (const std::string& line : world.log)
        EXPECT_NE(line.rfind("child0", 0), 0u) << line;
    EXPECT_EQ(search.node(3, 0)->listState, ZAStar::closed);

    // Another info, another start or no reuse each start afresh.
    struct Case
    {
        int startX;
        int info;
        bool reuse;
    };
    for (const Case& c : {Case{0, 8, true}, Case{1, 7, true}, Case{0, 7, false}}) {
        world.log.clear();
        ASSERT_TRUE(search.generatePath(c.startX, 0, 5, 0, false, c.info, c.reuse));
        EXPECT_EQ(search.lastNode()->knownCost, 5 - c.startX);
        EXPECT_EQ(world.log.at(3), "child0 ->" + std::to_string(c.startX) + ",0");
        ASSERT_TRUE(search.generatePath(0, 0, 5, 0, false, 7, false));
    }
}

TEST(PathSearch, AContinuedSearchLooksPastTheOldGoal)
{
    // On a one-row map the only way on runs through the previous destination.
    World world;
    ZAStar search;
    search.initialize(5, 1, false, false, loggingCallbacks(), dataOf(world));
    ASSERT_TRUE(search.generatePath(0, 0, 2, 0, false, 0, false));
    ASSERT_TRUE(search.generatePath(0, 0, 4, 0, false, 0, true));
    EXPECT_EQ(search.lastNode()->knownCost, 4);
    EXPECT_EQ(search.lastNode()->parent->parent, search.node(2, 0));
}

TEST(PathSearch, ChangedDataOrForcedResetStartsAfresh)
{
    World world;
    World other;
    world.logging = true;
    ZAStar search;
    search.initialize(6, 6, false, false, loggingCallbacks(), dataOf(world));
    ASSERT_TRUE(search.generatePath(0, 0, 2, 2, false, 0, false));

    search.forceReset();
    world.log.clear();
    ASSERT_TRUE(search.generatePath(0, 0, 2, 2, false, 0, true));
    EXPECT_EQ(world.log.at(1), "valid ->0,0");

    search.setData(dataOf(other));
    other.logging = true;
    ASSERT_TRUE(search.generatePath(0, 0, 2, 2, false, 0, true));
    EXPECT_EQ(other.log.at(1), "valid ->0,0");
}

TEST(PathSearch, WrapFlagsDecideTheNeighboursOfTheEdge)
{
    for (bool wrap : {false, true}) {
        World world;
        world.logging = true;
        ZAStar search;
        search.initialize(10, 3, wrap, false, loggingCallbacks(), dataOf(world));
        EXPECT_FALSE(search.generatePath(0, 1, -5, -5, false, 0, false)); // unreachable: runs everything
        const bool reachedNine =
            std::find(world.log.begin(), world.log.end(), "valid 0,1>9,1") != world.log.end();
        EXPECT_EQ(reachedNine, wrap);
        EXPECT_EQ(search.lastNode(), nullptr);
        // Wrapped, the short way round is one step.
        if (wrap) {
            ASSERT_TRUE(search.generatePath(0, 1, 9, 1, false, 0, false));
            EXPECT_EQ(search.lastNode()->knownCost, 1);
        }
    }
}

TEST(PathSearch, EqualTotalsTakeTheNewestFirst)
{
    World world;
    world.logging = true;
    ZAStar search;
    search.initialize(3, 3, false, false, loggingCallbacks(), dataOf(world));
    EXPECT_FALSE(search.generatePath(1, 1, 7, 7, false, 0, false));
    // All eight neighbours cost 1: they come off the open list in reverse visiting order.
    const std::vector<std::string> expected = {"1,1", "2,2", "2,1", "2,0", "1,2", "1,0", "0,2", "0,1", "0,0"};
    EXPECT_EQ(taken(world.log), expected);
}

TEST(PathSearch, AReKeyedNodeCountsAsNewest)
{
    // Row 0 of a 4 x 1 grid... entering (3,0) from (2,0) is cheap, entering it first from elsewhere is not:
    // a 2 x 2 grid where the far corner is first reached diagonally at cost 5 and then improved.
    World world;
    world.logging = true;
    world.width = 3;
    world.height = 2;
    //          x=0 x=1 x=2
    world.cost = {1, 1, 1,  // y=0
                  1, 1, 1}; // y=1
    ZAStar search;
    search.initialize(3, 2, false, false, loggingCallbacks(), dataOf(world));
    EXPECT_FALSE(search.generatePath(0, 0, 9, 9, false, 0, false));
    // From (0,0): (0,1), (1,0), (1,1) pushed in that order, all at 1; (1,1) comes first, reaches (2,0)
    // and (2,1) at 2; then (1,0) and (0,1) at 1; then (2,1) (pushed after (2,0)) before (2,0).
    const std::vector<std::string> expected = {"0,0", "1,1", "1,0", "0,1", "2,1", "2,0"};
    EXPECT_EQ(taken(world.log), expected);

    // With (1,1) expensive, (2,0) is first reached from it at 1 + 5 and improved through (1,0) to 2:
    // its re-keying stamps it newer than (2,1), which was reached at 2 earlier from (1,0).
    world.cost = {1, 1, 1, 1, 5, 1};
    world.log.clear();
    EXPECT_FALSE(search.generatePath(0, 0, 9, 9, false, 0, false));
    const std::vector<std::string> improved = {"0,0", "1,0", "0,1", "2,1", "2,0", "1,1"};
    EXPECT_EQ(taken(world.log), improved);
}

// The plots from the start's successor to the goal, following the parent links back.
std::vector<std::string> pathTo(const PathNode* last)
{
    std::vector<std::string> path;
    for (const PathNode* node = last; node != nullptr && node->parent != nullptr; node = node->parent)
        path.insert(path.begin(), where(node));
    return path;
}

TEST(PathSearch, FindsTheCheapestPathsOfAHandDrawnMap)
{
    // Entry costs, 0 blocked. Row 1 is a wall with gaps only at the ends; (1,2) is dear; (2,3) is dearer
    // than the plots around it. Each path below is the only one of its cost (worked through by columns:
    // every step can gain at most one column, and the wall leaves one or two plots per column).
    World world;
    world.width = 5;
    world.height = 4;
    //            x=0 x=1 x=2 x=3 x=4
    world.cost = {1, 1, 1, 1, 1,  // y=0
                  1, 0, 0, 0, 1,  // y=1
                  1, 9, 1, 0, 1,  // y=2
                  1, 1, 5, 1, 1}; // y=3
    heuristicWorld = &world;
    struct Case
    {
        int startX, startY, destX, destY;
        bool orthogonalOnly;
        int cost; // -1: no path
        std::vector<std::string> path;
    };
    const Case cases[] = {
        // Round the dear plot beside the start: two cheap steps beat one step of 9.
        {0, 2, 2, 2, false, 2, {"1,3", "2,2"}},
        // Across the map below the wall, diagonally past the blocked (3,2) and the dear (2,3).
        {0, 2, 4, 2, false, 4, {"1,3", "2,2", "3,3", "4,2"}},
        {4, 2, 0, 2, false, 4, {"3,3", "2,2", "1,3", "0,2"}},
        // Four ways only: over the top (8) is cheaper than along the bottom through (2,3) (10).
        {0, 2, 4, 2, true, 8, {"0,1", "0,0", "1,0", "2,0", "3,0", "4,0", "4,1", "4,2"}},
        // Into the wall: no path.
        {0, 2, 2, 1, false, -1, {}},
    };
    for (const ZAStar::HeuristicFn estimate :
         {ZAStar::HeuristicFn{}, ZAStar::HeuristicFn{chebyshevHeuristic}})
        for (const Case& c : cases) {
            ZAStar::Callbacks callbacks = loggingCallbacks();
            callbacks.heuristic = estimate;
            ZAStar search;
            search.initialize(world.width, world.height, false, false, callbacks, dataOf(world));
            const bool found =
                search.generatePath(c.startX, c.startY, c.destX, c.destY, c.orthogonalOnly, 0, false);
            const std::string name = where(search.node(c.startX, c.startY)) + " to " +
                                     std::to_string(c.destX) + "," + std::to_string(c.destY) +
                                     (c.orthogonalOnly ? " four ways" : "") +
                                     (estimate != nullptr ? " with an estimate" : "");
            ASSERT_EQ(found, c.cost >= 0) << name;
            if (!found) {
                EXPECT_EQ(search.lastNode(), nullptr) << name;
                continue;
            }
            EXPECT_EQ(search.lastNode()->knownCost, c.cost) << name;
            EXPECT_EQ(pathTo(search.lastNode()), c.path) << name;
        }
}

TEST(PathSearch, OrthogonalSearchNeedsTwoStepsForADiagonal)
{
    World world;
    ZAStar search;
    search.initialize(5, 5, false, false, loggingCallbacks(), dataOf(world));
    ASSERT_TRUE(search.generatePath(2, 2, 3, 3, true, 0, false));
    EXPECT_EQ(search.lastNode()->knownCost, 2);
    ASSERT_TRUE(search.generatePath(2, 2, 3, 3, false, 0, false));
    EXPECT_EQ(search.lastNode()->knownCost, 1);
}

TEST(PathSearch, FailuresReturnFalseWithNoLastNode)
{
    World world;
    world.logging = true;
    world.width = 4;
    world.height = 4;
    world.cost.assign(16, 1);
    ZAStar search;
    search.initialize(4, 4, false, false, loggingCallbacks(), dataOf(world));

    // A start outside the grid touches no callback.
    EXPECT_FALSE(search.generatePath(-1, 0, 2, 2, false, 0, false));
    EXPECT_FALSE(search.generatePath(4, 0, 2, 2, false, 0, false));
    EXPECT_TRUE(world.log.empty());
    EXPECT_EQ(search.lastNode(), nullptr);

    // A refused destination, fresh and continuing; the continuing search stays valid.
    ASSERT_TRUE(search.generatePath(0, 0, 3, 3, false, 0, false));
    world.refusedDestX = 2;
    world.refusedDestY = 2;
    EXPECT_FALSE(search.generatePath(0, 0, 2, 2, false, 0, true));
    EXPECT_EQ(search.lastNode(), nullptr);
    EXPECT_TRUE(search.searchValid());
    EXPECT_FALSE(search.generatePath(0, 0, 2, 2, false, 0, false));
    EXPECT_FALSE(search.searchValid());

    // A refused start, and a walled-off destination.
    world.cost[0] = 0;
    EXPECT_FALSE(search.generatePath(0, 0, 3, 3, false, 0, false));
    world.cost[0] = 1;
    world.cost[2 * 4 + 3] = world.cost[2 * 4 + 2] = world.cost[3 * 4 + 2] = 0;
    EXPECT_FALSE(search.generatePath(0, 0, 3, 3, false, 0, false));
    EXPECT_EQ(search.lastNode(), nullptr);
    EXPECT_TRUE(search.searchValid());
}

TEST(PathSearch, ReinitialisingKeepsTheLastSearchButNotItsValidity)
{
    World world;
    ZAStar search;
    search.initialize(8, 8, false, false, loggingCallbacks(), dataOf(world));
    ASSERT_TRUE(search.generatePath(1, 2, 5, 6, false, 3, false));
    search.initialize(4, 3, true, false, loggingCallbacks(), dataOf(world));
    EXPECT_FALSE(search.searchValid());
    EXPECT_EQ(search.lastNode(), nullptr);
    EXPECT_EQ(search.startX(), 1);
    EXPECT_EQ(search.destY(), 6);
    EXPECT_EQ(search.info(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const PathNode* node = search.node(x, y);
            EXPECT_EQ(node->x, x);
            EXPECT_EQ(node->y, y);
            EXPECT_EQ(node->listState, ZAStar::untouched);
        }
    search.initialize(-3, 5, false, false, loggingCallbacks(), dataOf(world));
    EXPECT_EQ(search.width(), 0);
    EXPECT_FALSE(search.generatePath(0, 0, 0, 0, false, 0, false));
}

// The plots one step from `index`, as the search steps: eight ways or four, wrapping where the world wraps.
template <typename Visit>
void forEachNeighbour(const World& world, int index, bool orthogonalOnly, Visit&& visit)
{
    const int x = index % world.width;
    const int y = index / world.width;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if ((dx == 0 && dy == 0) || (orthogonalOnly && dx != 0 && dy != 0))
                continue;
            int nx = x + dx;
            int ny = y + dy;
            if (world.wrapX)
                nx = (nx + world.width) % world.width;
            if (world.wrapY)
                ny = (ny + world.height) % world.height;
            if (nx >= 0 && ny >= 0 && nx < world.width && ny < world.height)
                visit(ny * world.width + nx);
        }
}

// The reference: Dijkstra over the same plots, neighbours and entry costs.
std::vector<long long> dijkstra(const World& world, int startX, int startY, bool orthogonalOnly)
{
    const long long infinity = std::numeric_limits<long long>::max();
    std::vector<long long> distance(world.cost.size(), infinity);
    using Item = std::pair<long long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    const int start = startY * world.width + startX;
    if (world.cost[static_cast<std::size_t>(start)] == 0)
        return distance;
    distance[static_cast<std::size_t>(start)] = 0;
    queue.push({0, start});
    while (!queue.empty()) {
        const auto [d, index] = queue.top();
        queue.pop();
        if (d > distance[static_cast<std::size_t>(index)])
            continue;
        forEachNeighbour(world, index, orthogonalOnly, [&](int next) {
            const long long entry = world.cost[static_cast<std::size_t>(next)];
            if (entry != 0 && d + entry < distance[static_cast<std::size_t>(next)]) {
                distance[static_cast<std::size_t>(next)] = d + entry;
                queue.push({d + entry, next});
            }
        });
    }
    return distance;
}

// The path the game core would walk: parent links back to the start, each a valid step of its cost.
void checkPath(const World& world, const PathNode* last, int startX, int startY, bool orthogonalOnly)
{
    long long sum = 0;
    const PathNode* node = last;
    int steps = 0;
    while (node->parent != nullptr) {
        const PathNode* parent = node->parent;
        const int dx = wrappedDistance(node->x, parent->x, world.width, world.wrapX);
        const int dy = wrappedDistance(node->y, parent->y, world.height, world.wrapY);
        ASSERT_LE(dx, 1);
        ASSERT_LE(dy, 1);
        if (orthogonalOnly) {
            ASSERT_LE(dx + dy, 1);
        }
        ASSERT_GT(world.at(node->x, node->y), 0);
        sum += world.at(node->x, node->y);
        node = parent;
        ASSERT_LT(++steps, world.width * world.height);
    }
    EXPECT_EQ(node->x, startX);
    EXPECT_EQ(node->y, startY);
    EXPECT_EQ(sum, last->knownCost);
}

// Cheapest cost from every plot to a destination: Dijkstra backwards over entry costs.
std::vector<long long> remainingTo(const World& world, int destX, int destY, bool orthogonalOnly)
{
    const long long infinity = std::numeric_limits<long long>::max();
    std::vector<long long> distance(world.cost.size(), infinity);
    using Item = std::pair<long long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    const int dest = destY * world.width + destX;
    distance[static_cast<std::size_t>(dest)] = 0;
    queue.push({0, dest});
    while (!queue.empty()) {
        const auto [d, index] = queue.top();
        queue.pop();
        if (d > distance[static_cast<std::size_t>(index)] || world.cost[static_cast<std::size_t>(index)] == 0)
            continue;
        const long long through = d + world.cost[static_cast<std::size_t>(index)];
        forEachNeighbour(world, index, orthogonalOnly, [&](int previous) {
            if (through < distance[static_cast<std::size_t>(previous)]) {
                distance[static_cast<std::size_t>(previous)] = through;
                queue.push({through, previous});
            }
        });
    }
    return distance;
}

enum class Estimate
{
    none,
    chebyshev,
    inconsistent
};

// Admissible but inconsistent: a fixed random share of the true remaining cost per plot, so a node can
// be closed too dear and propagation has to put its descendants right.
struct Shares
{
    World* world = nullptr;
    bool orthogonalOnly = false;
    std::vector<int> percent;
    int tableDest = -1;
    std::vector<long long> remaining;
};
Shares shares;

int inconsistentHeuristic(int x, int y, int destX, int destY)
{
    const World& w = *shares.world;
    const int dest = destY * w.width + destX;
    if (dest != shares.tableDest) {
        shares.remaining = remainingTo(w, destX, destY, shares.orthogonalOnly);
        shares.tableDest = dest;
    }
    const std::size_t index = static_cast<std::size_t>(y * w.width + x);
    const long long remaining = shares.remaining[index];
    if (remaining == std::numeric_limits<long long>::max())
        return 1000000;
    return static_cast<int>(remaining * shares.percent[index] / 100);
}

TEST(PathSearch, CostsMatchDijkstraOnRandomMaps)
{
    std::mt19937 random(20240611);
    int corrections = 0;
    int searches = 0;
    for (int round = 0; round < 300; ++round) {
        World world;
        std::uniform_int_distribution<int> size(1, 24);
        world.width = size(random);
        world.height = size(random);
        world.wrapX = random() % 2 == 0;
        world.wrapY = random() % 4 == 0;
        const bool orthogonalOnly = random() % 3 == 0;
        const Estimate estimate = static_cast<Estimate>(round % 3);
        const int blockedShare = static_cast<int>(random() % 30);
        world.cost.resize(static_cast<std::size_t>(world.width * world.height));
        for (int& c : world.cost)
            c = static_cast<int>(random() % 100) < blockedShare ? 0 : 1 + static_cast<int>(random() % 9);
        heuristicWorld = &world;
        shares = Shares{&world, orthogonalOnly, {}, -1, {}};
        for (std::size_t i = 0; i < world.cost.size(); ++i)
            shares.percent.push_back(static_cast<int>(random() % 101));

        ZAStar::Callbacks callbacks = loggingCallbacks();
        callbacks.destValid = nullptr;
        if (estimate == Estimate::chebyshev)
            callbacks.heuristic = chebyshevHeuristic;
        if (estimate == Estimate::inconsistent)
            callbacks.heuristic = inconsistentHeuristic;
        ZAStar search;
        search.initialize(world.width, world.height, world.wrapX, world.wrapY, callbacks, dataOf(world));

        std::uniform_int_distribution<int> pickX(0, world.width - 1);
        std::uniform_int_distribution<int> pickY(0, world.height - 1);
        const int startX = pickX(random);
        const int startY = pickY(random);
        world.cost[static_cast<std::size_t>(startY * world.width + startX)] = 1;
        const std::vector<long long> expected = dijkstra(world, startX, startY, orthogonalOnly);

        // Several destinations from one start; most continue the same search.
        for (int query = 0; query < 8; ++query) {
            const int destX = pickX(random);
            const int destY = pickY(random);
            const bool reuse = query % 4 != 0;
            const bool found = search.generatePath(startX, startY, destX, destY, orthogonalOnly, 0, reuse);
            const long long want = expected[static_cast<std::size_t>(destY * world.width + destX)];
            ++searches;
            if (want == std::numeric_limits<long long>::max()) {
                EXPECT_FALSE(found);
                EXPECT_EQ(search.lastNode(), nullptr);
                continue;
            }
            ASSERT_TRUE(found) << "round " << round << " query " << query;
            // With an inconsistent estimate a closed node may hold a dearer cost than its best, and a
            // continued search answers an already closed goal as it stands; fresh searches stay exact.
            if (estimate == Estimate::inconsistent && reuse)
                EXPECT_GE(search.lastNode()->knownCost, want);
            else
                EXPECT_EQ(search.lastNode()->knownCost, want) << "round " << round << " query " << query;
            checkPath(world, search.lastNode(), startX, startY, orthogonalOnly);
        }
        corrections += world.propagations + world.closedImprovements;
    }
    EXPECT_GT(searches, 2000);
    EXPECT_GT(corrections, 0); // the inconsistent maps did exercise closed-node improvement
}

// The search rules written out plainly: the open list is scanned for the lowest total, the newest stamp
// winning ties; improvements re-stamp open nodes and are pushed down the children lists of closed ones.
// A search may go on towards another destination: open nodes are re-estimated and keep their stamps, and
// the goal that ended the last run is expanded first. Each run returns the plots in the order they came
// off the open list.
class PlainSearch
{
public:
    PlainSearch(const World& world, ZAStar::HeuristicFn estimate, bool orthogonalOnly)
        : world_(world), estimate_(estimate), orthogonalOnly_(orthogonalOnly), nodes_(world.cost.size())
    {}

    std::vector<std::string> start(int startX, int startY, int destX, int destY)
    {
        goal_ = destY * world_.width + destX;
        const int first = startY * world_.width + startX;
        Node& node = nodes_[static_cast<std::size_t>(first)];
        node.heuristic = estimateAt(first);
        node.total = node.heuristic;
        node.state = ZAStar::open;
        node.stamp = ++stamps_;
        return run();
    }

    std::vector<std::string> goOnTo(int destX, int destY)
    {
        goal_ = destY * world_.width + destX;
        for (std::size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].state == ZAStar::open) {
                nodes_[i].heuristic = estimateAt(static_cast<int>(i));
                nodes_[i].total = nodes_[i].known + nodes_[i].heuristic;
            }
        if (nodes_[static_cast<std::size_t>(goal_)].state == ZAStar::closed)
            return {};
        if (pending_ >= 0) {
            expand(pending_);
            pending_ = -1;
        }
        return run();
    }

private:
    struct Node
    {
        int known = 0;
        int heuristic = 0;
        int total = 0;
        int state = ZAStar::untouched;
        unsigned long long stamp = 0;
        std::vector<int> children;
        bool onStack = false;
    };

    int estimateAt(int index) const
    {
        return estimate_ == nullptr ? 0
                                    : estimate_(index % world_.width, index / world_.width,
                                                goal_ % world_.width, goal_ / world_.width);
    }

    std::vector<std::string> run()
    {
        std::vector<std::string> order;
        for (;;) {
            int current = -1;
            for (std::size_t i = 0; i < nodes_.size(); ++i) {
                const Node& n = nodes_[i];
                if (n.state != ZAStar::open)
                    continue;
                const Node* best = current < 0 ? nullptr : &nodes_[static_cast<std::size_t>(current)];
                if (best == nullptr || n.total < best->total ||
                    (n.total == best->total && n.stamp > best->stamp))
                    current = static_cast<int>(i);
            }
            if (current < 0)
                return order;
            nodes_[static_cast<std::size_t>(current)].state = ZAStar::closed;
            order.push_back(std::to_string(current % world_.width) + "," +
                            std::to_string(current / world_.width));
            if (current == goal_) {
                pending_ = current;
                return order;
            }
            expand(current);
        }
    }

    void expand(int current)
    {
        const int dxs[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
        const int dys[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
        Node& from = nodes_[static_cast<std::size_t>(current)];
        for (int k = 0; k < 8; ++k) {
            if (orthogonalOnly_ && dxs[k] != 0 && dys[k] != 0)
                continue;
            int x = current % world_.width + dxs[k];
            int y = current / world_.width + dys[k];
            if (world_.wrapX)
                x = (x + world_.width) % world_.width;
            if (world_.wrapY)
                y = (y + world_.height) % world_.height;
            if (x < 0 || y < 0 || x >= world_.width || y >= world_.height || world_.at(x, y) == 0)
                continue;
            const int next = y * world_.width + x;
            Node& to = nodes_[static_cast<std::size_t>(next)];
            const int known = from.known + world_.at(x, y);
            if (from.children.size() < 8)
                from.children.push_back(next);
            if (to.state == ZAStar::untouched) {
                to.heuristic = estimateAt(next);
                to.total = known + to.heuristic;
                to.known = known;
                to.state = ZAStar::open;
                to.stamp = ++stamps_;
            } else if (known < to.known) {
                to.known = known;
                to.total = known + to.heuristic;
                if (to.state == ZAStar::open) {
                    to.stamp = ++stamps_;
                    continue;
                }
                std::vector<int> stack{next};
                while (!stack.empty()) {
                    Node& r = nodes_[static_cast<std::size_t>(stack.back())];
                    stack.pop_back();
                    r.onStack = false;
                    for (int child : r.children) {
                        Node& c = nodes_[static_cast<std::size_t>(child)];
                        const int through = r.known + world_.cost[static_cast<std::size_t>(child)];
                        if (through >= c.known)
                            continue;
                        c.known = through;
                        c.total = through + c.heuristic;
                        if (c.state == ZAStar::open)
                            c.stamp = ++stamps_;
                        if (!c.onStack) {
                            c.onStack = true;
                            stack.push_back(child);
                        }
                    }
                }
            }
        }
    }

    const World& world_;
    ZAStar::HeuristicFn estimate_;
    bool orthogonalOnly_;
    std::vector<Node> nodes_;
    unsigned long long stamps_ = 0;
    int goal_ = -1;
    int pending_ = -1; // the goal that ended the last run, closed but not expanded
};

TEST(PathSearch, OpenListOrderMatchesThePlainRules)
{
    // Costs from a small range make many equal totals, so the order hangs on the stamps throughout.
    std::mt19937 random(7031);
    for (int round = 0; round < 120; ++round) {
        World world;
        world.logging = true;
        std::uniform_int_distribution<int> size(1, 30);
        world.width = size(random);
        world.height = size(random);
        world.wrapX = random() % 2 == 0;
        world.wrapY = random() % 3 == 0;
        const bool orthogonalOnly = random() % 4 == 0;
        world.cost.resize(static_cast<std::size_t>(world.width * world.height));
        for (int& c : world.cost)
            c = random() % 5 == 0 ? 0 : 1 + static_cast<int>(random() % 3);
        heuristicWorld = &world;
        shares = Shares{&world, orthogonalOnly, {}, -1, {}};
        for (std::size_t i = 0; i < world.cost.size(); ++i)
            shares.percent.push_back(static_cast<int>(random() % 101));
        const ZAStar::HeuristicFn estimates[3] = {nullptr, chebyshevHeuristic, inconsistentHeuristic};
        ZAStar::Callbacks callbacks = loggingCallbacks();
        callbacks.heuristic = estimates[round % 3];
        ZAStar search;
        search.initialize(world.width, world.height, world.wrapX, world.wrapY, callbacks, dataOf(world));
        for (int query = 0; query < 3; ++query) {
            const int startX = static_cast<int>(random() % static_cast<unsigned>(world.width));
            const int startY = static_cast<int>(random() % static_cast<unsigned>(world.height));
            const int destX = static_cast<int>(random() % static_cast<unsigned>(world.width));
            const int destY = static_cast<int>(random() % static_cast<unsigned>(world.height));
            world.cost[static_cast<std::size_t>(startY * world.width + startX)] = 1;
            world.log.clear();
            search.generatePath(startX, startY, destX, destY, orthogonalOnly, 0, false);
            PlainSearch plain(world, callbacks.heuristic, orthogonalOnly);
            EXPECT_EQ(taken(world.log), plain.start(startX, startY, destX, destY))
                << "round " << round << " query " << query;
            // The same search goes on towards other destinations.
            for (int further = 0; further < 2; ++further) {
                const int nextX = static_cast<int>(random() % static_cast<unsigned>(world.width));
                const int nextY = static_cast<int>(random() % static_cast<unsigned>(world.height));
                world.log.clear();
                search.generatePath(startX, startY, nextX, nextY, orthogonalOnly, 0, true);
                EXPECT_EQ(taken(world.log), plain.goOnTo(nextX, nextY))
                    << "round " << round << " query " << query << " going on " << further;
            }
        }
    }
}

} // namespace
