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

// A numbered value of a generic block; values past the end of the list read as 0.
float value(const NiPSysObject& o, size_t k)
{
    return k < o.numbers.size() ? o.numbers[k] : 0.0f;
}

int32_t nodeOfLink(const std::vector<int32_t>& nodeOf, const NiPSysObject& o, size_t k)
{
    if (k >= o.links.size() || o.links[k] < 0 || uint64_t(o.links[k]) >= nodeOf.size())
        return -1;
    return nodeOf[size_t(o.links[k])];
}

void readEmitter(const NiPSysObject& o, uint8_t type, const std::vector<int32_t>& nodeOf,
                 render::Scene::ParticleSystem& p)
{
    p.emitterType = type;
    p.speed = value(o, 2);
    p.speedVariation = value(o, 3);
    p.declination = value(o, 4);
    p.declinationVariation = value(o, 5);
    p.planarAngle = value(o, 6);
    p.planarAngleVariation = value(o, 7);
    constexpr size_t colourEnd = 12;
    p.initialColor = o.numbers.size() < colourEnd
                         ? std::array<float, 4>{0, 0, 0, 0}
                         : std::array<float, 4>{value(o, 8), value(o, 9), value(o, 10), value(o, 11)};
    p.initialRadius = value(o, 12);
    p.radiusVariation = value(o, 13);
    p.lifeSpan = value(o, 14);
    p.lifeSpanVariation = value(o, 15);
    p.emitterSize = {value(o, 16), value(o, 17), value(o, 18)};
    p.emitterNode = nodeOfLink(nodeOf, o, 1);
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

std::vector<render::Scene::Key<render::Scene::Colour>> particleKeys(const KeyGroup<Colour4>& group)
{
    std::vector<render::Scene::Key<render::Scene::Colour>> keys;
    keys.reserve(group.keys.size());
    for (const auto& key : group.keys)
        keys.push_back({key.time, {key.value.r, key.value.g, key.value.b, key.value.a}});
    return keys;
}

// Older files keep the emitter's keys in a block of their own: a birth-rate key count and that many
// (time, value) pairs, then an active key count and its pairs.
void readEmitterData(const NiPSysObject& data, render::Scene::ParticleSystem& p)
{
    size_t next = 0;
    auto count = [&]() -> size_t {
        const float c = value(data, next++);
        return c >= 1 ? size_t(std::min(c, float(data.numbers.size()))) : 0;
    };
    p.birthRateKeys.clear();
    for (size_t n = count(); n > 0 && next + 1 < data.numbers.size(); --n, next += 2)
        p.birthRateKeys.push_back({data.numbers[next], data.numbers[next + 1]});
    p.activeKeys.clear();
    for (size_t n = count(); n > 0 && next + 1 < data.numbers.size(); --n, next += 2)
        p.activeKeys.push_back({data.numbers[next], uint8_t(data.numbers[next + 1] != 0)});
}

void readEmitterController(const File& file, const NiPSysObject& c, render::Scene::ParticleSystem& p)
{
    p.startTime = c.startTime;
    p.stopTime = c.stopTime;
    p.frequency = c.frequency > 0 ? c.frequency : 1;
    constexpr unsigned clampCycle = 2;
    p.loops = ((c.flags >> 1) & 3) != clampCycle;
    if (!c.links.empty()) {
        if (const auto* rate = blockAs<NiFloatInterpolator>(file, c.links[0])) {
            p.birthRate = std::isfinite(rate->value) && std::abs(rate->value) < 1e30f ? rate->value : 0;
            if (const auto* keys = blockAs<NiFloatData>(file, rate->data))
                p.birthRateKeys = particleKeys(keys->keys);
        }
    }
    if (c.links.size() >= 2) {
        if (const auto* active = blockAs<NiBoolInterpolator>(file, c.links[1])) {
            if (const auto* keys = blockAs<NiBoolData>(file, active->data))
                p.activeKeys = particleKeys(keys->keys);
        } else if (const auto* data = blockAs<NiPSysObject>(file, c.links[1]);
                   data && data->typeName == "NiPSysEmitterCtlrData") {
            readEmitterData(*data, p);
        }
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
    if (const auto* data = blockAs<NiPSysData>(file, system.data))
        p.maxParticles = std::clamp<uint64_t>(data->vertexCount, 1, maxCapacity);

    bool emitter = false;
    for (Link link : system.modifiers) {
        const auto* o = blockAs<NiPSysObject>(file, link);
        if (o == nullptr || o->numbers.size() < 2 || o->numbers[1] == 0)
            continue;
        const std::string_view type = o->typeName;
        if (type == "NiPSysBoxEmitter" || type == "NiPSysSphereEmitter" || type == "NiPSysCylinderEmitter") {
            emitter = true;
            readEmitter(*o,
                        type == "NiPSysBoxEmitter"      ? render::Scene::BoxEmitter
                        : type == "NiPSysSphereEmitter" ? render::Scene::SphereEmitter
                                                        : render::Scene::CylinderEmitter,
                        nodeOf, p);
        } else if (type == "NiPSysGrowFadeModifier") {
            p.growTime = value(*o, 2);
            p.fadeTime = value(*o, 4);
        } else if (type == "NiPSysColorModifier") {
            if (const auto* colours =
                    o->links.size() >= 2 ? blockAs<NiColorData>(file, o->links[1]) : nullptr)
                p.colorKeys = particleKeys(colours->keys);
        } else if (type == "NiPSysRotationModifier") {
            p.rotates = 1;
            p.rotationSpeed = value(*o, 2);
            p.rotationSpeedVariation = value(*o, 3);
            p.rotationAngle = value(*o, 4);
            p.rotationAngleVariation = value(*o, 5);
            p.randomRotationSign = value(*o, 6) != 0;
        } else if (type == "NiPSysGravityModifier") {
            render::Scene::Gravity g;
            g.node = nodeOfLink(nodeOf, *o, 1);
            g.axis = {value(*o, 2), value(*o, 3), value(*o, 4)};
            g.decay = value(*o, 5);
            g.strength = value(*o, 6);
            g.spherical = value(*o, 7) == 1;
            p.gravities.push_back(g);
        }
    }
    if (!emitter)
        return p;
    // The controller chain, each block once and at most maxControllers of them.
    std::unordered_set<Link> seen;
    for (Link link = system.controller; seen.size() < maxControllers && seen.insert(link).second;) {
        const auto* c = blockAs<NiPSysObject>(file, link);
        if (c == nullptr)
            break;
        if (c->typeName == "NiPSysEmitterCtlr")
            readEmitterController(file, *c, p);
        link = c->nextController;
    }
    return p;
}

} // namespace vrn::mapview
