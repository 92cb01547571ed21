#include "mapview/animation_clip.hpp"
#include "mapview/build_scene.hpp"
#include "mapview/particle_runtime.hpp"
#include "nif/kfm.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;
using namespace vrn::render;

namespace {

const fs::path art = fs::path(VRN_SAMPLE_GAME) / "Assets" / "Art";

std::shared_ptr<const vrn::nif::File> load(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::make_shared<vrn::nif::File>(vrn::nif::parseFile(bytes.data(), bytes.size()));
}

bool finite(const Transform& t)
{
    for (float v : t.rotation)
        if (!std::isfinite(v))
            return false;
    for (float v : t.translation)
        if (!std::isfinite(v))
            return false;
    return std::isfinite(t.scale);
}

std::vector<fs::path> filesEndingIn(const std::string& extension)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(art))
        if (entry.path().extension() == extension)
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(SampleModels, EveryModelBuildsASceneWithSomethingToDraw)
{
    const auto paths = filesEndingIn(".nif");
    ASSERT_GE(paths.size(), 7u);
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        const Scene scene = buildScene(*load(path));
        EXPECT_TRUE(scene.messages.empty());
        EXPECT_FALSE(scene.meshes.empty() && scene.particleSystems.empty());
        for (const Transform& t : scene.worldTransforms(scene.restPose()))
            EXPECT_TRUE(finite(t));
        for (const Scene::Mesh& mesh : scene.meshes) {
            EXPECT_LE(mesh.bounds.min[0], mesh.bounds.max[0]) << mesh.name;
            EXPECT_EQ(mesh.indices.size() % 3, 0u);
        }
    }
}

TEST(SampleModels, TheUnitIsSkinnedToItsBonesAndTheFireHasAnEmitter)
{
    const Scene unit = buildScene(*load(art / "Units/Warrior/Warrior.nif"));
    ASSERT_EQ(unit.meshes.size(), 1u);
    const Scene::Mesh& body = unit.meshes[0];
    EXPECT_TRUE(body.skinned);
    ASSERT_EQ(body.bones.size(), 3u);
    EXPECT_EQ(unit.nodes[size_t(body.bones[2])].name, "Bip01 Head");
    EXPECT_EQ(body.material.baseTexture, "Warrior.dds");
    // The head sphere reaches 2.5 above its centre at 19.
    EXPECT_NEAR(unit.bounds.max[2], 21.5f, 0.01f);

    const Scene fire = buildScene(*load(art / "Effects/SampleFire/SampleFire.nif"));
    ASSERT_EQ(fire.particleSystems.size(), 1u);
    const Scene::ParticleSystem& p = fire.particleSystems[0];
    EXPECT_EQ(p.emitterType, Scene::SphereEmitter);
    EXPECT_EQ(p.emitterSize[0], 3);
    EXPECT_EQ(fire.nodes[size_t(p.emitterNode)].name, "FireEmitterNode");
    EXPECT_EQ(p.maxParticles, 48u);
    EXPECT_EQ(p.birthRate, 30);
    EXPECT_EQ(p.birthRateKeys.keys.size(), 3u);
    EXPECT_EQ(p.activeKeys.keys.size(), 1u);
    EXPECT_EQ(p.stopTime, 2);
    EXPECT_TRUE(p.loops);
    EXPECT_FLOAT_EQ(p.growTime, 0.2f);
    EXPECT_FLOAT_EQ(p.fadeTime, 0.6f);
    EXPECT_EQ(p.colorKeys.keys.size(), 2u);
    EXPECT_TRUE(p.rotates && p.randomRotationSign);
    ASSERT_EQ(p.gravities.size(), 1u);
    EXPECT_EQ(p.gravities[0].axis, (Vec3{0, 0, 1}));
    EXPECT_EQ(p.gravities[0].strength, 4);
    EXPECT_EQ(p.material.baseTexture, "SampleFire.dds");
    EXPECT_TRUE(p.material.blend);
}

namespace {

// Samples the clip at many times over twice its length and checks every world transform.
void expectFinitePoses(const Scene& scene, const AnimationClip& clip)
{
    const float length = (clip.stop - clip.start) / clip.frequency;
    for (int step = 0; step <= 40; ++step) {
        Pose pose(scene);
        clip.sample(float(step) / 20 * length, pose);
        for (const Transform& t : scene.worldTransforms(pose.local))
            ASSERT_TRUE(finite(t)) << clip.name << " at step " << step;
        for (const Scene::Mesh& mesh : scene.meshes)
            ASSERT_TRUE(std::isfinite(animatedMaterial(mesh, pose).alpha)) << clip.name;
    }
}

} // namespace

TEST(SampleModels, EveryAnimationBindsToItsModelAndPosesOverItsLength)
{
    const auto sets = filesEndingIn(".kfm");
    ASSERT_GE(sets.size(), 4u);
    for (const fs::path& path : sets) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        const vrn::nif::Kfm kfm = vrn::nif::parseKfm(bytes.data(), bytes.size());
        const auto model = load(path.parent_path() / kfm.modelPath);
        const Scene scene = buildScene(*model);
        expectFinitePoses(scene, embeddedClip(model, scene));
        for (const auto& sequence : kfm.sequences) {
            const AnimationClip clip =
                bindSequence(load(path.parent_path() / sequence.kfFile), sequence.index, scene);
            EXPECT_GT(clip.channelCount(), 0u) << sequence.kfFile << " " << sequence.index;
            EXPECT_GT(clip.stop, clip.start);
            expectFinitePoses(scene, clip);
        }
    }
}

TEST(SampleModels, TheWalkMovesTheUnitAndTheRingSpinsItsTexture)
{
    const auto unit = load(art / "Units/Warrior/Warrior.nif");
    const Scene scene = buildScene(*unit);
    const AnimationClip move = bindSequence(load(art / "Units/Warrior/Warrior_Move.kf"), 0, scene);
    Pose up(scene), down(scene);
    move.sample(0.25f, up);
    move.sample(0.5f, down);
    const int32_t hips = scene.findNode("Bip01");
    EXPECT_FLOAT_EQ(up.local[size_t(hips)].translation[2], 1);
    EXPECT_FLOAT_EQ(down.local[size_t(hips)].translation[2], 0);

    const auto ringFile = load(art / "Units/Selection Effect/selection_ground.nif");
    const Scene ring = buildScene(*ringFile);
    const AnimationClip spin = embeddedClip(ringFile, ring);
    ASSERT_EQ(spin.properties.size(), 1u);
    Pose pose(ring);
    spin.sample(1, pose);
    const Scene::Mesh& mesh = ring.meshes[0];
    const Material m = animatedMaterial(mesh, pose);
    EXPECT_TRUE(m.baseTransform.enabled);
    EXPECT_NEAR(m.baseTransform.rotation, 3.1415927f / 2, 1e-5f);
}

TEST(SampleModels, TheFireBurnsWithinItsCapacity)
{
    const Scene fire = buildScene(*load(art / "Effects/SampleFire/SampleFire.nif"));
    ParticleRuntime runtime(fire, 5);
    const auto world = fire.worldTransforms(fire.restPose());
    const auto visible = fire.visibility(fire.hiddenFlags());
    for (int frame = 0; frame < 30; ++frame)
        runtime.update(1.0f / 30, world, visible);
    const auto& particles = runtime.emitters[0].particles;
    EXPECT_GT(particles.size(), 20u);
    EXPECT_LE(particles.size(), 48u);
    std::vector<ModelVertex> quads;
    runtime.emitQuads(0, world, {1, 0, 0}, {0, 0, 1}, quads);
    EXPECT_EQ(quads.size() % 6, 0u);
    EXPECT_FALSE(quads.empty());
    for (const ModelVertex& v : quads) {
        // Particles rise from the emitter node at 2 and live less than two seconds.
        ASSERT_TRUE(std::isfinite(v.position[2]));
        EXPECT_GT(v.position[2], -5);
        EXPECT_LT(v.position[2], 40);
    }
}
