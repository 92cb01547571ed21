/*
 * Checks the readers of key data and interpolator blocks one at a time. Most tests write a body
 * with an nw helper and pass it to readBody with the reader and the version; consumed() then tells
 * whether the reader used up exactly those bytes, which catches a field of the wrong width even
 * where the values look right. expectBodyFailure does the same for damaged bodies and also takes
 * the offset of the failure, counted from the start of the body. A few cases go by block name
 * instead, to cover the table that maps names to readers.
 */
#include "animation_blocks.hpp"
#include "block_body.hpp"
#include "nif/block_table.hpp"
#include "nif/interpolator.hpp"

using namespace vrn::nif;

TEST(NifKeyData, TransformDataReadsEveryRotationFormUnderBothNames)
{
    nw::TransformData d;
    d.rotationType = 3;
    // Each key is a time, a quaternion with w first, then tension, bias and continuity, which key
    // type 3 adds to the value. The second key has x = 1 and continuity 0.6, as checked below.
    d.rotations = {{0, {1, 0, 0, 0}, 0.1f, 0.2f, 0.3f}, {1, {0, 1, 0, 0}, 0.4f, 0.5f, 0.6f}};
    d.translations = {1, {{0, {1, 2, 3}}, {2, {4, 5, 6}}}};
    // Key type 2 stores forward and backward tangents after the value, so this key has value 1,
    // forward 2 and backward 3.
    d.scales = {2, {{0, 1, 2, 3}}};
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    // Both names read the same block into the same class.
    for (const char* name : {"NiTransformData", "NiKeyframeData"}) {
        const auto t = single<NiTransformData>(w, name, nw::transformData(w, d));
        ASSERT_NE(t.block, nullptr);
        EXPECT_EQ(t.block->rotationKeyType, 3u);
        ASSERT_EQ(t.block->rotationKeys.size(), 2u);
        EXPECT_EQ(t.block->rotationKeys[1].value.x, 1);
        EXPECT_EQ(t.block->rotationKeys[1].continuity, 0.6f);
        EXPECT_EQ(t.block->translations.keys[1].value.z, 6);
        EXPECT_EQ(t.block->scales.keyType, 2u);
        EXPECT_EQ(t.block->scales.keys[0].backward, 3);
    }

    // XYZ rotation: an extra f32 up to 10.1.0.0, then three float groups with their own types.
    nw::TransformData xyz;
    xyz.rotationType = 4;
    // The three axes differ in key type and length, and the last is empty, so a reader that
    // applied one axis's type or count to the others would lose its place.
    xyz.xyzRotations = {nw::KeyList<float>{1, {{0, 1}}}, nw::KeyList<float>{5, {{0, 2}, {1, 3}}},
                        nw::KeyList<float>{}};
    for (uint32_t version : {nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        nw::NifWriter vw(version);
        const auto t = readBody<NiTransformData>(readNiTransformData, version, nw::transformData(vw, xyz));
        EXPECT_TRUE(t.consumed()) << std::hex << version;
        EXPECT_EQ(t.block->rotationKeyType, 4u);
        // With type 4 the rotation lives in the three axis lists, so code that looks only at
        // rotationKeys finds none.
        EXPECT_TRUE(t.block->rotationKeys.empty());
        EXPECT_EQ(t.block->xyzRotations[1].keyType, 5u);
        EXPECT_EQ(t.block->xyzRotations[1].keys[1].value, 3);
        EXPECT_TRUE(t.block->xyzRotations[2].keys.empty());
    }
    EXPECT_EQ(nw::transformData(nw::NifWriter(nw::ver(10, 1, 0, 0)), xyz).size(),
              nw::transformData(w, xyz).size() + 4);

    // No rotation keys: no key type, straight on to the translations.
    const auto none = readBody<NiTransformData>(readNiTransformData, v, nw::transformData(w, {}));
    EXPECT_TRUE(none.consumed());
    EXPECT_EQ(none.block->rotationKeyType, 0u);
    // Three four-byte counts of zero for rotations, translations and scales; an empty list has no
    // key type after its count.
    EXPECT_EQ(none.bytes.size(), 12u);

    nw::TransformData lie;
    // Claims 100 keys but supplies one. The failure is at 8, after the count and the key type, so
    // the size is checked before the first key is read.
    lie.rotationCount = 100;
    lie.rotations = {{}};
    expectBodyFailure(readNiTransformData, v, nw::transformData(w, lie),
                      "array length exceeds remaining data", 8);
    nw::TransformData bad;
    // Type 5 is the highest used in these tests. The bad type is rejected as soon as it has been
    // read, again at 8.
    bad.rotationType = 6;
    bad.rotations = {{}};
    expectBodyFailure(readNiTransformData, v, nw::transformData(w, bad), "invalid key type 6", 8);
}

TEST(NifKeyData, ValueKeyBlocksReadTheirKeysOfEveryType)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    const auto f =
        readBody<NiFloatData>(readNiFloatData, v, nw::floatData(w, {3, {{0, 1, 0, 0, 0.5f, 0.6f, 0.7f}}}));
    EXPECT_TRUE(f.consumed());
    EXPECT_EQ(f.block->keys.keys[0].bias, 0.6f);
    const auto p = readBody<NiPosData>(readNiPosData, v, nw::posData(w, {1, {{0.5f, {1, 2, 3}}}}));
    EXPECT_EQ(p.block->keys.keys[0].value.y, 2);
    // Type 2 gives bool keys tangents as well, so forward and backward follow the value here too.
    const auto b = readBody<NiBoolData>(readNiBoolData, v, nw::boolData(w, {2, {{0, 1, 2, 3}}}));
    EXPECT_TRUE(b.consumed());
    EXPECT_EQ(b.block->keys.keys[0].backward, 3);
    const auto c =
        readBody<NiColorData>(readNiColorData, v, nw::colorData(w, {1, {{0, {1, 0.5f, 0.25f, 1}}}}));
    EXPECT_EQ(c.block->keys.keys[0].value.b, 0.25f);

    // Visibility keys carry no key type of their own: always constant, five bytes a key.
    const auto vis = readBody<NiBoolData>(readNiVisData, v, nw::visData(w, {{0, 1}, {1, 0}}));
    EXPECT_TRUE(vis.consumed());
    // A four-byte count and two keys, each with a four-byte time and a one-byte value.
    EXPECT_EQ(vis.bytes.size(), 4u + 10);
    EXPECT_EQ(vis.block->keys.keyType, 5u);
    EXPECT_EQ(vis.block->keys.keys[1].time, 1);
    EXPECT_EQ(vis.block->keys.keys[0].value, 1);
    // The count says 2, which needs ten bytes, but one key leaves only five. The check comes right
    // after the count, at offset 4.
    expectBodyFailure(readNiVisData, v, nw::visData(w, {{0, 1}}, 2), "array length exceeds remaining data",
                      4);

    const auto spline =
        readBody<NiBSplineData>(readNiBSplineData, v, nw::bsplineData(w, {1.5f, 2.5f}, {-3, 4, 5}));
    EXPECT_TRUE(spline.consumed());
    EXPECT_EQ(spline.block->floatControlPoints, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(spline.block->compactControlPoints, (std::vector<int16_t>{-3, 4, 5}));
    EXPECT_EQ(readBody<NiBSplineBasisData>(readNiBSplineBasisData, v, nw::bsplineBasisData(w, 9))
                  .block->controlPointCount,
              9u);
}

TEST(NifInterpolators, TransformInterpolatorsSkipThePaddingOfTheirVersion)
{
    nw::QuatTransform t{{1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f}, 2};
    const struct
    {
        uint32_t version;
        uint64_t padding;
    } cases[] = {{nw::ver(10, 1, 0, 106), 6}, {nw::ver(10, 1, 0, 109), 3}, {nw::ver(10, 1, 0, 110), 0}};
    for (const auto& c : cases) {
        nw::NifWriter w(c.version);
        const auto i = readBody<NiTransformInterpolator>(readNiTransformInterpolator, c.version,
                                                         nw::transformInterpolator(w, t, 7));
        EXPECT_TRUE(i.consumed());
        // Translation, rotation and scale take 12 + 16 + 4 = 32 bytes, and the data link another
        // 4. With padding that makes 42, 39 and 36 bytes for the three versions.
        EXPECT_EQ(i.bytes.size(), 32u + c.padding + 4) << std::hex << c.version;
        EXPECT_EQ(i.block->transform.translation.z, 3);
        EXPECT_EQ(i.block->transform.rotation.w, 0.5f);
        EXPECT_EQ(i.block->transform.scale, 2);
        // A reader that skipped the wrong number of bytes would take part of the padding for the
        // link, or miss some of the link itself.
        EXPECT_EQ(i.block->data, 7);
    }
}

TEST(NifInterpolators, ValueInterpolatorsReadTheirValueAndDataLink)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    const auto f =
        readBody<NiFloatInterpolator>(readNiFloatInterpolator, v, nw::floatInterpolator(w, 0.75f, 3));
    EXPECT_EQ(f.block->value, 0.75f);
    EXPECT_EQ(f.block->data, 3);
    const auto p =
        readBody<NiPoint3Interpolator>(readNiPoint3Interpolator, v, nw::point3Interpolator(w, {1, 2, 3}, -1));
    EXPECT_EQ(p.block->value.y, 2);
    // A link of -1 is read like any other number and means that there is no data block.
    EXPECT_EQ(p.block->data, -1);
    // The value is a NIF bool: four bytes in the oldest files.
    for (uint32_t version : {nw::ver(4, 0, 0, 2), v}) {
        nw::NifWriter bw(version);
        const auto b =
            readBody<NiBoolInterpolator>(readNiBoolInterpolator, version, nw::boolInterpolator(bw, true, 2));
        EXPECT_TRUE(b.consumed());
        // The link takes four bytes in both versions, so the bool accounts for one byte or four.
        EXPECT_EQ(b.bytes.size(), version == v ? 5u : 8u);
        EXPECT_TRUE(b.block->value);
        EXPECT_EQ(b.block->data, 2);
    }

    // The fields get different values, so two of them read in the wrong order would show up. The
    // translation link is left unset and has to come back as -1.
    nw::LookAtInterpolator look;
    look.flags = 3;
    look.lookAt = 4;
    look.lookAtName = "target";
    look.transform.scale = 5;
    look.roll = 6;
    const auto l =
        readBody<NiLookAtInterpolator>(readNiLookAtInterpolator, v, nw::lookAtInterpolator(w, look));
    EXPECT_TRUE(l.consumed());
    EXPECT_EQ(l.block->lookAtName, "target");
    EXPECT_EQ(l.block->lookAt, 4);
    EXPECT_EQ(l.block->transform.scale, 5);
    EXPECT_EQ(l.block->roll, 6);
    EXPECT_EQ(l.block->translation, -1);

    // Bank direction and follow axis are signed, so both are given negative values; the 9 at the
    // end is the link to the percent data.
    nw::PathInterpolator path{1, -1, 0.5f, 0.25f, -2, 8, 9};
    const auto pa = readBody<NiPathInterpolator>(readNiPathInterpolator, v, nw::pathInterpolator(w, path));
    EXPECT_TRUE(pa.consumed());
    EXPECT_EQ(pa.block->bankDirection, -1);
    EXPECT_EQ(pa.block->followAxis, -2);
    EXPECT_EQ(pa.block->smoothing, 0.25f);
    EXPECT_EQ(pa.block->percentData, 9);
}

TEST(NifInterpolators, BSplineInterpolatorsReadTheirHandlesAndRanges)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    nw::BSplineCompTransform t;
    t.start = 1;
    t.stop = 2;
    t.splineData = 3;
    t.basisData = 4;
    t.rotationHandle = 8;
    // Three pairs of offset and half range, for translation, rotation and scale in that order.
    // Translation gets 1 and 2, rotation 3 and 4, scale 5 and 6.
    t.ranges = {1, 2, 3, 4, 5, 6};
    const auto ct = readBody<NiBSplineCompTransformInterpolator>(readNiBSplineCompTransformInterpolator, v,
                                                                 nw::bsplineCompTransformInterpolator(w, t));
    EXPECT_TRUE(ct.consumed());
    EXPECT_EQ(ct.block->stopTime, 2);
    EXPECT_EQ(ct.block->basisData, 4);
    // This handle was not set above. 0xFFFF marks a channel without a handle, so 0 remains usable
    // as a real one.
    EXPECT_EQ(ct.block->translationHandle, 0xFFFFu);
    EXPECT_EQ(ct.block->rotationHandle, 8u);
    EXPECT_EQ(ct.block->translationHalfRange, 2);
    EXPECT_EQ(ct.block->rotationOffset, 3);
    EXPECT_EQ(ct.block->scaleHalfRange, 6);

    nw::BSplineCompValue value;
    // One description serves both writers: the float block takes only the first component, 7,
    // while the point block takes all three.
    value.value = {7, 8, 9};
    value.handle = 0;
    value.offset = 0.5f;
    value.halfRange = 1.5f;
    const auto cf = readBody<NiBSplineCompFloatInterpolator>(readNiBSplineCompFloatInterpolator, v,
                                                             nw::bsplineCompFloatInterpolator(w, value));
    EXPECT_TRUE(cf.consumed());
    EXPECT_EQ(cf.block->value, 7);
    EXPECT_EQ(cf.block->handle, 0u);
    EXPECT_EQ(cf.block->halfRange, 1.5f);
    const auto cp = readBody<NiBSplineCompPoint3Interpolator>(readNiBSplineCompPoint3Interpolator, v,
                                                              nw::bsplineCompPoint3Interpolator(w, value));
    EXPECT_TRUE(cp.consumed());
    EXPECT_EQ(cp.block->value.z, 9);
    EXPECT_EQ(cp.block->offset, 0.5f);
    // A block made without a file must also start with no handle, since 0 would name real control
    // points.
    EXPECT_EQ(NiBSplineCompFloatInterpolator().handle, 0xFFFFu);
}

TEST(NifInterpolators, BlendInterpolatorsOnlyUnderAManager)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    // The size is that of the value at the end of each block: one byte for a bool, four for a
    // float, twelve for a point and none for a transform.
    const struct
    {
        const char* name;
        uint32_t size;
    } cases[] = {{"NiBlendBoolInterpolator", 1},
                 {"NiBlendFloatInterpolator", 4},
                 {"NiBlendPoint3Interpolator", 12},
                 {"NiBlendTransformInterpolator", 0}};
    const auto& readers = blockReaders();
    for (const auto& c : cases) {
        // The four names are looked up in the reader table, and at() throws if one is missing. All
        // of them produce the same NiBlendInterpolator class.
        const auto read = readers.at(c.name);
        const auto b = readBody<NiBlendInterpolator>(read, v, nw::blendInterpolator(w, 1, c.size));
        EXPECT_TRUE(b.consumed()) << c.name;
        // Fixed fields of 1, 1 and 4 bytes come before the value, so the float variant has ten
        // bytes.
        EXPECT_EQ(b.bytes.size(), 1u + 1 + 4 + c.size);
        // The only change is the first argument, 0 in place of 1. The reader refuses at offset 6,
        // after the fixed fields and before the value, so the transform variant with no value
        // fails at the same place.
        expectBodyFailure(read, v, nw::blendInterpolator(w, 0, c.size),
                          "blend interpolator not controlled by a manager", 6);
    }
}
