/*
 * Loads the sample game's models, animation sets and sequences from disk and runs them through
 * scene building, clip binding, the animation player and the particle runtime. Some tests sweep
 * every file of a kind and check only general rules, such as finite transforms and whole
 * triangles; the others pin exact values of single assets, so changing those assets means changing
 * the numbers here. Data flows from load to buildScene, then to bindSequence or embeddedClip, and
 * from there into a Pose or the player. Clips are bound against a particular scene and are sampled
 * into poses made from that same scene.
 */
#include "mapview/animation_clip.hpp"
#include "mapview/animation_player.hpp"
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
using namespace vrn::mapview;

namespace {

// VRN_SAMPLE_GAME has to be defined by the build as a string holding the sample game's folder.
const fs::path art = fs::path(VRN_SAMPLE_GAME) / "Assets" / "Art";

// Reads the whole file into memory before parsing. A path that can't be opened raises nothing
// here: the vector stays empty and parseFile is called with a size of 0.
std::shared_ptr<const vrn::nif::File> load(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::make_shared<vrn::nif::File>(vrn::nif::parseFile(bytes.data(), bytes.size()));
}

// Rejects NaN as well as infinity in any component. World transforms are worth testing this way
// because a bad value in one node carries on into its children.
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

// The extension includes its dot and must match exactly, case included. Directory iteration has no
// set order, so the sort keeps the files, and with them any failures, in the same order on every
// run.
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
    // Without a minimum count, an empty folder would let the loop below pass without checking a
    // thing.
    ASSERT_GE(paths.size(), 7u);
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        const Scene scene = buildScene(*load(path));
        EXPECT_TRUE(scene.messages.empty());
        // A model may consist of particles alone, so a scene without meshes passes as long as it
        // has a particle system.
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
    // A mesh's bones are indices into the scene's nodes. The size assertion above has to come
    // first, as it guards the access to bones[2].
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
    EXPECT_EQ(p.birthRateKeys.size(), 3u);
    EXPECT_EQ(p.activeKeys.size(), 1u);
    EXPECT_EQ(p.stopTime, 2);
    EXPECT_TRUE(p.loops);
    EXPECT_FLOAT_EQ(p.growTime, 0.2f);
    EXPECT_FLOAT_EQ(p.fadeTime, 0.6f);
    EXPECT_EQ(p.colorKeys.size(), 2u);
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
    // Key time divided by frequency gives seconds: keys from 0 to 1 at frequency 2 last 0.5 s. The
    // frequency must not be zero.
    const float length = (clip.stop - clip.start) / clip.frequency;
    // Step 20 falls on the clip's end and step 40 on twice its length, so the sweep covers the
    // boundary and the time past it as well as the inside.
    for (int step = 0; step <= 40; ++step) {
        // A fresh pose for each step keeps a value written by an earlier sample from hiding one
        // that this sample leaves out.
        Pose pose(scene);
        clip.sample(float(step) / 20 * length, pose);
        // ASSERT leaves only this helper, so after a failure the calling test goes on with its
        // next clip.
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
        // Paths inside a set are relative to the folder of the .kfm file, for the model here and
        // for the sequence files below.
        const auto model = load(path.parent_path() / kfm.modelPath);
        const Scene scene = buildScene(*model);
        expectFinitePoses(scene, embeddedClip(model, scene));
        for (const auto& sequence : kfm.sequences) {
            const AnimationClip clip =
                bindSequence(load(path.parent_path() / sequence.kfFile), sequence.index, scene);
            // A clip bound to no channel would leave the rest pose untouched and still pass the
            // finite check, so the count is tested separately.
            EXPECT_GT(clip.channelCount(), 0u) << sequence.kfFile << " " << sequence.index;
            // Also keeps the sampled length above zero; otherwise all 41 samples would fall on the
            // same time.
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
    // Two poses, so the second sample can't overwrite the height that the first one is checked
    // for.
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
    // One second of the spin turns the texture by a quarter, pi / 2 in radians. The turn reaches
    // the material only through animatedMaterial, which combines the mesh's own material with the
    // pose.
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
    // Nothing moves the nodes in this test, so transforms and visibility are worked out once and
    // passed to every update.
    const auto world = fire.worldTransforms(fire.restPose());
    const auto visible = fire.visibility(fire.hiddenFlags());
    // Thirty frames of 1/30 s make one second. A steady birth rate of 30 would give about thirty
    // particles, between the lower bound of 20 and the system's maximum of 48.
    for (int frame = 0; frame < 30; ++frame)
        runtime.update(1.0f / 30, world, visible);
    const auto& particles = runtime.emitters[0].particles;
    EXPECT_GT(particles.size(), 20u);
    EXPECT_LE(particles.size(), 48u);
    std::vector<ModelVertex> quads;
    runtime.emitQuads(0, world, {1, 0, 0}, {0, 0, 1}, quads);
    // Each particle is drawn as two triangles of three vertices, so the total has to be a multiple
    // of six.
    EXPECT_EQ(quads.size() % 6, 0u);
    EXPECT_FALSE(quads.empty());
    for (const ModelVertex& v : quads) {
        // Particles rise from the emitter node at 2 and live less than two seconds.
        ASSERT_TRUE(std::isfinite(v.position[2]));
        EXPECT_GT(v.position[2], -5);
        EXPECT_LT(v.position[2], 40);
    }
}

TEST(SampleModels, TheShrineHasAnEmitterOfEveryShapeAndAnAnimatedRune)
{
    const auto file = load(art / "Effects/SampleShrine/SampleShrine.nif");
    const Scene shrine = buildScene(*file);
    ASSERT_EQ(shrine.particleSystems.size(), 3u);
    std::vector<uint8_t> shapes;
    bool spherical = false;
    for (const Scene::ParticleSystem& p : shrine.particleSystems) {
        SCOPED_TRACE(p.name);
        shapes.push_back(p.emitterType);
        EXPECT_GT(p.growTime, 0);
        EXPECT_GT(p.fadeTime, 0);
        EXPECT_GE(p.colorKeys.size(), 2u);
        EXPECT_GE(p.birthRateKeys.size(), 2u);
        EXPECT_EQ(p.activeKeys.size(), 2u);
        ASSERT_EQ(p.gravities.size(), 1u);
        // One system with spherical gravity is enough; the flag gathers over the loop and is
        // checked after it.
        spherical = spherical || p.gravities[0].spherical;
        EXPECT_GE(p.emitterNode, 0);
    }
    // Compares the order too: the systems have to come out as box, sphere, cylinder.
    EXPECT_EQ(shapes,
              (std::vector<uint8_t>{Scene::BoxEmitter, Scene::SphereEmitter, Scene::CylinderEmitter}));
    EXPECT_TRUE(spherical);

    const AnimationClip own = embeddedClip(file, shrine);
    ASSERT_EQ(own.properties.size(), 2u);
    const auto rune = std::find_if(shrine.meshes.begin(), shrine.meshes.end(),
                                   [](const Scene::Mesh& m) { return m.name == "Rune"; });
    // Must stop the test here, since the iterator is dereferenced below and end() may not be.
    ASSERT_NE(rune, shrine.meshes.end());
    Pose pose(shrine);
    own.sample(2, pose);
    const Material m = animatedMaterial(*rune, pose);
    EXPECT_FLOAT_EQ(m.baseTransform.translation[0], 0.5f);
    EXPECT_EQ(m.emissive, (Vec3{0.6f, 0.8f, 1}));
}

TEST(SampleModels, TheUnitCheersByItsSplineAndMovesByItsTransitions)
{
    const fs::path folder = art / "Units/Warrior";
    const Scene scene = buildScene(*load(folder / "Warrior.nif"));
    std::ifstream in(folder / "Warrior.kfm", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    vrn::nif::Kfm kfm = vrn::nif::parseKfm(bytes.data(), bytes.size());
    std::vector<AnimationPlayer::NamedClip> clips;
    // The clips keep the order of the set's sequences, so the positions used below, such as 5 for
    // the cheer or 4 for the attack, are places in the .kfm file and not sequence ids.
    for (const auto& s : kfm.sequences)
        clips.push_back({s.kfFile, int32_t(s.id), bindSequence(load(folder / s.kfFile), s.index, scene)});
    // Idle, move, ready, wait, attack, cheer, die, lie still, two wounds, the trace and six work loops.
    ASSERT_EQ(clips.size(), 17u);

    // The cheer raises the hand by compressed keys: a half turn and more at its middle.
    const AnimationClip& cheer = clips[5].clip;
    ASSERT_EQ(cheer.transforms.size(), 2u);
    Pose pose(scene);
    cheer.sample(0.8f, pose);
    const int32_t hand = scene.findNode("Bip01 R Hand");
    // Element 4 is the middle of the 3x3 rotation, the cosine for a turn about x. Below -0.4 means
    // the hand has turned by more than about 114 degrees.
    EXPECT_LT(pose.local[size_t(hand)].rotation[4], -0.4f); // cos of the turn about x
    EXPECT_FLOAT_EQ(pose.local[size_t(hand)].translation[0], 5);

    // Both arguments are moved from, so clips and kfm, and cheer, which refers into clips, are not
    // to be used after this line.
    AnimationPlayer player(std::move(clips), std::move(kfm));
    const auto walk = player.transitionInfo(0, 1);
    EXPECT_EQ(walk.type, 0u);
    EXPECT_FLOAT_EQ(walk.offset, 0.5f); // the footstep
    const auto rest = player.transitionInfo(1, 0);
    EXPECT_EQ(rest.type, 4u);
    EXPECT_FLOAT_EQ(rest.duration, 0.2f);
    EXPECT_EQ(player.transitionInfo(0, 3).type, 5u);
    player.play(4, true);
    EXPECT_EQ(player.current(), 2u); // the chain readies the weapon first
    // The chain has to reach clip 3 within 0.5 s and the attack itself by 0.91 s in total.
    player.advance(0.5f);
    EXPECT_EQ(player.current(), 3u);
    player.advance(0.41f);
    EXPECT_EQ(player.current(), 4u);
}

// A corner piece of the forest stands at a plot corner, drawn 1.8 times larger on plots 60 units wide:
// every tree of it stays inside one quarter around the corner, a quarter whose plot is forest, so no
// tree reaches into the field beside a forest.
TEST(SampleModels, ForestCornerPiecesKeepTheirTreesInsideTheForestsQuarters)
{
    // Half of a 60 unit plot, taken back to the model's own scale: 30 / 1.8 is about 16.67 units.
    const float quarter = 30 / 1.8f;
    // The quarters are the bits 2, 8, 32 and 128, and these are their fifteen combinations other
    // than none.
    for (int32_t mask : {2, 8, 10, 32, 34, 40, 42, 128, 130, 136, 138, 160, 162, 168, 170}) {
        SCOPED_TRACE(mask);
        const Scene scene = buildScene(
            *load(art / ("Terrain/Features/SampleForest/ForestCorner" + std::to_string(mask) + ".nif")));
        int32_t covered = 0;
        ASSERT_FALSE(scene.meshes.empty());
        for (const Scene::Mesh& mesh : scene.meshes) {
            const Bounds& box = mesh.bounds;
            // Gives 1 or -1 when the whole box lies on one side and 0 when it crosses the line; a
            // box that only touches the line still counts as inside. A mesh with x from 1 to 5 and
            // y from -6 to -2 gives east 1 and north -1, hence bit 8.
            const int east = box.min[0] >= 0 ? 1 : box.max[0] <= 0 ? -1 : 0;
            const int north = box.min[1] >= 0 ? 1 : box.max[1] <= 0 ? -1 : 0;
            ASSERT_NE(east, 0) << mesh.name << " straddles the corner's north-south line";
            ASSERT_NE(north, 0) << mesh.name << " straddles the corner's east-west line";
            const int32_t bit = east > 0 ? (north > 0 ? 2 : 8) : (north > 0 ? 128 : 32);
            EXPECT_NE(mask & bit, 0) << mesh.name << " stands in a quarter without forest";
            covered |= bit;
            // Only x and y are limited; a tree may be of any height.
            for (size_t k = 0; k < 2; ++k)
                EXPECT_LE(std::max(std::abs(box.min[k]), std::abs(box.max[k])), quarter) << mesh.name;
        }
        // The check on each mesh rules out trees in a quarter that isn't forest, and this one
        // rules out a forest quarter left bare. Mask 10, for example, needs trees in both eastern
        // quarters.
        EXPECT_EQ(covered, mask) << "every quarter of forest has trees";
    }
}

// A battle's dirt explosion bursts once: clods fly in its first moments, fall back, and are all gone
// soon after, while the fire keeps burning.
TEST(SampleModels, TheDirtExplosionBurstsOnceAndIsGoneWhereTheFireBurnsOn)
{
    for (const auto& [name, loops] : {std::pair{"SampleExplosion", false}, std::pair{"SampleFire", true}}) {
        SCOPED_TRACE(name);
        const Scene scene = buildScene(*load(art / "Effects" / name / (std::string(name) + ".nif")));
        ASSERT_EQ(scene.particleSystems.size(), 1u);
        EXPECT_EQ(scene.particleSystems[0].loops != 0, loops);
        const Pose pose(scene);
        const auto world = scene.worldTransforms(pose.local);
        const auto visible = scene.visibility(pose.hidden);
        ParticleRuntime runtime(scene, 7);
        // The first look comes after 0.4 s, while the burst is still in the air. The thirty steps
        // after it bring the total to 3.4 s, past the fire's stop time of 2, so the second look
        // tells a looping system from one that ended.
        for (int step = 0; step < 4; ++step)
            runtime.update(0.1f, world, visible);
        EXPECT_FALSE(runtime.emitters[0].particles.empty());
        for (int step = 0; step < 30; ++step)
            runtime.update(0.1f, world, visible);
        EXPECT_EQ(runtime.emitters[0].particles.empty(), !loops);
    }
}
