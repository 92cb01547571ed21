// The grid search behind the game core's path finder: A* with a reusable open list, continuation when
// only the destination moved, and propagation of cheaper costs into closed nodes.
#pragma once

#include "pathfind/path_node.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrn::pathfind {

// One search state. The game core holds it only as an opaque handle; the node records are shared with
// its callbacks, which read and write them directly.
class ZAStar final : public GkAStarState
{
public:
    using Data = const void*;
    using DestValidFn = GkAStarDestValidFunc;
    using HeuristicFn = GkAStarHeuristicFunc;
    using StepFn = GkAStarStepFunc;
    using NotifyFn = GkAStarNotifyFunc;

    struct Callbacks
    {
        DestValidFn destValid = nullptr;
        HeuristicFn heuristic = nullptr;
        StepFn stepCost = nullptr;
        StepFn stepValid = nullptr;
        NotifyFn notifyChild = nullptr;
        NotifyFn notifyList = nullptr;
    };

    // Kinds passed to notifyChild.
    static constexpr int childStart = 0;
    static constexpr int childCheaperOpen = 1;
    static constexpr int childCheaperClosed = 2;
    static constexpr int childPropagated = 3;
    static constexpr int childFirstReached = 4;
    // Kinds passed to notifyList.
    static constexpr int listOpened = 0;
    static constexpr int listOpenedOnly = 1;
    static constexpr int listTaken = 2;
    static constexpr int listClosed = 3;

    static constexpr int untouched = -1;
    static constexpr int open = 0;
    static constexpr int closed = 1;

    void initialize(int width, int height, bool wrapX, bool wrapY, const Callbacks& callbacks, Data data);
    bool generatePath(int startX, int startY, int destX, int destY, bool orthogonalOnly, int info,
                      bool reuse);

    void setData(Data data) { data_ = data; }
    void forceReset() { searchValid_ = false; }
    // What a search broken off half-way leaves: nothing to continue and no path.
    void abandonSearch()
    {
        searchValid_ = false;
        lastNode_ = nullptr;
    }

    PathNode* lastNode() const { return lastNode_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int startX() const { return startX_; }
    int startY() const { return startY_; }
    int destX() const { return destX_; }
    int destY() const { return destY_; }
    int info() const { return info_; }
    Data data() const { return data_; }
    bool searchValid() const { return searchValid_; }

    // The node at a plot inside the grid, or null.
    PathNode* node(int x, int y);

private:
    // Sizes the grid at the first need after initialize, or leaves it without nodes when the memory is
    // not there.
    void ensureGrid();
    // Sizes the node grid and the lists for width_ x height_ nodes; false, with everything empty, when
    // the memory is not there.
    bool allocateGrid();
    void releaseGrid();
    PathNode* nodeAt(int x, int y);

    // The open list: a stack of entries per distinct total, the levels sorted with the lowest total last.
    // Entries are pushed with ever larger sequence stamps, so the top of a stack is its newest entry and
    // the front of the list (lowest total, newest among equal ones) is the top of the last level. Game
    // costs come in few distinct totals, so a push or a pop is a few steps where a heap took a dozen.
    // A re-keyed node is pushed again with a new stamp; its old entry goes stale and is dropped when it
    // comes up (a node's live entry is the one with the stamp in sequence_).
    // All stacks share one array, each entry linked to the one below it, so a push always writes at the
    // end of the same memory.
    static constexpr std::uint32_t bottom = 0xffffffffu; // below the last entry of a stack
    struct OpenEntry
    {
        std::uint64_t sequence;
        std::uint32_t node;
        std::uint32_t below;
    };
    struct Level
    {
        int total;
        std::uint32_t top;
    };

    bool inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    std::uint32_t indexOf(const PathNode* node) const
    {
        return static_cast<std::uint32_t>(node - nodes_.data());
    }
    int heuristicTo(int x, int y) const;

    void reset();
    bool searchLoop();
    void expand(PathNode* node);
    void visit(PathNode* parent, PathNode* child);
    void improve(PathNode* parent, PathNode* child, int known);
    void reach(PathNode* parent, PathNode* child, int known);
    void propagate(PathNode* start);

    void push(PathNode* node);
    void rekey(PathNode* node);
    void enqueue(int total, std::uint64_t sequence, std::uint32_t node);
    std::size_t levelAbove(int total) const;
    PathNode* takeFront();
    void clearOpenList();
    void reestimateOpenNodes();

    int width_ = 0;
    int height_ = 0;
    bool wrapX_ = false;
    bool wrapY_ = false;
    Callbacks callbacks_;
    Data data_ = nullptr;
    int startX_ = -1;
    int startY_ = -1;
    int destX_ = -1;
    int destY_ = -1;
    int info_ = 0;
    bool orthogonalOnly_ = false;
    Data searchData_ = nullptr;
    bool searchValid_ = false;
    bool gridReady_ = true;
    PathNode* lastNode_ = nullptr;
    PathNode* unexpanded_ = nullptr; // the goal that ended the last search, closed but not expanded
    std::vector<PathNode> nodes_;
    std::ptrdiff_t neighbourOffset_[8] = {}; // node index steps to the neighbours, in visiting order
    std::vector<std::uint32_t> touched_;
    std::vector<Level> levels_;
    std::vector<OpenEntry> entries_;
    std::size_t openCount_ = 0;           // live entries: the number of open nodes
    std::vector<std::uint64_t> sequence_; // per node, the stamp of its live entry
    std::vector<PathNode*> stack_;
    // 64 bits, so "newest first" among equal totals holds however long a game runs.
    std::uint64_t sequenceCounter_ = 0;
};

} // namespace vrn::pathfind
