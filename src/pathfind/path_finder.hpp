// The game core's path finder: every grid search of the game core runs here, on states it holds as
// opaque handles.
#pragma once

#include "gamecore/sdk/GkDLLZAStarIFaceBase.h"
#include "pathfind/path_search.hpp"

namespace vrn::pathfind {

// Holds nothing itself: all data lives in the states.
class PathFinder final : public GkDLLZAStarIFaceBase
{
public:
    PathFinder() = default;
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;
    ~PathFinder() = default;

    GkAStarState* createState() override;
    void destroyState(GkAStarState** state) override;
    bool generatePath(GkAStarState* state, int startX, int startY, int destX, int destY, bool orthogonalOnly,
                      int info, bool reuse) override;
    void initialize(GkAStarState* state, int width, int height, bool wrapX, bool wrapY,
                    GkAStarDestValidFunc destValid, GkAStarHeuristicFunc heuristic, GkAStarStepFunc stepCost,
                    GkAStarStepFunc stepValid, GkAStarNotifyFunc notifyChild, GkAStarNotifyFunc notifyList,
                    const void* data) override;
    void setData(GkAStarState* state, const void* data) override;
    GkPathNode* getLastNode(GkAStarState* state) override;
    bool isStartPlot(GkAStarState* state, int x, int y) override;
    bool isDestinationPlot(GkAStarState* state, int x, int y) override;
    int getStartX(GkAStarState* state) override;
    int getStartY(GkAStarState* state) override;
    int getDestinationX(GkAStarState* state) override;
    int getDestinationY(GkAStarState* state) override;
    int getInfo(GkAStarState* state) override;
    void forceReset(GkAStarState* state) override;
};

} // namespace vrn::pathfind
