/*
 * Forwards the game core's path finder interface to ZAStar, turning the opaque handle back into
 * the search state behind it. A state is created, given its grid size and callbacks by initialize,
 * searched with generatePath, then asked for its last node and endpoints. Nothing is kept here
 * between calls.
 */
#include "pathfind/path_finder.hpp"

#include "platform/slot_guard.hpp"

namespace vrn::pathfind {

namespace {

// Every handle the game core passes back was made by createState.
ZAStar& stateOf(GkAStarState* state)
{
    return *static_cast<ZAStar*>(state);
}

} // namespace

GkAStarState* PathFinder::createState()
{
    return platform::guardSlot("GkDLLZAStarIFaceBase::createState",
                               []() -> GkAStarState* { return new ZAStar(); });
}

void PathFinder::destroyState(GkAStarState** state)
{
    if (state == nullptr)
        return;
    // Deleted as a ZAStar so that its node grid and lists are freed too; a null handle is
    // harmless.
    delete static_cast<ZAStar*>(*state);
    *state = nullptr;
}

bool PathFinder::generatePath(GkAStarState* state, int startX, int startY, int destX, int destY,
                              bool orthogonalOnly, int info, bool reuse)
{
    // The game core's callbacks run inside the search; a search they break off is not continued.
    return platform::guardSlot(
        "GkDLLZAStarIFaceBase::generatePath",
        [&] {
            return stateOf(state).generatePath(startX, startY, destX, destY, orthogonalOnly, info, reuse);
        },
        [&] {
            // Costs and open list may be half updated here. Clearing searchValid_ makes the next
            // call start over even with reuse true.
            stateOf(state).abandonSearch();
            return false;
        });
}

void PathFinder::initialize(GkAStarState* state, int width, int height, bool wrapX, bool wrapY,
                            GkAStarDestValidFunc destValid, GkAStarHeuristicFunc heuristic,
                            GkAStarStepFunc stepCost, GkAStarStepFunc stepValid,
                            GkAStarNotifyFunc notifyChild, GkAStarNotifyFunc notifyList, const void* data)
{
    const ZAStar::Callbacks callbacks{destValid, heuristic, stepCost, stepValid, notifyChild, notifyList};
    // Drops the old grid, so node pointers handed out earlier dangle; the next search allocates
    // the new one.
    stateOf(state).initialize(width, height, wrapX, wrapY, callbacks, data);
}

void PathFinder::setData(GkAStarState* state, const void* data)
{
    // A pointer different from the last search's also stops generatePath from continuing that
    // search.
    stateOf(state).setData(data);
}

GkPathNode* PathFinder::getLastNode(GkAStarState* state)
{
    // Null after a failed search; otherwise the goal, whose parent links lead back to the start.
    return stateOf(state).lastNode();
}

bool PathFinder::isStartPlot(GkAStarState* state, int x, int y)
{
    return x == stateOf(state).startX() && y == stateOf(state).startY();
}

bool PathFinder::isDestinationPlot(GkAStarState* state, int x, int y)
{
    // The destination is stored before any validity check, so this also answers for a failed
    // search.
    return x == stateOf(state).destX() && y == stateOf(state).destY();
}

int PathFinder::getStartX(GkAStarState* state)
{
    return stateOf(state).startX();
}

int PathFinder::getStartY(GkAStarState* state)
{
    return stateOf(state).startY();
}

int PathFinder::getDestinationX(GkAStarState* state)
{
    return stateOf(state).destX();
}

int PathFinder::getDestinationY(GkAStarState* state)
{
    return stateOf(state).destY();
}

int PathFinder::getInfo(GkAStarState* state)
{
    return stateOf(state).info();
}

void PathFinder::forceReset(GkAStarState* state)
{
    // The last path stays readable; only continuation is ruled out.
    stateOf(state).forceReset();
}

} // namespace vrn::pathfind
