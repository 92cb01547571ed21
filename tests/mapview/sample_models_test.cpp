#include "mapview/build_scene.hpp"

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

std::vector<fs::path> models()
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(art))
        if (entry.path().extension() == ".nif")
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(SampleModels, EveryModelBuildsASceneWithSomethingToDraw)
{
    const auto paths = models();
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
