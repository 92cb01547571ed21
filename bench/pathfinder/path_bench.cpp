// Path searches per second on maps of the sample game's world sizes: the host's search (with its
// children lists, notifications, sequence tie-breaks and reusable state) against a textbook A* over a
// binary heap, both asking the same cost functions through function pointers. A second set prices the
// plots as the sample game does (a move is 60, rough ground two or three moves, a road a third of one,
// an estimate of a move a plot), which gives many equal totals.
#include "pathfind/path_search.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace {

using vrn::pathfind::PathNode;
using vrn::pathfind::ZAStar;

struct WorldSize
{
    const char* name;
    int width;
    int height;
};

// The grid sizes of the sample game's world sizes.
constexpr WorldSize worldSizes[] = {
    {"duel", 40, 24},     {"tiny", 52, 32},   {"small", 64, 40},
    {"standard", 84, 52}, {"large", 104, 64}, {"huge", 128, 80},
};

// A map like a game's: a third water (impassable to land units), the rest costing 1 to 3 to enter.
struct Terrain
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> cost;
    std::vector<std::uint8_t> road;           // 1 where a road runs
    std::vector<std::pair<int, int>> queries; // start and destination plot indices on land

    Terrain(int w, int h) : width(w), height(h), cost(static_cast<std::size_t>(w * h)), road(cost.size())
    {
        std::mt19937 random(static_cast<unsigned>(w * 1000 + h));
        // Water in blobs, so paths have to go round coasts.
        for (std::uint8_t& c : cost)
            c = static_cast<std::uint8_t>(1 + random() % 3);
        for (int blob = 0; blob < w * h / 60; ++blob) {
            const int cx = static_cast<int>(random() % static_cast<unsigned>(w));
            const int cy = static_cast<int>(random() % static_cast<unsigned>(h));
            const int r = 1 + static_cast<int>(random() % 3);
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x)
                    if (x >= 0 && y >= 0 && x < w && y < h)
                        cost[static_cast<std::size_t>(y * w + x)] = 0;
        }
        // Roads as straight runs between random plots.
        for (int run = 0; run < w * h / 150; ++run) {
            int x = static_cast<int>(random() % static_cast<unsigned>(w));
            int y = static_cast<int>(random() % static_cast<unsigned>(h));
            const int dx = static_cast<int>(random() % 3) - 1;
            const int dy = static_cast<int>(random() % 3) - 1;
            for (int step = 0; step < 8 && x >= 0 && y >= 0 && x < w && y < h; ++step, x += dx, y += dy)
                road[static_cast<std::size_t>(y * w + x)] = 1;
        }
        std::vector<int> land;
        for (int i = 0; i < w * h; ++i)
            if (cost[static_cast<std::size_t>(i)] != 0)
                land.push_back(i);
        for (int q = 0; q < 256; ++q)
            queries.emplace_back(land[random() % land.size()], land[random() % land.size()]);
    }
};

const Terrain* terrain = nullptr;

int heuristic(int x, int y, int destX, int destY)
{
    return std::max(std::abs(x - destX), std::abs(y - destY));
}

// The host's callbacks, as the game core writes them.
int stepValid(PathNode*, PathNode* node, int, ZAStar::Data, GkAStarState*)
{
    return terrain->cost[static_cast<std::size_t>(node->y * terrain->width + node->x)] != 0;
}

int stepCost(PathNode*, PathNode* node, int, ZAStar::Data, GkAStarState*)
{
    return terrain->cost[static_cast<std::size_t>(node->y * terrain->width + node->x)];
}

// The sample game's prices.
constexpr int fullMove = 60;

int gameHeuristic(int x, int y, int destX, int destY)
{
    return heuristic(x, y, destX, destY) * fullMove;
}

int gameStepCost(PathNode* parent, PathNode* node, int, ZAStar::Data, GkAStarState*)
{
    const std::size_t to = static_cast<std::size_t>(node->y * terrain->width + node->x);
    const std::size_t from = static_cast<std::size_t>(parent->y * terrain->width + parent->x);
    if (terrain->road[from] != 0 && terrain->road[to] != 0)
        return fullMove / 3;
    return terrain->cost[to] * fullMove;
}

// The same costs for the textbook search, by plot index.
int plotValid(int, int to)
{
    return terrain->cost[static_cast<std::size_t>(to)] != 0;
}

int plotCost(int, int to)
{
    return terrain->cost[static_cast<std::size_t>(to)];
}

// The textbook search: the open list a binary heap with lazy deletion (an improved plot is pushed again
// and its stale entry skipped when it comes up), g and f scores per plot, stamped per search instead of
// cleared. In its plain form every neighbour of an expanded plot is checked and priced, as the host must
// do to keep its children lists; with skipClosed it also keeps a closed set and asks nothing about
// closed neighbours, which is less work than the host's rules allow.
template <bool skipClosed> class TextbookAStar
{
public:
    using ValidFn = int (*)(int from, int to);
    using CostFn = int (*)(int from, int to);
    using HeuristicFn = int (*)(int x, int y, int destX, int destY);

    TextbookAStar(int width, int height, ValidFn valid, CostFn cost, HeuristicFn estimate)
        : width_(width), height_(height), valid_(valid), cost_(cost), estimate_(estimate),
          known_(static_cast<std::size_t>(width * height)), total_(known_.size()), parent_(known_.size()),
          seen_(known_.size(), 0), closed_(known_.size(), 0)
    {}

    // The cost of the cheapest path, or -1.
    int search(int start, int dest)
    {
        ++generation_;
        open_.clear();
        const int destX = dest % width_;
        const int destY = dest / width_;
        const auto at = [](auto& v, int i) -> auto&
        {
            return v[static_cast<std::size_t>(i)];
        };
        at(known_, start) = 0;
        at(total_, start) = estimate_(start % width_, start / width_, destX, destY);
        at(seen_, start) = generation_;
        at(parent_, start) = -1;
        pushOpen({at(total_, start), start});
        while (!open_.empty()) {
            const auto [total, current] = popOpen();
            if (total > at(total_, current))
                continue; // stale entry of a plot improved since
            if constexpr (skipClosed) {
                if (at(closed_, current) == generation_)
                    continue;
                at(closed_, current) = generation_;
            }
            if (current == dest)
                return at(known_, current);
            const int x = current % width_;
            const int y = current / width_;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width_ || ny >= height_)
                        continue;
                    const int next = ny * width_ + nx;
                    if constexpr (skipClosed) {
                        if (at(closed_, next) == generation_)
                            continue;
                    }
                    if (!valid_(current, next))
                        continue;
                    const int g = at(known_, current) + cost_(current, next);
                    if (at(seen_, next) != generation_ || g < at(known_, next)) {
                        at(seen_, next) = generation_;
                        at(known_, next) = g;
                        at(total_, next) = g + estimate_(nx, ny, destX, destY);
                        at(parent_, next) = current;
                        pushOpen({at(total_, next), next});
                    }
                }
        }
        return -1;
    }

private:
    using Entry = std::pair<int, int>;

    void pushOpen(Entry entry)
    {
        open_.push_back(entry);
        std::push_heap(open_.begin(), open_.end(), std::greater<>());
    }
    Entry popOpen()
    {
        std::pop_heap(open_.begin(), open_.end(), std::greater<>());
        const Entry entry = open_.back();
        open_.pop_back();
        return entry;
    }

    int width_;
    int height_;
    ValidFn valid_;
    CostFn cost_;
    HeuristicFn estimate_;
    std::vector<int> known_;
    std::vector<int> total_;
    std::vector<int> parent_;
    std::vector<std::uint32_t> seen_;
    std::vector<std::uint32_t> closed_;
    std::vector<Entry> open_;
    std::uint32_t generation_ = 0;
};

// The host's search over the bench's map with the given prices.
void runHostSearch(benchmark::State& state, ZAStar::Callbacks callbacks)
{
    const WorldSize& size = worldSizes[state.range(0)];
    const Terrain map(size.width, size.height);
    terrain = &map;
    ZAStar search;
    search.initialize(size.width, size.height, false, false, callbacks, nullptr);
    std::size_t query = 0;
    long long total = 0;
    for (auto _ : state) {
        const auto [start, dest] = map.queries[query++ % map.queries.size()];
        const bool found = search.generatePath(start % size.width, start / size.width, dest % size.width,
                                               dest / size.width, false, 0, false);
        total += found ? search.lastNode()->knownCost : -1;
    }
    benchmark::DoNotOptimize(total);
    state.SetLabel(size.name);
    state.SetItemsProcessed(state.iterations());
}

void hostSearch(benchmark::State& state)
{
    ZAStar::Callbacks callbacks;
    callbacks.heuristic = heuristic;
    callbacks.stepValid = stepValid;
    callbacks.stepCost = stepCost;
    runHostSearch(state, callbacks);
}

// The host's search on the sample game's prices.
void hostSearchGamePrices(benchmark::State& state)
{
    ZAStar::Callbacks callbacks;
    callbacks.heuristic = gameHeuristic;
    callbacks.stepValid = stepValid;
    callbacks.stepCost = gameStepCost;
    runHostSearch(state, callbacks);
}

template <bool skipClosed> void textbookSearch(benchmark::State& state)
{
    const WorldSize& size = worldSizes[state.range(0)];
    const Terrain map(size.width, size.height);
    terrain = &map;
    TextbookAStar<skipClosed> search(size.width, size.height, plotValid, plotCost, heuristic);
    std::size_t query = 0;
    long long total = 0;
    for (auto _ : state) {
        const auto [start, dest] = map.queries[query++ % map.queries.size()];
        total += search.search(start, dest);
    }
    benchmark::DoNotOptimize(total);
    state.SetLabel(size.name);
    state.SetItemsProcessed(state.iterations());
}

// Both searches must agree on every cost, or the timing compares different work.
bool sameCosts()
{
    for (const WorldSize& size : worldSizes) {
        const Terrain map(size.width, size.height);
        terrain = &map;
        ZAStar::Callbacks callbacks;
        callbacks.heuristic = heuristic;
        callbacks.stepValid = stepValid;
        callbacks.stepCost = stepCost;
        ZAStar host;
        host.initialize(size.width, size.height, false, false, callbacks, nullptr);
        TextbookAStar<false> textbook(size.width, size.height, plotValid, plotCost, heuristic);
        TextbookAStar<true> closedSet(size.width, size.height, plotValid, plotCost, heuristic);
        for (const auto& [start, dest] : map.queries) {
            const bool found = host.generatePath(start % size.width, start / size.width, dest % size.width,
                                                 dest / size.width, false, 0, false);
            const int cost = found ? host.lastNode()->knownCost : -1;
            if (cost != textbook.search(start, dest) || cost != closedSet.search(start, dest))
                return false;
        }
    }
    return true;
}

} // namespace

BENCHMARK(hostSearch)->DenseRange(0, 5);
BENCHMARK(hostSearchGamePrices)->DenseRange(0, 5);
BENCHMARK_TEMPLATE(textbookSearch, false)->DenseRange(0, 5);
BENCHMARK_TEMPLATE(textbookSearch, true)->DenseRange(0, 5);

int main(int argc, char** argv)
{
    if (!sameCosts()) {
        std::fprintf(stderr, "path_bench: the two searches disagree on a path cost\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
