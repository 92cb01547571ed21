#pragma once
// The map view's state, which its owner (the map window) makes over the render device and the asset
// resolver and partly reads: whether the view is built, the snapshot copy, the ground heights and the
// minimap picture with its revision.
#include "assets/asset_resolver.hpp"
#include "mapview/map_problems.hpp"
#include "mapview/map_view.hpp"
#include "mapview/terrain_renderer.hpp"
#include "mapview/terrain_textures.hpp"

#include <cstdint>
#include <vector>

namespace vrn::render {

class GpuDevice;

struct MapView::Impl
{
    // Compiles the terrain shaders and makes their pipeline; throws when that fails.
    Impl(GpuDevice& device, const AssetResolver& resolver);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    float groundHeight(float x, float y) const { return terrain.groundHeight(x, y); }
    void repaintMinimap(bool fog);

    GpuDevice& device;
    const AssetResolver& resolver;
    // Declared before what reports into it.
    MapProblems problems;
    MapSnapshot snapshot;
    bool built = false;
    int64_t builtArtGeneration = -1;
    float clock = 0;
    uint32_t frameNumber = 0;
    TerrainTextures textures;
    TerrainRenderer terrain;
    // Per plot: water, hills, peak and the two river edges of the last accepted snapshot, one bit each.
    std::vector<uint8_t> shapeKeys;
    std::vector<uint8_t> minimap;
    uint64_t minimapRevision = 0;
    bool fogShown = false;
};

} // namespace vrn::render
