#include "pathfind/path_search.hpp"

#include "platform/warn.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace vrn::pathfind {

namespace {

// Neighbour order is part of the contract: it decides the children lists and, through the sequence
// stamps, which of several equal paths wins.
constexpr int neighbourX[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int neighbourY[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int orthogonalNeighbours[4] = {1, 3, 4, 6};
constexpr int allNeighbours[8] = {0, 1, 2, 3, 4, 5, 6, 7};

PathNode blankNode(std::int32_t x, std::int32_t y)
{
    PathNode node{};
    node.x = x;
    node.y = y;
    node.listState = ZAStar::untouched;
    return node;
}

} // namespace

PathNode* ZAStar::node(int x, int y)
{
    ensureGrid();
    return nodeAt(x, y);
}

PathNode* ZAStar::nodeAt(int x, int y)
{
    if (!inside(x, y))
        return nullptr;
    return &nodes_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

int ZAStar::heuristicTo(int x, int y) const
{
    if (callbacks_.heuristic == nullptr || !inside(destX_, destY_))
        return 0;
    return callbacks_.heuristic(x, y, destX_, destY_);
}

void ZAStar::reset()
{
    // Only what the last search touched is dirty; a short search on a big map stays cheap to undo.
    static_assert(offsetof(PathNode, totalCost) == 2 * sizeof(std::int32_t));
    // Everything after the coordinates goes back to zero; only the list state is not zero when blank.
    // Copied from zeros rather than set with memset, which the compiler turns into a string instruction
    // that costs more to start than the few vector stores of a copy.
    struct Tail
    {
        unsigned char bytes[sizeof(PathNode) - offsetof(PathNode, totalCost)];
    };
    static constexpr Tail zeros{};
    for (std::uint32_t index : touched_) {
        PathNode& node = nodes_[index];
        std::memcpy(&node.totalCost, &zeros, sizeof(Tail));
        node.listState = untouched;
    }
    touched_.clear();
    unexpanded_ = nullptr;
    clearOpenList();
    stack_.clear();
    searchValid_ = false;
    lastNode_ = nullptr;
}

void ZAStar::initialize(int width, int height, bool wrapX, bool wrapY, const Callbacks& callbacks, Data data)
{
    reset();
    wrapX_ = wrapX;
    wrapY_ = wrapY;
    callbacks_ = callbacks;
    data_ = data;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    const std::int64_t count = static_cast<std::int64_t>(width_) * height_;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        // Node indices are 32-bit; a grid beyond them would alias nodes, so it gets no nodes at all
        // and every search on it fails cleanly.
        platform::warn("path finder: grid of {} x {} plots is too large", width_, height_);
        width_ = 0;
        height_ = 0;
    }
    // The grid's memory is taken by the first search: the game core prepares several states of which
    // a game without a window uses one.
    releaseGrid();
    gridReady_ = false;
}

void ZAStar::ensureGrid()
{
    if (gridReady_)
        return;
    gridReady_ = true;
    if (!allocateGrid()) {
        // Without the memory the grid gets no nodes, exactly like a grid too large to index. Written
        // directly, not through vrn::platform::warn, which would need memory to format the line.
        std::fprintf(stderr, "[vrncore] path finder: no memory for a grid of %d x %d plots\n", width_,
                     height_);
        width_ = 0;
        height_ = 0;
        allocateGrid();
    }
    for (int i = 0; i < 8; ++i)
        neighbourOffset_[i] = static_cast<std::ptrdiff_t>(neighbourY[i]) * width_ + neighbourX[i];
}

void ZAStar::releaseGrid()
{
    nodes_ = {};
    sequence_ = {};
    levels_ = {};
    entries_ = {};
    touched_ = {};
    stack_ = {};
}

bool ZAStar::allocateGrid()
{
    const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // The old grid's memory goes first, so that a new one may reuse it; the per-node lists are sized
    // here once. The open list grows in the first searches and keeps its memory after.
    releaseGrid();
    try {
        nodes_.reserve(size);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                nodes_.push_back(blankNode(x, y));
        sequence_.assign(size, 0);
        touched_.reserve(size);
        stack_.reserve(size);
    } catch (const std::bad_alloc&) {
        releaseGrid();
        return false;
    }
    return true;
}

bool ZAStar::generatePath(int startX, int startY, int destX, int destY, bool orthogonalOnly, int info,
                          bool reuse)
{
    ensureGrid();
    const bool continuing = searchValid_ && reuse && startX == startX_ && startY == startY_ &&
                            info == info_ && orthogonalOnly == orthogonalOnly_ && searchData_ == data_;
    const bool destinationMoved = destX != destX_ || destY != destY_;
    destX_ = destX;
    destY_ = destY;

    if (continuing) {
        if (callbacks_.destValid != nullptr && inside(destX, destY) &&
            callbacks_.destValid(destX, destY, data_, this) == 0) {
            lastNode_ = nullptr;
            return false;
        }
        if (destinationMoved)
            reestimateOpenNodes();
        return searchLoop();
    }

    reset();
    searchData_ = data_;
    startX_ = startX;
    startY_ = startY;
    info_ = info;
    orthogonalOnly_ = orthogonalOnly;
    if (!inside(startX, startY))
        return false;
    if (callbacks_.destValid != nullptr && inside(destX, destY) &&
        callbacks_.destValid(destX, destY, data_, this) == 0)
        return false;
    PathNode* start = nodeAt(startX, startY);
    if (callbacks_.stepValid != nullptr && callbacks_.stepValid(nullptr, start, 0, data_, this) == 0)
        return false;

    searchValid_ = true;
    touched_.push_back(indexOf(start));
    start->knownCost = 0;
    start->heuristicCost = heuristicTo(startX, startY);
    start->totalCost = start->heuristicCost;
    push(start);
    if (callbacks_.notifyChild != nullptr)
        callbacks_.notifyChild(nullptr, start, childStart, data_, this);
    return searchLoop();
}

bool ZAStar::searchLoop()
{
    PathNode* goal = nodeAt(destX_, destY_);
    if (goal != nullptr && goal->listState == closed) {
        lastNode_ = goal;
        return true;
    }
    // The previous goal was closed without looking past it; a continued search has to, or every path
    // through the old destination would be lost.
    if (unexpanded_ != nullptr) {
        PathNode* pending = unexpanded_;
        unexpanded_ = nullptr;
        expand(pending);
    }
    while (openCount_ > 0) {
        PathNode* current = takeFront();
        if (callbacks_.notifyList != nullptr)
            callbacks_.notifyList(nullptr, current, listTaken, data_, this);
        current->listState = closed;
        if (callbacks_.notifyList != nullptr)
            callbacks_.notifyList(nullptr, current, listClosed, data_, this);
        if (current == goal) {
            unexpanded_ = current;
            lastNode_ = current;
            return true;
        }
        expand(current);
    }
    lastNode_ = nullptr;
    return false;
}

// Runs for every neighbour of every expanded node, so it is inlined into both of expand's loops.
inline void ZAStar::visit(PathNode* parent, PathNode* child)
{
    if (callbacks_.stepValid != nullptr && callbacks_.stepValid(parent, child, 0, data_, this) == 0)
        return;
    const int step = callbacks_.stepCost != nullptr ? callbacks_.stepCost(parent, child, 0, data_, this) : 1;
    const int known = parent->knownCost + step;
    if (parent->childCount < 8)
        parent->children[parent->childCount++] = child;
    // Most neighbours are already open or closed at no better cost; only that test is worth having
    // inline in the neighbour loop.
    const int state = child->listState;
    if (state == open || state == closed) {
        if (known < child->knownCost)
            improve(parent, child, known);
    } else {
        reach(parent, child, known);
    }
}

void ZAStar::expand(PathNode* parent)
{
    const int* order = orthogonalOnly_ ? orthogonalNeighbours : allNeighbours;
    const int count = orthogonalOnly_ ? 4 : 8;
    // The callbacks read every neighbour's record; ask for the rows above and below early (the
    // current row was just near the parent). Off-grid addresses are never loaded: prefetches do not fault.
    const std::size_t row = static_cast<std::size_t>(width_);
    const int x = parent->x;
    const int y = parent->y;
    if (y > 0)
        for (int dx = -1; dx <= 1; ++dx)
            __builtin_prefetch(parent - row + dx);
    if (y + 1 < height_)
        for (int dx = -1; dx <= 1; ++dx)
            __builtin_prefetch(parent + row + dx);
    if (x > 0 && x + 1 < width_ && y > 0 && y + 1 < height_) {
        // Away from the edges every neighbour is on the grid and no wrap applies: a fixed offset finds it.
        for (int i = 0; i < count; ++i)
            visit(parent, parent + neighbourOffset_[order[i]]);
        return;
    }
    for (int i = 0; i < count; ++i) {
        int nx = x + neighbourX[order[i]];
        int ny = y + neighbourY[order[i]];
        // Neighbours are at most one step outside, so one correction equals the full modulo.
        if (wrapX_)
            nx = nx < 0 ? nx + width_ : (nx >= width_ ? nx - width_ : nx);
        if (wrapY_)
            ny = ny < 0 ? ny + height_ : (ny >= height_ ? ny - height_ : ny);
        if (!inside(nx, ny))
            continue;
        visit(parent, &nodes_[static_cast<std::size_t>(ny) * row + static_cast<std::size_t>(nx)]);
    }
}

void ZAStar::improve(PathNode* parent, PathNode* child, int known)
{
    child->parent = parent;
    child->knownCost = known;
    child->totalCost = known + child->heuristicCost;
    if (child->listState == open) {
        if (callbacks_.notifyChild != nullptr)
            callbacks_.notifyChild(parent, child, childCheaperOpen, data_, this);
        rekey(child);
    } else {
        if (callbacks_.notifyChild != nullptr)
            callbacks_.notifyChild(parent, child, childCheaperClosed, data_, this);
        propagate(child);
    }
}

void ZAStar::reach(PathNode* parent, PathNode* child, int known)
{
    touched_.push_back(indexOf(child));
    child->heuristicCost = heuristicTo(child->x, child->y);
    child->totalCost = known + child->heuristicCost;
    child->parent = parent;
    child->knownCost = known;
    if (callbacks_.notifyChild != nullptr)
        callbacks_.notifyChild(parent, child, childFirstReached, data_, this);
    push(child);
}

void ZAStar::propagate(PathNode* start)
{
    // Closed descendants are updated in place through the children lists instead of being re-opened.
    stack_.push_back(start);
    while (!stack_.empty()) {
        PathNode* from = stack_.back();
        stack_.pop_back();
        from->onStack = false;
        for (int i = 0; i < from->childCount; ++i) {
            PathNode* child = from->children[i];
            const int step =
                callbacks_.stepCost != nullptr ? callbacks_.stepCost(from, child, 0, data_, this) : 1;
            const int known = from->knownCost + step;
            if (known >= child->knownCost)
                continue;
            child->knownCost = known;
            child->totalCost = known + child->heuristicCost;
            child->parent = from;
            if (callbacks_.notifyChild != nullptr)
                callbacks_.notifyChild(from, child, childPropagated, data_, this);
            if (child->listState == open)
                rekey(child);
            if (!child->onStack) {
                child->onStack = true;
                stack_.push_back(child);
            }
        }
    }
}

// Where the level of `total` is or goes: the number of levels whose totals are not below it. A node's
// total is mostly the lowest one open or one of the next few, so the levels are counted from the lowest
// up, and only a long way up is the place found by halving.
inline std::size_t ZAStar::levelAbove(int total) const
{
    constexpr std::size_t scanned = 8;
    const std::size_t size = levels_.size();
    const std::size_t window = size < scanned ? size : scanned;
    std::size_t lower = 0;
    while (lower < window && levels_[size - 1 - lower].total < total)
        ++lower;
    if (lower < window || window == size)
        return size - lower;
    const auto first =
        std::partition_point(levels_.begin(), levels_.end() - static_cast<std::ptrdiff_t>(window),
                             [total](const Level& level) { return level.total >= total; });
    return static_cast<std::size_t>(first - levels_.begin());
}

inline void ZAStar::enqueue(int total, std::uint64_t sequence, std::uint32_t node)
{
    // Entry indices are 32-bit with the top one meaning "none below"; a search that somehow made that
    // many entries is broken off rather than left to link the wrong ones.
    if (entries_.size() >= bottom)
        throw std::overflow_error("path finder: open list too long");
    // Most nodes reached go in at the lowest total open, the one being taken: no level need be looked for.
    if (!levels_.empty() && levels_.back().total == total) {
        Level& level = levels_.back();
        entries_.push_back({sequence, node, level.top});
        level.top = static_cast<std::uint32_t>(entries_.size() - 1);
        return;
    }
    // Levels run from the highest total down to the lowest: the new entry's level is the one just before
    // the first lower total, when its total is the same.
    const std::size_t position = levelAbove(total);
    const auto index = static_cast<std::uint32_t>(entries_.size());
    if (position > 0 && levels_[position - 1].total == total) {
        Level& level = levels_[position - 1];
        entries_.push_back({sequence, node, level.top});
        level.top = index;
        return;
    }
    entries_.push_back({sequence, node, bottom});
    levels_.insert(levels_.begin() + static_cast<std::ptrdiff_t>(position), Level{total, index});
}

void ZAStar::push(PathNode* node)
{
    node->listState = open;
    const std::uint32_t index = indexOf(node);
    const std::uint64_t sequence = ++sequenceCounter_;
    enqueue(node->totalCost, sequence, index);
    sequence_[index] = sequence;
    ++openCount_;
    if (callbacks_.notifyList != nullptr)
        callbacks_.notifyList(nullptr, node, openCount_ == 1 ? listOpenedOnly : listOpened, data_, this);
}

void ZAStar::rekey(PathNode* node)
{
    // The node's entry under its old total goes stale; the new one makes it the newest of its total.
    const std::uint32_t index = indexOf(node);
    const std::uint64_t sequence = ++sequenceCounter_;
    enqueue(node->totalCost, sequence, index);
    sequence_[index] = sequence;
}

PathNode* ZAStar::takeFront()
{
    // Only called with a node open, so a live entry is there; stale ones above it are dropped.
    for (;;) {
        Level& level = levels_.back();
        const OpenEntry entry = entries_[level.top];
        level.top = entry.below;
        if (level.top == bottom)
            levels_.pop_back();
        if (sequence_[entry.node] == entry.sequence) {
            --openCount_;
            return &nodes_[entry.node];
        }
    }
}

void ZAStar::clearOpenList()
{
    levels_.clear();
    entries_.clear();
    openCount_ = 0;
}

void ZAStar::reestimateOpenNodes()
{
    // Open nodes are re-estimated towards the new destination, in the order they were stamped; closed
    // ones keep what they had. The stamps stay, so among equal totals the newest still comes first.
    std::vector<OpenEntry> live;
    live.reserve(openCount_);
    for (const OpenEntry& entry : entries_)
        if (sequence_[entry.node] == entry.sequence && nodes_[entry.node].listState == open)
            live.push_back(entry);
    std::sort(live.begin(), live.end(),
              [](const OpenEntry& a, const OpenEntry& b) { return a.sequence < b.sequence; });
    const std::size_t count = openCount_;
    clearOpenList();
    for (const OpenEntry& entry : live) {
        PathNode& node = nodes_[entry.node];
        node.heuristicCost = heuristicTo(node.x, node.y);
        node.totalCost = node.knownCost + node.heuristicCost;
        enqueue(node.totalCost, entry.sequence, entry.node);
    }
    openCount_ = count;
}

} // namespace vrn::pathfind
