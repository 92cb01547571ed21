/*
 * Checks in which order, with which pipeline state and with how many bones a model's meshes and
 * particle batches are drawn. The fixture turns tracing on, and the tests compare the device's
 * trace with the expected draws, turning to pixels only for skinning and vertex colours. Opaque
 * meshes reach the trace during drawModel. Blending or fading ones wait in a queue with the
 * batches until flush, so the trace has to be read after flush to see them.
 */
#include "gpu_test.hpp"
#include "render/gpu_backend.hpp"
#include "temp_folder.hpp"

#include <gmock/gmock.h>

namespace vrn::render::test {
namespace {

using Kind = GpuDevice::TraceEntry::Kind;

ModelVertex vertex(float x, float y, float z, std::array<uint8_t, 4> colour = {255, 255, 255, 255})
{
    ModelVertex v;
    v.position = {x, y, z};
    v.normal = {1, 0, 0};
    v.colour = colour;
    return v;
}

// A small triangle in the plane x = 0, facing the camera. Lighting is switched off whatever the
// material passed in says. The node number picks the entry of the world and visibility lists that
// applies to the mesh.
Scene::Mesh mesh(int32_t node, Material material = {})
{
    Scene::Mesh m;
    m.name = "mesh";
    m.node = node;
    m.vertices = {vertex(0, -1, 0), vertex(0, 1, 0), vertex(0, 0, 1)};
    m.indices = {0, 1, 2};
    m.material = material;
    m.material.lit = 0;
    return m;
}

Transform at(Vec3 translation)
{
    Transform t;
    t.translation = translation;
    return t;
}

// Holds a 64 x 64 device with an open frame and a resolver rooted in an empty temporary folder.
// One world unit at the origin covers about 8 pixels.
class ModelTest : public GpuTest
{
protected:
    void SetUp() override
    {
        start(64, 64);
        device->camera.target = {0, 0, 0};
        device->camera.yaw = 0;
        device->camera.pitch = 0;
        device->camera.distance = 10; // the eye at (10, 0, 0), looking down -x
        device->startFrame();
        device->tracing = true;
    }

    std::unique_ptr<GpuModel> build(const Scene& scene)
    {
        return device->buildModel(scene, resolver, "art/m.nif");
    }

    // The traced draws in order, with a null pointer standing for each entry that is not a mesh,
    // such as a particle batch.
    std::vector<const GpuMesh*> tracedMeshes() const
    {
        std::vector<const GpuMesh*> meshes;
        for (const auto& entry : device->trace)
            meshes.push_back(entry.kind == Kind::Mesh ? entry.mesh : nullptr);
        return meshes;
    }

    vrn::test::TempFolder game;
    assets::AssetResolver resolver{game.path()};
};

TEST_F(ModelTest, OpaqueMeshesDrawAtOnceAndTransparentOnesAtFlushFarthestFirstThenTheBatches)
{
    Material blends;
    blends.blend = 1;
    Material blendsAndTests = blends;
    blendsAndTests.alphaTest = 1;
    Scene scene;
    scene.meshes = {mesh(0), mesh(1, blends), mesh(2, blendsAndTests), mesh(3), mesh(7), mesh(5),
                    mesh(6), mesh(4)};
    auto model = build(scene);
    // Eye at (10, 0, 0): node 1 is 10 away, node 2 20 and node 5 15.
    const std::vector<Transform> world = {at({0, 0, 0}), at({0, 0, 0}),  at({-10, 0, 0}), at({0, 0, 0}),
                                          at({0, 0, 0}), at({-5, 0, 0}), at({0, 0, 0})};
    // The list is shorter than the node list: nodes 4 to 6 have no entry and count as visible.
    const std::vector<uint8_t> visible = {1, 1, 1, 0}; // node 3 hidden; node 7 lies beyond the list
    // These replace the model's own materials in the draw, so they start as copies and only the
    // fading meshes are changed.
    std::vector<Material> materials(model->meshes.size());
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i] = model->meshes[i].material;
    materials[5].fade = 1;
    materials[5].alpha = 0.5f; // queued
    materials[6].fade = 1;
    materials[6].alpha = 0.0005f; // not drawn at all
    materials[7].fade = 1;
    materials[7].alpha = 0.9995f; // drawn at once
    device->drawModel(*model, world, visible, materials, {1, 1, 1}, 0);
    const auto& m = model->meshes;
    EXPECT_THAT(tracedMeshes(), ::testing::ElementsAre(&m[0], &m[4], &m[7]));
    // Meshes 1 and 2 blend and mesh 5 is half faded. Mesh 3 is hidden and mesh 6 has faded out, so
    // neither is queued.
    EXPECT_EQ(device->queuedDrawCount(), 3u);

    // The material does not blend, yet the batch still waits for flush and comes after the
    // transparent meshes.
    device->queueBatch(*model, 0, Material{}, {vertex(0, 0, 0), vertex(0, 1, 0), vertex(0, 0, 1)});
    device->flush();
    // Distances 20, 15 and 10 give meshes 2, 5 and 1, whatever order they were queued in.
    EXPECT_THAT(tracedMeshes(), ::testing::ElementsAre(&m[0], &m[4], &m[7], &m[2], &m[5], &m[1], nullptr));
    // A blending mesh writes depth only when it also alpha-tests.
    EXPECT_EQ(device->trace[3].pipeline.depthWrite, 1);
    EXPECT_EQ(device->trace[5].pipeline.depthWrite, 0);
    EXPECT_EQ(device->trace[5].pipeline.blend, 1);
    EXPECT_EQ(device->trace[2].pipeline.blend, 0); // 0.9995 is opaque enough
    EXPECT_EQ(device->queuedDrawCount(), 0u);
}

TEST_F(ModelTest, BatchesKeepTheirBlendFactorsAndAlphaTestOnlyBatchesDoNotBlend)
{
    Scene scene;
    scene.particleSystems.resize(1); // no texture named
    auto model = build(scene);
    // A particle system that names no texture still gets its entry in the model's list.
    ASSERT_EQ(model->textures.size(), 1u);
    Material additive;
    additive.blend = 1;
    additive.srcBlend = 0; // one
    additive.dstBlend = 0;
    Material tested;
    tested.alphaTest = 1;
    Material testedAndFading = tested;
    testedAndFading.fade = 1;
    testedAndFading.alpha = 0.5f;
    const std::vector<ModelVertex> triangle = {vertex(0, 0, 0), vertex(0, 1, 0), vertex(0, 0, 1)};
    device->queueBatch(*model, 5, additive, triangle); // no such particle system: untextured
    device->queueBatch(*model, 0, tested, triangle);
    device->queueBatch(*model, 0, testedAndFading, triangle);
    device->queueBatch(*model, 0, tested, {}); // nothing to draw, nothing queued
    device->flush();
    ASSERT_EQ(device->trace.size(), 3u);
    // Compared for equality, so a flag for a texture would fail here too.
    EXPECT_EQ(device->trace[0].flags, uint32_t(FlagParticle));
    EXPECT_EQ(device->trace[0].pipeline.srcFactor, uint32_t(gpu::BlendFactor::One));
    EXPECT_EQ(device->trace[0].pipeline.dstFactor, uint32_t(gpu::BlendFactor::One));
    EXPECT_EQ(device->trace[1].flags, uint32_t(FlagParticle | FlagAlphaTest));
    EXPECT_EQ(device->trace[1].pipeline.blend, 0);
    EXPECT_EQ(device->trace[2].pipeline.blend, 1);
    // Fading makes the alpha-tested batch blend and stops its depth writes, whereas the mesh in
    // the test above that blends and alpha-tests keeps writing depth.
    EXPECT_EQ(device->trace[2].pipeline.depthWrite, 0);

    // auto makes this a copy, so the second flush cannot change the values compared against.
    const auto counters = device->counters();
    device->flush(); // nothing queued: no upload, no draw
    EXPECT_EQ(device->counters().draws, counters.draws);
    EXPECT_EQ(device->counters().copyPasses, counters.copyPasses);
}

TEST_F(ModelTest, SkinnedMeshesDrawThroughTheirBonesAndCutThePaletteAt128)
{
    Scene scene;
    Scene::Mesh skinned = mesh(-1);
    skinned.name = "body";
    skinned.material.emissive = {1, 0, 0};
    skinned.skinned = 1;
    skinned.vertices = {vertex(0, -0.5f, -0.5f), vertex(0, 0.5f, -0.5f), vertex(0, 0, 0.5f)};
    for (ModelVertex& v : skinned.vertices) {
        v.boneIndices = {0, 0, 0, 0};
        // Full weight on bone 0, so the triangle moves exactly as that bone does.
        v.boneWeights = {255, 0, 0, 0};
    }
    // Two more bones than the palette holds, all pointing at node 0. Building reports the excess
    // and drawing uses the first 128.
    skinned.bones.assign(130, 0);
    skinned.skinTransforms.resize(130);
    Scene::Mesh boneless = mesh(-1);
    boneless.skinned = 1;
    scene.meshes = {skinned, boneless};
    auto model = build(scene);
    EXPECT_THAT(model->stats.messages, ::testing::ElementsAre("body: 130 bones exceed the palette"));
    // Bone 0's node is moved up and to the right; the mesh follows it, not its own (absent) node.
    const std::vector<Transform> world = {at({0, 2, 2})};
    device->drawModel(*model, world, {}, {}, {1, 1, 1}, 0);
    ASSERT_EQ(device->trace.size(), 2u);
    EXPECT_EQ(device->trace[0].bones, 128u);
    EXPECT_EQ(device->trace[1].bones, 1u); // one bone is pushed even when there is none

    // A particle batch in vertex colours, lower left.
    const std::array<uint8_t, 4> magenta = {255, 0, 255, 255};
    device->queueBatch(*model, 0, Material{},
                       {vertex(0, -3, -3, magenta), vertex(0, -1, -3, magenta), vertex(0, -3, -1, magenta)});
    // The batch is only queued until now; without the flush it would be missing from the pixels.
    device->flush();
    int32_t width = 0, height = 0;
    const auto pixels = device->readPixels(width, height);
    // The bone moves the triangle to y = 2, z = 2, which is (32 + 2 · 8, 32 - 2 · 8) = (48, 16).
    EXPECT_THAT(pixel(pixels, width, 48, 16), NearBgra(bgra(0, 0, 255, 255)));
    EXPECT_THAT(pixel(pixels, width, 12, 52), NearBgra(bgra(255, 0, 255, 255)));
}

} // namespace
} // namespace vrn::render::test
