// Effects that play once on the map (explosions, smoke, impacts): started by the game at a plot, by the
// unit builder by type, and by the text keys of unit clips at a node of the figure; the "SOUND:" keys of
// those clips go to the window's sound handler.
#include "mapview/map_view_impl.hpp"
#include "mapview/pose_math.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::mapview {

namespace {

// Effects belong to no instance whose colour they could take, so their meshes are drawn with this
// one.
constexpr render::Vec3 defaultColour{0.75f, 0.12f, 0.1f};
// How long after its end an effect may stay alive for the sake of remaining particles.
constexpr float lingerAfterEnd = 20;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Only the letters A to Z are folded. The sizes are compared first, which keeps std::equal
    // from reading past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? char(x + 32) : x) == (y >= 'A' && y <= 'Z' ? char(y + 32) : y);
           });
}

// Returns the first match or null; the pointer refers into the snapshot's own list.
const MapSnapshot::ArtInfo* effectOfType(const MapSnapshot& s, std::string_view type)
{
    for (const MapSnapshot::ArtInfo& effect : s.effects)
        if (equalsIgnoringCase(effect.type, type))
            return &effect;
    return nullptr;
}

// The "effect:<node>:<type>" requests of a key text; "ffect:" is matched as written, its first letter in
// either case.
void scanNodeEffects(const std::string& text, std::vector<std::pair<std::string, std::string>>& out)
{
    // One text may hold several requests: "Effect:Gun:BOOM, effect:Head:SMOKE" gives (Gun, BOOM)
    // and (Head, SMOKE).
    for (size_t at = text.find("ffect:"); at != std::string::npos; at = text.find("ffect:", at + 1)) {
        if (at == 0 || (text[at - 1] != 'E' && text[at - 1] != 'e'))
            continue;
        const size_t nodeStart = at + 6;
        const size_t colon = text.find(':', nodeStart);
        if (colon == std::string::npos || colon + 1 > text.size())
            return;
        // A type ends at a space, comma, semicolon or line break; when none follows, the minimum
        // turns npos into the end of the text.
        const size_t typeEnd = std::min(text.find_first_of(" ,;\r\n", colon + 1), text.size());
        out.emplace_back(text.substr(nodeStart, colon - nodeStart),
                         text.substr(colon + 1, typeEnd - colon - 1));
    }
}

// The sound a "SOUND:" key plays: the last of its comma-separated names that begins with "AS".
std::string soundOfKey(const std::string& text)
{
    if (text.size() <= 5 || !equalsIgnoringCase(std::string_view(text).substr(0, 6), "SOUND:"))
        return {};
    std::string sound;
    size_t start = 6;
    // For "SOUND: AS_A,other,AS_B" the result is AS_B. The last part has no comma, so its end is
    // the text's size and start then passes it, which ends the loop. Unlike the prefix, "AS" must
    // be in capitals.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string_view part = std::string_view(text).substr(start, comma - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        if (part.size() >= 2 && part[0] == 'A' && part[1] == 'S')
            sound = part;
        start = comma + 1;
    }
    return sound;
}

} // namespace

// The offsets are fractions of a plot and the angle is in degrees: plot 3 with dx 0.5 and a plot
// size of 10 lies at x = 35. Until the map is built, requests wait in pendingEffects; past
// maxEffects they are dropped, waiting or live.
void MapView::triggerEffect(const std::string& path, int32_t plotX, int32_t plotY, float dx, float dy,
                            float angle, float scale)
{
    if (!impl)
        return;
    Impl& v = *impl;
    if (!v.built) {
        if (v.pendingEffects.size() < Impl::maxEffects)
            v.pendingEffects.push_back({path, plotX, plotY, dx, dy, angle, scale});
        return;
    }
    if (v.liveEffects.size() >= Impl::maxEffects)
        return;
    const float P = v.snapshot.plotSize;
    const float x = (float(plotX) + dx) * P, y = (float(plotY) + dy) * P;
    // startEffect tests the copy in Impl, so the public switch has to be carried over first.
    v.effectsOn = effectsOn != 0;
    v.startEffect(v.model(path, ""),
                  placementTransform({x, y, v.groundHeight(x, y)}, angle * 3.14159265358979f / 180,
                                     scale > 0 ? scale : 1));
}

// Places the effect unrotated on the ground; a type that the snapshot does not list is ignored.
void MapView::Impl::playEffectAt(const std::string& type, int32_t plotX, int32_t plotY, float dx, float dy)
{
    const MapSnapshot::ArtInfo* effect = effectOfType(snapshot, type);
    if (!effect)
        return;
    const float x = (float(plotX) + dx) * snapshot.plotSize, y = (float(plotY) + dy) * snapshot.plotSize;
    startEffect(model(effect->path, ""),
                placementTransform({x, y, groundHeight(x, y)}, 0, effect->scale > 0 ? effect->scale : 1));
}

// The common end of every way to start an effect: a null model, a full list or effects switched
// off make it do nothing.
void MapView::Impl::startEffect(Model* m, const render::Transform& transform)
{
    if (!m || liveEffects.size() >= maxEffects || !effectsOn)
        return;
    // The embedded animation sets the length; without one the longest particle system does.
    // Looping systems count as 3, others as their span over their frequency, so 0 to 6 at
    // frequency 2 gives 3. The result is later held between 0.5 and 10.
    float length = m->embedded ? m->embedded->stop - m->embedded->start : 0;
    if (length <= 0)
        for (const render::Scene::ParticleSystem& system : m->scene.particleSystems)
            length = std::max(length, system.loops ? 3.0f
                                                   : std::min(10.0f, (system.stopTime - system.startTime) /
                                                                         system.frequency));
    // Mixing in the number of live effects gives different seeds to effects that start at the same
    // clock.
    const uint64_t seed = uint64_t(int64_t(clock * 1000)) + uint64_t(liveEffects.size()) * 0x9E3779B1u;
    EffectInstance& effect = liveEffects.emplace_back();
    effect.model = m;
    effect.transform = transform;
    effect.start = effect.lastUpdate = clock;
    effect.end = clock + std::clamp(length, 0.5f, 10.0f);
    effect.runtime = ParticleRuntime(m->scene, uint32_t(seed) | 1u);
}

// Fires the keys passed since the last call for this figure, with time counted from the clip's
// start. Effects are only collected here, because they need the node transforms that
// startNodeEffects receives.
void MapView::Impl::fireTextKeys(const Instance& figure, const AnimationClip& clip, float time,
                                 bool withSound)
{
    if (clip.textKeys.empty())
        return;
    const uint64_t key = figure.unitKey * 31 + uint64_t(figure.member);
    TextKeyCursor& cursor = textKeyCursors[key];
    // A new clip or a time that ran backwards, as when a clip loops, restarts at -1 so that a key
    // at 0 still fires.
    const float previous = cursor.clip == &clip && time >= cursor.time ? cursor.time : -1;
    cursor = {&clip, time, figure.unitKey};
    for (const AnimationClip::TextKey& textKey : clip.textKeys) {
        const float d = textKey.time - clip.start;
        // Open at the lower end and closed at the upper, so no key fires twice: going from 0.4 to
        // 0.6 fires a key at 0.5 or 0.6, and the next step from 0.6 does not repeat it.
        if (!(previous < d && d <= time))
            continue;
        scanNodeEffects(textKey.text, nodeEffects);
        if (withSound && soundHandler)
            if (const std::string sound = soundOfKey(textKey.text); !sound.empty())
                soundHandler(sound, figure.plotCentre[0], figure.plotCentre[1]);
    }
}

void MapView::Impl::startNodeEffects(const Model& m, std::span<const render::Transform> world)
{
    if (!effectsOn) {
        // Requests made while effects are off are discarded, or they would later start on another
        // figure's nodes.
        nodeEffects.clear();
        return;
    }
    const auto requests = std::move(nodeEffects);
    nodeEffects.clear();
    for (const auto& [node, type] : requests) {
        const MapSnapshot::ArtInfo* effect = effectOfType(snapshot, type);
        if (!effect)
            continue;
        // A node name that is not found falls back to the first node, and an empty list to the
        // default transform.
        render::Transform base = world.empty() ? render::Transform{} : world[0];
        for (size_t i = 0; i < world.size() && i < m.scene.nodes.size(); ++i)
            if (equalsIgnoringCase(m.scene.nodes[i].name, node)) {
                base = world[i];
                break;
            }
        render::Transform scaled;
        scaled.scale = effect->scale > 0 ? effect->scale : 1;
        startEffect(model(effect->path, ""), compose(base, scaled));
    }
}

// Effects outside the view are still updated before they are culled, so they age and expire at the
// same pace as visible ones.
void MapView::Impl::drawEffects(const Frustum& frustum)
{
    std::vector<render::ModelVertex> quads;
    for (EffectInstance& effect : liveEffects) {
        const Model& m = *effect.model;
        Pose pose(m.scene);
        if (m.embedded)
            m.embedded->sample(clock - effect.start, pose);
        std::vector<render::Transform> world = m.scene.worldTransforms(pose.local);
        for (render::Transform& t : world)
            t = compose(effect.transform, t);
        const std::vector<uint8_t> visible = m.scene.visibility(pose.hidden);
        // Marked before the update below so that this frame's step already sees it. From here on
        // the meshes are no longer drawn, while remaining particles are.
        if (clock >= effect.end)
            effect.runtime.stopped = 1;
        if (effect.lastUpdate < clock) {
            effect.runtime.update(clock - effect.lastUpdate, world, visible);
            effect.lastUpdate = clock;
        }
        const float size = boundsRadius(m.bounds) * 2 * effect.transform.scale;
        // Particles can drift well beyond the mesh bounds, so at least four plots are allowed for.
        if (!frustum.sphereInside(effect.transform.translation, std::max(4 * snapshot.plotSize, size)))
            continue;
        if (clock < effect.end && !m.scene.meshes.empty() && m.gpu) {
            std::vector<render::Material> materials;
            materials.reserve(m.scene.meshes.size());
            for (const render::Scene::Mesh& mesh : m.scene.meshes)
                materials.push_back(animatedMaterial(mesh, pose));
            device.drawModel(*m.gpu, world, visible, materials, defaultColour, 0);
        }
        for (size_t i = 0; i < effect.runtime.emitters.size() && m.gpu; ++i) {
            quads.clear();
            effect.runtime.emitQuads(i, world, cameraRight, cameraUp, quads);
            if (!quads.empty())
                device.queueBatch(*m.gpu, i, m.scene.particleSystems[i].material, std::move(quads));
        }
    }
    // Done after the loop, since erasing inside it would invalidate the iteration.
    expireEffects();
}

void MapView::Impl::expireEffects()
{
    std::erase_if(liveEffects, [this](const EffectInstance& effect) {
        if (clock < effect.end)
            return false;
        const auto& emitters = effect.runtime.emitters;
        const bool live = std::any_of(emitters.begin(), emitters.end(),
                                      [](const ParticleRuntime::Emitter& e) { return !e.particles.empty(); });
        // An effect without emitters goes at its end, others once their particles are gone. With
        // an end of 12, one that still has particles is dropped after clock 32.
        return emitters.empty() || !live || clock > effect.end + lingerAfterEnd;
    });
}

// Takes the due events out of the list before the caller acts on them. They come in stored order,
// not sorted by time.
std::vector<MapView::TimedEvent> MapView::Impl::takeDueEvents()
{
    std::vector<TimedEvent> due;
    std::erase_if(timedEvents, [&](TimedEvent& event) {
        if (event.due > clock)
            return false;
        due.push_back(std::move(event));
        return true;
    });
    return due;
}

} // namespace vrn::mapview
