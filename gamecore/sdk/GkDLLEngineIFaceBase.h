/*
 * Declares the abstract table of calls through which the game core drives the engine's map view:
 * camera and view state, terrain and height data, plot overlays, landmarks, effects and scene
 * refreshes. The core holds a pointer to the class and calls through it, while the engine supplies
 * the implementation. Control therefore passes from core to engine, and results come back as
 * return values or through pointer and reference parameters. No state is kept here; what the two
 * sides share is the order and signature of the slots, which must agree exactly.
 */
#pragma once
// The engine interface (root slot 2): the game core's commands to the 3D map. Declaration order is slot
// order (the trailing numbers); the reservedN slots are ones the engine answers silently.
#include "GkForward.h"
#include "GkTypes.h"

#include <vector>

// A call is compiled to a position in the virtual table, not to a name. With 8-byte pointers,
// requestOverlayRefresh at slot 55 is fetched from byte 440 of the table, so adding, removing or
// moving a declaration above it would make the same call land on another function. Changes to the
// order or to a signature have to be made on both sides together.
class GkDLLEngineIFaceBase
{
public:
    // A reserved slot is still a pure virtual function: it holds its number so that the slots
    // after it keep theirs, and an implementing class must define it before it can be
    // instantiated.
    virtual void reserved0() = 0;                                                              // 0
    virtual bool isCameraLocked() = 0;                                                         // 1
    virtual void reserved2() = 0;                                                              // 2
    virtual void autoSave(bool initial) = 0;                                                   // 3
    virtual void reserved4() = 0;                                                              // 4
    virtual void reserved5() = 0;                                                              // 5
    virtual void reserved6() = 0;                                                              // 6
    virtual void reserved7() = 0;                                                              // 7
    // The data come back in the caller's vector, and the bool is a separate result. Since a
    // std::vector crosses the library boundary here, both sides must be built with the same vector
    // layout and allocator.
    virtual bool GetLandscapePlotTerrainData(int x, int y, std::vector<int>& terrain) = 0;     // 8
    virtual bool GetLandscapePlotHeightData(int x, int y, std::vector<float>& heights) = 0;    // 9
    virtual int getLoadType() = 0;                                                             // 10
    virtual void reserved11() = 0;                                                             // 11
    virtual void reserved12() = 0;                                                             // 12
    virtual float GetUpdateRate() = 0;                                                         // 13
    virtual bool SetUpdateRate(float rate) = 0;                                                // 14
    // The call takes no wanted state. To reach a particular one, compare it with isGlobeViewUp
    // first and toggle only when they differ.
    virtual void toggleGlobeView() = 0;                                                        // 15
    virtual bool isGlobeViewUp() = 0;                                                          // 16
    virtual bool toggleResourceIcons() = 0;                                                    // 17
    virtual bool toggleUnitIcons() = 0;                                                        // 18
    // Unlike toggleResourceIcons, this one takes the wanted state, so a caller need not know the
    // current one.
    virtual void setResourceIcons(bool on) = 0;                                                // 19
    virtual void reserved20() = 0;                                                             // 20
    virtual void reserved21() = 0;                                                             // 21
    virtual void reserved22() = 0;                                                             // 22
    virtual void reserved23() = 0;                                                             // 23
    virtual void reserved24() = 0;                                                             // 24
    virtual void reserved25() = 0;                                                             // 25
    virtual void reserved26() = 0;                                                             // 26
    virtual bool GetFlying() = 0;                                                              // 27
    virtual bool GetMouseFlying() = 0;                                                         // 28
    virtual bool GetSatelliteMode() = 0;                                                       // 29
    virtual bool GetOrthoCamera() = 0;                                                         // 30
    virtual int InitGraphics() = 0;                                                            // 31
    // Both extent calls return nothing and hand their two results back through the pointers, so
    // the caller provides the storage for width and height.
    virtual void getWorldExtent(float* width, float* height) = 0;                              // 32
    virtual void getMapExtent(float* width, float* height) = 0;                                // 33
    virtual int GetGameCellSizeX() = 0;                                                        // 34
    virtual int GetGameCellSizeY() = 0;                                                        // 35
    virtual float GetPointZSpacing() = 0;                                                      // 36
    virtual float GetPointXYSpacing() = 0;                                                     // 37
    virtual float GetPointXSpacing() = 0;                                                      // 38
    virtual float GetPointYSpacing() = 0;                                                      // 39
    virtual float getZeroValue() = 0;                                                          // 40
    virtual void reserved41() = 0;                                                             // 41
    virtual void reserved42() = 0;                                                             // 42
    virtual void reserved43() = 0;                                                             // 43
    virtual void reserved44() = 0;                                                             // 44
    virtual void reserved45() = 0;                                                             // 45
    virtual void reserved46() = 0;                                                             // 46
    virtual void reserved47() = 0;                                                             // 47
    virtual void reserved48() = 0;                                                             // 48
    virtual bool isGridShown() = 0;                                                            // 49
    virtual void setGridShown(bool shown) = 0;                                                 // 50
    // The layer given here is the handle for removal: clearColoredPlots takes a layer and no
    // coordinates, so plots that must be cleared separately need different layers. Style and layer
    // are adjacent plain ints, and swapping them compiles.
    virtual void addColoredPlot(int x, int y, const GkColor& color, int style, int layer) = 0; // 51
    virtual void clearColoredPlots(int layer) = 0;                                             // 52
    // Border plots have their own clearing call, clearAreaBorderPlots, and carry a layer but no
    // style, so their argument list is one shorter than that of addColoredPlot.
    virtual void fillAreaBorderPlot(int x, int y, const GkColor& color, int layer) = 0;        // 53
    virtual void clearAreaBorderPlots(int layer) = 0;                                          // 54
    virtual bool requestOverlayRefresh() = 0;                                                  // 55
    virtual void addLandmark(GkPlot* plot, const wchar_t* caption) = 0;                        // 56
    virtual void queuePlotEffect(int effect, const GkPoint3& point, float rotation) = 0;       // 57
    virtual void reserved58() = 0;                                                             // 58
    virtual void clearPlotSigns() = 0;                                                         // 59
    // There are two results: the plot is returned, and worldPoint is a non-const reference through
    // which the engine can write the matching point. The input is in screen coordinates, not plot
    // coordinates.
    virtual GkPlot* pickPlot(int screenX, int screenY, GkPoint3& worldPoint) = 0;              // 60
    virtual void reserved61() = 0;                                                             // 61
    virtual bool IsDirty() = 0;                                                                // 62
    virtual void reserved63() = 0;                                                             // 63
    virtual int PopFogOfWar() = 0;                                                             // 64
    virtual void reserved65() = 0;                                                             // 65
    virtual void reserved66() = 0;                                                             // 66
    virtual void reserved67() = 0;                                                             // 67
    virtual void bumpSceneRevision() = 0;                                                      // 68
    // This overload occupies a slot of its own, so the argument decides which entry is called:
    // none selects 68, a plot pointer selects 69.
    virtual void bumpSceneRevision(GkPlot* plot) = 0;                                          // 69
    virtual void reserved70() = 0;                                                             // 70

protected:
    GkDLLEngineIFaceBase() = default;
    GkDLLEngineIFaceBase(const GkDLLEngineIFaceBase&) = default;
    GkDLLEngineIFaceBase& operator=(const GkDLLEngineIFaceBase&) = default;
    // The destructor is protected and not virtual. The core therefore cannot delete the engine's
    // object through this type, and no destructor entry is added to the table, which ends at slot
    // 70.
    ~GkDLLEngineIFaceBase() = default;
};
