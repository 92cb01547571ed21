// Pose sampling of a 40-bone skeleton (keyed rotations and translations on every bone, world transforms
// included) and one frame of a 2,000-particle system (update and camera-facing quads). Goals on one core:
// a pose in under 20 µs; 2,000 particles in under 0.5 ms.
#include "animation_blocks.hpp"
#include "mapview/animation_clip.hpp"
#include "mapview/build_scene.hpp"
#include "mapview/particle_runtime.hpp"
#include "texturing_blocks.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

namespace {

namespace nw = vrn::nifwriter;
using namespace vrn::render;
using namespace vrn::mapview;

constexpr int bones = 40;
// Must be at least 2, since walkCycle divides by keysPerBone - 1 to space the keys.
constexpr int keysPerBone = 30;

std::shared_ptr<const vrn::nif::File> parse(const nw::Bytes& bytes)
{
    return std::make_shared<vrn::nif::File>(vrn::nif::parseFile(bytes.data(), bytes.size()));
}

// A chain of bones, each child of the one before.
Scene skeleton()
{
    nw::NifWriter w(nw::usualVersion);
    // Nodes refer to their children by block number, and blocks are numbered in the order they are
    // added. Bone b must therefore be block b, with bone 0 as the root given to w.file.
    for (int b = 0; b < bones; ++b) {
        nw::Node n;
        n.name = "Bone" + std::to_string(b);
        n.translation = {0, 0, 1};
        if (b + 1 < bones)
            n.children = {b + 1};
        w.add("NiNode", nw::node(w, n));
    }
    return buildScene(*parse(w.file({0})));
}

// One sequence turning and moving every bone through keysPerBone keys.
std::shared_ptr<const vrn::nif::File> walkCycle()
{
    nw::NifWriter w(nw::usualVersion);
    std::vector<std::string> names;
    for (int b = 0; b < bones; ++b)
        names.push_back("Bone" + std::to_string(b));
    // Added after the bones, so palette.offsets[b] belongs to bone b and offsets.back() to the
    // controller type.
    names.push_back("NiTransformController");
    const nw::Palette palette = nw::makePalette(names);
    // Block 0 is the sequence, 1 the palette, then an interpolator and its data per bone.
    nw::ControllerSequence sequence;
    sequence.name = "Walk";
    sequence.stop = 1;
    sequence.stringPalette = 1;
    for (int b = 0; b < bones; ++b) {
        nw::ControlledBlock block;
        // Bone b has its interpolator in block 2 + 2b and its data in block 3 + 2b: 2 and 3 for
        // bone 0, 80 and 81 for bone 39. The add calls below must keep this order.
        block.interpolator = 2 + 2 * b;
        block.nodeName = palette.offsets[size_t(b)];
        block.controllerType = palette.offsets.back();
        sequence.blocks.push_back(block);
    }
    w.add("NiControllerSequence", nw::controllerSequence(w, sequence));
    w.add("NiStringPalette", nw::stringPalette(w, palette.text));
    for (int b = 0; b < bones; ++b) {
        w.add("NiTransformInterpolator", nw::transformInterpolator(w, {}, 3 + 2 * b));
        nw::TransformData data;
        for (int k = 0; k < keysPerBone; ++k) {
            // Runs from 0 to 1 with both ends included, so the last key falls on sequence.stop.
            const float t = float(k) / (keysPerBone - 1);
            // One full sine period over the clip, so the rotation ends where it began; adding b
            // shifts the phase from bone to bone.
            const float angle = 0.3f * std::sin(6.2831853f * t + float(b));
            data.rotations.push_back({t, {std::cos(angle / 2), 0, std::sin(angle / 2), 0}});
            data.translations.keys.push_back({t, {0, 0.1f * t, 1}});
        }
        w.add("NiTransformData", nw::transformData(w, data));
    }
    return parse(w.file({0}));
}

void BM_SampleSkeletonPose(benchmark::State& state)
{
    const Scene scene = skeleton();
    const AnimationClip clip = bindSequence(walkCycle(), 0, scene);
    // A clip that missed some bones would sample faster and give a flattering time, so the run is
    // skipped instead.
    if (clip.transforms.size() != size_t(bones))
        state.SkipWithError("the clip did not bind every bone");
    float t = 0;
    for (auto _ : state) {
        // The pose is built anew in each iteration, so its construction is part of the measured
        // time.
        Pose pose(scene);
        clip.sample(t, pose);
        const auto world = scene.worldTransforms(pose.local);
        benchmark::DoNotOptimize(world.data());
        // Keys are 1/29, about 0.034, apart, so the steps land mostly between keys. The time is
        // never reset: after about 77 steps it passes the clip's end at 1.
        t += 0.013f;
    }
    state.counters["bones"] = bones;
}
BENCHMARK(BM_SampleSkeletonPose)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrame(benchmark::State& state)
{
    Scene scene;
    scene.nodes.push_back({"Root", -1, {}, 0, 0});
    Scene::ParticleSystem s;
    s.node = 0;
    s.maxParticles = 2000;
    s.emitterType = Scene::SphereEmitter;
    s.emitterSize = {5, 0, 0};
    s.speed = 3;
    s.speedVariation = 1;
    s.declinationVariation = 0.5f;
    s.planarAngleVariation = 3.1415927f;
    s.lifeSpan = 4;
    s.lifeSpanVariation = 1;
    // At 800 births a second the limit of 2000 is reached after 2.5 s, before particles living
    // about 4 s start to die out.
    s.birthRate = 800;
    s.growTime = 0.3f;
    s.fadeTime = 1;
    s.rotates = 1;
    s.rotationSpeed = 1;
    s.colorKeys = {{0, {1, 0.8f, 0.3f, 1}}, {1, {0.3f, 0.1f, 0.05f, 0}}};
    s.gravities = {{-1, {0, 0, 1}, 0, 2, 0}};
    scene.particleSystems.push_back(s);
    ParticleRuntime runtime(scene, 1);
    // One entry for each scene node, here just the root.
    const std::vector<Transform> world(1);
    const std::vector<uint8_t> visible{1};
    constexpr float frame = 1.0f / 60;
    // Runs 240 frames, or 4 s, before the timing starts, so that the loop measures a filled system
    // and not its build-up.
    for (int i = 0; i < 60 * 4; ++i)
        runtime.update(frame, world, visible);
    std::vector<ModelVertex> quads;
    size_t drawn = 0;
    for (auto _ : state) {
        runtime.update(frame, world, visible);
        // Clearing keeps the vector's capacity, so later iterations needn't allocate for the same
        // number of quads.
        quads.clear();
        runtime.emitQuads(0, world, {1, 0, 0}, {0, 0, 1}, quads);
        benchmark::DoNotOptimize(quads.data());
        // Reported as a counter, to show how many particles the measured time really covers.
        drawn = runtime.emitters[0].particles.size();
    }
    state.counters["particles"] = double(drawn);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
