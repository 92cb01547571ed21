#pragma once
// The ground's colour and fog as the plots alone make them, drawn once into a mip-mapped picture of the
// whole map that the frame's terrain shader reads with one filtered read a pixel: the blend of terrain
// tiles, hills, detail and decals is most of a frame's work, and it changes only when plots do.
//
// The picture is drawn in square regions of plots: a region once it comes into sight (with the regions
// around it, which the pixels at its edge filter from), only down to the finest mip level its distance from
// the camera asks for, and again only when a plot it shows changes (terrain, hills, a decal, sight).
//
// Drawing a region costs more than the pixels it saves in one frame (a level holds one to four texels for
// each pixel that reads it), so it pays only over frames that move: regions are drawn while the camera
// moves, at most about two frames' pixels' worth a frame, and the frame draws the regions not drawn yet
// (every region of a still picture, a screenshot's) by blending the tiles per pixel.
#include "mapview/map_geometry.hpp"
#include "mapview/map_snapshot.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vrn::render {
class GpuDevice;
class GpuImage;
} // namespace vrn::render

namespace vrn::render::gpu {
struct Pipeline;
struct Sampler;
} // namespace vrn::render::gpu

namespace vrn::mapview {

class TerrainTextures;
struct TerrainUniforms;

class TerrainCache
{
public:
    static constexpr int32_t regionPlots = 8;
    static constexpr uint32_t densestTexels = 64;

    // Texels a plot side of the first level for a map of `width` x `height` plots: 64, halved while the
    // first level would hold more than 24M texels or be wider than the device's 16384.
    static uint32_t densityFor(int32_t width, int32_t height);
    // Levels of a picture of `width` x `height` plots at `density`: down to where a region is one texel, and
    // no further than every level's size stays a whole share of the first's.
    static uint32_t levelsFor(int32_t width, int32_t height, uint32_t density);

    explicit TerrainCache(render::GpuDevice& device);
    ~TerrainCache();
    TerrainCache(const TerrainCache&) = delete;
    TerrainCache& operator=(const TerrainCache&) = delete;

    enum RegionState : uint8_t
    {
        Hidden,  // out of sight
        Blended, // in sight, not drawn finely enough yet
        Cached,  // in sight and read from the picture
    };

    // Follows the plots and the art, then, while the camera moves, draws the regions the view shows (and
    // those beside them) down to the level they need, through `bake` with the terrain textures bound; sets
    // `states`. `offsets` are the map's copies drawn; `block` the frame's terrain uniforms.
    void prepare(const MapSnapshot& snapshot, const TerrainTextures& textures, TerrainUniforms block,
                 const Frustum& frustum, const std::vector<float>& offsets, render::gpu::Pipeline* bake,
                 render::gpu::Sampler* clampSampler, render::gpu::Sampler* repeatSampler);

    std::shared_ptr<render::GpuImage> picture;      // colour, and the fog's share of light in alpha
    std::shared_ptr<render::GpuImage> finestLevels; // a texel a region: the finest level drawn there
    render::gpu::Sampler* sampler = nullptr;        // repeats along the axes the map wraps on
    uint32_t density = 0;
    uint32_t levels = 0;
    int32_t regionsX = 0, regionsY = 0;
    // Draws every region the view needs at once, moving or not (for pictures compared with the tiles
    // blended per pixel).
    bool eager = false;
    std::vector<RegionState> states; // per region, row by row, for this frame
    uint64_t regionLevelsDrawn = 0;  // each region drawn at one level counts one
    // Per region, row by row: the finest level drawn there, `levels` while none is.
    const std::vector<uint8_t>& finest() const { return finest_; }

private:
    struct Source
    {
        const void* atlas = nullptr;
        const void* decals = nullptr;
        const void* details = nullptr;
        const void* table = nullptr;
        int32_t width = 0, height = 0;
        bool wrapX = false, wrapY = false;
        size_t terrains = 0;
        bool operator==(const Source&) const = default;
    };

    // A new layout for the map and art, nothing drawn; the GPU objects go until allocate makes them.
    void rebuild(const MapSnapshot& snapshot, const Source& source);
    void allocate(const MapSnapshot& snapshot);
    void follow(const MapSnapshot& snapshot, const std::vector<uint16_t>& texels);
    // The finest level each region needs for this view, `levels` for one out of sight.
    std::vector<uint8_t> neededLevels(const MapSnapshot& snapshot, const Frustum& frustum,
                                      const std::vector<float>& offsets) const;
    void release();

    render::GpuDevice& device_;
    Source source_;
    uint64_t revision_ = UINT64_MAX;
    std::vector<uint16_t> texels_; // the plots as the picture shows them
    std::vector<uint8_t> finest_;  // per region, row by row; `levels` while nothing is drawn there
    bool finestChanged_ = true;
    render::Matrix lastViewProj_{};
};

} // namespace vrn::mapview
