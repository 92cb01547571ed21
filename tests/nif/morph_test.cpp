/*
 * Writes morph, morpher controller, UV and bone LOD blocks at chosen versions and reads the bodies
 * back without a file around them. The fields a version stores must be read, those it lacks must
 * keep their defaults, and the reader must stop exactly at the body's end. False counts must fail
 * at the start of the list they describe.
 */
#include "animation_blocks.hpp"
#include "block_body.hpp"
#include "nif/morph.hpp"

using namespace vrn::nif;

namespace {

// Controllers begin with this record, so their own fields start 26 bytes into the body, and the
// expected sizes and offsets below are counted from there.
constexpr uint64_t timeControllerBytes = 26;

nw::MorphData morphs(uint32_t vertices)
{
    nw::MorphData d;
    d.vertexCount = vertices;
    // A new NiMorphData has 1 here, so reading 0 back proves that the value came from the data.
    d.relativeTargets = 0;
    for (int m = 0; m < 2; ++m) {
        nw::MorphData::Morph morph;
        morph.frameName = m == 0 ? "Base" : "Smile";
        morph.keys = {2, {{0, 0, 1, 2}, {1, 1, 3, 4}}};
        morph.legacyWeight = 0.5f;
        // x is the vertex number and y the morph number, so vectors[99] of the second morph must
        // be (99, 1), and a list read from the wrong place shows.
        for (uint32_t i = 0; i < vertices; ++i)
            morph.vectors.push_back({float(i), float(m), 0});
        d.morphs.push_back(morph);
    }
    return d;
}

} // namespace

TEST(NifMorphing, MorphDataReadsTheFieldsOfItsVersion)
{
    const struct
    {
        uint32_t version;
        bool name, keys, weight;
    } cases[] = {
        {nw::usualVersion, true, false, true},
        {nw::ver(10, 0, 1, 0), false, true, false},
        {nw::ver(10, 1, 0, 103), false, false, false}, // only the vectors
        {nw::ver(10, 1, 0, 104), false, false, true},
    };
    const auto d = morphs(100);
    for (const auto& c : cases) {
        nw::NifWriter w(c.version);
        const auto bytes = nw::morphData(w, d);
        const auto m = readBody<NiMorphData>(readNiMorphData, c.version, bytes);
        EXPECT_TRUE(m.consumed()) << std::hex << c.version;
        EXPECT_EQ(m.block->relativeTargets, 0);
        ASSERT_EQ(m.block->morphs.size(), 2u);
        const Morph& smile = m.block->morphs[1];
        EXPECT_EQ(smile.frameName, c.name ? "Smile" : "");
        EXPECT_EQ(smile.keys.keys.size(), c.keys ? 2u : 0u);
        EXPECT_EQ(smile.legacyWeight, c.weight ? 0.5f : 0.0f);
        ASSERT_EQ(smile.vectors.size(), 100u);
        EXPECT_EQ(smile.vectors[99].x, 99);
        EXPECT_EQ(smile.vectors[99].y, 1);
    }
    // The 9 bytes are the morph count, the vertex count and the relative flag. Then come two names
    // with 4-byte lengths and, for each morph, a 4-byte weight and 100 vectors of 12 bytes: 2,434
    // bytes together.
    EXPECT_EQ(nw::morphData(nw::NifWriter(nw::usualVersion), d).size(),
              9u + (4 + 4) + (4 + 5) + 2 * (4 + 1200));

    nw::NifWriter w(nw::usualVersion);
    const auto none = readBody<NiMorphData>(readNiMorphData, nw::usualVersion, nw::morphData(w, {}));
    EXPECT_EQ(none.bytes.size(), 9u);
    EXPECT_TRUE(none.block->morphs.empty());
    EXPECT_EQ(NiMorphData().relativeTargets, 1);

    nw::MorphData lie = morphs(1);
    // Two morphs follow a count of 1,000. Offset 9 lies just behind the fixed fields, so the
    // refusal comes before the first morph is read.
    lie.morphCount = 1000;
    expectBodyFailure(readNiMorphData, nw::usualVersion, nw::morphData(w, lie),
                      "array length exceeds remaining data", 9);
    // Morphs without vectors take four bytes each in a 10.1.0.0 file, and none at all in a 10.1.0.103 one;
    // a list of them may take at most eight bytes of memory for each byte left.
    for (uint32_t version : {nw::ver(10, 1, 0, 0), nw::ver(10, 1, 0, 103)}) {
        nw::Out empties(version);
        empties.u32(1000);
        empties.u32(0);
        empties.u8(1);
        // 4,000 bytes are just enough for 1,000 four-byte morphs, so a check on file bytes alone
        // would pass at 10.1.0.0. The memory limit refuses them: 8 times 4,000 allows 32 bytes for
        // each Morph, less than one takes.
        empties.bytes.resize(empties.bytes.size() + 4000, 0);
        expectBodyFailure(readNiMorphData, version, empties.bytes, "array length exceeds remaining data", 9);
    }

    // A vertex count too large for the morphs that follow fails before any morph exists.
    nw::MorphData vectors = morphs(1);
    // Two morphs of 50 vectors need 1,200 bytes at 12 each, but the morphs behind the count carry
    // one vector apiece.
    vectors.vertexCount = 50;
    expectBodyFailure(readNiMorphData, nw::usualVersion, nw::morphData(w, vectors),
                      "array length exceeds remaining data", 9);
}

TEST(NifMorphing, MorpherControllersReadFlagsAndInterpolatorsFromTheirVersions)
{
    nw::GeomMorpherController c;
    c.morpherFlags = 3;
    c.data = 5;
    c.alwaysUpdate = 1;
    c.interpolators = {6, 7};
    const struct
    {
        uint32_t version;
        uint64_t extra; // after the time controller record
        bool flags, list;
    } cases[] = {
        {nw::ver(10, 1, 0, 110), 2 + 4 + 1 + 12, true, true},
        {nw::ver(10, 1, 0, 106), 1 + 2 + 4 + 1 + 12, true, true},
        {nw::ver(10, 1, 0, 105), 1 + 2 + 4 + 1, true, false},
        {nw::ver(10, 0, 1, 0), 4 + 1, false, false},
    };
    for (const auto& k : cases) {
        nw::NifWriter w(k.version);
        const auto g = readBody<NiGeomMorpherController>(readNiGeomMorpherController, k.version,
                                                         nw::geomMorpherController(w, c));
        EXPECT_TRUE(g.consumed()) << std::hex << k.version;
        EXPECT_EQ(g.bytes.size(), timeControllerBytes + k.extra);
        // The writer is given flags 3 and two interpolators at all four versions. Where the
        // version has no such field, the block keeps 0 and an empty list.
        EXPECT_EQ(g.block->morpherFlags, k.flags ? 3 : 0);
        EXPECT_EQ(g.block->data, 5);
        EXPECT_EQ(g.block->alwaysUpdate, 1);
        EXPECT_EQ(g.block->interpolators.size(), k.list ? 2u : 0u);
    }
}

TEST(NifMorphing, UvDataAndBoneLodReadTheirKeyGroupsAndLevels)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    std::array<nw::KeyList<float>, 4> groups{};
    // Only groups 1 and 3 hold keys, so a reader that mixed up the order or mishandled an empty
    // group would not pass.
    groups[1] = {1, {{0, 0.5f}, {2, 1}}};
    groups[3] = {3, {{1, 2}}};
    const auto uv = readBody<NiUVData>(readNiUVData, v, nw::uvData(w, groups));
    EXPECT_TRUE(uv.consumed());
    EXPECT_TRUE(uv.block->keys[0].keys.empty());
    EXPECT_EQ(uv.block->keys[1].keys[1].time, 2);
    EXPECT_EQ(uv.block->keys[3].keyType, 3u);

    nw::TimeController t;
    t.stop = 2;
    nw::BoneLod lod{{{1, 2, 3}, {4}}, {}, {}};
    const auto b =
        readBody<NiBoneLODController>(readNiBoneLODController, v, nw::boneLodController(w, t, lod));
    EXPECT_TRUE(b.consumed());
    // Behind the controller record come three 4-byte numbers, two groups made of a count and their
    // links (three and one), and the counts of two empty lists: 70 bytes in all.
    EXPECT_EQ(b.bytes.size(), timeControllerBytes + 4 + 4 + 4 + (4 + 12) + (4 + 4) + 4 + 4);
    EXPECT_EQ(b.block->stopTime, 2);
    // The reverse case: the first list is empty and the other two are filled. Only the length read
    // is checked.
    nw::BoneLod shapes{{}, {{{1, 2}, {3, 4}}}, {5, 6}};
    EXPECT_TRUE(readBody<NiBoneLODController>(readNiBoneLODController, v, nw::boneLodController(w, t, shapes))
                    .consumed());

    nw::Out lie(v);
    nw::timeController(lie, t);
    lie.u32(0);
    lie.u32(1);
    lie.u32(1);
    // This fourth number is the size of the first group. Nothing follows it, so the reader must
    // stop 16 bytes after the controller record.
    lie.u32(1000);
    expectBodyFailure(readNiBoneLODController, v, lie.bytes, "array length exceeds remaining data",
                      timeControllerBytes + 16);
}
