/*
 * Turns the height grid into GPU meshes and draws them once per visible copy of the map, by the
 * cheapest route open: copying back last frame's picture, reading the cached ground, or blending
 * the tiles in every pixel. buildHeightGrid has to run first, and again after the plots' relief
 * changes, since drawTerrain returns at once without the mesh buffers. One uniform block is filled
 * per call and only its world offset changes between copies. The region ranges made with the mesh
 * must line up with the cache's region states, and the mesh revision ties a saved picture to the
 * mesh it shows.
 */
#include "mapview/terrain_renderer.hpp"

#include "mapview/map_view.hpp"
#include "mapview/terrain_textures.hpp"
#include "render/gpu_backend.hpp"
#include "render/gpu_device.hpp"
#include "render/shader_sources.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

namespace vrn::mapview {

// Rounds the repeats over the whole map, then divides back to a plot. A wrapping map of 64 plots
// has 23.68 repeats, rounded to 24, so the scale is 24 / 64 = 0.375. One plot would round to 0
// repeats, so at least 1 is kept.
float raggedEdgeScale(int32_t plots, bool wraps)
{
    constexpr float scale = 0.37f;
    if (!wraps || plots <= 0)
        return scale;
    return std::max(1.0f, std::round(scale * float(plots))) / float(plots);
}

TerrainRenderer::TerrainRenderer(render::GpuDevice& device) : cache(device), device_(device)
{
    render::gpu::Backend& backend = device.backend();
    try {
        // Both pixel shaders share the same frame and terrain sources in front, so the uniform
        // block pushed to slot 1 has one layout in all of them.
        const std::string common =
            std::string(render::shaders::frame) + std::string(render::shaders::terrain);
        const std::string source = common + std::string(render::shaders::terrain_blend);
        const std::string cachedSource = common + std::string(render::shaders::terrain_cached);
        vertexShader_ = device.compileShader(source, "terrain_blend.hlsl", "VSTerrain", 0, 0, 0, 2);
        // The 4 and 1 here agree with the four samplers and one storage buffer that bindBlending
        // sets; the cached shader's 3 and 0 agree with bindCached. A binding added there needs its
        // count changed here too.
        fragmentShader_ = device.compileShader(source, "terrain_blend.hlsl", "PSTerrain", 1, 4, 1, 2);
        cachedShader_ =
            device.compileShader(cachedSource, "terrain_cached.hlsl", "PSTerrainCached", 1, 3, 0, 2);
        bakeVertexShader_ = device.compileShader(source, "terrain_blend.hlsl", "VSBake", 0, 0, 0, 2);
        bakeShader_ = device.compileShader(source, "terrain_blend.hlsl", "PSBake", 1, 4, 1, 2);
        render::gpu::PipelineInfo info;
        info.vertexShader = vertexShader_;
        info.fragmentShader = fragmentShader_;
        info.vertexPitch = sizeof(TerrainVertex);
        // The offsets follow TerrainVertex: the position's three floats fill bytes 0 to 11 and the
        // normal starts at 12.
        info.attributes = {{0, render::gpu::VertexFormat::Float3, 0},
                           {1, render::gpu::VertexFormat::Float3, 12}};
        info.cull = render::gpu::CullMode::Back;
        info.depthTest = true;
        info.depthWrite = true;
        info.blend = false;
        info.colourFormat = render::gpu::TextureFormat::B8G8R8A8Unorm;
        info.depthFormat = render::gpu::TextureFormat(device.depthFormat);
        pipeline_ = backend.createPipeline(info);
        // Only the fragment shader differs, so cached and blended regions of one frame share
        // vertex work, culling and depth rules and meet without gaps.
        info.fragmentShader = cachedShader_;
        cachedPipeline_ = backend.createPipeline(info);
        if (!pipeline_ || !cachedPipeline_)
            throw std::runtime_error("terrain pipeline: " + render::gpu::lastError());
        // Starts from a fresh description because the bake takes no vertex attributes and has no
        // depth target; reusing `info` would carry the mesh's layout over.
        render::gpu::PipelineInfo bake;
        bake.vertexShader = bakeVertexShader_;
        bake.fragmentShader = bakeShader_;
        bake.cull = render::gpu::CullMode::None;
        bake.depthTest = false;
        bake.depthWrite = false;
        bake.colourFormat = render::gpu::TextureFormat::B8G8R8A8Unorm;
        bake.depthFormat = render::gpu::TextureFormat::Invalid;
        bakePipeline_ = backend.createPipeline(bake);
        if (!bakePipeline_)
            throw std::runtime_error("terrain bake pipeline: " + render::gpu::lastError());
        render::gpu::SamplerInfo clamp;
        clamp.u = clamp.v = clamp.w = render::gpu::AddressMode::ClampToEdge;
        clamp.anisotropy = true;
        clamp.maxAnisotropy = 8;
        render::gpu::SamplerInfo repeat = clamp;
        repeat.u = repeat.v = render::gpu::AddressMode::Repeat;
        clampSampler_ = backend.createSampler(clamp);
        repeatSampler_ = backend.createSampler(repeat);
        if (!clampSampler_ || !repeatSampler_)
            throw std::runtime_error("terrain samplers: " + render::gpu::lastError());
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the handles made
        // so far have to be released here.
        release();
        throw;
    }
}

TerrainRenderer::~TerrainRenderer()
{
    release();
}

// Serves both the destructor and a constructor that fails half way, so some handles may still be
// null. The ground pointer is cleared only if it is this renderer's own texture; another owner's
// grid stays in place.
void TerrainRenderer::release()
{
    render::gpu::Backend& backend = device_.backend();
    // The device reads the ground grid through a plain pointer: it must not outlive the texture.
    if (heightsTexture && device_.groundHeights == heightsTexture.get())
        device_.groundHeights = nullptr;
    backend.releasePipeline(pipeline_);
    backend.releasePipeline(cachedPipeline_);
    backend.releasePipeline(bakePipeline_);
    backend.releaseShader(vertexShader_);
    backend.releaseShader(fragmentShader_);
    backend.releaseShader(cachedShader_);
    backend.releaseShader(bakeVertexShader_);
    backend.releaseShader(bakeShader_);
    pipeline_ = cachedPipeline_ = bakePipeline_ = nullptr;
    cachedShader_ = bakeVertexShader_ = bakeShader_ = nullptr;
    backend.releaseSampler(clampSampler_);
    backend.releaseSampler(repeatSampler_);
    pipeline_ = nullptr;
    vertexShader_ = fragmentShader_ = nullptr;
    clampSampler_ = repeatSampler_ = nullptr;
}

void TerrainRenderer::buildHeightGrid(const MapSnapshot& snapshot)
{
    grid = mapview::buildHeightGrid(snapshot);
    // Part of the key of the saved picture, so a picture drawn from the old mesh no longer
    // matches.
    ++meshRevision_;
    const std::vector<TerrainVertex> vertices = terrainVertices(grid);
    // Orders the indices region by region and records each run, which lets drawTerrain draw single
    // regions from the one index buffer.
    const std::vector<uint32_t> indices = terrainIndices(grid, TerrainCache::regionPlots, &regionRanges_);
    vertexBuffer = device_.createBuffer(render::gpu::BufferUsageVertex, vertices.data(),
                                        uint32_t(vertices.size() * sizeof(TerrainVertex)));
    indexBuffer = device_.createBuffer(render::gpu::BufferUsageIndex, indices.data(),
                                       uint32_t(indices.size() * sizeof(uint32_t)));
    indexCount = uint32_t(indices.size());
    const TerrainSkirt skirt = terrainSkirt(grid);
    // Dropped first because a map that wraps both ways has no skirt: the count is then 0, no
    // buffers are made, and the old map's must not linger.
    skirtVertexBuffer.reset();
    skirtIndexBuffer.reset();
    skirtIndexCount = uint32_t(skirt.indices.size());
    if (skirtIndexCount > 0) {
        skirtVertexBuffer = device_.createBuffer(render::gpu::BufferUsageVertex, skirt.vertices.data(),
                                                 uint32_t(skirt.vertices.size() * sizeof(TerrainVertex)));
        skirtIndexBuffer = device_.createBuffer(render::gpu::BufferUsageIndex, skirt.indices.data(),
                                                uint32_t(skirt.indices.size() * sizeof(uint32_t)));
    }
    const std::span<const uint8_t> level[1] = {std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(grid.heights.data()), grid.heights.size() * sizeof(float))};
    // Kept only for the comparison below, since the assignment may free the old texture. The
    // device's pointer is taken over if it was this renderer's or unset, so a ground grid set by
    // someone else is not replaced.
    render::GpuImage* previous = heightsTexture.get();
    heightsTexture =
        device_.createImage(uint32_t(grid.columns), uint32_t(grid.rows), 1, 1, render::ImageR32Float, level);
    if (device_.groundHeights == previous || !device_.groundHeights)
        device_.groundHeights = heightsTexture.get();
    device_.groundCellSize = grid.cell;
    device_.groundColumns = uint32_t(grid.columns);
    device_.groundRows = uint32_t(grid.rows);
    // The width in world units, 0 meaning no wrap: 100 plots of size 2 give 200.
    device_.groundWrapWidth = snapshot.wrapX ? float(snapshot.width) * snapshot.plotSize : 0;
}

// Works from cheap to costly: cull the copies, try last frame's picture, prepare the cached
// ground, then record the draws. The key is taken before the cache fields and the world offset are
// set in the block, so it holds their defaults and compares equal from frame to frame.
void TerrainRenderer::drawTerrain(const MapSnapshot& snapshot, const TerrainTextures& textures,
                                  const Frustum& frustum, const MapView& switches)
{
    if (!vertexBuffer || !indexBuffer || !textures.atlas || !textures.plots || !textures.details ||
        !textures.decals || !textures.table)
        return;
    TerrainUniforms block;
    block.mapSize = {snapshot.width, snapshot.height};
    block.wrapX = snapshot.wrapX ? 1 : 0;
    block.wrapY = snapshot.wrapY ? 1 : 0;
    block.plotSize = snapshot.plotSize;
    block.terrainCount = uint32_t(snapshot.terrainArt.size());
    block.showGrid = switches.grid ? 1 : 0;
    block.showBorders = switches.borders ? 1 : 0;
    block.showFog = switches.fogOfWar ? 1 : 0;
    block.raggedScale = {raggedEdgeScale(snapshot.width, snapshot.wrapX),
                         raggedEdgeScale(snapshot.height, snapshot.wrapY)};
    // The shader's table has 256 colours; players past that are left out instead of writing beyond
    // the array.
    for (size_t i = 0; i < snapshot.players.size() && i < 256; ++i) {
        const auto& c = snapshot.players[i].primary;
        block.playerColors[i] = {c[0], c[1], c[2], 1.0f};
    }
    const float mapWidth = float(snapshot.width) * snapshot.plotSize;
    const float mapHeight = float(snapshot.height) * snapshot.plotSize;
    std::vector<float> offsets{0};
    if (snapshot.wrapX)
        offsets = {-mapWidth, 0, mapWidth};

    const float P = snapshot.plotSize;
    // The culling box reaches one plot size below zero and above the peaks. With a plot size of 10
    // and a peak scale of 2 it spans -10 to 30, so relief is not culled by a box that is too flat.
    const float low = -P, high = P * (snapshot.peakScale + 1);
    // May leave no copy at all. The map is then not drawn, yet the skirt, tested separately, still
    // can be.
    std::erase_if(offsets, [&](float offset) {
        return !frustum.boxInside({offset, 0, low}, {offset + mapWidth, mapHeight, high});
    });
    // The skirt's copies by their own boxes: beside the camera a copy's skirt may reach the horizon while
    // its map lies out of sight.
    std::vector<float> skirtOffsets;
    if (skirtIndexCount > 0) {
        const float skirt = terrainSkirtLength(grid);
        const float skirtX = snapshot.wrapX ? 0 : skirt, skirtY = snapshot.wrapY ? 0 : skirt;
        for (const float offset :
             snapshot.wrapX ? std::vector<float>{-mapWidth, 0, mapWidth} : std::vector<float>{0})
            if (frustum.boxInside({offset - skirtX, -skirtY, low},
                                  {offset + mapWidth + skirtX, mapHeight + skirtY, high}))
                skirtOffsets.push_back(offset);
    }
    // Only a picture begun from the clears is one frame's terrain alone.
    const bool firstLayer = !device_.inView && device_.targetColour == nullptr &&
                            device_.clearColourPending && device_.clearDepthPending;
    // A tracing frame has to issue real draws, or the trace would stay empty.
    const bool reusable = reuse && firstLayer && !device_.tracing;
    std::vector<uint8_t> key;
    if (reusable) {
        key = pictureKey(textures, block, offsets);
        // The targets are only touched when the key matches; if they cannot be restored, the
        // terrain is drawn as usual.
        if (key == savedKey_ && device_.restoreTargets(saved_)) {
            ++reusedFrames;
            return;
        }
    }

    bool fromCache = cached && !frustum.alwaysInside && !offsets.empty();
    if (fromCache) {
        cache.prepare(snapshot, textures, block, frustum, offsets, bakePipeline_, clampSampler_,
                      repeatSampler_);
        // States and ranges are both indexed by region below. If their counts differ, the whole
        // mesh is blended instead.
        fromCache = cache.states.size() == regionRanges_.size();
    }
    block.cacheDensity = float(cache.density);
    block.cacheRegionPlots = uint32_t(TerrainCache::regionPlots);

    // Per copy of the map: two pipelines, their bindings and uniforms, and a draw a region.
    device_.reserveCommands(
        4 + (fromCache ? uint32_t(offsets.size()) * (16 + uint32_t(regionRanges_.size())) : 0));
    render::GpuDevice::RenderPass& pass = device_.beginPass();
    const auto bindBlending = [&] {
        pass.bindPipeline(pipeline_);
        pass.bindFragmentSampler(0, *textures.plots, clampSampler_);
        pass.bindFragmentSampler(1, *textures.atlas, clampSampler_);
        pass.bindFragmentSampler(2, *textures.decals, repeatSampler_);
        pass.bindFragmentSampler(3, *textures.details, repeatSampler_);
        pass.bindFragmentStorageBuffer(0, *textures.table);
    };
    // Slot 0 holds the plots as in bindBlending, but slots 1 and 2 change meaning with the
    // pipeline, so each switch has to bind them all again.
    const auto bindCached = [&] {
        pass.bindPipeline(cachedPipeline_);
        pass.bindFragmentSampler(0, *textures.plots, clampSampler_);
        pass.bindFragmentSampler(1, *cache.picture, cache.sampler);
        pass.bindFragmentSampler(2, *cache.finestLevels, clampSampler_);
    };
    pass.bindVertexBuffer(*vertexBuffer);
    pass.bindIndexBuffer(*indexBuffer);
    // Without the cache there is a single pipeline, so one binding serves all the copies.
    if (!fromCache)
        bindBlending();
    for (const float offset : offsets) {
        block.worldOffset = {offset, 0, 0};
        if (!fromCache) {
            pass.pushVertexUniforms(1, &block, sizeof block);
            pass.pushFragmentUniforms(1, &block, sizeof block);
            pass.drawIndexed(indexCount);
        } else {
            // The regions the picture holds read it; those in sight it does not hold yet blend their tiles.
            for (const auto state : {TerrainCache::Cached, TerrainCache::Blended}) {
                // Saves a pipeline switch and its bindings when no region is in this state.
                if (std::find(cache.states.begin(), cache.states.end(), state) == cache.states.end())
                    continue;
                state == TerrainCache::Cached ? bindCached() : bindBlending();
                pass.pushVertexUniforms(1, &block, sizeof block);
                pass.pushFragmentUniforms(1, &block, sizeof block);
                // Regions in neither state are skipped. A state belongs to the region, not to one
                // copy, so a region seen in one copy is drawn in each copy that passed the
                // culling.
                for (size_t r = 0; r < regionRanges_.size(); ++r)
                    if (cache.states[r] == state)
                        pass.drawIndexed(regionRanges_[r].count, regionRanges_[r].first);
            }
        }
        // The block is copied with this copy's offset. The count is the whole mesh's, even when
        // only some regions were drawn.
        if (device_.tracing)
            trace.push_back({offset, indexCount, block});
    }
    if (!skirtOffsets.empty()) {
        // Past the edges the ground runs on with tiles the picture does not hold.
        bindBlending();
        // Replaces the map's buffers in the pass, so the skirt has to come after all the copies of
        // the map.
        pass.bindVertexBuffer(*skirtVertexBuffer);
        pass.bindIndexBuffer(*skirtIndexBuffer);
        for (const float offset : skirtOffsets) {
            block.worldOffset = {offset, 0, 0};
            pass.pushVertexUniforms(1, &block, sizeof block);
            pass.pushFragmentUniforms(1, &block, sizeof block);
            pass.drawIndexed(skirtIndexCount);
            if (device_.tracing)
                skirtTrace.push_back(offset);
        }
    }
    if (reusable) {
        // The old key goes before the copy is overwritten and the new one is set after it, so an
        // exception in between cannot leave a key beside a picture it does not describe.
        savedKey_.clear();
        device_.saveTargets(saved_);
        savedKey_ = std::move(key);
    }
}

// Compares pictures by their inputs, not their pixels. Texture and mesh contents enter through
// revision counters, so a change to them that skips its counter would leave an old picture on
// screen. The offsets vary in number, but all other parts have a fixed size, so one copy and three
// copies give keys of different length.
std::vector<uint8_t> TerrainRenderer::pictureKey(const TerrainTextures& textures,
                                                 const TerrainUniforms& block,
                                                 const std::vector<float>& offsets) const
{
    std::vector<uint8_t> key;
    const auto add = [&key](const auto& value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        key.insert(key.end(), bytes, bytes + sizeof value);
    };
    // Every field of both blocks is written (padding included), so equal blocks give equal bytes.
    add(device_.frame);
    add(device_.width);
    add(device_.height);
    add(device_.clearColour);
    add(block);
    for (const float offset : offsets)
        add(offset);
    add(textures.revision);
    add(cached);
    add(meshRevision_);
    add(indexCount);
    return key;
}

} // namespace vrn::mapview
