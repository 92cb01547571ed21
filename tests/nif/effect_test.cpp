/*
 * Writes lights, texture effects, cameras, collision data and palettes in older and newer layouts
 * and checks what the readers take from them. The lamp holds values that differ from those an
 * unread field keeps, which tells a light kind that lacks a field from one that reads it. False
 * counts and an unknown volume type are tried at the usual version, where the error has to carry a
 * given message and offset.
 */
#include "block_body.hpp"
#include "effect_blocks.hpp"
#include "nif/effect.hpp"

using namespace vrn::nif;

namespace {

// Constant attenuation is 2 because an unread one stays at 1; cutoff and exponent are not zero
// because unread ones stay at 0.
nw::PointLight lamp()
{
    nw::PointLight l;
    l.name = "Key_Diffuse";
    l.translation = {1, 2, 3};
    l.affectedNodes = {0};
    l.dimmer = 0.5f;
    l.ambient = {0.1f, 0.1f, 0.1f};
    l.diffuse = {1, 0.9f, 0.8f};
    l.specular = {1, 1, 1};
    l.constant = 2;
    l.linear = 0.5f;
    l.quadratic = 0.25f;
    l.cutoff = 45;
    l.exponent = 3;
    return l;
}

} // namespace

// Ambient and directional bodies go through single, since the type name is under test; point and
// spot bodies go straight to their readers.
TEST(NifEffects, LightsReadTheirColoursAndAreToldApartByTypeName)
{
    const auto l = lamp();
    for (uint32_t v : {nw::ver(4, 2, 2, 0), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        // Ambient and directional lights share their bytes; only the type name tells them apart.
        const auto ambient = single<NiLight>(w, "NiAmbientLight", nw::ambientLight(w, l));
        const auto directional = single<NiLight>(w, "NiDirectionalLight", nw::ambientLight(w, l));
        ASSERT_NE(ambient.block, nullptr);
        ASSERT_NE(directional.block, nullptr);
        EXPECT_EQ(ambient.block->typeName, "NiAmbientLight");
        EXPECT_EQ(directional.block->typeName, "NiDirectionalLight");
        for (const NiLight* light : {ambient.block, directional.block}) {
            EXPECT_EQ(light->name, "Key_Diffuse");
            EXPECT_EQ(light->translation.y, 2);
            EXPECT_EQ(light->dimmer, 0.5f);
            EXPECT_EQ(light->diffuse.g, 0.9f);
            // The lamp sets 2, but an ambient body carries no attenuation, so the block keeps its
            // starting value.
            EXPECT_EQ(light->constantAttenuation, 1);
            EXPECT_EQ(light->affectedNodes.size(), v >= nw::ver(10, 1, 0, 0) ? 1u : 0u);
        }
        const auto point = readBody<NiLight>(readNiPointLight, v, nw::pointLight(w, l));
        EXPECT_TRUE(point.consumed());
        EXPECT_EQ(point.block->constantAttenuation, 2);
        EXPECT_EQ(point.block->quadraticAttenuation, 0.25f);
        // The lamp's 45 and 3 do not reach a point light. The spot body below has them besides the
        // attenuation.
        EXPECT_EQ(point.block->cutoffAngle, 0);
        EXPECT_EQ(point.block->exponent, 0);
        const auto spot = readBody<NiLight>(readNiSpotLight, v, nw::spotLight(w, l));
        EXPECT_TRUE(spot.consumed());
        EXPECT_EQ(spot.block->linearAttenuation, 0.5f);
        EXPECT_EQ(spot.block->cutoffAngle, 45);
        EXPECT_EQ(spot.block->exponent, 3);
    }
}

TEST(NifEffects, TextureEffectsReadTheirProjectionAndSource)
{
    nw::TextureEffect e;
    e.name = "projector";
    // Element 1 is 1 here and 0 in an identity matrix, so the check below would notice a matrix
    // left at identity.
    e.projection = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    e.projectionTranslation = {4, 5, 6};
    e.textureType = 2;
    e.coordinateGeneration = 3;
    e.source = 7;
    e.enablePlane = 1;
    e.planeConstant = 9;
    for (uint32_t v : {nw::ver(10, 2, 0, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto t = readBody<NiTextureEffect>(readNiTextureEffect, v, nw::textureEffect(w, e));
        EXPECT_TRUE(t.consumed()) << std::hex << v;
        EXPECT_EQ(t.block->modelProjectionMatrix.m[1], 1);
        EXPECT_EQ(t.block->modelProjectionTranslation.z, 6);
        // Filtering, clamping and the plane normal are not set in this test; the numbers expected
        // for them are the defaults of nw::TextureEffect.
        EXPECT_EQ(t.block->textureFiltering, 2u);
        EXPECT_EQ(t.block->textureClamping, 3u);
        EXPECT_EQ(t.block->textureType, 2u);
        EXPECT_EQ(t.block->coordinateGenerationType, 3u);
        EXPECT_EQ(t.block->sourceTexture, 7);
        EXPECT_EQ(t.block->enablePlane, 1);
        EXPECT_EQ(t.block->planeNormal.z, 1);
        EXPECT_EQ(t.block->planeConstant, 9);
    }
    // The same effect is four bytes longer in 10.2.0.0 than in 20.0.0.4 (the dynamic effect record aside).
    EXPECT_EQ(nw::textureEffect(nw::NifWriter(nw::ver(10, 2, 0, 0)), e).size(),
              nw::textureEffect(nw::NifWriter(nw::usualVersion), e).size() + 4);
}

TEST(NifEffects, CamerasReadTheirFrustumAndScreenPolygons)
{
    nw::Camera c;
    c.name = "LeaderCamera";
    c.left = -0.4f;
    c.right = 0.4f;
    c.top = 0.3f;
    c.bottom = -0.3f;
    c.nearPlane = 2;
    c.farPlane = 500;
    c.orthographic = true;
    c.scene = 0;
    c.screenPolygons = {1, 2};
    for (uint32_t v : {nw::ver(4, 2, 2, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto cam = readBody<NiCamera>(readNiCamera, v, nw::camera(w, c));
        EXPECT_TRUE(cam.consumed()) << std::hex << v;
        EXPECT_EQ(cam.block->name, "LeaderCamera");
        EXPECT_EQ(cam.block->frustumLeft, -0.4f);
        EXPECT_EQ(cam.block->frustumRight, 0.4f);
        EXPECT_EQ(cam.block->frustumTop, 0.3f);
        EXPECT_EQ(cam.block->frustumBottom, -0.3f);
        EXPECT_EQ(cam.block->frustumNear, 2);
        EXPECT_EQ(cam.block->frustumFar, 500);
        // 4.2.2.0 has no flags word and no orthographic byte.
        EXPECT_EQ(cam.block->useOrthographic, v == nw::usualVersion);
        EXPECT_EQ(cam.block->scene, 0);
    }
    // The texture count is the last word of the body, so swapping it for 1000 keeps the length.
    // Nothing follows it, and the failure offset therefore equals the body size.
    nw::NifWriter w(nw::usualVersion);
    auto bytes = nw::camera(w, c);
    bytes.resize(bytes.size() - 4); // the screen texture count
    nw::Out lie(nw::usualVersion);
    lie.u32(1000);
    bytes.insert(bytes.end(), lie.bytes.begin(), lie.bytes.end());
    expectBodyFailure(readNiCamera, nw::usualVersion, bytes, "array length exceeds remaining data",
                      bytes.size());
}

TEST(NifEffects, CollisionDataSkipsItsVolumeAndPalettesReadTheirColours)
{
    // Kind 4 holds child volumes, here of kinds 0 and 5. consumed() then shows that the reader
    // steps over the parent and both children exactly.
    nw::BoundingVolume nested{4, {{0, {}, {}}, {5, {}, {}}}, {}};
    for (uint32_t v : {nw::ver(4, 2, 2, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto with = readBody<NiOpaque>(readNiCollisionData, v, nw::collisionData(w, 1, nested));
        EXPECT_TRUE(with.consumed());
        // Any flag but 1 has no volume after it.
        const auto without = readBody<NiOpaque>(readNiCollisionData, v, nw::collisionData(w, 2, {}));
        EXPECT_TRUE(without.consumed());
        EXPECT_EQ(without.bytes.size(), v >= nw::ver(10, 1, 0, 0) ? 13u : 9u);
    }
    nw::NifWriter w(nw::usualVersion);
    // The flag ends at byte 13 and the four-byte type at 17, so type 3 is refused as soon as it is
    // read.
    expectBodyFailure(readNiCollisionData, nw::usualVersion,
                      nw::collisionData(w, 1, nw::BoundingVolume{3, {}, {}}),
                      "unknown bounding volume type 3", 17);

    // One byte, a four-byte count and 256 colours of four bytes make 1029 bytes. The case after it
    // has two colours under a count of 3: 12 bytes wanted, 8 left.
    const auto palette = readBody<NiLODData>(readNiPalette, nw::usualVersion, nw::palette(w, 256));
    EXPECT_TRUE(palette.consumed());
    EXPECT_EQ(palette.bytes.size(), 1u + 4 + 1024);
    expectBodyFailure(readNiPalette, nw::usualVersion, nw::palette(w, 2, 3),
                      "array length exceeds remaining data", 5);
}
