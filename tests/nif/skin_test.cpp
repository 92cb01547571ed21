/*
 * Checks the readers of skin instances, skin data and skin partitions. Descriptions with known
 * values are written at several versions, mostly wrapped as the single block of a file, and read
 * back. Expected sizes in bytes show which fields a version has. The rest covers absent lists and
 * counts too large for the data, down to the exact limit on the memory that a partition list may
 * take.
 */
#include "nif/skin.hpp"
#include "nif_fixture.hpp"

using namespace vrn::nif;

namespace {

// Each vertex count is set apart from its list of weights, so a test can change the count alone
// and make the two disagree.
nw::SkinData twoBones()
{
    nw::SkinData s;
    s.transform.translation = {1, 2, 3};
    s.bones.resize(2);
    s.bones[0].center = {4, 5, 6};
    s.bones[0].radius = 7;
    s.bones[0].vertexCount = 2;
    s.bones[0].weights = {{0, 0.5f}, {3, 1}};
    s.bones[1].transform.scale = 2;
    s.bones[1].vertexCount = 1;
    s.bones[1].weights = {{1, 0.25f}};
    return s;
}

// Builds a partition with its faces either as strips or as a triangle list. Three vertices with
// two weights each call for six weights and six bone indices.
nw::SkinPartition::Part partWith(bool strips)
{
    nw::SkinPartition::Part p;
    p.vertexCount = 3;
    p.weightsPerVertex = 2;
    p.bones = {4, 5};
    p.vertexMap = {10, 11, 12};
    p.weights = {1, 0, 0.5f, 0.5f, 0.25f, 0.75f};
    if (strips) {
        // Strips of different lengths, so that a reader mixing up the lengths would cut the seven
        // indices in the wrong place.
        p.strips = {{0, 1, 2}, {2, 1, 0, 2}};
    } else {
        p.triangleCount = 1;
        p.triangles = {{0, 1, 2}};
    }
    p.boneIndices = std::vector<uint8_t>{0, 1, 0, 1, 1, 0};
    return p;
}

} // namespace

TEST(NifSkin, SkinInstancesReadTheirLinksAndOlderOnesHaveNoPartition)
{
    nw::SkinInstance s{13, 14, 15, {1, 2, 3}};
    nw::NifWriter w(nw::usualVersion);
    const auto skin = single<NiSkinInstance>(w, "NiSkinInstance", nw::skinInstance(w, s));
    ASSERT_NE(skin.block, nullptr);
    EXPECT_EQ(skin.block->data, 13);
    EXPECT_EQ(skin.block->skinPartition, 14);
    EXPECT_EQ(skin.block->skeletonRoot, 15);
    EXPECT_EQ(skin.block->bones, (std::vector<Link>{1, 2, 3}));

    nw::NifWriter old(nw::ver(10, 1, 0, 100));
    // The data link, the root link and the count take 4 bytes each and the three bones 12, which
    // makes 24 and leaves no room for a partition link.
    EXPECT_EQ(nw::skinInstance(old, s).size(), 4u + 4 + 4 + 12);
    const auto oldSkin = single<NiSkinInstance>(old, "NiSkinInstance", nw::skinInstance(old, s));
    ASSERT_NE(oldSkin.block, nullptr);
    EXPECT_EQ(oldSkin.block->skinPartition, -1);
    // The root comes after the missing link, so the right value shows that the reader did not skip
    // four bytes for it.
    EXPECT_EQ(oldSkin.block->skeletonRoot, 15);
}

TEST(NifSkin, SkinDataReadsItsBonesWithOrWithoutWeightsAtEveryVersion)
{
    for (uint32_t version : {nw::ver(4, 0, 0, 0), nw::ver(4, 0, 0, 2), nw::ver(4, 2, 1, 0),
                             nw::ver(10, 1, 0, 0), nw::ver(10, 2, 0, 0), nw::usualVersion}) {
        nw::NifWriter w(version);
        const auto skin = single<NiSkinData>(w, "NiSkinData", nw::skinData(w, twoBones()));
        ASSERT_NE(skin.block, nullptr) << version;
        EXPECT_EQ(skin.block->transform.translation.z, 3);
        ASSERT_EQ(skin.block->bones.size(), 2u);
        EXPECT_EQ(skin.block->bones[0].center.y, 5);
        EXPECT_EQ(skin.block->bones[0].radius, 7);
        ASSERT_EQ(skin.block->bones[0].weights.size(), 2u);
        EXPECT_EQ(skin.block->bones[0].weights[1].vertex, 3);
        EXPECT_EQ(skin.block->bones[0].weights[1].weight, 1);
        // The second bone starts after the weights of the first, so its scale comes out right only
        // if the list before it was read at its true size.
        EXPECT_EQ(skin.block->bones[1].transform.scale, 2);
        EXPECT_EQ(skin.block->bones[1].weights[0].weight, 0.25f);
    }
    // The partition link between the bone count and the bones: present at 10.0.1.0, gone at 10.2.0.0.
    nw::NifWriter with(nw::ver(10, 0, 1, 0)), without(nw::ver(10, 2, 0, 0));
    // The transform is 13 floats, nine for rotation, three for translation and one for scale,
    // hence 52 bytes. With the link, the count and the flag for weights this makes 61; without the
    // link it is 57.
    EXPECT_EQ(nw::skinData(with, {}).size(), 52u + 4 + 4 + 1);
    EXPECT_EQ(nw::skinData(without, {}).size(), 52u + 4 + 1);

    // No weights: every bone's vertex count is read, no weights follow.
    nw::SkinData unweighted = twoBones();
    // The vertex counts stay at 2 and 1, so a reader that ignored the flag would look for weights
    // that were not written.
    unweighted.hasWeights = false;
    nw::NifWriter w(nw::usualVersion);
    const auto skin = single<NiSkinData>(w, "NiSkinData", nw::skinData(w, unweighted));
    ASSERT_NE(skin.block, nullptr);
    EXPECT_TRUE(skin.block->bones[0].weights.empty());
    EXPECT_TRUE(skin.block->bones[1].weights.empty());

    // A bone count or vertex count beyond the data fails before allocating.
    auto expectArrayError = [&](const nw::SkinData& data) {
        nw::NifWriter lw(nw::usualVersion);
        lw.add("NiSkinData", nw::skinData(lw, data));
        const auto bytes = lw.file();
        const auto file = parseFile(bytes.data(), bytes.size());
        ASSERT_TRUE(file.error.has_value());
        // Only the start of the message is compared, since more text may follow it.
        EXPECT_EQ(file.error->rfind("array length exceeds remaining data", 0), 0u) << *file.error;
    };
    // Before its weights a bone takes 70 bytes: 52 of transform, 12 of center, 4 of radius and 2
    // of vertex count. The two bones take 140 and their three weights of 6 bytes 18, which makes
    // 158, short of the 210.
    nw::SkinData manyBones = twoBones();
    manyBones.boneCount = 3; // three bones need 210 bytes; two bones and their weights hold fewer
    expectArrayError(manyBones);
    nw::SkinData manyWeights = twoBones();
    // 40000 still fits the 16-bit count, but at 6 bytes a weight it asks for 240000 bytes where
    // one weight is left.
    manyWeights.bones[1].vertexCount = 40000;
    expectArrayError(manyWeights);
}

TEST(NifSkin, SkinPartitionsReadStripsOrTrianglesAndSkipAbsentLists)
{
    for (uint32_t version :
         {nw::ver(4, 2, 2, 0), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        for (bool strips : {false, true}) {
            nw::SkinPartition s;
            // The second part uses the other kind of faces, so the choice has to be made for each
            // partition and not once for the block.
            s.parts = {partWith(strips), partWith(!strips)};
            nw::NifWriter w(version);
            const auto skin = single<NiSkinPartition>(w, "NiSkinPartition", nw::skinPartition(w, s));
            ASSERT_NE(skin.block, nullptr) << version;
            ASSERT_EQ(skin.block->partitions.size(), 2u);
            const auto& p = skin.block->partitions[0];
            EXPECT_EQ(p.vertexCount, 3);
            EXPECT_EQ(p.weightsPerVertex, 2);
            EXPECT_EQ(p.bones, (std::vector<uint16_t>{4, 5}));
            EXPECT_EQ(p.vertexMap, (std::vector<uint16_t>{10, 11, 12}));
            EXPECT_EQ(p.vertexWeights, (std::vector<float>{1, 0, 0.5f, 0.5f, 0.25f, 0.75f}));
            EXPECT_EQ(p.boneIndices, (std::vector<uint8_t>{0, 1, 0, 1, 1, 0}));
            if (strips) {
                // Strips are kept flat: the lengths 3 and 4 cut the seven indices back into the
                // two strips.
                EXPECT_EQ(p.strips.lengths, (std::vector<uint16_t>{3, 4}));
                EXPECT_EQ(p.strips.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0, 2}));
                EXPECT_TRUE(p.triangles.empty());
            } else {
                EXPECT_TRUE(p.strips.empty());
                ASSERT_EQ(p.triangles.size(), 1u);
                EXPECT_EQ(p.triangles[0].c, 2);
            }
        }
    }

    // No faces, no vertex map, no weights: the reader goes straight on to the bone indices.
    nw::SkinPartition::Part bare = partWith(true);
    bare.hasFaces = bare.hasVertexMap = bare.hasWeights = false;
    nw::SkinPartition s;
    s.parts = {bare};
    nw::NifWriter w(nw::usualVersion);
    const auto skin = single<NiSkinPartition>(w, "NiSkinPartition", nw::skinPartition(w, s));
    ASSERT_NE(skin.block, nullptr);
    const auto& p = skin.block->partitions[0];
    EXPECT_TRUE(p.strips.empty());
    EXPECT_TRUE(p.triangles.empty());
    EXPECT_TRUE(p.vertexMap.empty());
    EXPECT_TRUE(p.vertexWeights.empty());
    // The number still follows from three vertices times two weights, although the weights
    // themselves are absent.
    EXPECT_EQ(p.boneIndices.size(), 6u);

    // A million partitions in a hundred bytes.
    nw::SkinPartition lying;
    lying.partitionCount = 1000000;
    nw::Out o(nw::usualVersion);
    // With no parts described, only the count of four bytes is written; the hundred bytes are
    // added after it.
    o.raw(nw::skinPartition(w, lying));
    o.skipped(100);
    RecordBytes rb(o);
    expectFailure([&] { readNiSkinPartition(rb.reader); },
                  "array length exceeds remaining data at offset 0x4");

    // An empty partition takes 14 bytes in the file but far more in memory: a list of them may take at
    // most eight bytes of memory for each byte left.
    const int perPartition = int(sizeof(NiSkinPartition::Partition) + 7) / 8;
    // If this were 14 or less, the size in the file would be the tighter limit and the cases below
    // would not test the memory limit.
    ASSERT_GT(perPartition, 14);
    // Tests both sides of the limit. With a size of 200, a hundred partitions take 20000 bytes of
    // memory: 2500 bytes left allow exactly that, 2499 allow only 19992.
    for (const auto& [left, accepted] :
         {std::pair{100 * perPartition, true}, {100 * perPartition - 1, false}}) {
        nw::Out empties(nw::usualVersion);
        empties.u32(100);
        // Zero bytes read as empty partitions. They use 14 bytes each, so part of the data stays
        // unread, and the test does not ask for all of it to be consumed.
        empties.bytes.resize(empties.bytes.size() + left, 0);
        RecordBytes rbEmpties(empties);
        if (accepted) {
            const auto read = readNiSkinPartition(rbEmpties.reader);
            EXPECT_EQ(dynamic_cast<const NiSkinPartition&>(*read).partitions.size(), 100u);
        } else {
            expectFailure([&] { readNiSkinPartition(rbEmpties.reader); },
                          "array length exceeds remaining data at offset 0x4");
        }
    }
}
