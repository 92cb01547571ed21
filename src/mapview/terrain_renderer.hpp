#pragma once
// Draws the terrain: its pipeline over the terrain shader, the mesh and heights texture built from the
// height grid, the shader's uniform block, and one indexed draw per visible copy of the map (three on a
// map that wraps east-west). While the device is tracing, each draw is also recorded here.
#include "mapview/map_geometry.hpp"
#include "mapview/map_snapshot.hpp"
#include "mapview/terrain_cache.hpp"
#include "mapview/terrain_mesh.hpp"
#include "render/gpu_device.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vrn::render {
class GpuBuffer;
class GpuImage;
} // namespace vrn::render

namespace vrn::render::gpu {
struct Pipeline;
struct Sampler;
struct Shader;
} // namespace vrn::render::gpu

namespace vrn::mapview {

class MapView;
class TerrainTextures;

// The terrain shader's `Terrain` block (uniform slot 1).
struct TerrainUniforms
{
    std::array<int32_t, 2> mapSize{0, 0};
    int32_t wrapX = 0;
    int32_t wrapY = 0;
    float plotSize = 0;
    uint32_t terrainCount = 0;
    uint32_t showGrid = 0;
    uint32_t showBorders = 0;
    render::Vec3 worldOffset{0, 0, 0};
    float waterZ = 0;
    uint32_t showFog = 0;
    std::array<float, 2> raggedScale{0, 0};
    uint32_t terrainPad = 0;
    std::array<float, 4> bakeRect{0, 0, 0, 0}; // plots
    float cacheDensity = 0;                    // texels a plot
    uint32_t cacheRegionPlots = 0;
    std::array<uint32_t, 2> cachePad{0, 0};
    std::array<std::array<float, 4>, 256> playerColors{};
};
static_assert(sizeof(TerrainUniforms) == 4192);

// Plots to decal-edge texture repeats along one axis: about 0.37 (the ragged edge's scale), made a whole
// number of repeats over the map when it wraps that way, so that the edge meets itself where it wraps.
float raggedEdgeScale(int32_t plots, bool wraps);

class TerrainRenderer
{
public:
    // One terrain draw as the trace keeps it.
    struct Draw
    {
        float offsetX = 0;
        uint32_t indexCount = 0;
        TerrainUniforms uniforms;
    };

    // Compiles the shaders and makes the pipeline and samplers; throws on failure.
    explicit TerrainRenderer(render::GpuDevice& device);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Rebuilds the grid, the mesh, the heights texture and the device's ground grid.
    void buildHeightGrid(const MapSnapshot& snapshot);
    float groundHeight(float x, float y) const { return grid.groundHeight(x, y); }
    // Draws nothing until the mesh and every texture of `textures` exist. As the first layer of the
    // frame's main picture, where the last frame drew the same terrain (the same camera, light, switches,
    // mesh and textures), that frame's picture and depth are copied back instead: the terrain's pixels are
    // most of a frame's work, and nothing in them moves on its own.
    void drawTerrain(const MapSnapshot& snapshot, const TerrainTextures& textures, const Frustum& frustum,
                     const MapView& switches);

    HeightGrid grid;
    std::shared_ptr<render::GpuBuffer> vertexBuffer;
    std::shared_ptr<render::GpuBuffer> indexBuffer;
    uint32_t indexCount = 0;
    // The ground past the edges that do not wrap (none on a map that wraps both ways).
    std::shared_ptr<render::GpuBuffer> skirtVertexBuffer;
    std::shared_ptr<render::GpuBuffer> skirtIndexBuffer;
    uint32_t skirtIndexCount = 0;
    std::shared_ptr<render::GpuImage> heightsTexture;
    std::vector<Draw> trace;       // filled while the device traces; the caller empties it
    std::vector<float> skirtTrace; // the x offsets of the skirt's draws, likewise
    // Off: every frame draws the terrain again (to compare with, and while the device traces).
    bool reuse = true;
    uint64_t reusedFrames = 0;
    // Off: every pixel blends the ground's tiles itself instead of reading the cached ground (to compare
    // with). The globe view always does: its bend shows regions no plane test finds.
    bool cached = true;
    TerrainCache cache;

private:
    void release();
    // What a terrain picture depends on, as bytes.
    std::vector<uint8_t> pictureKey(const TerrainTextures& textures, const TerrainUniforms& block,
                                    const std::vector<float>& offsets) const;

    render::GpuDevice& device_;
    render::gpu::Shader* vertexShader_ = nullptr;
    render::gpu::Shader* fragmentShader_ = nullptr;
    render::gpu::Pipeline* pipeline_ = nullptr;
    render::gpu::Shader* cachedShader_ = nullptr;
    render::gpu::Pipeline* cachedPipeline_ = nullptr;
    render::gpu::Shader* bakeVertexShader_ = nullptr;
    render::gpu::Shader* bakeShader_ = nullptr;
    render::gpu::Pipeline* bakePipeline_ = nullptr;
    render::gpu::Sampler* clampSampler_ = nullptr;
    render::gpu::Sampler* repeatSampler_ = nullptr;
    uint64_t meshRevision_ = 0;
    std::vector<IndexRange> regionRanges_; // the mesh's indices of each region of the cached ground
    std::vector<uint8_t> savedKey_;
    render::GpuDevice::TargetCopy saved_;
};

} // namespace vrn::mapview
