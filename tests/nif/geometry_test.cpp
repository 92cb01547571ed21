/*
 * Writes shape and geometry data blocks with the nw helpers, reads them back through single, and
 * compares the fields. Shapes hold only links to their data, while the data blocks offer
 * triangles(), which gives the same kind of list whether the file stored triangles or strips. The
 * versions in the loops lie around the points where the layout changes, and one strip test fills
 * the data by hand to check the conversion without a file.
 */
#include "nif/geometry.hpp"
#include "nif_fixture.hpp"

using namespace vrn::nif;

namespace {

// Arrays can be compared with == and printed by the test framework when a check fails.
std::vector<std::array<uint16_t, 3>> plain(const std::vector<Triangle>& ts)
{
    std::vector<std::array<uint16_t, 3>> out;
    for (const Triangle& t : ts)
        out.push_back({t.a, t.b, t.c});
    return out;
}

// Four corners with one UV set of the same length and no triangles, so that the triangle and the
// strip tests can share it as their base part.
nw::GeometryData square()
{
    nw::GeometryData g;
    g.vertexCount = 4;
    g.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    g.uvSets = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    return g;
}

} // namespace

TEST(NifGeometry, ShapesReadTheirLinksAndAShaderFromVersion10)
{
    nw::NifWriter w(nw::usualVersion);
    nw::Geometry g;
    g.name = "mesh";
    g.data = 1;
    g.skinInstance = 2;
    g.properties = {3, 4};
    g.shader = std::pair{std::string("Lit"), 5u};
    const auto shape = single<NiTriShape>(w, "NiTriShape", nw::triShape(w, g));
    ASSERT_NE(shape.block, nullptr);
    EXPECT_EQ(shape.block->data, 1);
    EXPECT_EQ(shape.block->skinInstance, 2);
    EXPECT_EQ(shape.block->properties, (std::vector<Link>{3, 4}));
    EXPECT_TRUE(shape.block->hasShader);
    EXPECT_EQ(shape.block->shaderName, "Lit");
    EXPECT_EQ(shape.block->shaderExtra, 5u);
    // The same body writer serves both shape types, since their fields are laid out alike. An
    // empty description has no shader and a data link of -1, which stands for no link.
    const auto strips = single<NiTriStrips>(w, "NiTriStrips", nw::triShape(w, {}));
    ASSERT_NE(strips.block, nullptr);
    EXPECT_FALSE(strips.block->hasShader);
    EXPECT_EQ(strips.block->data, -1);

    // Before 10.0.1.0 there is no shader byte.
    nw::NifWriter old(nw::ver(4, 2, 2, 0));
    // The same g is passed, shader included, and the block still has to come back without one.
    const auto oldShape = single<NiTriShape>(old, "NiTriShape", nw::triShape(old, g));
    ASSERT_NE(oldShape.block, nullptr);
    EXPECT_FALSE(oldShape.block->hasShader);
}

TEST(NifGeometry, TriangleDataReadsItsTrianglesAndMatchGroups)
{
    nw::TriShapeData d;
    // Assigns only the base part of d; its triangle members keep their defaults until they are set
    // below.
    static_cast<nw::GeometryData&>(d) = square();
    // The count is a field apart from the list, so the later cases can make the two disagree.
    d.triangleCount = 2;
    d.triangles = {{0, 1, 2}, {2, 1, 3}};
    for (uint32_t version :
         {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 2), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        nw::NifWriter w(version);
        const auto data = single<NiTriShapeData>(w, "NiTriShapeData", nw::triShapeData(w, d));
        ASSERT_NE(data.block, nullptr) << version;
        EXPECT_EQ(data.block->vertexCount, 4);
        EXPECT_EQ(data.block->triangleCount, 2);
        EXPECT_EQ(plain(data.block->triangles()),
                  (std::vector<std::array<uint16_t, 3>>{{0, 1, 2}, {2, 1, 3}}));
        EXPECT_EQ(data.block->uvSets.size(), 1u);
    }

    // A has-triangles byte of 0 leaves the list empty whatever the count says.
    nw::TriShapeData none = d;
    none.hasTriangles = false;
    nw::NifWriter w(nw::usualVersion);
    const auto empty = single<NiTriShapeData>(w, "NiTriShapeData", nw::triShapeData(w, none));
    ASSERT_NE(empty.block, nullptr);
    // The count is reported as the file gave it, so it must not be used as the length of
    // triangles().
    EXPECT_EQ(empty.block->triangleCount, 2);
    EXPECT_TRUE(empty.block->triangles().empty());

    // Match groups of 3 and 0 indices: 2 + 2 + 6 + 2 bytes after the triangles.
    nw::TriShapeData grouped = d;
    grouped.matchGroups = {{0, 1, 2}, {}};
    // The ungrouped block already holds a two-byte group count of zero, which is subtracted. What
    // is added is the count again, 2 + 6 bytes for the first group and 2 for the empty one: ten
    // bytes more in all.
    EXPECT_EQ(nw::triShapeData(w, grouped).size(), nw::triShapeData(w, d).size() - 2 + 2 + 2 + 6 + 2);
    EXPECT_NE(single<NiTriShapeData>(w, "NiTriShapeData", nw::triShapeData(w, grouped)).block, nullptr);

    // A triangle count beyond the data.
    nw::TriShapeData lying = d;
    // 5000 triangles of six bytes would need 30,000 bytes.
    lying.triangleCount = 5000;
    nw::NifWriter lw(nw::usualVersion);
    lw.add("NiTriShapeData", nw::triShapeData(lw, lying));
    const auto bytes = lw.file();
    const auto file = parseFile(bytes.data(), bytes.size());
    // rfind with position 0 tests for a prefix, which leaves the offset out of the comparison.
    EXPECT_EQ(file.error->rfind("array length exceeds remaining data", 0), 0u);
}

TEST(NifGeometry, StripsBecomeTriangles)
{
    // Each window of three indices gives a triangle, and windows at odd positions swap their last
    // two indices to keep the winding: 1, 2, 3 becomes {1, 3, 2}. Windows with a repeated index
    // are dropped but still count as positions. In {0, 1, 2, 2, 3, 4} the windows at 1 and 2
    // vanish, and the one at 3 is odd, hence {2, 4, 3}. A strip of two indices gives nothing.
    const struct
    {
        std::vector<std::vector<uint16_t>> strips;
        std::vector<std::array<uint16_t, 3>> triangles;
    } cases[] = {
        {{{0, 1, 2, 3, 4}}, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
        {{{0, 1, 1, 2}}, {}},
        {{{0, 1}, {5, 6, 7}}, {{5, 6, 7}}},
        {{{0, 1, 2, 2, 3, 4}}, {{0, 1, 2}, {2, 4, 3}}},
    };
    for (const auto& c : cases) {
        NiTriStripsData data;
        for (const auto& strip : c.strips) {
            // Strips are stored end to end in one index list with their lengths beside it: {0, 1}
            // and {5, 6, 7} become lengths 2, 3 and indices 0, 1, 5, 6, 7.
            data.strips.lengths.push_back(uint16_t(strip.size()));
            data.strips.indices.insert(data.strips.indices.end(), strip.begin(), strip.end());
        }
        EXPECT_EQ(plain(data.triangles()), c.triangles);
    }
}

TEST(NifGeometry, StripDataReadsItsStripsAsTriangles)
{
    nw::TriStripsData d;
    static_cast<nw::GeometryData&>(d) = square();
    d.triangleCount = 2;
    d.strips = {{0, 1, 2, 3}};
    for (uint32_t version :
         {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 2), nw::ver(10, 0, 1, 3), nw::usualVersion}) {
        nw::NifWriter w(version);
        const auto body = nw::triStripsData(w, d);
        const auto data = single<NiTriStripsData>(w, "NiTriStripsData", body);
        ASSERT_NE(data.block, nullptr) << version;
        EXPECT_EQ(data.block->strips.lengths, (std::vector<uint16_t>{4}));
        EXPECT_EQ(data.block->strips.indices, (std::vector<uint16_t>{0, 1, 2, 3}));
        EXPECT_EQ(plain(data.block->triangles()),
                  (std::vector<std::array<uint16_t, 3>>{{0, 1, 2}, {1, 3, 2}}));
    }
    // 10.0.1.2 has no has-points byte: one byte shorter than 10.0.1.3.
    nw::NifWriter a(nw::ver(10, 0, 1, 2)), b(nw::ver(10, 0, 1, 3));
    EXPECT_EQ(nw::triStripsData(a, d).size() + 1, nw::triStripsData(b, d).size());

    nw::TriStripsData pointless = d;
    pointless.hasPoints = false;
    nw::NifWriter w(nw::usualVersion);
    const auto data = single<NiTriStripsData>(w, "NiTriStripsData", nw::triStripsData(w, pointless));
    ASSERT_NE(data.block, nullptr);
    EXPECT_TRUE(data.block->strips.empty());

    // 65,535 empty strips take two bytes each in the file and no more in memory.
    nw::TriStripsData empties = d;
    // 65,535 is the largest count that fits in sixteen bits.
    empties.strips.assign(65535, {});
    const auto many = single<NiTriStripsData>(w, "NiTriStripsData", nw::triStripsData(w, empties));
    ASSERT_NE(many.block, nullptr);
    // size() counts the strips, not the indices, so it stays at 65,535 while the index list is
    // empty.
    EXPECT_EQ(many.block->strips.size(), 65535u);
    EXPECT_TRUE(many.block->strips.indices.empty());
    EXPECT_TRUE(many.block->triangles().empty());
}
