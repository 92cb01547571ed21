#pragma once
// The path finder (root slot 9): the engine runs every grid search; the game core supplies the callbacks
// that price and validate steps and reads the node records it finds. Declaration order is slot order.
#include "GkForward.h"
#include "GkTypes.h"

#include <cstdint>

// A grid node as the game core's callbacks read and write it and as it walks a finished path (parent
// pointers from the last node back to the start).
struct GkPathNode
{
    int x = 0;
    int y = 0;
    int totalCost = 0;
    int knownCost = 0;
    int heuristicCost = 0;
    int childCount = 0;
    int data1 = 0;
    int data2 = 0;
    bool onStack = false;
    int listState = -1; // -1 untouched, 0 open, 1 closed
    GkPathNode* parent = nullptr;
    GkPathNode* reserved[3] = {};
    GkPathNode* children[8] = {};
};
GK_ASSERT_OFFSET(GkPathNode, data2, 28)
GK_ASSERT_OFFSET(GkPathNode, onStack, 32)
GK_ASSERT_OFFSET(GkPathNode, listState, 36)
GK_ASSERT_OFFSET(GkPathNode, parent, 40)
GK_ASSERT_OFFSET(GkPathNode, reserved, 48)
GK_ASSERT_OFFSET(GkPathNode, children, 72)
static_assert(sizeof(GkPathNode) == 136);

// A search state: made and owned by the engine, an opaque handle to the game core.
class GkAStarState
{
protected:
    GkAStarState() = default;
    ~GkAStarState() = default;
};

// The game core's callbacks. `data` is the value given to initialize/setData.
using GkAStarDestValidFunc = int (*)(int x, int y, const void* data, GkAStarState* state);
using GkAStarHeuristicFunc = int (*)(int x, int y, int destX, int destY);
using GkAStarStepFunc = int (*)(GkPathNode* parent, GkPathNode* node, int kind, const void* data,
                                GkAStarState* state);
using GkAStarNotifyFunc = int (*)(GkPathNode* parent, GkPathNode* node, int kind, const void* data,
                                  GkAStarState* state);

class GkDLLZAStarIFaceBase
{
public:
    virtual GkAStarState* createState() = 0;             // 0
    virtual void destroyState(GkAStarState** state) = 0; // 1
    virtual bool generatePath(GkAStarState* state, int startX, int startY, int destX, int destY,
                              bool orthogonalOnly, int info, bool reuse) = 0; // 2
    virtual void initialize(GkAStarState* state, int width, int height, bool wrapX, bool wrapY,
                            GkAStarDestValidFunc destValid, GkAStarHeuristicFunc heuristic,
                            GkAStarStepFunc stepCost, GkAStarStepFunc stepValid,
                            GkAStarNotifyFunc notifyChild, GkAStarNotifyFunc notifyList,
                            const void* data) = 0;                         // 3
    virtual void setData(GkAStarState* state, const void* data) = 0;       // 4
    virtual GkPathNode* getLastNode(GkAStarState* state) = 0;              // 5
    virtual bool isStartPlot(GkAStarState* state, int x, int y) = 0;       // 6
    virtual bool isDestinationPlot(GkAStarState* state, int x, int y) = 0; // 7
    virtual int getStartX(GkAStarState* state) = 0;                        // 8
    virtual int getStartY(GkAStarState* state) = 0;                        // 9
    virtual int getDestinationX(GkAStarState* state) = 0;                  // 10
    virtual int getDestinationY(GkAStarState* state) = 0;                  // 11
    virtual int getInfo(GkAStarState* state) = 0;                          // 12
    virtual void forceReset(GkAStarState* state) = 0;                      // 13

protected:
    GkDLLZAStarIFaceBase() = default;
    GkDLLZAStarIFaceBase(const GkDLLZAStarIFaceBase&) = default;
    GkDLLZAStarIFaceBase& operator=(const GkDLLZAStarIFaceBase&) = default;
    ~GkDLLZAStarIFaceBase() = default;
};
