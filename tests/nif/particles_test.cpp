#include "block_body.hpp"
#include "effect_blocks.hpp"
#include "nif/block_table.hpp"
#include "nif/old_particles.hpp"
#include "nif/particles.hpp"

using namespace vrn::nif;

namespace {

constexpr uint64_t timeControllerBytes = 26;

nw::Emitter emitter()
{
    nw::Emitter e;
    e.name = "Emitter";
    e.order = 3;
    e.target = 1;
    e.speed = 10;
    e.speedVariation = 1;
    e.declination = 0.5f;
    e.planarAngleVariation = 6.25f;
    e.colour = {1, 0.5f, 0.25f, 1};
    e.radius = 2;
    e.radiusVariation = 0.75f;
    e.lifeSpan = 3;
    e.lifeSpanVariation = 0.5f;
    return e;
}

nw::PSysController controllerStart()
{
    nw::PSysController c;
    c.next = 8;
    c.frequency = 2;
    c.start = 0.5f;
    c.stop = 5;
    c.target = 3;
    c.interpolator = 12;
    c.modifierName = "Emitter";
    return c;
}

} // namespace

TEST(NifParticles, SystemsAndDataReadTheFieldsOfTheirVersion)
{
    nw::Geometry g;
    g.name = "Fire";
    g.data = 1;
    for (uint32_t v : {nw::ver(4, 2, 2, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto s =
            readBody<NiParticleSystem>(readNiParticleSystem, v, nw::particleSystem(w, g, false, {2, 3}));
        EXPECT_TRUE(s.consumed());
        EXPECT_EQ(s.block->data, 1);
        // Before 10.1.0.0 the system is in world space and has no modifier list.
        EXPECT_EQ(s.block->worldSpace, v < nw::ver(10, 1, 0, 0));
        EXPECT_EQ(s.block->modifiers.size(), v < nw::ver(10, 1, 0, 0) ? 0u : 2u);
    }

    nw::PSysData d;
    d.vertexCount = 3;
    d.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    d.radii = {1, 2, 3};
    d.activeCount = 2;
    d.sizes = {4, 5, 6};
    d.rotations = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    d.rotationAngles = {7, 8, 9};
    d.rotationAxes = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    d.rotationSpeeds = {0.1f, 0.2f, 0.3f};
    const struct
    {
        uint32_t version;
        bool radii, angles, speeds;
    } cases[] = {
        {nw::ver(10, 0, 1, 0), false, false, false}, {nw::ver(10, 4, 0, 1), true, false, false},
        {nw::ver(10, 4, 0, 2), true, false, false},  {nw::ver(20, 0, 0, 2), true, false, true},
        {nw::usualVersion, true, true, true},
    };
    for (const auto& c : cases) {
        nw::NifWriter w(c.version);
        for (const char* name : {"NiPSysData", "NiMeshPSysData"}) {
            const auto bytes =
                std::string(name) == "NiPSysData" ? nw::psysData(w, d) : nw::meshPSysData(w, d, {1, 2});
            const auto p = readBody<NiPSysData>(blockReaders().at(name), c.version, bytes);
            EXPECT_TRUE(p.consumed()) << name << std::hex << c.version;
            EXPECT_EQ(p.block->vertexCount, 3);
            EXPECT_EQ(p.block->activeCount, 2);
            EXPECT_EQ(p.block->radii.size(), c.radii ? 3u : 0u);
            EXPECT_EQ(p.block->sizes, (std::vector<float>{4, 5, 6}));
            ASSERT_EQ(p.block->rotations.size(), 3u);
            EXPECT_EQ(p.block->rotations[2].y, 1);
            EXPECT_EQ(p.block->rotationAngles.size(), c.angles ? 3u : 0u);
            EXPECT_EQ(p.block->rotationAxes.size(), c.angles ? 3u : 0u);
            EXPECT_EQ(p.block->rotationSpeeds.size(), c.speeds ? 3u : 0u);
        }
    }
    // Particle records: 40 bytes each up to 10.4.0.1, 28 from 10.4.0.2.
    nw::PSysData plain;
    plain.vertexCount = 10;
    EXPECT_EQ(nw::psysData(nw::NifWriter(nw::ver(10, 4, 0, 1)), plain).size(),
              nw::psysData(nw::NifWriter(nw::ver(10, 4, 0, 2)), plain).size() + 10 * 12);

    nw::PSysData lie;
    lie.vertexCount = 1000;
    lie.particleRecords = 0;
    const uint32_t v = nw::usualVersion;
    const auto bytes = nw::psysData(nw::NifWriter(v), lie);
    expectBodyFailure(readNiPSysData, v, bytes, "array length exceeds remaining data", bytes.size() - 5);
}

TEST(NifParticles, ModifiersReadTheirOrderTargetAndLinks)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    nw::Modifier m{"Mod", 4, 1, true};
    const struct
    {
        const char* name;
        nw::Bytes body;
        std::vector<float> numbers;
        std::vector<Link> links;
    } cases[] = {
        {"NiPSysPositionModifier", nw::psysPositionModifier(w, m), {4, 1}, {1}},
        {"NiPSysAgeDeathModifier", nw::psysAgeDeathModifier(w, m, true, 9), {4, 1, 1}, {1, 9}},
        {"NiPSysBoundUpdateModifier", nw::psysBoundUpdateModifier(w, m, 7), {4, 1, 7}, {1}},
        {"NiPSysSpawnModifier",
         nw::psysSpawnModifier(w, m, {2, 0.5f, 1, 3, 0.1f, 0.2f, 4, 0.3f}),
         {4, 1, 2, 0.5f, 1, 3, 0.1f, 0.2f, 4, 0.3f},
         {1}},
        {"NiPSysGrowFadeModifier",
         nw::psysGrowFadeModifier(w, m, 0.5f, 2, 0.75f, 3),
         {4, 1, 0.5f, 2, 0.75f, 3},
         {1}},
        {"NiPSysColorModifier", nw::psysColorModifier(w, m, 6), {4, 1}, {1, 6}},
        {"NiPSysColliderManager", nw::psysColorModifier(w, m, 7), {4, 1}, {1, 7}},
        {"NiPSysGravityModifier",
         nw::psysGravityModifier(w, m, {5, {0, 0, -1}, 0.5f, 9.8f, 1, 0.25f, 2}),
         {4, 1, 0, 0, -1, 0.5f, 9.8f, 1, 0.25f, 2},
         {1, 5}},
        {"NiPSysDragModifier",
         nw::psysDragModifier(w, m, 6, {1, 0, 0}, 0.5f, 10, 20),
         {4, 1, 1, 0, 0, 0.5f, 10, 20},
         {1, 6}},
        {"NiPSysMeshUpdateModifier", nw::psysMeshUpdateModifier(w, m, {7, 8}), {4, 1}, {1, 7, 8}},
        {"NiPSysRotationModifier",
         nw::psysRotationModifier(w, m, {1, 2, 3, 4, true, false, {0, 1, 0}}),
         {4, 1, 1, 2, 3, 4, 1, 0, 0, 1, 0},
         {1}},
        {"NiPSysPlanarCollider",
         nw::psysPlanarCollider(w, {0.5f, true, false, {1, 2, 3, 4}, 5, 6, {1, 0, 0}, {0, 0, 1}}),
         {0.5f, 1, 0, 5, 6, 1, 0, 0, 0, 0, 1},
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const auto o = readBody<NiPSysObject>(blockReaders().at(c.name), v, c.body);
        EXPECT_TRUE(o.consumed()) << c.name;
        EXPECT_EQ(o.block->numbers, c.numbers) << c.name;
        EXPECT_EQ(o.block->links, c.links) << c.name;
        EXPECT_EQ(o.block->name, std::string(c.name) == "NiPSysPlanarCollider" ? "" : "Mod");
    }
    // Before 20.0.0.2 the rotation modifier pads the values it lacks with zeros.
    const uint32_t old = nw::ver(10, 1, 0, 0);
    const auto r = readBody<NiPSysObject>(
        readNiPSysRotationModifier, old,
        nw::psysRotationModifier(nw::NifWriter(old), m, {1, 2, 3, 4, true, true, {0, 1, 0}}));
    EXPECT_TRUE(r.consumed());
    EXPECT_EQ(r.block->numbers, (std::vector<float>{4, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0}));
}

TEST(NifParticles, EmittersKeepTheirPositions)
{
    const auto e = emitter();
    for (uint32_t v : {nw::ver(4, 2, 2, 0), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto box =
            readBody<NiPSysObject>(readNiPSysBoxEmitter, v, nw::psysBoxEmitter(w, e, 9, {1, 2, 3}));
        EXPECT_TRUE(box.consumed()) << std::hex << v;
        const auto& n = box.block->numbers;
        ASSERT_EQ(n.size(), 19u);
        EXPECT_EQ(n[0], 3);
        EXPECT_EQ(n[1], 1);
        EXPECT_EQ(n[2], 10);
        EXPECT_EQ(n[7], 6.25f);
        EXPECT_EQ(n[9], 0.5f);
        EXPECT_EQ(n[12], 2);
        EXPECT_EQ(n[13], v >= nw::ver(10, 4, 0, 1) ? 0.75f : 0.0f);
        EXPECT_EQ(n[14], 3);
        EXPECT_EQ(n[15], 0.5f);
        EXPECT_EQ(n[18], 3);
        const std::vector<Link> links =
            v >= nw::ver(10, 1, 0, 0) ? std::vector<Link>{1, 9} : std::vector<Link>{1};
        EXPECT_EQ(box.block->links, links);

        const auto sphere =
            readBody<NiPSysObject>(readNiPSysSphereEmitter, v, nw::psysSphereEmitter(w, e, 9, 4));
        EXPECT_TRUE(sphere.consumed());
        EXPECT_EQ(sphere.block->numbers.size(), 17u);
        EXPECT_EQ(sphere.block->numbers[16], 4);
        const auto cylinder =
            readBody<NiPSysObject>(readNiPSysCylinderEmitter, v, nw::psysCylinderEmitter(w, e, 9, 4, 5));
        EXPECT_EQ(cylinder.block->numbers[17], 5);
        const auto mesh = readBody<NiPSysObject>(readNiPSysMeshEmitter, v,
                                                 nw::psysMeshEmitter(w, e, {5, 6}, 1, 2, {0, 0, 1}));
        EXPECT_TRUE(mesh.consumed());
        EXPECT_EQ(mesh.block->links, (std::vector<Link>{1, 5, 6}));
        EXPECT_EQ(mesh.block->numbers.size(), 21u);
        EXPECT_EQ(mesh.block->numbers[17], 2);
    }
}

TEST(NifParticles, ControllersReadTheLinksOfTheirVersion)
{
    const auto c = controllerStart();
    const struct
    {
        uint32_t version;
        std::vector<Link> emitterLinks, modifierLinks;
    } cases[] = {
        {nw::ver(10, 1, 0, 0), {-1, 20}, {-1, 20}},
        {nw::ver(10, 1, 0, 106), {12, 20}, {12}},
        {nw::usualVersion, {12, 20}, {12}},
    };
    for (const auto& k : cases) {
        nw::NifWriter w(k.version);
        const auto e =
            readBody<NiPSysObject>(readNiPSysEmitterCtlr, k.version, nw::psysEmitterController(w, c, 20));
        EXPECT_TRUE(e.consumed()) << std::hex << k.version;
        EXPECT_EQ(e.block->links, k.emitterLinks);
        EXPECT_TRUE(e.block->numbers.empty());
        EXPECT_EQ(e.block->name, "Emitter");
        EXPECT_EQ(e.block->nextController, 8);
        EXPECT_EQ(e.block->frequency, 2);
        EXPECT_EQ(e.block->stopTime, 5);
        const auto m =
            readBody<NiPSysObject>(readNiPSysModifierCtlr, k.version, nw::psysModifierController(w, c, 20));
        EXPECT_TRUE(m.consumed());
        EXPECT_EQ(m.block->links, k.modifierLinks);
    }
    // The transition versions have a byte before the interpolator link.
    EXPECT_EQ(nw::psysEmitterController(nw::NifWriter(nw::ver(10, 1, 0, 106)), c, 1).size(),
              nw::psysEmitterController(nw::NifWriter(nw::ver(10, 1, 0, 109)), c, 1).size() + 1);

    nw::NifWriter w(nw::usualVersion);
    const auto reset = single<NiPSysObject>(w, "NiPSysResetOnLoopCtlr", nw::psysUpdateController(w, c));
    ASSERT_NE(reset.block, nullptr);
    EXPECT_EQ(reset.block->name, "");
    EXPECT_TRUE(reset.block->links.empty());
    EXPECT_EQ(reset.block->frequency, 2);
    EXPECT_EQ(reset.block->startTime, 0.5f);
    EXPECT_EQ(reset.block->stopTime, 5);
}

TEST(NifParticles, EmitterControllerDataReadsItsKeysAndFailsOnShortLists)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    const auto d = readBody<NiPSysObject>(
        readNiPSysEmitterCtlrData, v,
        nw::psysEmitterControllerData(w, 2, {{0, 5, 1, 2}, {1, 6, 3, 4}}, {{0, 1}, {0.5f, 0}, {1, 7}}));
    EXPECT_TRUE(d.consumed());
    EXPECT_EQ(d.block->numbers, (std::vector<float>{2, 0, 5, 1, 6, 3, 0, 1, 0.5f, 0, 1, 1}));
    EXPECT_TRUE(d.block->links.empty());
    expectBodyFailure(readNiPSysEmitterCtlrData, v, nw::psysEmitterControllerData(w, 1, {}, {{0, 1}}, 9),
                      "array length exceeds remaining data", 8);
    expectBodyFailure(readNiPSysEmitterCtlrData, v, nw::psysEmitterControllerData(w, 7, {{0, 1}}, {}),
                      "invalid key type 7", 8);
}

TEST(NifOldParticles, OldParticleDataAndControllersReadTheFieldsOfTheirVersion)
{
    nw::NifWriter w4(nw::ver(4, 2, 2, 0));
    const auto g = single<NiOldParticles>(w4, "NiAutoNormalParticles", nw::triShape(w4, {}));
    ASSERT_NE(g.block, nullptr);

    nw::OldParticlesData d;
    d.vertexCount = 4;
    d.vertices.assign(4, {1, 2, 3});
    d.radii = d.sizes = d.rotations = d.angles = d.axes = d.oldRotations = true;
    for (uint32_t v : {nw::ver(4, 0, 0, 2), nw::ver(4, 2, 2, 0), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 0),
                       nw::usualVersion}) {
        nw::NifWriter w(v);
        for (bool rotating : {false, true}) {
            const auto p =
                readBody<NiOldParticlesData>(rotating ? readNiRotatingParticlesData : readNiParticlesData, v,
                                             nw::oldParticlesData(w, d, rotating));
            EXPECT_TRUE(p.consumed()) << std::hex << v << " " << rotating;
            EXPECT_EQ(p.block->vertices.size(), 4u);
        }
    }
    // Rotating data reads the old rotation flag up to 4.2.2.0 and the newer one from 10.0.1.0.
    nw::OldParticlesData none;
    EXPECT_EQ(nw::oldParticlesData(w4, none, true).size(), nw::oldParticlesData(w4, none, false).size() + 1);
    nw::NifWriter w10(nw::ver(10, 0, 1, 0));
    EXPECT_EQ(nw::oldParticlesData(w10, none, true).size(), nw::oldParticlesData(w10, none, false).size());

    nw::TimeController t;
    t.stop = 4;
    const uint32_t v = nw::ver(4, 2, 2, 0);
    const auto c = readBody<NiParticleSystemController>(readNiParticleSystemController, v,
                                                        nw::particleSystemController(w4, t, 3, 6));
    EXPECT_TRUE(c.consumed());
    EXPECT_EQ(c.bytes.size(), timeControllerBytes + 115 + 120 + 13);
    EXPECT_EQ(c.block->particleModifier, 6);
    EXPECT_EQ(c.block->stopTime, 4);
    expectBodyFailure(readNiParticleSystemController, v, nw::particleSystemController(w4, t, 0, 6, 500),
                      "array length exceeds remaining data", timeControllerBytes + 115);
}

TEST(NifOldParticles, ControllerBefore4002StopsTheFile)
{
    nw::NifWriter w(nw::ver(4, 0, 0, 0));
    w.add("NiNode", nw::node(w, {}));
    w.add("NiParticleSystemController", nw::particleSystemController(w, {}, 0, -1));
    const auto bytes = w.file();
    const File file = parseFile(bytes.data(), bytes.size());
    EXPECT_EQ(file.blocks.size(), 1u);
    EXPECT_EQ(file.errorBlock, 1u);
    EXPECT_EQ(*file.error,
              fmt::format("particle system controller before 4.0.0.2 not supported at offset 0x{:X}",
                          w.bodyStart[1] + timeControllerBytes));
}

TEST(NifOldParticles, OldModifiersTakeTheBytesOfTheirKindAndVersion)
{
    const struct
    {
        nw::OldModifier kind;
        uint32_t version;
        uint64_t size;
    } cases[] = {
        {nw::OldModifier::GrowFade, nw::ver(4, 0, 0, 2), 8 + 8},
        {nw::OldModifier::Colour, nw::ver(4, 0, 0, 2), 8 + 4},
        {nw::OldModifier::Rotation, nw::ver(4, 0, 0, 2), 8 + 17},
        {nw::OldModifier::Gravity, nw::ver(4, 0, 0, 0), 4 + 32},
        {nw::OldModifier::Gravity, nw::ver(4, 0, 0, 2), 8 + 4 + 32},
        {nw::OldModifier::Bomb, nw::ver(4, 1, 0, 11), 8 + 44},
        {nw::OldModifier::Bomb, nw::ver(4, 1, 0, 12), 8 + 48},
        {nw::OldModifier::SphericalCollider, nw::ver(4, 2, 0, 1), 8 + 4 + 16},
        {nw::OldModifier::SphericalCollider, nw::ver(4, 2, 0, 2), 8 + 6 + 16},
        {nw::OldModifier::PlanarCollider, nw::ver(4, 2, 0, 2), 8 + 6 + 60},
    };
    for (const auto& c : cases) {
        nw::NifWriter w(c.version);
        const auto m = readBody<NiParticleModifier>(blockReaders().at(nw::typeName(c.kind)), c.version,
                                                    nw::particleModifier(w, c.kind, 5));
        EXPECT_TRUE(m.consumed()) << nw::typeName(c.kind) << std::hex << c.version;
        EXPECT_EQ(m.bytes.size(), c.size) << nw::typeName(c.kind) << std::hex << c.version;
        EXPECT_EQ(m.block->nextModifier, 5);
    }
}
