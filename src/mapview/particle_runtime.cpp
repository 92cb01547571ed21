/*
 * Runs the particles of a scene from frame to frame and turns them into triangles. The constructor
 * makes one emitter per particle system in scene order, so the index given to emitQuads is the
 * system's index in the scene. For each emitter, update moves, ages and removes live particles,
 * then advances the emitter's clock, works out the births owed and calls spawn for them. emitQuads
 * changes no particle and needs the same frame's world transforms, because a system not in world
 * space stores its particles relative to its node.
 */
#include "mapview/particle_runtime.hpp"

#include "mapview/key_groups.hpp"
#include "mapview/pose_math.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::mapview {

namespace {

// One update never moves more than this, so a long pause neither flings particles nor floods the sky.
constexpr float maxStep = 0.25f;
constexpr float twoPi = 6.2831855f;
// Particles live at least this long, so a spawn is always seen.
constexpr float minLife = 0.05f;

const render::Transform identity{};

const render::Transform& worldOf(std::span<const render::Transform> world, int32_t node)
{
    return node >= 0 && size_t(node) < world.size() ? world[size_t(node)] : identity;
}

bool validNode(size_t count, int32_t node)
{
    return node >= 0 && size_t(node) < count;
}

render::Vec3 scaled(const render::Vec3& v, float k)
{
    return {v[0] * k, v[1] * k, v[2] * k};
}

render::Vec3 plus(const render::Vec3& a, const render::Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

render::Vec3 minus(const render::Vec3& a, const render::Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

float length(const render::Vec3& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Whether a true active key was passed between the last update's controller time and this one's.
bool passedKey(const render::Scene::ParticleSystem& s, float last, float now)
{
    // Only a looping emitter's time can go backwards; a one-shot emitter whose time stands still at its
    // end has passed nothing, or it would spray at full rate for ever.
    const bool wraps = s.loops && s.stopTime > s.startTime;
    // When time moved forward, a key counts if it lies after last and at or before now. After a
    // wrap the two ends count instead: with a cycle of 0 to 2, last 1.9 and now 0.1, keys at 1.95
    // and 0.05 are both passed.
    for (const auto& key : s.activeKeys) {
        if (!key.value)
            continue;
        const float k = key.time;
        if (now > last ? last < k && k <= now : wraps && (k <= now || k > last))
            return true;
    }
    return false;
}

// The last active key at or before the time; on before the first key.
bool activeAt(const render::Scene::ParticleSystem& s, float time)
{
    bool on = true;
    // Later matches overwrite earlier ones, so the keys must be in ascending time order for this
    // to find the latest.
    for (const auto& key : s.activeKeys)
        if (key.time <= time)
            on = key.value != 0;
    return on;
}

} // namespace

// A zero state would stay zero in the xorshift and make every draw zero, hence the 1.
ParticleRuntime::ParticleRuntime(const render::Scene& scene, uint32_t seed) : rng(seed == 0 ? 1 : seed)
{
    for (const render::Scene::ParticleSystem& system : scene.particleSystems) {
        Emitter e;
        // The emitter keeps this element's address, so the scene's list must not be resized or
        // moved while the runtime is in use.
        e.system = &system;
        emitters.push_back(std::move(e));
    }
}

uint32_t ParticleRuntime::next()
{
    uint32_t x = rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng = x;
    return x;
}

float ParticleRuntime::draw()
{
    constexpr uint32_t mantissa = 0xFFFFFF;
    constexpr float scale = 1.0f / 16777216.0f;
    return float(next() & mantissa) * scale;
}

void ParticleRuntime::update(float dt, std::span<const render::Transform> world,
                             std::span<const uint8_t> visible)
{
    // A negative or NaN step fails the comparison and becomes 0.
    dt = dt > 0 ? std::min(dt, maxStep) : 0;
    for (Emitter& emitter : emitters) {
        const render::Scene::ParticleSystem& s = *emitter.system;
        const render::Transform& n = worldOf(world, s.node);
        for (Particle& p : emitter.particles) {
            p.age += dt;
            for (const render::Scene::Gravity& g : s.gravities) {
                const render::Transform& f =
                    validNode(world.size(), g.node) ? world[size_t(g.node)] : worldOf(world, s.node);
                render::Vec3 d;
                if (g.spherical) {
                    const render::Vec3 at = s.worldSpace ? p.position : applyTransform(n, p.position);
                    const render::Vec3 toward = minus(f.translation, at);
                    const float l = length(toward);
                    // The pull has unit length whatever the distance; within 1e-4 of the centre it
                    // is zero, which avoids dividing by almost nothing.
                    d = l > 1e-4f ? scaled(toward, 1 / l) : render::Vec3{0, 0, 0};
                } else {
                    d = render::normalize(rotate(f.rotation, g.axis));
                }
                // A node-space system stores velocities in its node's axes, so the world direction
                // is turned back before it is added.
                d = s.worldSpace ? scaled(d, f.scale) : rotateBack(n.rotation, d);
                p.velocity = plus(p.velocity, scaled(d, dt * g.strength));
            }
            p.position = plus(p.position, scaled(p.velocity, dt));
            p.angle += p.spin * dt;
        }
        // Removal keeps the order of the survivors and comes before spawning, so places freed here
        // can be refilled in the same update.
        std::erase_if(emitter.particles, [](const Particle& p) { return p.age >= p.life; });

        emitter.age += dt;
        const float u = emitter.age * s.frequency;
        float v = s.startTime + u;
        // With start 1, stop 3 and u = 5, a looping emitter is at 1 + fmod(5, 2) = 2, while a
        // one-shot one stays at 3.
        if (s.stopTime > s.startTime)
            v = s.loops ? s.startTime + std::fmod(u, s.stopTime - s.startTime) : std::min(s.stopTime, v);
        const bool passed = passedKey(s, emitter.lastTime, v);
        emitter.lastTime = v;

        bool emitting = !stopped && !(validNode(visible.size(), s.node) && !visible[size_t(s.node)]);
        // The passed test keeps a burst whose on and off keys both fall between two updates; the
        // state at v alone would miss it.
        if (emitting && !s.activeKeys.empty())
            emitting = passed || activeAt(s, v);
        const float rate =
            s.birthRateKeys.empty() ? s.birthRate : linearKeys(s.birthRateKeys, v, s.birthRate);
        const float cap = float(s.maxParticles + 1);
        // A passed key is worth a full second of births: at rate 30 it adds 30, while an ordinary
        // step of 0.05 adds 1.5, of which 1 spawns and 0.5 waits. The cap bounds the spawn loop,
        // and a pause in emission drops the fraction.
        emitter.pending =
            emitting
                ? std::min(cap, std::max(passed ? 1.0f : 0.0f, dt) * std::max(0.0f, rate) + emitter.pending)
                : 0;

        // A negative emitter node means the system's own node; one beyond the span gives the
        // identity.
        const render::Transform& e = validNode(world.size(), s.emitterNode)
                                         ? world[size_t(s.emitterNode)]
                                         : worldOf(world, s.emitterNode < 0 ? s.node : -1);
        // Births that find the system full are still paid off, so they don't pile up and burst out
        // later.
        while (emitter.pending >= 1) {
            emitter.pending -= 1;
            if (emitter.particles.size() < s.maxParticles)
                spawn(emitter, n, e);
        }
    }
}

// Each draw advances the shared generator, so adding, dropping or reordering one changes the
// particles that follow for the same seed.
void ParticleRuntime::spawn(Emitter& emitter, const render::Transform& n, const render::Transform& e)
{
    const render::Scene::ParticleSystem& s = *emitter.system;
    const float a = s.emitterSize[0], b = s.emitterSize[1], c = s.emitterSize[2];
    render::Vec3 o{0, 0, 0};
    switch (s.emitterType) {
    case render::Scene::BoxEmitter: {
        const float r1 = draw(), r2 = draw(), r3 = draw();
        o = {(r1 - 0.5f) * a, (r2 - 0.5f) * b, (r3 - 0.5f) * c};
        break;
    }
    case render::Scene::SphereEmitter: {
        const float r1 = draw(), r2 = draw(), r3 = draw();
        // The cube root spreads points evenly through the volume: r1 = 0.125 gives half the
        // radius, which encloses an eighth of the sphere. The cylinder's square root does the same
        // for its disc.
        const float rho = std::cbrt(r1) * a;
        const render::SinCos phi = render::sinCos(twoPi * r2);
        const float z = 2 * r3 - 1;
        const float ring = rho * std::sqrt(1 - z * z);
        o = {ring * phi.cos, ring * phi.sin, rho * z};
        break;
    }
    case render::Scene::CylinderEmitter: {
        const float r1 = draw(), r2 = draw(), r3 = draw();
        const float rho = std::sqrt(r1) * a;
        const render::SinCos phi = render::sinCos(twoPi * r2);
        o = {rho * phi.cos, rho * phi.sin, (r3 - 0.5f) * b};
        break;
    }
    default:
        break;
    }
    const float scale = e.scale;
    Particle p;
    // Angles vary by the full variation either way, but speed, life and radius by half of it:
    // speed 10 with variation 4 gives 8 up to 12.
    const render::SinCos declination =
        render::sinCos((2 * draw() - 1) * s.declinationVariation + s.declination);
    const render::SinCos planar = render::sinCos((2 * draw() - 1) * s.planarAngleVariation + s.planarAngle);
    const render::Vec3 direction = render::normalize(
        rotate(e.rotation, {planar.cos * declination.sin, planar.sin * declination.sin, declination.cos}));
    const float speed = (draw() - 0.5f) * s.speedVariation + s.speed;
    p.velocity = scaled(direction, speed * scale);
    p.position = plus(rotate(e.rotation, scaled(o, scale)), e.translation);
    // This undoes applyTransform: subtract the translation, turn back, divide by the scale. The
    // velocity has no translation to subtract.
    if (!s.worldSpace) {
        p.position = scaled(rotateBack(n.rotation, minus(p.position, n.translation)), 1 / n.scale);
        p.velocity = scaled(rotateBack(n.rotation, p.velocity), 1 / n.scale);
    }
    p.life = std::max(minLife, (draw() - 0.5f) * s.lifeSpanVariation + s.lifeSpan);
    // A node-space size gets the node's scale in emitQuads instead.
    p.size =
        std::max(0.0f, (draw() - 0.5f) * s.radiusVariation + s.initialRadius) * (s.worldSpace ? scale : 1);
    if (s.rotates) {
        p.spin = (2 * draw() - 1) * s.rotationSpeedVariation + s.rotationSpeed;
        if (s.randomRotationSign && draw() < 0.5f)
            p.spin = -p.spin;
        p.angle = (2 * draw() - 1) * s.rotationAngleVariation + s.rotationAngle;
    }
    emitter.particles.push_back(p);
}

void ParticleRuntime::emitQuads(size_t system, std::span<const render::Transform> world,
                                const render::Vec3& right, const render::Vec3& up,
                                std::vector<render::ModelVertex>& out) const
{
    if (system >= emitters.size())
        return;
    const Emitter& emitter = emitters[system];
    const render::Scene::ParticleSystem& s = *emitter.system;
    const render::Transform& n = worldOf(world, s.node);
    const render::Vec3 normal =
        render::normalize({up[1] * right[2] - up[2] * right[1], up[2] * right[0] - up[0] * right[2],
                           up[0] * right[1] - up[1] * right[0]});
    out.reserve(out.size() + 6 * emitter.particles.size());
    for (const Particle& p : emitter.particles) {
        // The smaller of growth and fade wins: at age 0.5 with 0.5 left, growTime 1 gives 0.5 and
        // fadeTime 2 gives 0.25, so the quad has a quarter of its size.
        float f = 1;
        if (s.growTime > 0 && p.age < s.growTime)
            f = p.age / s.growTime;
        const float left = p.life - p.age;
        if (s.fadeTime > 0 && left < s.fadeTime && left / s.fadeTime < f)
            f = left / s.fadeTime;
        const float h = f * p.size * (s.worldSpace ? 1 : n.scale);
        // Written this way, the test also drops a NaN size.
        if (!(h > 0))
            continue;
        const render::Vec3 centre = s.worldSpace ? p.position : applyTransform(n, p.position);
        const std::array<float, 4> colour =
            s.colorKeys.empty() ? s.initialColor : linearKeys(s.colorKeys, p.age / p.life, s.initialColor);
        const render::SinCos turn = render::sinCos(p.angle);
        // At angle 0 these are right and up, scaled to the half width; the angle turns both
        // together in the view plane.
        const render::Vec3 across = scaled(plus(scaled(up, turn.sin), scaled(right, turn.cos)), h);
        const render::Vec3 along = scaled(minus(scaled(up, turn.cos), scaled(right, turn.sin)), h);
        render::ModelVertex v;
        v.normal = normal;
        v.colour = {colourByte(colour[0]), colourByte(colour[1]), colourByte(colour[2]),
                    colourByte(colour[3])};
        v.boneWeights = {255, 0, 0, 0};
        const render::Vec3 corners[4] = {
            minus(minus(centre, across), along), minus(plus(centre, across), along),
            plus(plus(centre, across), along), plus(minus(centre, across), along)};
        static constexpr std::array<float, 2> uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // Both triangles share the diagonal from corner 0 to corner 2 and run the same way round.
        for (int corner : {0, 1, 2, 0, 2, 3}) {
            v.position = corners[corner];
            v.uv = uvs[corner];
            out.push_back(v);
        }
    }
}

} // namespace vrn::mapview
