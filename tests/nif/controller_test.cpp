/*
 * Builds controller bodies with the nw writers at chosen format versions, reads them back and
 * compares fields, links and byte counts. One sample, from controller(), sets both an interpolator
 * and a data link; a body stores what its version has room for, and a link left out must read as
 * -1. Bodies passed to single are picked by type name, while readBody hands them straight to a
 * reader function. A false count at the end checks where reading stops.
 */
#include "animation_blocks.hpp"
#include "block_body.hpp"
#include "nif/block_table.hpp"
#include "nif/controller.hpp"

using namespace vrn::nif;

namespace {

// The links get different numbers, so one read from the wrong place shows up as a wrong value.
// Tests take a copy and change what they need.
nw::InterpController controller()
{
    nw::InterpController c;
    c.next = 9;
    c.flags = 0x48;
    c.frequency = 2;
    c.start = 1;
    c.stop = 3;
    c.target = 4;
    c.interpolator = 5;
    c.data = 6;
    return c;
}

// Length of the record these bodies start with. Expected sizes add the later fields to it, and so
// does the failure offset in the last test.
constexpr uint64_t timeControllerBytes = 26;

} // namespace

TEST(NifControllers, ControllersReadAnInterpolatorOrDataLinkByVersion)
{
    const auto c = controller();
    const struct
    {
        uint32_t version;
        Link interpolator, data;
        uint64_t size;
    } cases[] = {
        {nw::ver(10, 1, 0, 103), -1, 6, timeControllerBytes + 4},
        {nw::ver(10, 1, 0, 104), 5, -1, timeControllerBytes + 1 + 4},
        {nw::ver(10, 1, 0, 109), 5, -1, timeControllerBytes + 4},
    };
    for (const char* name :
         {"NiTransformController", "NiKeyframeController", "NiAlphaController", "NiVisController"}) {
        for (const auto& k : cases) {
            nw::NifWriter w(k.version);
            const auto read = single<NiSingleInterpController>(w, name, nw::transformController(w, c));
            ASSERT_NE(read.block, nullptr);
            EXPECT_EQ(read.block->typeName, name);
            EXPECT_EQ(read.block->interpolator, k.interpolator) << name << std::hex << k.version;
            EXPECT_EQ(read.block->data, k.data);
            EXPECT_EQ(read.block->nextController, 9);
            EXPECT_EQ(read.block->flags, 0x48);
            EXPECT_EQ(read.block->frequency, 2);
            EXPECT_EQ(read.block->stopTime, 3);
            EXPECT_EQ(read.block->target, 4);
            EXPECT_EQ(nw::transformController(w, c).size(), k.size);
        }
    }
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    const auto dimmer =
        readBody<NiSingleInterpController>(readNiLightDimmerController, v, nw::lightDimmerController(w, c));
    EXPECT_TRUE(dimmer.consumed());
    EXPECT_EQ(dimmer.block->interpolator, 5);
    EXPECT_EQ(dimmer.block->data, -1);
}

TEST(NifControllers, ColourTextureAndExtraDataControllersReadTheFieldsOfTheirVersion)
{
    auto c = controller();
    c.targetColour = 2;
    for (uint32_t v : {nw::ver(4, 0, 0, 2), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto m = readBody<NiSingleInterpController>(readNiMaterialColorController, v,
                                                          nw::materialColorController(w, c));
        EXPECT_TRUE(m.consumed()) << std::hex << v;
        EXPECT_EQ(m.block->targetColour, v >= nw::ver(10, 1, 0, 0) ? 2 : 0);
        EXPECT_EQ(m.block->data, v <= nw::ver(10, 1, 0, 103) ? 6 : -1);
        EXPECT_EQ(m.bytes.size(), timeControllerBytes + (v >= nw::ver(10, 1, 0, 0) ? 2 : 0) + 4);
    }

    c.shaderMap = true;
    c.textureSlot = 6;
    c.operation = 3;
    for (uint32_t v : {nw::ver(10, 0, 1, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto t = readBody<NiSingleInterpController>(readNiTextureTransformController, v,
                                                          nw::textureTransformController(w, c));
        EXPECT_TRUE(t.consumed());
        EXPECT_TRUE(t.block->shaderMap);
        EXPECT_EQ(t.block->textureSlot, 6u);
        EXPECT_EQ(t.block->operation, 3u);
    }

    // Up to 10.1.0.0 a count byte n is followed by 7 + n bytes, then the data link; from 10.2.0.0 a name.
    c.oldExtraCount = 3;
    c.extraDataName = "glow";
    {
        // With n = 3 the body is 26 + 1 + 10 + 4 = 41 bytes. A data link of 6 shows that the skip
        // ended on the right byte.
        const uint32_t v = nw::ver(10, 1, 0, 0);
        nw::NifWriter w(v);
        const auto f = readBody<NiSingleInterpController>(readNiFloatExtraDataController, v,
                                                          nw::floatExtraDataController(w, c));
        EXPECT_TRUE(f.consumed());
        EXPECT_EQ(f.bytes.size(), timeControllerBytes + 1 + 7 + 3 + 4);
        EXPECT_EQ(f.block->data, 6);
        EXPECT_EQ(f.block->extraDataName, "");
    }
    {
        const uint32_t v = nw::usualVersion;
        nw::NifWriter w(v);
        const auto f = readBody<NiSingleInterpController>(readNiFloatExtraDataController, v,
                                                          nw::floatExtraDataController(w, c));
        EXPECT_TRUE(f.consumed());
        EXPECT_EQ(f.bytes.size(), timeControllerBytes + 4 + 8);
        EXPECT_EQ(f.block->extraDataName, "glow");
        EXPECT_EQ(f.block->data, -1);
    }
}

TEST(NifControllers, LookAtUvAndMultiTarget)
{
    auto c = controller();
    // These two readers still take the data link at the usual version, where the controllers above
    // have changed to an interpolator.
    c.data = 11;
    // Bit 15 is set, so a signed sixteen-bit read would widen to 0xFFFFBEEF and fail the
    // comparison.
    c.textureSlot = 0xBEEF;
    for (uint32_t v : {nw::ver(4, 0, 0, 2), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto look =
            readBody<NiSingleInterpController>(readNiLookAtController, v, nw::lookAtController(w, c));
        EXPECT_TRUE(look.consumed());
        EXPECT_EQ(look.block->data, 11);
        EXPECT_EQ(look.block->interpolator, -1);
        const auto uv = readBody<NiSingleInterpController>(readNiUVController, v, nw::uvController(w, c));
        EXPECT_TRUE(uv.consumed());
        EXPECT_EQ(uv.block->textureSlot, 0xBEEFu);
        EXPECT_EQ(uv.block->data, 11);
    }

    for (uint32_t v : {nw::ver(10, 1, 0, 106), nw::usualVersion}) {
        nw::NifWriter w(v);
        // A link of -1 in the list is kept as an entry, so count and positions stay as written.
        const auto m = readBody<NiMultiTargetTransformController>(
            readNiMultiTargetTransformController, v, nw::multiTargetTransformController(w, c, {2, 3, -1}));
        EXPECT_TRUE(m.consumed());
        EXPECT_EQ(m.block->extraTargets, (std::vector<Link>{2, 3, -1}));
        EXPECT_TRUE(readBody<NiMultiTargetTransformController>(readNiMultiTargetTransformController, v,
                                                               nw::multiTargetTransformController(w, c, {}))
                        .block->extraTargets.empty());
    }
    // 500 links would need 2000 bytes and only 4 follow. The failure offset, 28, lies just after
    // the count, so no link is read first.
    nw::Out lie(nw::usualVersion);
    nw::timeController(lie, c);
    lie.u16(500);
    lie.i32(1);
    expectBodyFailure(readNiMultiTargetTransformController, nw::usualVersion, lie.bytes,
                      "array length exceeds remaining data", timeControllerBytes + 2);
}
