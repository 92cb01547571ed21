/*
 * Compares the Scene that buildScene makes of small NIF files with fixed expectations: nodes,
 * meshes, materials, skins, particle systems and messages. Each case fills a NifFixture, parses it
 * and builds from the result; skinnedScene and particleScene do this for the larger set-ups. The
 * numbers expected for nodes are places in scene.nodes, not block indices. That list runs depth
 * first with a parent before its children, and a shape or particle system takes a node of its own,
 * so the order of the child links decides the numbers.
 */
#include "mapview/build_scene.hpp"
#include "scene_fixture.hpp"

#include <string>

using namespace vrn::render;
using namespace vrn::mapview;

namespace {

// Lies in the z = 0 plane and turns counter-clockwise seen from +z, so its facing is (0, 0, 1).
const std::vector<nw::Vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

std::vector<std::string> nodeNames(const Scene& scene)
{
    std::vector<std::string> names;
    for (const Scene::Node& n : scene.nodes)
        names.push_back(n.name);
    return names;
}

} // namespace

TEST(SceneBuilding, SharedBlocksBelongToTheirFirstParentAndCyclesEnd)
{
    NifFixture f;
    // All three nodes need their indices before any body is written, because their links run in
    // both directions.
    const int32_t root = f.reserve("NiNode");
    const int32_t a = f.reserve("NiNode");
    const int32_t b = f.reserve("NiNode");
    const int32_t shape = f.triangleShape("Shared", triangle);
    // One Node is reused for the three bodies, so a field that is not assigned again carries over;
    // the translation is set last and reaches only B.
    nw::Node n;
    n.name = "Root";
    n.children = {a, b};
    f.set(root, nw::node(f.w, n));
    n.name = "A";
    n.children = {shape};
    f.set(a, nw::node(f.w, n));
    // B links the shape again, itself, and the root: a ring back to the top.
    n.name = "B";
    n.translation = {5, 0, 0};
    n.children = {shape, b, root};
    f.set(b, nw::node(f.w, n));

    const Scene scene = buildScene(*f.file({root}));
    // Shared is listed once, under A, because A is walked before B. B's links to the shape, to
    // itself and to the root add nothing.
    EXPECT_EQ(nodeNames(scene), (std::vector<std::string>{"Root", "A", "Shared", "B"}));
    EXPECT_EQ(scene.nodes[2].parent, 1);
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].node, 2);
    // Repeated and circular links are dropped silently; they are not reported as messages.
    EXPECT_TRUE(scene.messages.empty());
}

TEST(SceneBuilding, DeepChainsBuildWithoutExhaustingTheStack)
{
    NifFixture f;
    constexpr int32_t depth = 20000;
    // Block i links block i + 1 as its only child and the last links -1, no child. A builder that
    // called itself for each level would be 20000 calls deep here.
    for (int32_t i = 0; i < depth; ++i)
        f.node("N", {i + 1 < depth ? i + 1 : -1});
    const Scene scene = buildScene(*f.file({0}));
    ASSERT_EQ(scene.nodes.size(), size_t(depth));
    EXPECT_EQ(scene.nodes.back().parent, depth - 2);
    // The number after the marker counts from 0 among the nodes of that name, so 19999 is the last
    // of 20000.
    EXPECT_EQ(scene.findNode("N@#19999"), depth - 1);
}

TEST(SceneBuilding, RootGeometryGetsANodeAndAMeshPlacedByItsRestTransform)
{
    NifFixture f;
    // The shape is the file's root itself, with no NiNode above it, so its own node has parent -1.
    const int32_t shape = f.triangleShape("Alone", triangle);
    const Scene scene = buildScene(*f.file({shape}));
    ASSERT_EQ(scene.nodes.size(), 1u);
    EXPECT_EQ(scene.nodes[0].parent, -1);
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_EQ(scene.meshes[0].indices, (std::vector<uint32_t>{0, 1, 2}));
    // The largest value on each axis taken separately: x = 1 comes from one vertex and y = 1 from
    // another.
    EXPECT_EQ(scene.bounds.max, (Vec3{1, 1, 0}));
    // The fixture sets neither normals nor colours, so these are the values a vertex has without
    // them: the triangle's facing, and opaque white.
    const ModelVertex& v = scene.meshes[0].vertices[1];
    EXPECT_EQ(v.normal, (Vec3{0, 0, 1}));
    EXPECT_EQ(v.colour, (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST(SceneBuilding, BadLinksAreSkippedAndAPartialFileSaysSo)
{
    NifFixture f;
    const int32_t root = f.reserve("NiNode");
    const int32_t material = f.add("NiMaterialProperty", nw::materialProperty(f.w, {}));
    // A shape whose data link names a property, one with a triangle past its vertices, and a good one.
    nw::Geometry g;
    g.name = "WrongData";
    g.data = material;
    const int32_t wrong = f.add("NiTriShape", nw::triShape(f.w, g));
    // Index 7 is past the three vertices, whose indices are 0 to 2.
    const int32_t broken = f.triangleShape("Broken", triangle, {}, -1, {}, {{0, 1, 7}});
    // Next to the real material stand a link past the last block and a negative one; neither may
    // cost the shape its mesh or its material.
    const int32_t good = f.triangleShape("Good", triangle, {material, 999, -5});
    nw::Node n;
    n.name = "Root";
    // A negative link, one past the end, and a block that is no scene object come before the
    // usable children.
    n.children = {-7, 4000, material, wrong, broken, good};
    f.set(root, nw::node(f.w, n));
    nw::Bytes bytes = f.bytes({root});
    const Scene whole = buildScene(*f.file({root}));
    // WrongData and Broken keep their nodes and lose only their meshes, so Good is node 3. The
    // material linked as a child gets no node.
    EXPECT_EQ(nodeNames(whole), (std::vector<std::string>{"Root", "WrongData", "Broken", "Good"}));
    ASSERT_EQ(whole.meshes.size(), 1u);
    EXPECT_EQ(whole.meshes[0].name, "Good");
    // The material hangs on the shape itself, so the node it is found on is Good's own, 3.
    EXPECT_EQ(whole.meshes[0].materialNode, 3);
    EXPECT_TRUE(whole.messages.empty());

    // Cut inside the last block: what was read builds, and the scene says the file was partial.
    bytes.resize(bytes.size() - 30);
    // A cut file does not throw: parseFile returns the blocks it has read together with the error.
    const vrn::nif::File partial = vrn::nif::parseFile(bytes.data(), bytes.size());
    ASSERT_TRUE(partial.error.has_value());
    const Scene cut = buildScene(partial);
    // Exactly one message: the bad links are still passed over in silence.
    ASSERT_EQ(cut.messages.size(), 1u);
    EXPECT_EQ(cut.messages[0], "partial file: " + *partial.error);
}

TEST(SceneBuilding, FindNodeCountsNamesWithTheMarker)
{
    NifFixture f;
    const int32_t root = f.reserve("NiNode");
    std::vector<int32_t> children;
    // The root was reserved first and the three are its children in order, so they become nodes 1,
    // 2 and 3.
    for (int i = 0; i < 3; ++i)
        children.push_back(f.node("N"));
    nw::Node n;
    n.name = "Root";
    n.children = children;
    f.set(root, nw::node(f.w, n));
    const Scene scene = buildScene(*f.file({root}));
    // The count starts at 0, so N@#2 is the third N, node 3. A count past the last match finds
    // nothing, but one that cannot be read, like x or 25 nines, which overflow 64 bits, falls back
    // to the first match. No node is called M, and none has an empty name.
    const struct
    {
        std::string name;
        int32_t node;
    } cases[] = {
        {"N", 1},     {"N@#1", 2}, {"N@#2", 3}, {"N@#x", 1}, {"N@#7", -1}, {"N@#" + std::string(25, '9'), 1},
        {"M@#1", -1}, {"Root", 0}, {"@#", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scene.findNode(c.name), c.node) << c.name;
}

TEST(SceneBuilding, AHiddenRootHidesEverythingAndWorldTransformsCompose)
{
    NifFixture f;
    const int32_t child = f.node("Child", {}, {0, 0, 2});
    // The last argument, flags of 1, marks the node as hidden. The child is block 0 here, yet the
    // scene lists the root first, so the child is node 1.
    const int32_t root = f.node("Root", {child}, {1, 0, 0}, 1);
    const Scene scene = buildScene(*f.file({root}));
    // Only the root carries the flag; visibility passes it down to the child.
    EXPECT_EQ(scene.visibility(scene.hiddenFlags()), (std::vector<uint8_t>{0, 0}));
    // The flags are an argument, so a caller can show nodes that the file hides.
    EXPECT_EQ(scene.visibility({0, 0}), (std::vector<uint8_t>{1, 1}));
    const auto world = scene.worldTransforms(scene.restPose());
    // The parent's (1, 0, 0) plus the child's (0, 0, 2).
    EXPECT_EQ(world[1].translation, (Vec3{1, 0, 2}));
    // Counts nodes hidden by their own flag, so the child hidden through its parent is not
    // included.
    EXPECT_EQ(scene.hiddenCount, 1u);
}

TEST(SceneBuilding, CutTreeTextsDropTheirGeometry)
{
    // The text has to begin with CutTree in exactly this case: 01 may follow, while a missing
    // letter or lower case keeps the mesh.
    for (const auto& [text, kept] : std::vector<std::pair<std::string, bool>>{
             {"CutTree", false}, {"CutTree01", false}, {"CutTre", true}, {"cuttree", true}}) {
        NifFixture f;
        const int32_t root = f.reserve("NiNode");
        const int32_t extra = f.add("NiStringExtraData", nw::stringExtraData(f.w, {-1, "Mark"}, text));
        const int32_t shape = f.triangleShape("Stump", triangle, {}, -1, {extra});
        f.set(root, nw::node(f.w, [&] {
                  nw::Node n;
                  n.children = {shape};
                  return n;
              }()));
        EXPECT_EQ(buildScene(*f.file({root})).meshes.size(), kept ? 1u : 0u) << text;
    }
}

namespace {

// A shape of one vertex per case on a skeleton of five bones, each bone weighting the vertices as given.
Scene skinnedScene(const std::vector<std::vector<std::pair<uint16_t, float>>>& weightsByBone,
                   uint16_t vertices)
{
    NifFixture f;
    const int32_t root = f.reserve("NiNode");
    std::vector<int32_t> bones;
    // Bone b stands at x = b, so a skinned vertex's x is the weighted mean of its bone numbers.
    for (size_t b = 0; b < weightsByBone.size(); ++b)
        bones.push_back(f.node("Bone" + std::to_string(b), {}, {float(b), 0, 0}));
    // The shape links the skin instance and is made first, so the instance is reserved now and
    // filled once its data exists.
    const int32_t skin = f.reserve("NiSkinInstance");
    std::vector<nw::Vec3> positions(vertices, nw::Vec3{0, 0, 1});
    // One triangle without area is enough to get a mesh, and it needs only vertex 0. Leaving the
    // list empty would make triangleShape derive triangles from the vertices.
    std::vector<nw::Tri> triangles = {{0, 0, 0}};
    const int32_t shape = f.triangleShape("Body", positions, {}, skin, {}, triangles);
    nw::SkinData data;
    for (const auto& weights : weightsByBone) {
        nw::SkinData::Bone bone;
        bone.weights = weights;
        bone.vertexCount = uint16_t(weights.size());
        data.bones.push_back(bone);
    }
    nw::SkinInstance instance;
    instance.data = f.add("NiSkinData", nw::skinData(f.w, data));
    // Must stay in the same order as data.bones: entry b of both lists describes the same bone.
    instance.bones = bones;
    f.set(skin, nw::skinInstance(f.w, instance));
    // Bones come before the shape, so they take nodes 1 to 5 when there are five.
    std::vector<int32_t> children = bones;
    children.push_back(shape);
    f.set(root, nw::node(f.w, [&] {
              nw::Node n;
              n.children = children;
              return n;
          }()));
    return buildScene(*f.file({root}));
}

} // namespace

TEST(SceneBuilding, SkinWeightsBecomeFourBytesSummingTo255)
{
    // Vertex 0: halves; 1: thirds; 2: five influences; 3: only a zero weight; 4: no influence.
    const Scene scene = skinnedScene({{{0, 0.5f}, {1, 1 / 3.0f}, {2, 0.1f}, {3, 0}},
                                      {{0, 0.5f}, {1, 1 / 3.0f}, {2, 0.3f}},
                                      {{1, 1 / 3.0f}, {2, 0.2f}},
                                      {{2, 0.05f}},
                                      {{2, 0.25f}}},
                                     5);
    ASSERT_EQ(scene.meshes.size(), 1u);
    const Scene::Mesh& mesh = scene.meshes[0];
    EXPECT_TRUE(mesh.skinned);
    // These are scene nodes; the boneIndices of a vertex are places in this list, so index 4 means
    // node 5.
    EXPECT_EQ(mesh.bones, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    using Bytes = std::array<uint8_t, 4>;
    // Halves give 127.5 each, so one gets 127 and the other 128 to keep the sum at 255. The four
    // kept weights of vertex 2 add up to 0.85 and are scaled by 255 / 0.85 = 300: 0.1 becomes 30
    // and 0.25 becomes 75. Vertices without a usable weight go wholly to the first bone, so the
    // sum holds for them too.
    const struct
    {
        Bytes bones, weights;
    } expected[] = {
        {{0, 1, 0, 0}, {127, 128, 0, 0}},
        {{0, 1, 2, 0}, {85, 85, 85, 0}},
        // 0.1, 0.3, 0.2, 0.05, 0.25: 0.05 is dropped; 0.25 takes the slot where 0.05 was.
        {{0, 1, 2, 4}, {30, 90, 60, 75}},
        {{0, 0, 0, 0}, {255, 0, 0, 0}},
        {{0, 0, 0, 0}, {255, 0, 0, 0}},
    };
    for (size_t v = 0; v < std::size(expected); ++v) {
        EXPECT_EQ(mesh.vertices[v].boneIndices, expected[v].bones) << v;
        EXPECT_EQ(mesh.vertices[v].boneWeights, expected[v].weights) << v;
    }
    // Every vertex sits at (0, 0, 1) of the mesh and every skin transform is the identity, so the rest
    // bounds follow the bones: vertex 2 lands at x = (30·0 + 90·1 + 60·2 + 75·4) / 255 = 2.
    EXPECT_FLOAT_EQ(mesh.bounds.max[0], 510.0f / 255);
}

TEST(SceneBuilding, SkinsThatDoNotMatchLeaveTheMeshRigid)
{
    NifFixture f;
    const int32_t bone = f.node("Bone");
    const int32_t skin = f.reserve("NiSkinInstance");
    const int32_t shape = f.triangleShape("Body", triangle, {}, skin);
    nw::SkinData data;
    // Two bones in the skin data against one in the instance, so weights cannot be matched to
    // nodes.
    data.bones.resize(2);
    nw::SkinInstance instance;
    instance.data = f.add("NiSkinData", nw::skinData(f.w, data));
    instance.bones = {bone};
    f.set(skin, nw::skinInstance(f.w, instance));
    const int32_t root = f.node("Root", {bone, shape});
    const Scene scene = buildScene(*f.file({root}));
    // The mesh is still built; only its skin is left out.
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_FALSE(scene.meshes[0].skinned);
    EXPECT_TRUE(scene.meshes[0].bones.empty());
}

TEST(SceneBuilding, LeaderMaterialsBlendOnlyWhenNamedTransparent)
{
    // The name needs "trans" somewhere in it, with either a capital or a small t; Trns lacks the
    // a.
    for (const auto& [name, blends] : std::vector<std::pair<std::string, bool>>{
             {"Hair", false}, {"HairTrans", true}, {"trans", true}, {"Trns", false}}) {
        NifFixture f;
        const int32_t alpha = f.add("NiAlphaProperty", nw::alphaProperty(f.w, {}, 0x12ED, 100));
        const int32_t zbuffer = f.add("NiZBufferProperty", nw::zBufferProperty(f.w, {}, 0, 3));
        // Put together here because triangleShape has no parameter for a shader.
        const int32_t shape = f.reserve("NiTriShape");
        nw::TriShapeData data;
        data.vertexCount = 3;
        data.vertices = triangle;
        data.triangleCount = 1;
        data.triangles = {{0, 1, 2}};
        nw::Geometry g;
        g.name = name;
        g.properties = {alpha, zbuffer};
        // The shader's name is what makes this a leader material.
        g.shader = {{"TLeaderheadShader", 0}};
        g.data = f.add("NiTriShapeData", nw::triShapeData(f.w, data));
        f.set(shape, nw::triShape(f.w, g));
        const Scene scene = buildScene(*f.file({shape}));
        ASSERT_EQ(scene.meshes.size(), 1u) << name;
        const Material& m = scene.meshes[0].material;
        EXPECT_EQ(m.blend, blends) << name;
        // The alpha test follows the name just as blending does, although the property is the same
        // in all four cases.
        EXPECT_EQ(m.alphaTest, blends) << name;
        // The blend factors are read from the flags even where blending stays off: (0x12ED >> 1) &
        // 15 = 6 and (0x12ED >> 5) & 15 = 7.
        EXPECT_EQ(m.srcBlend, 6) << name;
        EXPECT_EQ(m.dstBlend, 7) << name;
        EXPECT_EQ(m.alphaRef, 100) << name;
        EXPECT_TRUE(m.depthTest && m.depthWrite) << name;
    }
}

namespace {

// A particle system of the given capacity with one box emitter, and an emitter controller of start 1 and
// stop 3 whose birth rate is 12.
Scene particleScene(uint16_t capacity, bool emitterActive)
{
    NifFixture f;
    const int32_t root = f.reserve("NiNode");
    const int32_t system = f.reserve("NiParticleSystem");
    const int32_t emitterNode = f.node("EmitterNode");
    nw::PSysData data;
    // The capacity travels as the vertex count of the particle data.
    data.vertexCount = capacity;
    const int32_t dataBlock = f.add("NiPSysData", nw::psysData(f.w, data));
    nw::Emitter e;
    e.name = "Box";
    e.target = system;
    e.active = emitterActive;
    e.speed = 5;
    e.lifeSpan = 2;
    const int32_t emitter = f.add("NiPSysBoxEmitter", nw::psysBoxEmitter(f.w, e, emitterNode, {1, 2, 3}));
    const int32_t rate = f.add("NiFloatInterpolator", nw::floatInterpolator(f.w, 12, -1));
    nw::PSysController c;
    c.start = 1;
    c.stop = 3;
    c.flags = 4; // clamp
    c.interpolator = rate;
    c.target = system;
    // Reserved first because its body links to itself. A walk along the next links has to notice
    // the repeat, or it would not end.
    const int32_t controller = f.reserve("NiPSysEmitterCtlr");
    c.next = controller; // a ring of one
    f.set(controller, nw::psysEmitterController(f.w, c, -1));
    nw::Geometry g;
    g.name = "Sparks";
    g.data = dataBlock;
    g.controller = controller;
    f.set(system, nw::particleSystem(f.w, g, false, {emitter}));
    f.set(root, nw::node(f.w, [&] {
              nw::Node n;
              // This order makes the system node 1 and the emitter node 2, the number expected for
              // emitterNode.
              n.children = {system, emitterNode};
              return n;
          }()));
    return buildScene(*f.file({root}));
}

} // namespace

TEST(SceneBuilding, ParticleSystemsReadTheirEmitterAndCapacity)
{
    const Scene scene = particleScene(100, true);
    EXPECT_EQ(scene.particleSystemCount, 1u);
    ASSERT_EQ(scene.particleSystems.size(), 1u);
    const Scene::ParticleSystem& p = scene.particleSystems[0];
    EXPECT_EQ(p.name, "Sparks");
    EXPECT_FALSE(p.worldSpace);
    EXPECT_EQ(p.maxParticles, 100u);
    EXPECT_EQ(p.emitterType, Scene::BoxEmitter);
    EXPECT_EQ(p.emitterSize, (Vec3{1, 2, 3}));
    EXPECT_EQ(p.emitterNode, 2);
    EXPECT_EQ(p.speed, 5);
    EXPECT_EQ(p.lifeSpan, 2);
    // The rate comes from the controller's interpolator and the times from the controller, while
    // speed and life span come from the emitter.
    EXPECT_EQ(p.birthRate, 12);
    EXPECT_EQ(p.startTime, 1);
    EXPECT_EQ(p.stopTime, 3);
    // The controller's flags say clamp, so the system does not start over after its stop time.
    EXPECT_FALSE(p.loops);

    // The capacity is held between 1 and 2000: 0 is raised, 5000 is cut, and the 100 above passes
    // unchanged.
    EXPECT_EQ(particleScene(0, true).particleSystems[0].maxParticles, 1u);
    EXPECT_EQ(particleScene(5000, true).particleSystems[0].maxParticles, 2000u);
    // An inactive emitter is no emitter, so the controllers are not read either.
    const Scene::ParticleSystem idle = particleScene(10, false).particleSystems[0];
    EXPECT_EQ(idle.emitterType, Scene::NoEmitter);
    EXPECT_EQ(idle.birthRate, 0);
    EXPECT_EQ(idle.stopTime, 0);
}
