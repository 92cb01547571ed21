/*
 * Drives the particle runtime with small hand-built scenes and fixed time steps, then compares its
 * emitters with values worked out by hand. A scene and a seed make a runtime, update moves the
 * emitter's clock, spawns and moves particles, and emitQuads turns the living ones into vertices.
 * Since the seed fixes the random sequence, a spawn can be predicted draw by draw. Some tests put
 * particles straight into an emitter to skip spawning and set an exact age.
 */
#include "mapview/particle_runtime.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace vrn::render;
using namespace vrn::mapview;

namespace {

// A scene of one root node carrying one particle system, emitting nothing unless told.
Scene oneSystem(const Scene::ParticleSystem& system)
{
    Scene scene;
    scene.nodes.push_back({"Root", -1, {}, 0, 0});
    scene.particleSystems.push_back(system);
    // Whatever node the caller's system names, it is tied to the root, the one node that the
    // shared world and visible lists below have an entry for.
    scene.particleSystems.back().node = 0;
    return scene;
}

const std::vector<Transform> world(1);
const std::vector<uint8_t> visible{1};

std::vector<Scene::Key<uint8_t>> activeKeys(std::vector<std::pair<float, uint8_t>> keys)
{
    std::vector<Scene::Key<uint8_t>> g;
    for (auto [time, value] : keys)
        g.push_back({time, value});
    return g;
}

// The generator written out once more, for the expected draws.
struct Draws
{
    uint32_t x;
    float operator()()
    {
        // From state 1 the first shift gives 8193, the second changes nothing, and the third gives
        // 8193 ^ 262176 = 270369. A zero state would stay zero for good, which is why seed 0 must
        // become 1.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The low 24 bits fit a float exactly, so the draw lies in [0, 1) and never rounds up to
        // 1.
        return float(x & 0xFFFFFF) / 16777216.0f;
    }
};

} // namespace

TEST(ParticleRuntime, TheGeneratorStartsAt270369AndSeedZeroIsOne)
{
    ParticleRuntime r(Scene{}, 0);
    EXPECT_EQ(r.rng, 1u);
    EXPECT_EQ(r.next(), 270369u);
    ParticleRuntime one(Scene{}, 1);
    EXPECT_EQ(one.draw(), 270369.0f / 16777216.0f);
}

TEST(ParticleRuntime, ARateOfTenInTenthSecondStepsSpawnsOneAStepAndLongStepsAreCut)
{
    Scene::ParticleSystem s;
    s.birthRate = 10;
    // Far longer than the test runs, so no particle dies and the list's size counts the spawns.
    s.lifeSpan = 100;
    s.maxParticles = 100;
    const Scene scene = oneSystem(s);
    ParticleRuntime r(scene, 7);
    for (size_t step = 1; step <= 20; ++step) {
        r.update(0.1f, world, visible);
        ASSERT_EQ(r.emitters[0].particles.size(), step);
    }
    // A step counts for at most 0.25: the emitter goes from 2.0 to 2.25 and the oldest particle
    // from 1.9 to 2.15.
    r.update(0.5f, world, visible);
    EXPECT_FLOAT_EQ(r.emitters[0].particles.front().age, 2.15f); // spawned at the end of the first step
    EXPECT_FLOAT_EQ(r.emitters[0].age, 2.25f);
    EXPECT_EQ(r.emitters[0].particles.size(), 22u); // 2.5 particles owed: two spawned, half owed
}

TEST(ParticleRuntime, ActiveKeysPassOnlyWhenTheEmitterTimeCrossesThem)
{
    // A key passed in a step releases a second's worth of particles: rate 2 gives 2 at once.
    Scene::ParticleSystem s;
    s.birthRate = 2;
    s.lifeSpan = 100;
    s.maxParticles = 1000;
    s.stopTime = 2;
    s.activeKeys = activeKeys({{0.2f, 1}});
    const Scene looping = oneSystem(s);
    ParticleRuntime r(looping, 3);
    auto pendingAfter = [&](float dt) {
        r.update(dt, world, visible);
        // Spawned plus still owed is a running total, so a step's share shows even when it is a
        // fraction of a particle. It holds only while none die.
        return float(r.emitters[0].particles.size()) + r.emitters[0].pending;
    };
    float owed = pendingAfter(0.25f); // crosses 0.2: 1 + 0.25 · 0
    EXPECT_FLOAT_EQ(owed, 2);
    // Seven steps of 0.25 reach 1.75, and the 0.15 after them brings the time to 1.9, just short
    // of the wrap at 2.
    for (int i = 0; i < 6; ++i)
        owed = pendingAfter(0.25f);
    owed = pendingAfter(0.15f);
    EXPECT_FLOAT_EQ(r.emitters[0].lastTime, 1.9f);
    // From 1.9 the time wraps to 0.1: the key at 0.2 is neither above 1.9 nor at most 0.1.
    EXPECT_NEAR(pendingAfter(0.2f) - owed, 0.2f * 2, 1e-5f);
    EXPECT_NEAR(r.emitters[0].lastTime, 0.1f, 1e-5f);
    // From 0.1 to 0.35 it is passed.
    owed = float(r.emitters[0].particles.size()) + r.emitters[0].pending;
    EXPECT_NEAR(pendingAfter(0.25f) - owed, 2, 1e-5f);

    // A one-shot emitter: passed once on the way, never again once its time stands at the end.
    s.loops = 0;
    const Scene once = oneSystem(s);
    ParticleRuntime o(once, 3);
    o.update(0.25f, world, visible);
    EXPECT_EQ(o.emitters[0].particles.size(), 2u);
    for (int i = 0; i < 12; ++i)
        o.update(0.25f, world, visible);
    // Thirteen steps of 0.25 would make 3.25; without loops the time stops at 2 instead of
    // wrapping, though the rate goes on releasing particles.
    EXPECT_EQ(o.emitters[0].lastTime, 2);
    const size_t before = o.emitters[0].particles.size();
    o.update(0.25f, world, visible);
    o.update(0.25f, world, visible);
    EXPECT_EQ(o.emitters[0].particles.size(), before + 1); // 0.25 · 2 twice, no key
}

TEST(ParticleRuntime, ASpawnDrawsInTheOrderOfTheRules)
{
    Scene::ParticleSystem s;
    s.emitterType = Scene::BoxEmitter;
    s.emitterSize = {2, 4, 6};
    s.speed = 3;
    s.speedVariation = 1;
    s.lifeSpan = 5;
    s.lifeSpanVariation = 2;
    s.initialRadius = 1;
    s.radiusVariation = 0.5f;
    s.rotates = 1;
    s.rotationSpeed = 1;
    s.rotationSpeedVariation = 0.5f;
    s.randomRotationSign = 1;
    s.rotationAngle = 0.25f;
    s.birthRate = 4;
    const Scene scene = oneSystem(s);
    ParticleRuntime r(scene, 99);
    // Rate 4 over 0.25 owes exactly one particle, so the generator serves a single spawn.
    r.update(0.25f, world, visible);
    ASSERT_EQ(r.emitters[0].particles.size(), 1u);
    const auto& p = r.emitters[0].particles[0];

    Draws d{99};
    // Declarators in one declaration are evaluated left to right, so r1, r2 and r3 are surely the
    // first three draws.
    const float r1 = d(), r2 = d(), r3 = d();
    d(); // declination: no variation
    d(); // planar angle
    // For speed, life and size the variation is the full width of the range: speed runs from 2.5
    // to 3.5.
    const float speed = (d() - 0.5f) * 1 + 3;
    const float life = (d() - 0.5f) * 2 + 5;
    const float size = (d() - 0.5f) * 0.5f + 1;
    // For spin the variation counts to both sides, giving 0.5 to 1.5, and the next draw picks the
    // sign.
    float spin = (2 * d() - 1) * 0.5f + 1;
    if (d() < 0.5f)
        spin = -spin;
    // The angle has no variation, yet its draw is still taken.
    const float angle = (2 * d() - 1) * 0 + 0.25f;
    EXPECT_FLOAT_EQ(p.position[0], (r1 - 0.5f) * 2);
    EXPECT_FLOAT_EQ(p.position[1], (r2 - 0.5f) * 4);
    EXPECT_FLOAT_EQ(p.position[2], (r3 - 0.5f) * 6);
    EXPECT_FLOAT_EQ(p.velocity[2], speed); // straight up: no declination
    EXPECT_FLOAT_EQ(p.life, life);
    EXPECT_FLOAT_EQ(p.size, size);
    EXPECT_FLOAT_EQ(p.spin, spin);
    EXPECT_FLOAT_EQ(p.angle, angle);
    // Equal end states show that the spawn took these eleven draws and no more; one extra would
    // shift every later particle.
    EXPECT_EQ(r.rng, d.x);
}

TEST(ParticleRuntime, GravityPullsAlongItsAxisOrTowardItsNode)
{
    Scene::ParticleSystem s;
    // The first pull has no node and follows its axis, the second draws toward node 1. The axis
    // length of 3 must not count: strength 2 over 0.1 gives -0.2, not -0.6.
    s.gravities = {{-1, {0, 0, -3}, 0, 2, 0}, {1, {0, 0, 0}, 0, 1, 1}};
    Scene scene = oneSystem(s);
    scene.nodes.push_back({"Pull", 0, {}, 0, 1});
    ParticleRuntime r(scene, 1);
    r.emitters[0].particles.push_back({{0, 0, 0}, {0, 0, 0}, 0, 10, 1, 0, 0});
    std::vector<Transform> placed(2);
    placed[1].translation = {5, 0, 0};
    r.update(0.1f, placed, {});
    const auto& p = r.emitters[0].particles[0];
    EXPECT_FLOAT_EQ(p.velocity[0], 0.1f);
    EXPECT_FLOAT_EQ(p.velocity[2], -0.2f);
    // The velocity changes before the position does: -0.2 · 0.1 = -0.02, where the old velocity
    // would have left it at 0.
    EXPECT_FLOAT_EQ(p.position[2], -0.02f);
}

TEST(ParticleRuntime, QuadsGrowFadeAndTakeTheColourOfTheirAge)
{
    Scene::ParticleSystem s;
    s.growTime = 0.2f;
    s.fadeTime = 0.5f;
    s.colorKeys = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
    const Scene scene = oneSystem(s);
    ParticleRuntime r(scene, 1);
    const struct
    {
        // With life and size 1, age 0.1 is half of the growth, 0.3 lies between growth and fade,
        // and 0.9 leaves 0.1 of the 0.5 fade, a fifth.
        float age, width;
    } cases[] = {{0.1f, 0.5f}, {0.3f, 1}, {0.9f, 0.2f}};
    for (const auto& c : cases) {
        r.emitters[0].particles = {{{1, 2, 3}, {0, 0, 0}, c.age, 1, 1, 0, 0}};
        std::vector<ModelVertex> quads;
        r.emitQuads(0, world, {1, 0, 0}, {0, 0, 1}, quads);
        ASSERT_EQ(quads.size(), 6u);
        // Corner 0 is the lower left, corner 1 the lower right: two half widths apart.
        EXPECT_NEAR(quads[1].position[0] - quads[0].position[0], 2 * c.width, 1e-6f) << c.age;
        EXPECT_NEAR(quads[2].position[2] - quads[1].position[2], 2 * c.width, 1e-6f) << c.age;
        EXPECT_EQ(quads[0].uv, (std::array<float, 2>{0, 1}));
        EXPECT_EQ(quads[0].normal, (Vec3{0, 1, 0})); // up × right
        // These ages land almost on whole numbers, 0.9 · 255 + 0.5 being about 230, so another
        // order of float operations could change the byte by one.
        const uint8_t red = uint8_t((1 - c.age) * 255 + 0.5f);
        EXPECT_EQ(quads[0].colour[0], red) << c.age;
        EXPECT_EQ(quads[0].boneWeights, (std::array<uint8_t, 4>{255, 0, 0, 0}));
    }
    // At age 0.5 neither growth nor fade shrinks the particle, so its zero size alone must
    // suppress the quad. Index 3 below lies past the only emitter and must add nothing.
    r.emitters[0].particles = {{{0, 0, 0}, {0, 0, 0}, 0.5f, 1, 0, 0, 0}};
    std::vector<ModelVertex> none;
    r.emitQuads(0, world, {1, 0, 0}, {0, 0, 1}, none);
    r.emitQuads(3, world, {1, 0, 0}, {0, 0, 1}, none);
    EXPECT_TRUE(none.empty());
}

TEST(ParticleRuntime, StoppedOrHiddenSystemsSpawnNothingButKeepTheirParticles)
{
    Scene::ParticleSystem s;
    s.birthRate = 10;
    s.lifeSpan = 100;
    const Scene scene = oneSystem(s);
    // Each pass tries one cause alone: first stopped but visible, then running but hidden.
    for (bool hide : {false, true}) {
        ParticleRuntime r(scene, 1);
        r.update(0.1f, world, visible);
        ASSERT_EQ(r.emitters[0].particles.size(), 1u);
        r.emitters[0].particles[0].velocity = {1, 0, 0};
        const std::vector<uint8_t> hidden{0};
        r.stopped = !hide;
        r.update(0.1f, world, hide ? hidden : visible);
        ASSERT_EQ(r.emitters[0].particles.size(), 1u);
        // Moving by 1 · 0.1 shows that update still carries old particles along.
        EXPECT_FLOAT_EQ(r.emitters[0].particles[0].position[0], 0.1f);
        std::vector<ModelVertex> quads;
        // emitQuads is given no visibility list, so even the hidden system yields its quad.
        r.emitQuads(0, world, {1, 0, 0}, {0, 1, 0}, quads);
        EXPECT_EQ(quads.size(), 6u);
    }
}
