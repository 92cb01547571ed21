/*
 * Takes in map snapshots, rebuilds what changed since the last one, and draws the result. An
 * update compares the new snapshot with the stored keys, then refreshes textures, ground and
 * instance lists in Impl; tick moves the clock on and releases effects that are due; draw reads
 * what both have left. Until one snapshot has been accepted, nothing is drawn and effects stay
 * queued. The device borrows the plots texture for its fog, so its pointer must be kept in step
 * with the texture's owner.
 */
#include "mapview/map_view.hpp"

#include "mapview/map_geometry.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::mapview {

namespace {

// Land and water move towards their owner's colour by these parts on the view's own minimap.
constexpr float minimapLandTint = 0.45f;
constexpr float minimapWaterTint = 0.25f;
// Minimaps painted on request tint water less than land, by this factor.
constexpr float requestedWaterTint = 0.55f;

// One bit for each trait that shapes the ground, so a hill with a river to the north gives 2 + 8 =
// 10. A trait that is to trigger new heights needs a bit here.
uint8_t shapeKey(const MapSnapshot::Plot& p)
{
    return uint8_t((p.water ? 1 : 0) | (p.hills ? 2 : 0) | (p.peak ? 4 : 0) | (p.riverNorth ? 8 : 0) |
                   (p.riverWest ? 16 : 0));
}

int32_t featureKey(const MapSnapshot::Plot& p)
{
    // Feature 2 with variety 1 gives 513.
    return (int32_t(p.feature) << 8) | int32_t(p.variety);
}

uint64_t improvementKey(const MapSnapshot::Plot& p)
{
    const uint64_t rivers = (p.riverWest ? 2u : 0u) | (p.riverNorth ? 1u : 0u);
    // From the low end: improvement, bonus and route at 16 bits each, then two river bits from bit
    // 48. The casts to uint16_t keep a negative value inside its own field.
    return (((rivers << 32) | uint64_t(uint16_t(p.bonus)) | (uint64_t(uint16_t(p.route)) << 16)) << 16) |
           uint64_t(uint16_t(p.improvement));
}

bool sameGeometry(const MapSnapshot& a, const MapSnapshot& b)
{
    // A NaN plot size never equals itself, so it always counts as a change.
    return a.width == b.width && a.height == b.height && a.wrapX == b.wrapX && a.wrapY == b.wrapY &&
           a.plotSize == b.plotSize;
}

} // namespace

MapView::Impl::Impl(render::GpuDevice& device, const assets::AssetResolver& resolver)
    : device(device), resolver(resolver), textures(device, resolver, problems), terrain(device),
      models(device, resolver, problems)
{}

MapView::Impl::~Impl()
{
    // The device reads the fog through a plain pointer: it must not outlive the plots texture.
    if (textures.plots && device.fogPlots == textures.plots.get()) {
        // Cleared just when it is this view's texture; a pointer set by someone else is left
        // alone.
        device.fogPlots = nullptr;
        device.updateFrame();
    }
}

void MapView::Impl::repaintMinimap(bool fog)
{
    // The revision rises with each repaint, so a holder of an older picture can tell that it is
    // out of date.
    minimap = paintMinimap(snapshot, textures.terrainColours, minimapLandTint, minimapWaterTint, true, fog);
    ++minimapRevision;
}

MapView::MapView() = default;
MapView::~MapView() = default;

void MapView::update(const MapSnapshot& s)
{
    // A snapshot whose plot count does not match its size is dropped whole and the previous one
    // stays. The product is taken in size_t, so large sides do not overflow an int.
    if (!impl || s.width <= 0 || s.height <= 0 || s.plots.size() != size_t(s.width) * size_t(s.height))
        return;
    Impl& v = *impl;
    // Must be compared before the stored snapshot is overwritten below.
    const bool geometryChanged = !v.built || !sameGeometry(s, v.snapshot);
    const bool artChanged = int64_t(s.artGeneration) != v.builtArtGeneration;
    std::vector<uint8_t> shapes(s.plots.size());
    std::vector<int32_t> features(s.plots.size());
    std::vector<uint64_t> improvements(s.plots.size());
    for (size_t i = 0; i < s.plots.size(); ++i) {
        shapes[i] = shapeKey(s.plots[i]);
        features[i] = featureKey(s.plots[i]);
        improvements[i] = improvementKey(s.plots[i]);
    }
    // Changes spread downwards: new geometry counts as a new shape, and a new shape or new art as
    // new features and improvements, even where their own keys are equal.
    const bool shapeChanged = geometryChanged || shapes != v.shapeKeys;
    const bool featuresChanged = shapeChanged || artChanged || features != v.featureKeys;
    const bool improvementsChanged = shapeChanged || artChanged || improvements != v.improvementKeys;

    // From here on the builders read the stored copy, so it has to be in place before the first of
    // them runs.
    v.snapshot = s;
    if (artChanged || shapeChanged)
        v.cityLayoutCache.clear(); // neither the ground nor the art behind a model index is in a signature
    if (artChanged) {
        v.textures.buildTerrainAtlas(v.snapshot);
        v.textures.buildDecals(v.snapshot);
        v.builtArtGeneration = int64_t(s.artGeneration);
    }
    if (shapeChanged) {
        v.shapeKeys = std::move(shapes);
        v.terrain.buildHeightGrid(v.snapshot);
    }
    // Kept for comparison alone: the upload may replace the texture, after which this address must
    // not be read.
    const render::GpuImage* oldPlots = v.textures.plots.get();
    v.textures.uploadPlotsTexture(v.snapshot);
    if (oldPlots && v.device.fogPlots == oldPlots)
        v.device.fogPlots = v.textures.plots.get(); // a new size gave a new texture
    if (improvementsChanged) {
        v.improvementKeys = std::move(improvements);
        v.buildRoutesAndImprovements();
    }
    // Features and clearings are rebuilt after a change of improvements too, and so come after
    // them.
    if (featuresChanged || improvementsChanged) {
        v.featureKeys = std::move(features);
        v.buildFeatures();
        v.buildClearings();
    }
    v.effectsOn = effectsOn != 0;
    // Cities, units and the minimap have no keys and are redone with each accepted snapshot.
    v.buildCities();
    v.buildUnits();
    v.repaintMinimap(fogOfWar != 0);
    v.built = true;
    v.assignPlots();
}

void MapView::tick(float dt)
{
    if (!impl)
        return;
    Impl& v = *impl;
    // Advanced first, so that the events and moves below are judged by the new time.
    v.clock += dt;
    if (v.built && !v.pendingEffects.empty()) {
        // The list is emptied before the calls, so anything queued meanwhile would not disturb the
        // loop.
        const auto pending = std::move(v.pendingEffects);
        v.pendingEffects.clear();
        for (const Impl::PendingEffect& call : pending)
            triggerEffect(call.path, call.x, call.y, call.dx, call.dy, call.angle, call.scale);
    }
    if (v.built && !v.timedEvents.empty())
        for (const TimedEvent& event : v.takeDueEvents())
            v.playEffectAt(event.type, event.x, event.y, event.dx, event.dy);
    if (v.ringReady)
        v.ringPlayer.advance(dt);
    // A finished move is dropped; the unit then stands at the position its figures already carry.
    std::erase_if(v.moves,
                  [&v](const auto& entry) { return entry.second.start + entry.second.duration < v.clock; });
}

void MapView::draw()
{
    if (!impl || !impl->built)
        return;
    Impl& v = *impl;
    v.frozen = frozenAnimations != 0;
    v.effectsOn = effectsOn != 0;
    const bool fog = fogOfWar != 0;
    // The minimap has the fog painted in, so switching it calls for a repaint; otherwise the
    // picture from the last update serves.
    if (fog != v.fogShown) {
        v.fogShown = fog;
        v.repaintMinimap(fog);
    }
    render::GpuDevice& device = v.device;
    const Frustum frustum = Frustum::fromViewProj(device.mainViewProj, device.globe[2] > 0);
    ++v.frameNumber;
    v.frameMarks.clear();
    v.terrain.drawTerrain(v.snapshot, v.textures, frustum, *this);

    // Models darken what the fog hides by the same plots texture the terrain reads.
    const MapSnapshot& s = v.snapshot;
    render::GpuImage* fogPlots = fog ? v.textures.plots.get() : nullptr;
    const uint32_t columns = uint32_t(s.width), rows = uint32_t(s.height);
    const uint32_t wrap = (s.wrapX ? 1u : 0u) | (s.wrapY ? 2u : 0u);
    // The frame data is sent again just when one of these values differs, not with each draw.
    if (device.fogPlots != fogPlots || device.fogPlotSize != s.plotSize || device.fogColumns != columns ||
        device.fogRows != rows || device.fogWrap != wrap) {
        device.fogPlots = fogPlots;
        device.fogPlotSize = s.plotSize;
        device.fogColumns = columns;
        device.fogRows = rows;
        device.fogWrap = wrap;
        device.updateFrame();
    }

    // Particle quads face the camera; unit figures grow as it draws back.
    const render::Camera& camera = device.camera;
    const render::Vec3 eye = camera.eye();
    const render::Vec3 forward =
        render::normalize({camera.target[0] - eye[0], camera.target[1] - eye[1], camera.target[2] - eye[2]});
    // Forward crossed with the z axis, which keeps the right vector level: looking along +y gives
    // +x. Up is then right crossed with forward.
    v.cameraRight = render::normalize({forward[1], -forward[0], 0});
    v.cameraUp = {v.cameraRight[1] * forward[2] - v.cameraRight[2] * forward[1],
                  v.cameraRight[2] * forward[0] - v.cameraRight[0] * forward[2],
                  v.cameraRight[0] * forward[1] - v.cameraRight[1] * forward[0]};
    // Figures keep their size up to a distance of 5 plots, double it at 13 and stop growing at
    // 2.2, reached at 14.6.
    v.zoomScale = std::clamp((camera.distance / s.plotSize - 5) * 0.125f + 1, 1.0f, 2.2f);

    v.drawnInstances = {};
    if (features)
        v.drawnInstances[0] = v.drawList(v.featureInstances, frustum, false);
    if (improvements)
        v.drawnInstances[1] = v.drawList(v.improvementInstances, frustum, false);
    if (cities)
        v.drawnInstances[2] = v.drawList(v.cityInstances, frustum, false);
    // Emptied even when units are switched off, so that none are left from an earlier frame.
    v.unitSpheres.clear();
    if (units) {
        v.drawnInstances[3] = v.drawList(v.unitInstances, frustum, true);
        v.ringDrawn = v.drawSelectionRings();
    }
    v.drawEffects(frustum);
    const uint32_t frame = v.frameNumber;
    // Runs after all drawing; states whose last frame lies too far back are dropped.
    std::erase_if(v.instanceStates, [frame](const auto& entry) {
        return frame - entry.second.frame > Impl::particleKeepFrames;
    });
}

std::vector<uint8_t> MapView::minimapPixels(float tint, bool ignoreFog) const
{
    if (!impl || !impl->built)
        return {};
    // A tint of 0.8 for land gives 0.8 * 0.55 = 0.44 for water. Fog appears when it is switched on
    // and the caller has not asked to ignore it.
    return paintMinimap(impl->snapshot, impl->textures.terrainColours, tint, tint * requestedWaterTint, false,
                        fogOfWar != 0 && !ignoreFog);
}

} // namespace vrn::mapview
