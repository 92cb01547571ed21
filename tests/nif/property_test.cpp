/*
 * Checks that property blocks come back from the parser with the values the nw writer encoded, at
 * file versions around the layout changes. A test describes a property, turns it into a block body
 * with a NifWriter set to one version, and has single parse that into a typed block whose fields
 * are compared. The body and the call to single must share the same writer, because its version
 * decides the layout. Fields that a version lacks are expected to keep the defaults of a freshly
 * constructed block.
 */
#include "nif/property.hpp"
#include "nif_fixture.hpp"

#include <fmt/format.h>

using namespace vrn::nif;

TEST(NifProperties, MaterialsReadTheirColoursAndGlossAtEveryVersion)
{
    nw::Material m;
    m.name = "gold";
    m.ambient = {0.1f, 0.2f, 0.3f};
    m.diffuse = {0.4f, 0.5f, 0.6f};
    m.specular = {0.7f, 0.8f, 0.9f};
    m.emissive = {1, 0, 1};
    m.glossiness = 20;
    m.alpha = 0.5f;
    for (uint32_t version :
         {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 2), nw::ver(10, 0, 1, 3), nw::usualVersion}) {
        nw::NifWriter w(version);
        const auto mat = single<NiMaterialProperty>(w, "NiMaterialProperty", nw::materialProperty(w, m));
        // A failed ASSERT returns from the whole test, which keeps the null block from being
        // dereferenced below.
        ASSERT_NE(mat.block, nullptr) << version;
        EXPECT_EQ(mat.block->name, "gold");
        EXPECT_EQ(mat.block->ambient.g, 0.2f);
        EXPECT_EQ(mat.block->diffuse.b, 0.6f);
        EXPECT_EQ(mat.block->specular.r, 0.7f);
        EXPECT_EQ(mat.block->emissive.b, 1);
        EXPECT_EQ(mat.block->glossiness, 20);
        EXPECT_EQ(mat.block->alpha, 0.5f);
    }
    // The flags u16 exists up to 10.0.1.2.
    nw::NifWriter a(nw::ver(10, 0, 1, 2)), b(nw::ver(10, 0, 1, 3));
    // Both bodies encode the same material, so the u16 accounts for the whole difference of two
    // bytes.
    EXPECT_EQ(nw::materialProperty(a, m).size(), nw::materialProperty(b, m).size() + 2);

    const NiMaterialProperty fresh;
    EXPECT_EQ(fresh.ambient.r, 1);
    EXPECT_EQ(fresh.diffuse.b, 1);
    EXPECT_EQ(fresh.specular.g, 0);
    EXPECT_EQ(fresh.glossiness, 10);
    EXPECT_EQ(fresh.alpha, 1);
}

TEST(NifProperties, AlphaVertexColourAndDepthPropertiesReadTheirFlags)
{
    nw::NifWriter w(nw::usualVersion);
    const auto alpha =
        single<NiAlphaProperty>(w, "NiAlphaProperty", nw::alphaProperty(w, {"a", {}, -1}, 0x12ED, 77));
    ASSERT_NE(alpha.block, nullptr);
    EXPECT_EQ(alpha.block->flags, 0x12ED);
    EXPECT_EQ(alpha.block->threshold, 77);

    const struct
    {
        uint32_t version;
        bool modes, function;
    } cases[] = {
        {nw::ver(4, 1, 0, 11), true, false},
        {nw::ver(4, 1, 0, 12), true, true},
        {nw::ver(20, 0, 0, 5), true, true},
        {nw::ver(20, 1, 0, 0), false, false},
    };
    for (const auto& c : cases) {
        nw::NifWriter vw(c.version);
        // The modes written, 2 and 0, differ from the defaults 0 and 1, so a field that was read
        // can be told from one left alone.
        const auto colour = single<NiVertexColorProperty>(vw, "NiVertexColorProperty",
                                                          nw::vertexColorProperty(vw, {}, 8, 2, 0));
        ASSERT_NE(colour.block, nullptr);
        EXPECT_EQ(colour.block->flags, 8);
        EXPECT_EQ(colour.block->vertexMode, c.modes ? 2u : 0u);
        EXPECT_EQ(colour.block->lightingMode, c.modes ? 0u : 1u);
        const auto z = single<NiZBufferProperty>(vw, "NiZBufferProperty", nw::zBufferProperty(vw, {}, 1, 7));
        ASSERT_NE(z.block, nullptr);
        EXPECT_EQ(z.block->flags, 1);
        // 7 is what was written and 3 is the default, which stays when the version has no function
        // field.
        EXPECT_EQ(z.block->function, c.function ? 7u : 3u);
    }
    EXPECT_EQ(NiZBufferProperty().flags, 3);
}

TEST(NifProperties, StencilsReadTheirFunctionAndActionsAtEveryVersion)
{
    // The fields get different values so that two of them read in swapped order would fail the
    // comparison.
    nw::Stencil s;
    s.enabled = true;
    s.function = 1;
    s.reference = 2;
    s.mask = 0xF0;
    s.failAction = 3;
    s.depthFailAction = 4;
    s.passAction = 5;
    s.drawMode = 6;
    for (uint32_t version : {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 2), nw::ver(20, 0, 0, 5)}) {
        nw::NifWriter w(version);
        const auto stencil = single<NiStencilProperty>(w, "NiStencilProperty", nw::stencilProperty(w, s));
        ASSERT_NE(stencil.block, nullptr) << version;
        EXPECT_TRUE(stencil.block->enabled);
        EXPECT_EQ(stencil.block->function, 1u);
        EXPECT_EQ(stencil.block->reference, 2u);
        EXPECT_EQ(stencil.block->mask, 0xF0u);
        EXPECT_EQ(stencil.block->failAction, 3u);
        EXPECT_EQ(stencil.block->depthFailAction, 4u);
        EXPECT_EQ(stencil.block->passAction, 5u);
        EXPECT_EQ(stencil.block->drawMode, 6u);
    }
    // 4.0.0.2: the flags, and the enabled flag as four bytes.
    nw::NifWriter old(nw::ver(4, 0, 0, 2));
    // 12 is an empty name's length, the extra data link and the controller link; 28 is the seven
    // four-byte fields from function to drawMode.
    EXPECT_EQ(nw::stencilProperty(old, {}).size(), 12u + 2 + 4 + 28);
    EXPECT_EQ(NiStencilProperty().mask, 0xFFFFFFFFu);

    nw::NifWriter newer(nw::ver(20, 1, 0, 0));
    newer.add("NiStencilProperty", nw::stencilProperty(newer, s));
    const auto bytes = newer.file();
    const auto file = parseFile(bytes.data(), bytes.size());
    // The three fours are the name length, the extra data count and the controller, so parsing
    // stops before the first stencil field. The failure is reported in file.error.
    EXPECT_EQ(file.error, "20.1+ stencil layout not supported at offset 0x" +
                              fmt::format("{:X}", newer.bodyStart[0] + 4 + 4 + 4));
}

TEST(NifProperties, FlagPropertiesKeepTheirTypeName)
{
    nw::NifWriter w(nw::usualVersion);
    for (const char* type :
         {"NiSpecularProperty", "NiWireframeProperty", "NiDitherProperty", "NiShadeProperty"}) {
        // Four block types share one class, so typeName is what tells them apart after parsing.
        const auto p = single<NiFlagProperty>(w, type, nw::flagProperty(w, {"f", {}, -1}, 1));
        ASSERT_NE(p.block, nullptr);
        EXPECT_EQ(p.block->typeName, type);
        EXPECT_EQ(p.block->flags, 1);
    }
}
