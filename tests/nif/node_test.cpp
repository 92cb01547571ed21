/*
 * Checks the layout and reading of plain nodes, billboards, switch and level-of-detail nodes and
 * range data. The writer makes a body for a version, and single() wraps it into a file of one
 * block, so the reader is also picked by type name. The links point at blocks that file does not
 * have, and reading still succeeds because they are kept as numbers.
 */
#include "nif/node.hpp"
#include "nif_fixture.hpp"

using namespace vrn::nif;

namespace {

nw::Node withChildren(std::vector<int32_t> children, std::vector<int32_t> effects = {})
{
    nw::Node n;
    n.name = "lod";
    n.children = std::move(children);
    n.effects = std::move(effects);
    return n;
}

} // namespace

TEST(NifNodes, NodeBodiesTakeTheBytesOfTheirLayout)
{
    // Name, extra data, controller, flags, transform, properties, then the layout's tail and two lists.
    nw::NifWriter usual(nw::usualVersion);
    // 52 of the 82 bytes are the transform: translation, 3x3 rotation and scale. The lists are
    // empty, so only their 4-byte counts are left.
    EXPECT_EQ(nw::node(usual, {}).size(), 4u + 4 + 4 + 2 + 12 + 36 + 4 + 4 + 4 + 4 + 4);
    nw::NifWriter old(nw::ver(4, 0, 0, 2));
    // The sum is 94, with 12 bytes after the scale that the usual layout lacks.
    EXPECT_EQ(nw::node(old, {}).size(), 4u + 4 + 4 + 2 + 12 + 36 + 4 + 12 + 4 + 4 + 4 + 4);
}

TEST(NifNodes, NodesAndBillboardsReadTheirChildrenEffectsAndMode)
{
    nw::NifWriter w(nw::usualVersion);
    // -1 is the absent link. It stays in the list, so the children keep their positions.
    nw::Node n = withChildren({1, 2, -1}, {3});
    n.translation = {1, 2, 3};
    n.properties = {4};
    const auto node = single<NiNode>(w, "NiNode", nw::node(w, n));
    ASSERT_NE(node.block, nullptr);
    EXPECT_EQ(node.block->children, (std::vector<Link>{1, 2, -1}));
    EXPECT_EQ(node.block->effects, (std::vector<Link>{3}));
    EXPECT_EQ(node.block->properties, (std::vector<Link>{4}));
    EXPECT_EQ(node.block->translation.x, 1);

    const auto billboard = single<NiBillboardNode>(w, "NiBillboardNode", nw::billboardNode(w, n, 3));
    ASSERT_NE(billboard.block, nullptr);
    EXPECT_EQ(billboard.block->billboardMode, 3);
    EXPECT_EQ(billboard.block->children.size(), 3u);

    // Before 10.1.0.0 there is no mode field.
    nw::NifWriter older(nw::ver(10, 0, 1, 0));
    const auto oldBillboard =
        single<NiBillboardNode>(older, "NiBillboardNode", nw::billboardNode(older, n, 3));
    ASSERT_NE(oldBillboard.block, nullptr);
    // The writer was given mode 3, so this 0 is the block's default and not a value read.
    EXPECT_EQ(oldBillboard.block->billboardMode, 0);
}

TEST(NifNodes, SwitchAndLevelOfDetailShowTheFirstChild)
{
    // What is read must be the same with either value of the writer's marker.
    for (uint8_t marker : {uint8_t(0), uint8_t(0xCD)}) {
        nw::NifWriter w(nw::usualVersion);
        w.marker = marker;
        const auto lod =
            single<NiNode>(w, "NiLODNode", nw::switchNode(w, withChildren({4, 5, 6}, {7}), true, 0, 9));
        ASSERT_NE(lod.block, nullptr);
        // The cast in single() would accept a derived class too, so the exact type is checked
        // separately.
        EXPECT_EQ(typeid(*lod.block), typeid(NiNode));
        // Of children 4, 5 and 6 only the first is kept, while the effects stay whole. The switch
        // below has no first child to pick and must come out empty rather than fail.
        EXPECT_EQ(lod.block->children, (std::vector<Link>{4}));
        EXPECT_EQ(lod.block->effects, (std::vector<Link>{7}));
        const auto sw = single<NiNode>(w, "NiSwitchNode", nw::switchNode(w, withChildren({}), false));
        ASSERT_NE(sw.block, nullptr);
        EXPECT_TRUE(sw.block->children.empty());
    }

    // 4.0.0.2: a centre, a range count and 8 bytes per range after the active index.
    nw::NifWriter old(nw::ver(4, 0, 0, 2));
    const auto plainNode = nw::node(old, withChildren({1, 2}));
    const auto body = nw::switchNode(old, withChildren({1, 2}), true, 2);
    // 36 bytes on top of the node: active index 4, centre 12, count 4 and two ranges of 8.
    EXPECT_EQ(body.size(), plainNode.size() + 4 + 12 + 4 + 16);
    const auto lod = single<NiNode>(old, "NiLODNode", body);
    ASSERT_NE(lod.block, nullptr);
    EXPECT_EQ(lod.block->children, (std::vector<Link>{1}));
    const auto sw = single<NiNode>(old, "NiSwitchNode", nw::switchNode(old, withChildren({1, 2}), false));
    EXPECT_EQ(sw.block->children, (std::vector<Link>{1}));

    // A range count beyond the data.
    nw::NifWriter lying = old;
    auto bad = nw::switchNode(old, withChildren({}), true, 0);
    // With no ranges, the count is the last 4 bytes, low byte first. Setting its top byte makes it
    // 0x10000000, about 268 million ranges.
    bad[bad.size() - 1] = 0x10;
    lying.add("NiLODNode", bad);
    const auto bytes = lying.file();
    // parseFile is called directly, since parseComplete would report the expected error as a test
    // failure.
    const auto file = parseFile(bytes.data(), bytes.size());
    EXPECT_EQ(file.error->rfind("array length exceeds remaining data", 0), 0u);
    EXPECT_EQ(file.errorBlock, 0u);
}

TEST(NifNodes, RangeLodDataReadsItsRangesAndRefusesAHugeCount)
{
    nw::NifWriter w(nw::usualVersion);
    const auto body = nw::rangeLodData(w, 3);
    EXPECT_EQ(body.size(), 12u + 4 + 24);
    const auto data = single<NiLODData>(w, "NiRangeLODData", body);
    EXPECT_NE(data.block, nullptr);

    auto lying = nw::rangeLodData(w, 0);
    // Byte 15 is the top byte of the count behind the 12-byte centre, which becomes 0x80000000.
    // Times 8 bytes, that wraps to 0 in 32 bits, so the size must be worked out in a wider type to
    // be refused.
    lying[12 + 3] = 0x80;
    expectFailure(
        [&] {
            vrn::nif::Reader r(lying.data(), lying.size());
            // No header is read here, so the version has to be set by hand before the call.
            r.version = nw::usualVersion;
            readNiRangeLODData(r);
        },
        "array length exceeds remaining data at offset 0x10");
}
