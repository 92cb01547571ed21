/*
 * Keeps the terrain picture current region by region and settles, for each frame, which regions
 * may be read from it. Each call of prepare runs the whole chain: rebuild when the map or art
 * differs, follow for changed plots, neededLevels for the view, allocate at the first movement,
 * then the drawing passes and the region states. The steps share finest_: follow sets an entry
 * back to `levels` when its plots change, prepare lowers it once the region is drawn, and the
 * states are read off it last. So changed plots must be marked before the choice of what to draw,
 * and the states set after the drawing.
 */
#include "mapview/terrain_cache.hpp"

#include "mapview/terrain_renderer.hpp"
#include "mapview/terrain_textures.hpp"
#include "render/gpu_backend.hpp"
#include "render/gpu_device.hpp"
#include "render/gpu_image.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

namespace vrn::mapview {

namespace {

// Most regions a level pass draws before the device may have to submit.
constexpr size_t regionsAPass = 256;

int32_t wrapOrClamp(int32_t i, int32_t count, bool wraps)
{
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder: with 10 regions, -1 gives 9 and 10 gives 0. Count must be at least 1 on either
    // path.
    if (wraps)
        return ((i % count) + count) % count;
    return std::clamp(i, 0, count - 1);
}

} // namespace

// The plot count is 64 bits wide, so the product with density squared doesn't overflow on a large
// map. A map of 128 x 80 has 10240 plots: at 64 texels that is about 42M, over the limit, and at
// 32 about 10.5M, so the result is 32.
uint32_t TerrainCache::densityFor(int32_t width, int32_t height)
{
    uint32_t density = densestTexels;
    const uint64_t plots = uint64_t(std::max(1, width)) * uint64_t(std::max(1, height));
    // Halving stops at 4 even when a limit is still exceeded, so the density stays a power of two
    // from 4 to 64; levelsFor gets its many shared halvings from that.
    while (density > 4 && (plots * density * density > (uint64_t(24) << 20) ||
                           uint64_t(std::max(width, height)) * density > 16384))
        density /= 2;
    return density;
}

uint32_t TerrainCache::levelsFor(int32_t width, int32_t height, uint32_t density)
{
    // Level k's texels must tile the first level's exactly, region edges included.
    const uint32_t across = uint32_t(std::max(1, width)) * density,
                   down = uint32_t(std::max(1, height)) * density;
    const uint32_t region = uint32_t(regionPlots) * density;
    // The trailing zero bits count how often a size halves without a remainder, and the smallest
    // count of the three rules. At density 32 a region is 256 texels (8 halvings). A map 128 x 80
    // gives 4096 and 2560 texels (12 and 9), so 8 halvings and 9 levels; a map 84 wide gives 2688
    // (7), so 8 levels, and a region ends at 2 texels.
    const int shared = std::min({std::countr_zero(across), std::countr_zero(down), std::countr_zero(region)});
    return uint32_t(shared) + 1;
}

TerrainCache::TerrainCache(render::GpuDevice& device) : device_(device)
{}

TerrainCache::~TerrainCache()
{
    release();
}

// Safe to repeat, as the pointers are null afterwards. A null picture is also what tells prepare
// to allocate again.
void TerrainCache::release()
{
    picture.reset();
    finestLevels.reset();
    // The sampler is a raw handle that no smart pointer frees, so it goes back to the backend by
    // hand.
    if (sampler)
        device_.backend().releaseSampler(sampler);
    sampler = nullptr;
}

void TerrainCache::rebuild(const MapSnapshot& snapshot, const Source& source)
{
    release();
    source_ = source;
    // A revision that differs from the textures' own makes prepare call follow next, and the empty
    // texels_ makes follow take all the plots as new.
    revision_ = UINT64_MAX;
    texels_.clear();
    density = densityFor(snapshot.width, snapshot.height);
    levels = levelsFor(snapshot.width, snapshot.height, density);
    // Rounded up, so a map 84 plots wide gets 11 regions, the last only 4 plots wide.
    regionsX = (snapshot.width + regionPlots - 1) / regionPlots;
    regionsY = (snapshot.height + regionPlots - 1) / regionPlots;
    // The value `levels` is one past the coarsest level and means that nothing is drawn. It fits a
    // byte: a region is at most 512 texels wide, which makes at most 10 levels.
    finest_.assign(size_t(regionsX) * size_t(regionsY), uint8_t(levels));
    finestChanged_ = true;
}

// Runs only while picture is null, with the layout from rebuild in place. A failure throws and
// leaves picture null, so a later moving frame tries again.
void TerrainCache::allocate(const MapSnapshot& snapshot)
{
    render::gpu::Backend& backend = device_.backend();
    render::gpu::TextureInfo info;
    info.format = render::gpu::TextureFormat::B8G8R8A8Unorm;
    info.usage = render::gpu::TextureUsageSampler | render::gpu::TextureUsageColourTarget;
    info.width = uint32_t(snapshot.width) * density;
    info.height = uint32_t(snapshot.height) * density;
    info.levels = levels;
    render::gpu::Texture* texture = backend.createTexture(info);
    if (!texture)
        throw std::runtime_error("terrain cache: " + render::gpu::lastError());
    picture = std::make_shared<render::GpuImage>(&backend, texture, info.width, info.height, 1, levels,
                                                 render::ImageBgra8);
    // The region image starts with no level drawn anywhere, in step with finest_, since the new
    // picture has no content yet.
    const std::vector<uint8_t> none(finest_.size(), uint8_t(levels));
    const std::span<const uint8_t> level[1] = {none};
    finestLevels = device_.createImage(uint32_t(regionsX), uint32_t(regionsY), 1, 1, render::ImageR8, level);
    render::gpu::SamplerInfo filter;
    filter.u = snapshot.wrapX ? render::gpu::AddressMode::Repeat : render::gpu::AddressMode::ClampToEdge;
    filter.v = snapshot.wrapY ? render::gpu::AddressMode::Repeat : render::gpu::AddressMode::ClampToEdge;
    filter.w = render::gpu::AddressMode::ClampToEdge;
    filter.anisotropy = true;
    filter.maxAnisotropy = 8;
    sampler = backend.createSampler(filter);
    // Everything goes if one part is lacking: a picture left behind would make the next prepare
    // skip allocate and go on without the other parts.
    if (!finestLevels || !sampler) {
        release();
        throw std::runtime_error("terrain cache: " + render::gpu::lastError());
    }
}

// Compares the new plot words with those last seen and marks the regions that show a difference as
// undrawn. A table that isn't four words a plot is ignored, with texels_ and finest_ left as they
// are.
void TerrainCache::follow(const MapSnapshot& snapshot, const std::vector<uint16_t>& texels)
{
    const int32_t w = snapshot.width, h = snapshot.height;
    if (texels.size() != size_t(w) * size_t(h) * 4)
        return;
    if (texels_.size() != texels.size()) {
        texels_ = texels;
        std::fill(finest_.begin(), finest_.end(), uint8_t(levels));
        finestChanged_ = true;
        return;
    }
    // A texel at plot point p blends the four plots round it, so plot x shows from x - 0.5 to x + 1.5.
    auto regionOf = [&](float p, int32_t plots, bool wraps, int32_t regions) {
        // The floor form also brings negative points into the map: on a wrapping axis of 80 plots,
        // -0.5 becomes 79.5, in the last region.
        float at = wraps ? p - std::floor(p / float(plots)) * float(plots)
                         : std::clamp(p, 0.0f, float(plots) - 0.01f);
        // The minimum guards against rounding that lands exactly on the map's far edge.
        return std::min(regions - 1, int32_t(at) / regionPlots);
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
            // The owner (the third word) is drawn by the frame: borders are not in the picture.
            if (texels[at] == texels_[at] && texels[at + 1] == texels_[at + 1] &&
                texels[at + 3] == texels_[at + 3])
                continue;
            // The three points are about a plot apart, so they miss no region of the span, not
            // even a last one a single plot wide. A change at plot 7 tests 6.5, 7.5 and 8.49 and
            // marks regions 0 and 1.
            for (const float dy : {-0.5f, 0.5f, 1.49f}) {
                const int32_t ry = regionOf(float(y) + dy, h, snapshot.wrapY, regionsY);
                for (const float dx : {-0.5f, 0.5f, 1.49f}) {
                    const int32_t rx = regionOf(float(x) + dx, w, snapshot.wrapX, regionsX);
                    finest_[size_t(ry) * size_t(regionsX) + size_t(rx)] = uint8_t(levels);
                    finestChanged_ = true;
                }
            }
        }
    }
    texels_ = texels;
}

std::vector<uint8_t> TerrainCache::neededLevels(const MapSnapshot& snapshot, const Frustum& frustum,
                                                const std::vector<float>& offsets) const
{
    const float P = snapshot.plotSize;
    const float low = -P, high = P * (snapshot.peakScale + 1);
    // While the device is in a view, that view's eye and target height count instead of the
    // camera's and the window's, so the levels fit the size really drawn.
    const render::Vec3 eye = device_.inView ? device_.viewEye : device_.camera.eye();
    const float viewHeight = float(device_.inView ? device_.targetHeight : device_.height);
    // Pixels a world unit at distance 1, and texels a world unit of the first level.
    const float pixels = viewHeight / (2 * std::tan(device_.camera.fovY / 2));
    const float texels = float(density) / P;
    std::vector<uint8_t> need(finest_.size(), uint8_t(levels));
    for (int32_t ry = 0; ry < regionsY; ++ry) {
        for (int32_t rx = 0; rx < regionsX; ++rx) {
            const float x0 = float(rx * regionPlots) * P, y0 = float(ry * regionPlots) * P;
            const float x1 = float(std::min(snapshot.width, (rx + 1) * regionPlots)) * P;
            const float y1 = float(std::min(snapshot.height, (ry + 1) * regionPlots)) * P;
            for (const float offset : offsets) {
                const render::Vec3 lo{offset + x0, y0, low}, hi{offset + x1, y1, high};
                if (!frustum.boxInside(lo, hi))
                    continue;
                float d2 = 0;
                for (size_t c = 0; c < 3; ++c) {
                    // The clamp gives the box's nearest point to the eye; on an axis where the eye
                    // lies within the box the step is 0.
                    const float step = eye[c] - std::clamp(eye[c], lo[c], hi[c]);
                    d2 += step * step;
                }
                // An eye inside the box has distance 0, whose logarithm is minus infinity and
                // can't be turned into an int, hence the small floor.
                const float distance = std::max(std::sqrt(d2), 1e-3f * P);
                // Texels a pixel at the region's nearest point: a read there picks this level or, where
                // the ground is seen at a slant, a coarser one.
                const float lod = std::log2(texels * distance / pixels);
                // With 64 texels a unit, 540 pixels a unit at distance 1 and a distance of 20, the
                // ratio is 2.37 and its logarithm 1.25, so level 1. Rounding down keeps the finer
                // of the two levels that a filtered read may blend.
                const int level = std::clamp(int(std::floor(lod)), 0, int(levels) - 1);
                uint8_t& n = need[size_t(ry) * size_t(regionsX) + size_t(rx)];
                // A region may be seen in several copies of the map; the nearest copy sets the
                // level.
                n = std::min(n, uint8_t(level));
            }
        }
    }
    return need;
}

// `block` is a copy, so the fields set here for drawing the picture don't reach the caller's
// uniforms.
void TerrainCache::prepare(const MapSnapshot& snapshot, const TerrainTextures& textures,
                           TerrainUniforms block, const Frustum& frustum, const std::vector<float>& offsets,
                           render::gpu::Pipeline* bake, render::gpu::Sampler* clampSampler,
                           render::gpu::Sampler* repeatSampler)
{
    // The art is told apart by its addresses, not its contents; changes within the plots come
    // through the revision instead.
    const Source source{textures.atlas.get(), textures.decals.get(), textures.details.get(),
                        textures.table.get(), snapshot.width,        snapshot.height,
                        snapshot.wrapX,       snapshot.wrapY,        snapshot.terrainArt.size()};
    if (levels == 0 || !(source == source_))
        rebuild(snapshot, source);
    if (textures.revision != revision_) {
        follow(snapshot, textures.uploadedTexels());
        revision_ = textures.revision;
    }
    const std::vector<uint8_t> sight = neededLevels(snapshot, frustum, offsets);
    const size_t count = sight.size();
    // An all-zero last matrix stands for no earlier frame, so the first frame doesn't count as
    // moving.
    const bool moving =
        eager || (lastViewProj_ != device_.frame.viewProj && lastViewProj_ != render::Matrix{});
    lastViewProj_ = device_.frame.viewProj;
    // The picture is made by the first frame that moves: a still one (a screenshot's) never needs it.
    if (!picture && !moving) {
        states.assign(count, Hidden);
        for (size_t r = 0; r < count; ++r)
            states[r] = sight[r] < levels ? Blended : Hidden;
        return;
    }
    if (!picture)
        allocate(snapshot);
    auto at = [&](int32_t rx, int32_t ry) { return size_t(ry) * size_t(regionsX) + size_t(rx); };
    // Each region in sight with the 3x3 regions round it: the pixels at a region's edge filter from the
    // regions beside it, at the level they read.
    auto around = [&](size_t r, const auto& visit) {
        // On a wrapping axis with fewer than three regions the same neighbour is visited more than
        // once, so visitors must give the same result when repeated, as a minimum and a logical
        // and do.
        const int32_t rx = int32_t(r % size_t(regionsX)), ry = int32_t(r / size_t(regionsX));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if ((snapshot.wrapX || (rx + dx >= 0 && rx + dx < regionsX)) &&
                    (snapshot.wrapY || (ry + dy >= 0 && ry + dy < regionsY)))
                    visit(at(wrapOrClamp(rx + dx, regionsX, snapshot.wrapX),
                             wrapOrClamp(ry + dy, regionsY, snapshot.wrapY)));
    };
    // sight is what the view itself reads, need adds what the neighbours' edges read. A region out
    // of sight beside one at level 2 gets need 2.
    std::vector<uint8_t> need(count, uint8_t(levels));
    for (size_t r = 0; r < count; ++r)
        if (sight[r] < levels)
            around(r, [&](size_t n) { need[n] = std::min(need[n], sight[r]); });

    // Regions are drawn while the camera moves: the nearest (the finest) first, within the budget.
    const uint64_t regionTexels = uint64_t(regionPlots) * density;
    auto texelsFrom = [&](uint32_t level, uint32_t upTo) {
        uint64_t texels = 0;
        for (; level < upTo; ++level)
            texels += (regionTexels >> level) * (regionTexels >> level);
        return texels;
    };
    std::vector<size_t> wanted;
    for (size_t r = 0; r < count; ++r)
        if (need[r] < finest_[r])
            wanted.push_back(r);
    // Equal levels keep their row order, so the choice is the same from frame to frame while the
    // view's needs are.
    std::stable_sort(wanted.begin(), wanted.end(), [&](size_t a, size_t b) { return need[a] < need[b]; });
    std::vector<uint8_t> drawTo(count, uint8_t(levels)); // the finest level drawn this frame
    // At 1920 x 1080 this is 4147200 texels. A region of 256 texels drawn at all 9 levels costs
    // 87381, so 47 of them fit.
    const uint64_t budget = eager ? UINT64_MAX : 2 * uint64_t(device_.width) * device_.height;
    uint64_t spent = 0;
    for (const size_t r : wanted) {
        // Only the levels still undrawn cost: from 3 down to need 1, levels 1 and 2 are paid for,
        // 128 x 128 + 64 x 64 = 20480 texels at density 32. The first region that doesn't fit ends
        // the loop, so no coarser one gets ahead of it.
        const uint64_t cost = texelsFrom(need[r], std::min<uint32_t>(finest_[r], levels));
        // At least one region a moving frame, however small the window.
        if (!moving || (spent > 0 && cost > budget - std::min(budget, spent)))
            break;
        spent += cost;
        drawTo[r] = need[r];
    }

    block.cacheDensity = float(density);
    block.cacheRegionPlots = uint32_t(regionPlots);
    std::vector<size_t> regions;
    // A pass draws into one level, so regions are gathered by level. The decrement sits in the
    // test because the unsigned counter would wrap below 0.
    for (uint32_t level = levels; level-- > 0;) {
        regions.clear();
        for (size_t r = 0; r < count; ++r)
            if (drawTo[r] <= level && finest_[r] > level)
                regions.push_back(r);
        for (size_t first = 0; first < regions.size(); first += regionsAPass) {
            const size_t last = std::min(regions.size(), first + regionsAPass);
            // Room is asked for before the pass begins, because the device may submit here.
            device_.reserveCommands(uint32_t(last - first) + 8);
            render::GpuDevice::RenderPass& pass = device_.beginLevelPass(*picture, level);
            pass.bindPipeline(bake);
            pass.bindFragmentSampler(0, *textures.plots, clampSampler);
            pass.bindFragmentSampler(1, *textures.atlas, clampSampler);
            pass.bindFragmentSampler(2, *textures.decals, repeatSampler);
            pass.bindFragmentSampler(3, *textures.details, repeatSampler);
            pass.bindFragmentStorageBuffer(0, *textures.table);
            for (size_t i = first; i < last; ++i) {
                const int32_t rx = int32_t(regions[i] % size_t(regionsX)),
                              ry = int32_t(regions[i] / size_t(regionsX));
                // The rectangle is in plots and cut at the map's edge: on a map 84 wide, the last
                // region runs from 80 to 84.
                block.bakeRect = {float(rx * regionPlots), float(ry * regionPlots),
                                  float(std::min(snapshot.width, (rx + 1) * regionPlots)),
                                  float(std::min(snapshot.height, (ry + 1) * regionPlots))};
                pass.pushVertexUniforms(1, &block, sizeof block);
                pass.pushFragmentUniforms(1, &block, sizeof block);
                pass.draw(6, 0);
                ++regionLevelsDrawn;
            }
            device_.endPass();
        }
    }
    // finest_ changes only after all the passes, since the level loop tests it: lowered after the
    // first level, a region would be skipped at its finer ones.
    for (size_t r = 0; r < count; ++r) {
        if (drawTo[r] < finest_[r]) {
            finest_[r] = drawTo[r];
            finestChanged_ = true;
        }
    }
    // The flag stays set through still frames without a picture, so the first upload happens once
    // the image exists.
    if (finestChanged_) {
        device_.updateImage(*finestLevels, 0, 0, uint32_t(regionsX), uint32_t(regionsY), finest_);
        finestChanged_ = false;
    }

    // A region in sight reads the picture once it and the regions round it are drawn as finely as it needs.
    states.assign(count, Hidden);
    for (size_t r = 0; r < count; ++r) {
        if (sight[r] >= levels)
            continue;
        bool drawn = true;
        // The neighbours are held to this region's own level, not to theirs: at sight 2, all of
        // the regions visited must be drawn to level 2 or finer.
        around(r, [&](size_t n) { drawn = drawn && finest_[n] <= sight[r]; });
        states[r] = drawn ? Cached : Blended;
    }
}

} // namespace vrn::mapview
