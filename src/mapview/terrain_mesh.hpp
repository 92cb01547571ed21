#pragma once
// The map's relief, computed from the plots alone: low water, flat land, bumps for hills and peaks and
// shallow valleys along rivers; sampled on a grid of 8 cells per plot that the ground queries and the
// terrain mesh read. Also the minimap picture, one pixel per plot.
#include "mapview/map_snapshot.hpp"
#include "render/camera.hpp"

#include <cstdint>
#include <vector>

namespace vrn::mapview {

// The ground height at a world point, from the plots.
float terrainHeight(const MapSnapshot& snapshot, float x, float y);

struct HeightGrid
{
    static constexpr int32_t cellsPerPlot = 8;

    int32_t columns = 0; // width * 8 + 1
    int32_t rows = 0;
    float cell = 1; // plotSize / 8
    bool wrapX = false;
    bool wrapY = false;
    std::vector<float> heights; // row-major from y = 0; empty before the first build

    // Bilinear in the grid; 0 before it is built. East-west wraps on a wrapping map; north-south is
    // clamped, never wrapped.
    float groundHeight(float x, float y) const;
};

HeightGrid buildHeightGrid(const MapSnapshot& snapshot);

// The 24-byte vertex of the terrain mesh.
struct TerrainVertex
{
    render::Vec3 position;
    render::Vec3 normal;
};
static_assert(sizeof(TerrainVertex) == 24);

std::vector<TerrainVertex> terrainVertices(const HeightGrid& grid);
// A run of a mesh's indices.
struct IndexRange
{
    uint32_t first = 0;
    uint32_t count = 0;
};

// Six per cell, counter-clockwise seen from above. With `regionPlots`, the cells go region by region (squares
// of that many plots a side, row by row from y = 0) and `ranges` gets each region's run, so that a region can
// be drawn alone.
std::vector<uint32_t> terrainIndices(const HeightGrid& grid, int32_t regionPlots = 0,
                                     std::vector<IndexRange>* ranges = nullptr);

// Past each edge that does not wrap, the edge's ground running on for terrainSkirtLength world units at the
// edge's height, so the view past the edge shows the sea or the ice going on instead of the empty
// background. A mesh of its own: the few long cells cost nothing where the map beside the camera is culled.
struct TerrainSkirt
{
    std::vector<TerrainVertex> vertices;
    std::vector<uint32_t> indices;
};
TerrainSkirt terrainSkirt(const HeightGrid& grid);
float terrainSkirtLength(const HeightGrid& grid);

// The minimap: width x height pixels (blue, green, red, alpha), the northernmost row first.
std::vector<uint8_t> paintMinimap(const MapSnapshot& snapshot, const std::vector<uint32_t>& terrainColours,
                                  float landTint, float waterTint, bool cityDots, bool fog);

} // namespace vrn::mapview
