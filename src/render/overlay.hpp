#pragma once
// 2D drawing over the finished picture, and the off-screen views that 3D scenes of the interface draw into.
#include "render/gpu_image.hpp"

#include <array>
#include <cstdint>
#include <memory>

namespace vrn::render {

// One vertex of the overlay pipeline: pixels from the window's top-left corner, texture coordinates and a
// colour (red, green, blue, alpha) whose components reach the target premultiplied.
struct OverlayVertex
{
    std::array<float, 2> pos{0, 0};
    std::array<float, 2> uv{0, 0};
    std::array<uint8_t, 4> color{255, 255, 255, 255};
};
static_assert(sizeof(OverlayVertex) == 20);

// A run of overlay vertices with one texture (null: white) and a clip rectangle (x1, y1 exclusive).
struct OverlayBatch
{
    GpuImage* texture = nullptr;
    uint32_t first = 0;
    uint32_t count = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Uniform slot 1 of the overlay shader.
struct OverlayUniforms
{
    std::array<float, 2> invSize{0, 0};
    float coverage = 0;
    float pad = 0;
};
static_assert(sizeof(OverlayUniforms) == 16);

struct OffscreenView
{
    std::shared_ptr<GpuImage> colour;
    std::shared_ptr<GpuImage> depth;
    uint32_t width = 0;
    uint32_t height = 0;
};

} // namespace vrn::render
