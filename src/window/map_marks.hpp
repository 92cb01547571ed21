#pragma once
// The 2D layer drawn over the map and under any interface: coloured plots, outlines and labels (the
// game's globe layers, the engine's plot marks and signs), the yields, resources and unit icons of the
// plots, and the go-to path being led. Everything is anchored to plots through the window's camera;
// nothing of it is drawn in the globe view.
#include "mapview/map_snapshot.hpp"
#include "render/camera.hpp"
#include "ui/image_cache.hpp"
#include "ui/painter.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vrn::window {

struct PlotMark
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t group = 0;
    float r = 1, g = 1, b = 1, alpha = 1;
    bool border = false;
    bool fill = false;
};

struct PlotLabel
{
    int32_t x = 0;
    int32_t y = 0;
    std::string text; // UTF-8
    float r = 1, g = 1, b = 1;
};

// One plot of the go-to path and the turn the unit reaches it in.
struct PathStep
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t turn = 0;
};

// Where the map lies on the screen this frame.
struct MapProjection
{
    render::Matrix viewProj{};
    float width = 0; // pixels
    float height = 0;
    render::Vec3 target{0, 0, 0};
    float distance = 0;
    const mapview::MapSnapshot* map = nullptr;
    std::function<float(float, float)> groundHeight;

    // The screen point of a world point, on the copy of a wrapping map nearest the camera; none behind
    // the eye.
    std::optional<ui::Point> project(float x, float y, float z) const;
    // The screen point of a point in plots (x and y in plot units), lifted above the ground.
    std::optional<ui::Point> projectPlot(float px, float py, float lift) const;
};

// The game font's symbols of food, production and commerce, and which of the overlays are on.
struct PlotOverlayOptions
{
    std::array<std::wstring, 3> yieldSymbols;
    bool showYields = false;
    bool showResources = false;
    bool showUnitIcons = false;
    bool fogOfWar = false;
};

void drawPlotMarks(ui::Painter& painter, const MapProjection& view, std::span<const PlotMark> marks,
                   std::span<const PlotLabel> labels);
void drawPlotOverlays(ui::Painter& painter, ui::ImageCache* images, const MapProjection& view,
                      const PlotOverlayOptions& options);
void drawPath(ui::Painter& painter, const MapProjection& view, std::span<const PathStep> path,
              bool reachable);

} // namespace vrn::window
