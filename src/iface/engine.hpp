// The game core's commands to the 3D map. The host draws the map with its own view, so the engine only
// records what the game core asks for (view toggles, marked plots, signs, effects) for the main thread
// to pick up.
#pragma once

#include "iface/stub_ifaces.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vrn::iface {

class Engine : public stubs::EngineIFace
{
public:
    // One marked plot.
    struct Mark
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        GkColor colour;
        std::int32_t layer = 0;
        std::uint8_t kind = 0;           // 0 a filled plot, 1 an area border
        std::uint8_t mapCoordinates = 1; // 1: x and y are map coordinates; 0: the view's own
    };

    // A caption on a plot; player -1 is a landmark every player sees.
    struct Sign
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t player = -1;
        std::wstring caption;
        bool byScript = false;
    };

    // An effect to set off at a point of a plot.
    struct PlotEffect
    {
        std::int32_t effect = 0;
        std::int32_t plotX = 0;
        std::int32_t plotY = 0;
        float fractionX = 0.0f;
        float fractionY = 0.0f;
        float rotation = 0.0f;
    };

    static constexpr std::size_t maxPlotEffects = 64;
    static constexpr int dirtyBitCount = 35;

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() = default;

    // Slots.
    void autoSave(bool initial) override;
    void toggleGlobeView() override;
    bool isGlobeViewUp() override;
    bool toggleResourceIcons() override;
    bool toggleUnitIcons() override;
    void setResourceIcons(bool on) override;
    void getWorldExtent(float* width, float* height) override;
    void getMapExtent(float* width, float* height) override;
    float getZeroValue() override;
    bool isGridShown() override;
    void setGridShown(bool shown) override;
    void addColoredPlot(int x, int y, const GkColor& colour, int style, int layer) override;
    void clearColoredPlots(int layer) override;
    void fillAreaBorderPlot(int x, int y, const GkColor& colour, int layer) override;
    void clearAreaBorderPlots(int layer) override;
    bool requestOverlayRefresh() override;
    void addLandmark(GkPlot* plot, const wchar_t* caption) override;
    void queuePlotEffect(int effect, const GkPoint3& point, float rotation) override;
    void clearPlotSigns() override;
    void bumpSceneRevision() override;
    void bumpSceneRevision(GkPlot* plot) override;

    // Host-side operations.
    void addMark(const Mark& mark);
    // Removes the marks of one kind in one layer, or in every layer for a negative layer.
    void removeMarks(int layer, int kind);
    // Replaces the sign with the same plot, player and origin.
    void setSign(Sign sign);
    std::vector<PlotEffect> takePlotEffects();
    // The globe-layer choice of the screens: a layer by index (choosing the shown one hides it), or an
    // option of the shown layer.
    void selectGlobeLayer(bool byIndex, int value);

    // State. Flags and counters are atomics because the main thread reads them while the game core runs;
    // marks, signs and effects are touched only under `mutex`, and every change of marks or signs bumps
    // markRevision before the mutex is released.
    std::function<void(bool)> autoSaveHandler;
    std::atomic<bool> resourceIcons{false};
    std::atomic<bool> unitIcons{false};
    std::atomic<bool> globeView{false};
    std::atomic<std::int32_t> globeLayer{-1};
    std::atomic<std::int32_t> globeOption{0};
    std::atomic<std::uint64_t> viewRevision{0};
    std::atomic<bool> overlayRefresh{false};
    std::atomic<std::uint64_t> sceneRevision{1};
    std::mutex mutex;
    std::vector<Mark> marks;
    std::vector<Sign> signs;
    std::atomic<std::uint64_t> markRevision{0};

private:
    std::atomic<bool> gridShown_{false};
    std::vector<PlotEffect> plotEffects_; // under `mutex`
};

} // namespace vrn::iface
