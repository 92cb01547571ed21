/*
 * Turns the blocks that describe a NIF particle system into one render::Scene::ParticleSystem.
 * convertParticleSystem first goes through the active modifiers, where a volume emitter sets the
 * spawn shape and start values and the others add growth, colour, rotation or gravity. If an
 * emitter was found, it then follows the controller chain for timing, birth rate and active keys.
 * Blocks are reached through blockAs, so a bad link leaves the fields it would have filled as they
 * were.
 */
#include "mapview/scene_particles.hpp"

#include "mapview/nif_links.hpp"
#include "nif/interpolator.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace vrn::mapview {

namespace {

using namespace vrn::nif;

// The capacity of one system: enough for any effect the game draws, small enough to update every frame.
constexpr uint64_t maxCapacity = 2000;
// A hostile file may chain controllers in a ring; real chains hold a handful.
constexpr size_t maxControllers = 64;

// -1 also covers a link beyond the map, and the entry found can itself be -1 for a block without a
// node.
int32_t nodeOfLink(const std::vector<int32_t>& nodeOf, Link link)
{
    return link < 0 || uint64_t(link) >= nodeOf.size() ? -1 : nodeOf[size_t(link)];
}

void readEmitter(const NiPSysVolumeEmitter& e, const std::vector<int32_t>& nodeOf,
                 render::Scene::ParticleSystem& p)
{
    // A volume emitter of another kind leaves the shape and size as they were; the values further
    // down apply to every kind.
    if (const auto* box = dynamic_cast<const NiPSysBoxEmitter*>(&e)) {
        p.emitterType = render::Scene::BoxEmitter;
        p.emitterSize = {box->width, box->height, box->depth};
    } else if (const auto* sphere = dynamic_cast<const NiPSysSphereEmitter*>(&e)) {
        p.emitterType = render::Scene::SphereEmitter;
        p.emitterSize = {sphere->radius, 0, 0};
    } else if (const auto* cylinder = dynamic_cast<const NiPSysCylinderEmitter*>(&e)) {
        p.emitterType = render::Scene::CylinderEmitter;
        p.emitterSize = {cylinder->radius, cylinder->height, 0};
    }
    p.speed = e.speed;
    p.speedVariation = e.speedVariation;
    p.declination = e.declination;
    p.declinationVariation = e.declinationVariation;
    p.planarAngle = e.planarAngle;
    p.planarAngleVariation = e.planarAngleVariation;
    const Colour4& c = e.initialColour;
    p.initialColor = {c.r, c.g, c.b, c.a};
    p.initialRadius = e.initialRadius;
    p.radiusVariation = e.radiusVariation;
    p.lifeSpan = e.lifeSpan;
    p.lifeSpanVariation = e.lifeSpanVariation;
    p.emitterNode = nodeOfLink(nodeOf, e.emitterObject);
}

// The times and values of a key group: particles read every key type linearly.
template <class T> std::vector<render::Scene::Key<T>> particleKeys(const KeyGroup<T>& group)
{
    std::vector<render::Scene::Key<T>> keys;
    keys.reserve(group.keys.size());
    for (const auto& key : group.keys)
        keys.push_back({key.time, key.value});
    return keys;
}

// Overload resolution prefers this plain function to the template for Colour4 keys, which must be
// unpacked into the scene's own colour type.
std::vector<render::Scene::Key<render::Scene::Colour>> particleKeys(const KeyGroup<Colour4>& group)
{
    std::vector<render::Scene::Key<render::Scene::Colour>> keys;
    keys.reserve(group.keys.size());
    for (const auto& key : group.keys)
        keys.push_back({key.time, {key.value.r, key.value.g, key.value.b, key.value.a}});
    return keys;
}

// Older files keep the emitter's birth-rate and active keys in a block of their own.
void readEmitterData(const NiPSysEmitterCtlrData& data, render::Scene::ParticleSystem& p)
{
    // Both lists are replaced, including birth-rate keys already read from an interpolator.
    p.birthRateKeys = particleKeys(data.birthRateKeys);
    p.activeKeys.clear();
    p.activeKeys.reserve(data.activeKeys.size());
    for (const auto& key : data.activeKeys)
        p.activeKeys.push_back({key.time, uint8_t(key.active)});
}

void readEmitterController(const File& file, const NiPSysEmitterCtlr& c, render::Scene::ParticleSystem& p)
{
    p.startTime = c.startTime;
    p.stopTime = c.stopTime;
    // The runtime multiplies its age by this, so zero would freeze the emitter's time and a
    // negative value would run it backwards.
    p.frequency = c.frequency > 0 ? c.frequency : 1;
    constexpr unsigned clampCycle = 2;
    // Bits 1 and 2 hold the cycle type: flags 12 gives (12 >> 1) & 3 = 2, a one-shot emitter,
    // while flags 8 gives 0 and loops.
    p.loops = ((c.flags >> 1) & 3) != clampCycle;
    if (const auto* rate = blockAs<NiFloatInterpolator>(file, c.interpolator)) {
        // An infinite, NaN or huge value counts as no births. Keys, when present, take the place
        // of this constant in the runtime.
        p.birthRate = std::isfinite(rate->value) && std::abs(rate->value) < 1e30f ? rate->value : 0;
        if (const auto* keys = blockAs<NiFloatData>(file, rate->data))
            p.birthRateKeys = particleKeys(keys->keys);
    }
    // An interpolator found here rules out the separate data block, even if its own keys are
    // missing.
    if (const auto* active = blockAs<NiBoolInterpolator>(file, c.visibility)) {
        if (const auto* keys = blockAs<NiBoolData>(file, active->data))
            p.activeKeys = particleKeys(keys->keys);
    } else if (const auto* data = blockAs<NiPSysEmitterCtlrData>(file, c.data)) {
        readEmitterData(*data, p);
    }
}

void readModifier(const File& file, const NiPSysModifier& m, const std::vector<int32_t>& nodeOf,
                  render::Scene::ParticleSystem& p)
{
    // Modifiers of other types are ignored. A later one of the same kind overwrites the earlier,
    // except for gravity, where the fields add up.
    if (const auto* growFade = dynamic_cast<const NiPSysGrowFadeModifier*>(&m)) {
        p.growTime = growFade->growTime;
        p.fadeTime = growFade->fadeTime;
    } else if (const auto* colour = dynamic_cast<const NiPSysColorModifier*>(&m)) {
        if (const auto* colours = blockAs<NiColorData>(file, colour->colorData))
            p.colorKeys = particleKeys(colours->keys);
    } else if (const auto* rotation = dynamic_cast<const NiPSysRotationModifier*>(&m)) {
        p.rotates = 1;
        p.rotationSpeed = rotation->speed;
        p.rotationSpeedVariation = rotation->speedVariation;
        p.rotationAngle = rotation->angle;
        p.rotationAngleVariation = rotation->angleVariation;
        p.randomRotationSign = rotation->randomSign;
    } else if (const auto* gravity = dynamic_cast<const NiPSysGravityModifier*>(&m)) {
        constexpr uint32_t sphericalForce = 1;
        render::Scene::Gravity g;
        g.node = nodeOfLink(nodeOf, gravity->gravityObject);
        g.axis = {gravity->axis.x, gravity->axis.y, gravity->axis.z};
        g.decay = gravity->decay;
        g.strength = gravity->strength;
        g.spherical = gravity->forceType == sphericalForce;
        p.gravities.push_back(g);
    }
}

} // namespace

render::Scene::ParticleSystem convertParticleSystem(const File& file, const NiParticleSystem& system,
                                                    int32_t node, render::Material material,
                                                    const std::vector<int32_t>& nodeOf)
{
    render::Scene::ParticleSystem p;
    p.name = system.name;
    p.node = node;
    p.material = std::move(material);
    p.worldSpace = system.worldSpace;
    // A vertex count of 0 becomes 1 and 5000 becomes 2000; without a data block the default stays.
    if (const auto* data = blockAs<NiPSysData>(file, system.data))
        p.maxParticles = std::clamp<uint64_t>(data->vertexCount, 1, maxCapacity);

    bool emitter = false;
    for (Link link : system.modifiers) {
        const auto* m = blockAs<NiPSysModifier>(file, link);
        if (m == nullptr || !m->active)
            continue;
        // With several active volume emitters, each overwrites the start values of the one before.
        if (const auto* volume = dynamic_cast<const NiPSysVolumeEmitter*>(m)) {
            emitter = true;
            readEmitter(*volume, nodeOf, p);
        } else {
            readModifier(file, *m, nodeOf, p);
        }
    }
    // Without an emitter the controller chain is left unread, so the result keeps its default
    // timing and birth rate.
    if (!emitter)
        return p;
    // The controller chain, each block once and at most maxControllers of them.
    std::unordered_set<Link> seen;
    // A link seen before fails the insert and ends the walk, which breaks a ring. A link of -1
    // gets in once and then stops at the null block.
    for (Link link = system.controller; seen.size() < maxControllers && seen.insert(link).second;) {
        const auto* c = blockAs<NiTimeController>(file, link);
        if (c == nullptr)
            break;
        if (const auto* e = dynamic_cast<const NiPSysEmitterCtlr*>(c))
            readEmitterController(file, *e, p);
        link = c->nextController;
    }
    return p;
}

} // namespace vrn::mapview
