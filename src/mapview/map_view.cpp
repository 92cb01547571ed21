#include "mapview/map_view.hpp"

#include "mapview/map_geometry.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/gpu_device.hpp"

#include <cmath>

namespace vrn::render {

namespace {

// Land and water move towards their owner's colour by these parts on the view's own minimap.
constexpr float minimapLandTint = 0.45f;
constexpr float minimapWaterTint = 0.25f;
// Minimaps painted on request tint water less than land, by this factor.
constexpr float requestedWaterTint = 0.55f;

uint8_t shapeKey(const MapSnapshot::Plot& p)
{
    return uint8_t((p.water ? 1 : 0) | (p.hills ? 2 : 0) | (p.peak ? 4 : 0) | (p.riverNorth ? 8 : 0) |
                   (p.riverWest ? 16 : 0));
}

bool sameGeometry(const MapSnapshot& a, const MapSnapshot& b)
{
    // A NaN plot size never equals itself, so it always counts as a change.
    return a.width == b.width && a.height == b.height && a.wrapX == b.wrapX && a.wrapY == b.wrapY &&
           a.plotSize == b.plotSize;
}

} // namespace

MapView::Impl::Impl(GpuDevice& device, const AssetResolver& resolver)
    : device(device), resolver(resolver), textures(device, resolver, problems), terrain(device)
{}

MapView::Impl::~Impl()
{
    // The device reads the fog through a plain pointer: it must not outlive the plots texture.
    if (textures.plots && device.fogPlots == textures.plots.get()) {
        device.fogPlots = nullptr;
        device.updateFrame();
    }
}

void MapView::Impl::repaintMinimap(bool fog)
{
    minimap = paintMinimap(snapshot, textures.terrainColours, minimapLandTint, minimapWaterTint, true, fog);
    ++minimapRevision;
}

MapView::MapView() = default;
MapView::~MapView() = default;

void MapView::update(const MapSnapshot& s)
{
    if (!impl || s.width <= 0 || s.height <= 0 || s.plots.size() != size_t(s.width) * size_t(s.height))
        return;
    Impl& v = *impl;
    const bool geometryChanged = !v.built || !sameGeometry(s, v.snapshot);
    const bool artChanged = int64_t(s.artGeneration) != v.builtArtGeneration;
    std::vector<uint8_t> shapes(s.plots.size());
    for (size_t i = 0; i < s.plots.size(); ++i)
        shapes[i] = shapeKey(s.plots[i]);
    const bool shapeChanged = geometryChanged || shapes != v.shapeKeys;

    v.snapshot = s;
    if (artChanged) {
        v.textures.buildTerrainAtlas(v.snapshot);
        v.textures.buildDecals(v.snapshot);
        v.builtArtGeneration = int64_t(s.artGeneration);
    }
    if (shapeChanged) {
        v.shapeKeys = std::move(shapes);
        v.terrain.buildHeightGrid(v.snapshot);
    }
    const GpuImage* oldPlots = v.textures.plots.get();
    v.textures.uploadPlotsTexture(v.snapshot);
    if (oldPlots && v.device.fogPlots == oldPlots)
        v.device.fogPlots = v.textures.plots.get(); // a new size gave a new texture
    v.repaintMinimap(fogOfWar != 0);
    v.built = true;
}

void MapView::tick(float dt)
{
    if (impl)
        impl->clock += dt;
}

void MapView::draw()
{
    if (!impl || !impl->built)
        return;
    Impl& v = *impl;
    const bool fog = fogOfWar != 0;
    if (fog != v.fogShown) {
        v.fogShown = fog;
        v.repaintMinimap(fog);
    }
    GpuDevice& device = v.device;
    const Frustum frustum = Frustum::fromViewProj(device.mainViewProj, device.globe[2] > 0);
    ++v.frameNumber;
    v.terrain.drawTerrain(v.snapshot, v.textures, frustum, *this);

    // Models darken what the fog hides by the same plots texture the terrain reads.
    const MapSnapshot& s = v.snapshot;
    GpuImage* fogPlots = fog ? v.textures.plots.get() : nullptr;
    const uint32_t columns = uint32_t(s.width), rows = uint32_t(s.height);
    const uint32_t wrap = (s.wrapX ? 1u : 0u) | (s.wrapY ? 2u : 0u);
    if (device.fogPlots != fogPlots || device.fogPlotSize != s.plotSize || device.fogColumns != columns ||
        device.fogRows != rows || device.fogWrap != wrap) {
        device.fogPlots = fogPlots;
        device.fogPlotSize = s.plotSize;
        device.fogColumns = columns;
        device.fogRows = rows;
        device.fogWrap = wrap;
        device.updateFrame();
    }
}

std::vector<uint8_t> MapView::minimapPixels(float tint, bool ignoreFog) const
{
    if (!impl || !impl->built)
        return {};
    return paintMinimap(impl->snapshot, impl->textures.terrainColours, tint, tint * requestedWaterTint, false,
                        fogOfWar != 0 && !ignoreFog);
}

} // namespace vrn::render
