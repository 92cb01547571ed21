/*
 * Takes particle blocks through a round trip: the writer makes a body for a version, the reader
 * parses it, and the test compares fields and checks that the reader stopped at the body's end.
 * Tables of versions stand around the layout changes, and fields a version lacks must keep their
 * defaults. The newer data, modifiers, emitters and controllers come first, then the older
 * particle blocks, which are checked largely by length. Bodies with false counts must fail at an
 * offset worked out from the sizes of the fields before it.
 */
#include "block_body.hpp"
#include "effect_blocks.hpp"
#include "nif/block_table.hpp"
#include "nif/old_particles.hpp"
#include "nif/particles.hpp"

#include <functional>

using namespace vrn::nif;

namespace {

// The older particle controller begins with this record too. Offsets inside its body are written
// as this length plus the bytes of its own fields.
constexpr uint64_t timeControllerBytes = 26;

// Shared by the four emitter shapes. Neighbouring fields set here hold different values, so one
// read in place of the next shows, and the fractions are exact in binary, so they can be compared
// for equality.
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

// The modifier is given by name, the other blocks by link number. The numbers have no blocks
// behind them, as the tests only compare what was read.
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
    // Differs from the three vertices, so lists of three entries show that they are sized by the
    // vertex count and not by the active count.
    d.activeCount = 2;
    d.sizes = {4, 5, 6};
    d.rotations = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    d.rotationAngles = {7, 8, 9};
    d.rotationAxes = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    d.rotationSpeeds = {0.1f, 0.2f, 0.3f};
    // The flags tell which lists a version stores; angles also stands for the rotation axes. Sizes
    // and rotations are expected in all five rows and so need no flag.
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
            // The mesh variant carries extra data of its own. It is not compared, but consumed()
            // fails if the reader leaves it unread.
            const auto bytes =
                std::string(name) == "NiPSysData" ? nw::psysData(w, d) : nw::meshPSysData(w, d, {1, 2});
            const auto p = readBody<NiPSysData>(blockReaders().at(name), c.version, bytes);
            EXPECT_TRUE(p.consumed()) << name << std::hex << c.version;
            EXPECT_EQ(p.block->vertexCount, 3);
            EXPECT_EQ(p.block->activeCount, 2);
            EXPECT_EQ(p.block->radii.size(), c.radii ? 3u : 0u);
            EXPECT_EQ(p.block->sizes, (std::vector<float>{4, 5, 6}));
            ASSERT_EQ(p.block->rotations.size(), 3u);
            // The third rotation was written as {0, 0, 1, 0}. With w first, the 1 is y.
            EXPECT_EQ(p.block->rotations[2].y, 1);
            EXPECT_EQ(p.block->rotationAngles.size(), c.angles ? 3u : 0u);
            EXPECT_EQ(p.block->rotationAxes.size(), c.angles ? 3u : 0u);
            EXPECT_EQ(p.block->rotationSpeeds.size(), c.speeds ? 3u : 0u);
        }
    }
    // Particle records: 40 bytes each up to 10.4.0.1, 28 from 10.4.0.2.
    nw::PSysData plain;
    plain.vertexCount = 10;
    // Ten particles at 12 bytes less per record make 120 bytes. The other fields take the same
    // room in both versions.
    EXPECT_EQ(nw::psysData(nw::NifWriter(nw::ver(10, 4, 0, 1)), plain).size(),
              nw::psysData(nw::NifWriter(nw::ver(10, 4, 0, 2)), plain).size() + 10 * 12);

    nw::PSysData lie;
    lie.vertexCount = 1000;
    // 1,000 particles are claimed and no records written. The fields behind the records take 5
    // bytes, so size minus 5 is where the records should begin and where the reader must refuse
    // them.
    lie.particleRecords = 0;
    const uint32_t v = nw::usualVersion;
    const auto bytes = nw::psysData(nw::NifWriter(v), lie);
    expectBodyFailure(readNiPSysData, v, bytes, "array length exceeds remaining data", bytes.size() - 5);
}

// A check of one block's own fields, run once the block is known to be a T.
template <class T, class Check> std::function<void(const NiObject&)> fieldsOf(Check check)
{
    // The check is copied into the returned function, which takes the base type, so checks for
    // different block types fit into one table. A failed ASSERT leaves only this function, and the
    // test goes on with the next block.
    return [check](const NiObject& object) {
        const auto* block = dynamic_cast<const T*>(&object);
        ASSERT_NE(block, nullptr);
        check(*block);
    };
}

TEST(NifParticles, ModifiersReadTheirCommonFieldsAndTheirOwn)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    const nw::Modifier m{"Mod", 4, 1, true};
    // Differs from m in all four fields. It is the one case where active must be read as false.
    const nw::Modifier off{"Off", 2, 3, false};
    // The name alone picks the reader, and the body comes from the writer named in the row. The
    // first row's check is empty, as only the common fields are compared there. The collider
    // manager is written with the colour modifier's writer because both bodies are the common
    // fields followed by one link.
    const struct
    {
        const char* name;
        nw::Modifier common;
        nw::Bytes body;
        std::function<void(const NiObject&)> check;
    } cases[] = {
        {"NiPSysPositionModifier", off, nw::psysPositionModifier(w, off),
         fieldsOf<NiPSysModifier>([](auto&) {})},
        {"NiPSysAgeDeathModifier", m, nw::psysAgeDeathModifier(w, m, true, 9),
         fieldsOf<NiPSysAgeDeathModifier>([](auto& a) {
             EXPECT_TRUE(a.spawnOnDeath);
             EXPECT_EQ(a.spawnModifier, 9);
         })},
        {"NiPSysBoundUpdateModifier", m, nw::psysBoundUpdateModifier(w, m, 7),
         fieldsOf<NiPSysBoundUpdateModifier>([](auto& b) { EXPECT_EQ(b.updateSkip, 7); })},
        {"NiPSysSpawnModifier", m, nw::psysSpawnModifier(w, m, {2, 0.5f, 1, 3, 0.1f, 0.2f, 4, 0.3f}),
         fieldsOf<NiPSysSpawnModifier>([](auto& s) {
             EXPECT_EQ(s.generations, 2);
             EXPECT_EQ(s.percentage, 0.5f);
             EXPECT_EQ(s.minCount, 1);
             EXPECT_EQ(s.maxCount, 3);
             EXPECT_EQ(s.speedVariation, 0.1f);
             EXPECT_EQ(s.directionVariation, 0.2f);
             EXPECT_EQ(s.lifeSpan, 4);
             EXPECT_EQ(s.lifeSpanVariation, 0.3f);
         })},
        {"NiPSysGrowFadeModifier", m, nw::psysGrowFadeModifier(w, m, 0.5f, 2, 0.75f, 3),
         fieldsOf<NiPSysGrowFadeModifier>([](auto& g) {
             EXPECT_EQ(g.growTime, 0.5f);
             EXPECT_EQ(g.growGeneration, 2);
             EXPECT_EQ(g.fadeTime, 0.75f);
             EXPECT_EQ(g.fadeGeneration, 3);
         })},
        {"NiPSysColorModifier", m, nw::psysColorModifier(w, m, 6),
         fieldsOf<NiPSysColorModifier>([](auto& c) { EXPECT_EQ(c.colorData, 6); })},
        {"NiPSysColliderManager", m, nw::psysColorModifier(w, m, 7),
         fieldsOf<NiPSysColliderManager>([](auto& c) { EXPECT_EQ(c.collider, 7); })},
        {"NiPSysGravityModifier", m, nw::psysGravityModifier(w, m, {5, {0, 0, -1}, 0.5f, 9.8f, 1, 0.25f, 2}),
         fieldsOf<NiPSysGravityModifier>([](auto& g) {
             EXPECT_EQ(g.gravityObject, 5);
             EXPECT_EQ(g.axis.z, -1);
             EXPECT_EQ(g.decay, 0.5f);
             EXPECT_EQ(g.strength, 9.8f);
             EXPECT_EQ(g.forceType, 1u);
             EXPECT_EQ(g.turbulence, 0.25f);
             EXPECT_EQ(g.turbulenceScale, 2);
         })},
        {"NiPSysDragModifier", m, nw::psysDragModifier(w, m, 6, {1, 0, 0}, 0.5f, 10, 20),
         fieldsOf<NiPSysDragModifier>([](auto& d) {
             EXPECT_EQ(d.dragObject, 6);
             EXPECT_EQ(d.axis.x, 1);
             EXPECT_EQ(d.percentage, 0.5f);
             EXPECT_EQ(d.range, 10);
             EXPECT_EQ(d.rangeFalloff, 20);
         })},
        {"NiPSysMeshUpdateModifier", m, nw::psysMeshUpdateModifier(w, m, {7, 8}),
         fieldsOf<NiPSysMeshUpdateModifier>([](auto& u) {
             EXPECT_EQ(u.meshes, (std::vector<Link>{7, 8}));
         })},
        {"NiPSysRotationModifier", m, nw::psysRotationModifier(w, m, {1, 2, 3, 4, true, false, {0, 1, 0}}),
         fieldsOf<NiPSysRotationModifier>([](auto& r) {
             EXPECT_EQ(r.speed, 1);
             EXPECT_EQ(r.speedVariation, 2);
             EXPECT_EQ(r.angle, 3);
             EXPECT_EQ(r.angleVariation, 4);
             EXPECT_TRUE(r.randomSign);
             EXPECT_FALSE(r.randomAxis);
             EXPECT_EQ(r.axis.y, 1);
         })},
    };
    for (const auto& c : cases) {
        // Adds the block's name to failures, also to those raised inside the stored checks, where
        // the name is not known.
        SCOPED_TRACE(c.name);
        // Reading as the base modifier lets one loop serve all rows; the row's own check casts
        // down to the real type. at() throws for a name without a reader, which fails the test.
        const auto o = readBody<NiPSysModifier>(blockReaders().at(c.name), v, c.body);
        EXPECT_TRUE(o.consumed());
        // Stops here on a block of the wrong type, since the lines below dereference the pointer.
        ASSERT_NE(o.block, nullptr);
        EXPECT_EQ(o.block->name, c.common.name);
        EXPECT_EQ(o.block->order, c.common.order);
        EXPECT_EQ(o.block->target, c.common.target);
        EXPECT_EQ(o.block->active, c.common.active);
        c.check(*o.block);
    }

    // Before 20.0.0.2 the rotation modifier has no variations, angle or random sign: they stay zero.
    const uint32_t old = nw::ver(10, 1, 0, 0);
    // The writer is handed nonzero values for the missing fields too, so a zero in the result
    // means the body does not hold them. Both random flags go in as true, and only randomAxis
    // comes back true.
    const auto r = readBody<NiPSysRotationModifier>(
        readNiPSysRotationModifier, old,
        nw::psysRotationModifier(nw::NifWriter(old), m, {1, 2, 3, 4, true, true, {0, 1, 0}}));
    EXPECT_TRUE(r.consumed());
    EXPECT_EQ(r.block->speed, 1);
    EXPECT_EQ(r.block->speedVariation, 0);
    EXPECT_EQ(r.block->angle, 0);
    EXPECT_EQ(r.block->angleVariation, 0);
    EXPECT_FALSE(r.block->randomSign);
    EXPECT_TRUE(r.block->randomAxis);
    EXPECT_EQ(r.block->axis.y, 1);

    // The collider is read outside the table because the loop there compares the name, order and
    // target of a modifier. Links 1 to 4 stand for the spawn modifier, the parent, the next
    // collider and the collider object, so a changed order shows.
    const auto p = readBody<NiPSysPlanarCollider>(
        readNiPSysPlanarCollider, v,
        nw::psysPlanarCollider(w, {0.5f, true, false, {1, 2, 3, 4}, 5, 6, {1, 0, 0}, {0, 0, 1}}));
    EXPECT_TRUE(p.consumed());
    EXPECT_EQ(p.block->bounce, 0.5f);
    EXPECT_TRUE(p.block->spawnOnCollide);
    EXPECT_FALSE(p.block->dieOnCollide);
    EXPECT_EQ(p.block->spawnModifier, 1);
    EXPECT_EQ(p.block->parent, 2);
    EXPECT_EQ(p.block->nextCollider, 3);
    EXPECT_EQ(p.block->colliderObject, 4);
    EXPECT_EQ(p.block->width, 5);
    EXPECT_EQ(p.block->height, 6);
    EXPECT_EQ(p.block->xAxis.x, 1);
    EXPECT_EQ(p.block->yAxis.z, 1);
}

TEST(NifParticles, EmittersReadTheFieldsOfTheirVersionAndShape)
{
    const auto e = emitter();
    for (uint32_t v : {nw::ver(4, 2, 2, 0), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        SCOPED_TRACE(testing::Message() << std::hex << v);
        nw::NifWriter w(v);
        const auto box =
            readBody<NiPSysBoxEmitter>(readNiPSysBoxEmitter, v, nw::psysBoxEmitter(w, e, 9, {1, 2, 3}));
        EXPECT_TRUE(box.consumed());
        // A reference into the block that box owns, so box has to stay alive for the checks below.
        const NiPSysBoxEmitter& b = *box.block;
        EXPECT_EQ(b.name, "Emitter");
        EXPECT_EQ(b.order, 3u);
        EXPECT_EQ(b.target, 1);
        EXPECT_TRUE(b.active);
        EXPECT_EQ(b.speed, 10);
        EXPECT_EQ(b.speedVariation, 1);
        EXPECT_EQ(b.declination, 0.5f);
        EXPECT_EQ(b.planarAngleVariation, 6.25f);
        EXPECT_EQ(b.initialColour.g, 0.5f);
        EXPECT_EQ(b.initialColour.b, 0.25f);
        EXPECT_EQ(b.initialRadius, 2);
        // The radius variation is stored from 10.4.0.1, the emitter's node from 10.1.0.0.
        EXPECT_EQ(b.radiusVariation, v >= nw::ver(10, 4, 0, 1) ? 0.75f : 0.0f);
        EXPECT_EQ(b.lifeSpan, 3);
        EXPECT_EQ(b.lifeSpanVariation, 0.5f);
        EXPECT_EQ(b.emitterObject, v >= nw::ver(10, 1, 0, 0) ? 9 : noLink);
        // The box's own sizes follow the fields that vary, so they come out right only if the
        // reader took the correct number of bytes for this version.
        EXPECT_EQ(b.width, 1);
        EXPECT_EQ(b.height, 2);
        EXPECT_EQ(b.depth, 3);

        // The other shapes share the emitter fields compared above, so from here on the length, a
        // shared field or two and the shape's own fields are enough.
        const auto sphere =
            readBody<NiPSysSphereEmitter>(readNiPSysSphereEmitter, v, nw::psysSphereEmitter(w, e, 9, 4));
        EXPECT_TRUE(sphere.consumed());
        EXPECT_EQ(sphere.block->radius, 4);
        EXPECT_EQ(sphere.block->lifeSpan, 3);
        const auto cylinder = readBody<NiPSysCylinderEmitter>(readNiPSysCylinderEmitter, v,
                                                              nw::psysCylinderEmitter(w, e, 9, 4, 5));
        EXPECT_TRUE(cylinder.consumed());
        EXPECT_EQ(cylinder.block->radius, 4);
        EXPECT_EQ(cylinder.block->height, 5);
        // The mesh emitter is given a list of meshes where the other shapes take one emitter node,
        // so link 9 plays no part in it.
        const auto mesh = readBody<NiPSysMeshEmitter>(readNiPSysMeshEmitter, v,
                                                      nw::psysMeshEmitter(w, e, {5, 6}, 1, 2, {0, 0, 1}));
        EXPECT_TRUE(mesh.consumed());
        EXPECT_EQ(mesh.block->target, 1);
        EXPECT_EQ(mesh.block->meshes, (std::vector<Link>{5, 6}));
        EXPECT_EQ(mesh.block->initialVelocityType, 1u);
        EXPECT_EQ(mesh.block->emissionType, 2u);
        EXPECT_EQ(mesh.block->emissionAxis.z, 1);
    }
}

TEST(NifParticles, ControllersReadTheLinksOfTheirVersion)
{
    const auto c = controllerStart();
    // Before interpolators the emitter controller's one link is its key data; after, its visibility.
    const struct
    {
        uint32_t version;
        Link interpolator, emitterData, visibility, modifierData;
    } cases[] = {
        {nw::ver(10, 1, 0, 0), noLink, 20, noLink, 20},
        {nw::ver(10, 1, 0, 106), 12, noLink, 20, noLink},
        {nw::usualVersion, 12, noLink, 20, noLink},
    };
    // Both writers get 20 as their last link at all three versions. In the emitter controller it
    // ends up as data or as visibility. The modifier controller has no visibility link, so with an
    // interpolator present the 20 is not stored and data stays at noLink.
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.version);
        nw::NifWriter w(k.version);
        const auto e = readBody<NiPSysEmitterCtlr>(readNiPSysEmitterCtlr, k.version,
                                                   nw::psysEmitterController(w, c, 20));
        EXPECT_TRUE(e.consumed());
        EXPECT_EQ(e.block->interpolator, k.interpolator);
        EXPECT_EQ(e.block->data, k.emitterData);
        EXPECT_EQ(e.block->visibility, k.visibility);
        EXPECT_EQ(e.block->modifierName, "Emitter");
        EXPECT_EQ(e.block->nextController, 8);
        EXPECT_EQ(e.block->frequency, 2);
        EXPECT_EQ(e.block->stopTime, 5);
        EXPECT_EQ(e.block->target, 3);
        const auto m = readBody<NiPSysModifierCtlr>(readNiPSysModifierCtlr, k.version,
                                                    nw::psysModifierController(w, c, 20));
        EXPECT_TRUE(m.consumed());
        EXPECT_EQ(m.block->interpolator, k.interpolator);
        EXPECT_EQ(m.block->data, k.modifierData);
    }
    // The transition versions have a byte before the interpolator link.
    EXPECT_EQ(nw::psysEmitterController(nw::NifWriter(nw::ver(10, 1, 0, 106)), c, 1).size(),
              nw::psysEmitterController(nw::NifWriter(nw::ver(10, 1, 0, 109)), c, 1).size() + 1);

    nw::NifWriter w(nw::usualVersion);
    // The reset controller is written and read as a plain update controller, with no fields of its
    // own to compare. Here the body goes through a whole file, so the reader is found by the type
    // name stored in it.
    const auto reset = single<NiPSysUpdateCtlr>(w, "NiPSysResetOnLoopCtlr", nw::psysUpdateController(w, c));
    ASSERT_NE(reset.block, nullptr);
    EXPECT_EQ(reset.block->frequency, 2);
    EXPECT_EQ(reset.block->startTime, 0.5f);
    EXPECT_EQ(reset.block->stopTime, 5);
}

TEST(NifParticles, EmitterControllerDataReadsItsKeysAndFailsOnShortLists)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    // Keys of type 2 carry two more numbers after the time and value. The second key's time 1 and
    // value 6 come out right only if the reader stepped over four numbers for the first.
    const auto d = readBody<NiPSysEmitterCtlrData>(
        readNiPSysEmitterCtlrData, v,
        nw::psysEmitterControllerData(w, 2, {{0, 5, 1, 2}, {1, 6, 3, 4}}, {{0, 1}, {0.5f, 0}, {1, 7}}));
    EXPECT_TRUE(d.consumed());
    const auto& rates = d.block->birthRateKeys;
    EXPECT_EQ(rates.keyType, 2u);
    ASSERT_EQ(rates.keys.size(), 2u);
    EXPECT_EQ(rates.keys[0].time, 0);
    EXPECT_EQ(rates.keys[0].value, 5);
    EXPECT_EQ(rates.keys[1].time, 1);
    EXPECT_EQ(rates.keys[1].value, 6);
    const auto& active = d.block->activeKeys;
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[1].time, 0.5f);
    EXPECT_TRUE(active[0].active);
    EXPECT_FALSE(active[1].active);
    EXPECT_TRUE(active[2].active); // any byte but 0
    // An empty rate list is its count alone, without a key type, so the count of active keys ends
    // at byte 8. It claims 9 keys of 5 bytes, a time and a byte, where only one follows.
    expectBodyFailure(readNiPSysEmitterCtlrData, v, nw::psysEmitterControllerData(w, 1, {}, {{0, 1}}, 9),
                      "array length exceeds remaining data", 8);
    // Here the 8 bytes are the rate count and the key type, which is refused before a key is read.
    expectBodyFailure(readNiPSysEmitterCtlrData, v, nw::psysEmitterControllerData(w, 7, {{0, 1}}, {}),
                      "invalid key type 7", 8);
}

TEST(NifOldParticles, OldParticleDataAndControllersReadTheFieldsOfTheirVersion)
{
    nw::NifWriter w4(nw::ver(4, 2, 2, 0));
    // These particles have the same body as a triangle shape, so the writer for triangle shapes
    // serves here.
    const auto g = single<NiOldParticles>(w4, "NiAutoNormalParticles", nw::triShape(w4, {}));
    ASSERT_NE(g.block, nullptr);

    nw::OldParticlesData d;
    d.vertexCount = 4;
    d.vertices.assign(4, {1, 2, 3});
    // Turns the optional lists on, so that one handled wrongly at some version changes the length
    // and makes consumed() fail.
    d.radii = d.sizes = d.rotations = d.angles = d.axes = d.oldRotations = true;
    for (uint32_t v : {nw::ver(4, 0, 0, 2), nw::ver(4, 2, 2, 0), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 0),
                       nw::usualVersion}) {
        nw::NifWriter w(v);
        for (bool rotating : {false, true}) {
            // Plain and rotating data have separate readers but give the same block type. Only the
            // vertices are compared by number; the remaining lists are covered by the length.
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
    // 115 bytes of fixed fields, three particles of 40 bytes and 13 bytes at the end: 274 together
    // with the controller record.
    EXPECT_EQ(c.bytes.size(), timeControllerBytes + 115 + 120 + 13);
    EXPECT_EQ(c.block->particleModifier, 6);
    EXPECT_EQ(c.block->stopTime, 4);
    // 500 particles are claimed and none written, so 20,000 bytes are needed where 13 are left.
    // The refusal comes where the first particle would begin.
    expectBodyFailure(readNiParticleSystemController, v, nw::particleSystemController(w4, t, 0, 6, 500),
                      "array length exceeds remaining data", timeControllerBytes + 115);
}

TEST(NifOldParticles, ControllerBefore4002StopsTheFile)
{
    nw::NifWriter w(nw::ver(4, 0, 0, 0));
    // A sound block ahead of the failing one. It must stay in the result, which makes 1 both the
    // number of blocks kept and the index of the block in error.
    w.add("NiNode", nw::node(w, {}));
    w.add("NiParticleSystemController", nw::particleSystemController(w, {}, 0, -1));
    const auto bytes = w.file();
    const File file = parseFile(bytes.data(), bytes.size());
    EXPECT_EQ(file.blocks.size(), 1u);
    EXPECT_EQ(file.errorBlock, 1u);
    // The offset lies 26 bytes into the second body, so the shared controller record is read first
    // and the version is refused after it.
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
        // This measures the writer's body, while consumed() above measures the reader, so together
        // they hold both to the size in the table. A mistake made alike in writer and reader would
        // pass the first check but not this one.
        EXPECT_EQ(m.bytes.size(), c.size) << nw::typeName(c.kind) << std::hex << c.version;
        EXPECT_EQ(m.block->nextModifier, 5);
    }
}
