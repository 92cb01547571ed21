/*
 * Builds NIF texture blocks byte by byte with the `nw` writers and checks what the matching
 * readers make of them. Each test fills a plain description, has it serialised for a chosen file
 * version and reads it back, either as a block of a file through `single` or as a bare body
 * through `readBody`. Beyond comparing fields, the tests check that a body is consumed to its last
 * byte, which catches a field read at a version that does not store it. Damaged or unsupported
 * bodies go through `expectBodyFailure`, which is given both the message and the byte offset of
 * the failure.
 */
#include "block_body.hpp"
#include "nif/texture.hpp"
#include "texturing_blocks.hpp"

using namespace vrn::nif;

namespace {

// Clamp mode 1 and filter mode 4 are fixed here and the slot test expects these same values back,
// so changing them means changing its expectations. No transform is set; a test that wants one
// adds it afterwards.
nw::TexDesc desc(int32_t source, uint32_t uvSet)
{
    nw::TexDesc d;
    d.source = source;
    d.clampMode = 1;
    d.filterMode = 4;
    d.uvSet = uvSet;
    return d;
}

} // namespace

TEST(NifTexturing, PropertySlotsFollowTheTextureCount)
{
    nw::TexturingProperty p;
    p.name = "tex";
    p.slots[0] = desc(3, 0);
    p.slots[NiTexturingProperty::Decal0] = desc(4, 1);
    // The values differ within each pair where the test looks at the second member: translation v
    // is 0.25 beside 0.5, tiling v is 3 beside 2. A reader that swapped u and v would fail.
    p.slots[NiTexturingProperty::Decal0]->transform =
        nw::TexDesc::Transform{{0.5f, 0.25f}, {2, 3}, 1.5f, 1, {0.5f, 0.5f}};
    // The empty first entry makes list position and stored position differ: the shader texture
    // lands at element 0 of the result but must report index 1.
    p.shaderTextures = {std::nullopt, nw::TexturingProperty::Shader{desc(5, 2), 77}};
    nw::NifWriter w(nw::usualVersion);
    const auto read = single<NiTexturingProperty>(w, "NiTexturingProperty", nw::texturingProperty(w, p));
    ASSERT_NE(read.block, nullptr);
    const NiTexturingProperty& t = *read.block;
    EXPECT_EQ(t.name, "tex");
    EXPECT_EQ(t.textureCount, 7u);
    EXPECT_EQ(t.applyMode, 2u);
    EXPECT_TRUE(t.slots[0].present);
    EXPECT_EQ(t.slots[0].texture.source, 3);
    EXPECT_EQ(t.slots[0].texture.clampMode, 1u);
    EXPECT_EQ(t.slots[0].texture.filterMode, 4u);
    EXPECT_FALSE(t.slots[0].texture.hasTransform);
    // Without a transform in the data, tiling must stay at its neutral 1, not 0.
    EXPECT_EQ(t.slots[0].texture.tiling.u, 1);
    const auto& decal = t.slots[NiTexturingProperty::Decal0];
    EXPECT_TRUE(decal.present);
    EXPECT_EQ(decal.texture.uvSet, 1u);
    EXPECT_TRUE(decal.texture.hasTransform);
    EXPECT_EQ(decal.texture.translation.v, 0.25f);
    EXPECT_EQ(decal.texture.tiling.v, 3);
    EXPECT_EQ(decal.texture.rotation, 1.5f);
    EXPECT_EQ(decal.texture.transformMethod, 1u);
    EXPECT_EQ(decal.texture.centre.u, 0.5f);
    // An absent slot says so through its flag and links to no texture; block 0 is a real block.
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9}) {
        EXPECT_FALSE(t.slots[i].present) << i;
        EXPECT_EQ(t.slots[i].texture.source, -1) << i;
    }
    // Only the present shader texture is kept, with its place in the file's list.
    ASSERT_EQ(t.shaderTextures.size(), 1u);
    EXPECT_EQ(t.shaderTextures[0].index, 1u);
    EXPECT_EQ(t.shaderTextures[0].texture.source, 5);
    EXPECT_EQ(t.shaderTextures[0].mapId, 77u);
}

TEST(NifTexturing, BumpMapAndCountGates)
{
    const uint32_t v = nw::usualVersion;
    // Count 5: only the five first slot flags, then the shader count.
    nw::Out five(v);
    // This body is written by hand, not by the `nw` property writer, so reader and writer cannot
    // agree on the same wrong layout. After the object's base fields come the apply mode (2) and
    // the texture count (5).
    nw::objectNet(five, {});
    five.u32(2);
    five.u32(5);
    for (int i = 0; i < 5; ++i)
        five.u8(0);
    five.u32(0);
    const auto a = readBody<NiTexturingProperty>(readNiTexturingProperty, v, five.bytes);
    EXPECT_TRUE(a.consumed());

    // Count 6 with the bump map present: its description, then 24 bytes of bump parameters.
    nw::TexturingProperty p;
    p.textureCount = 6;
    p.slots[NiTexturingProperty::BumpMap] = desc(1, 0);
    p.lumaScale = 2;
    p.lumaOffset = 3;
    // All six bump values are distinct, so a wrong order shows up; the last matrix entry, 7, is
    // checked to prove the whole run was read.
    p.bumpMatrix = {4, 5, 6, 7};
    nw::NifWriter w(v);
    const auto bump = readBody<NiTexturingProperty>(readNiTexturingProperty, v, nw::texturingProperty(w, p));
    EXPECT_TRUE(bump.consumed());
    EXPECT_EQ(bump.block->bumpLumaScale, 2);
    EXPECT_EQ(bump.block->bumpLumaOffset, 3);
    EXPECT_EQ(bump.block->bumpMatrix[3], 7);
    p.slots[NiTexturingProperty::BumpMap].reset();
    // An absent slot still writes its flag byte, so emptying the slot removes exactly the 17-byte
    // description and the 24 bump bytes.
    EXPECT_EQ(nw::texturingProperty(w, p).size() + 17 + 24, bump.bytes.size()); // description, bump values

    // Count 7 reads seven slot flags (base to bump, then decal 0) and the shader count.
    nw::Out seven(v);
    nw::objectNet(seven, {});
    seven.u32(2);
    seven.u32(7);
    for (int i = 0; i < 7; ++i)
        seven.u8(0);
    seven.u32(0);
    EXPECT_TRUE(readBody<NiTexturingProperty>(readNiTexturingProperty, v, seven.bytes).consumed());
}

TEST(NifTexturing, TextureDescriptionsTakeTheLayoutOfTheirVersion)
{
    const struct
    {
        uint32_t version;
        uint64_t size; // of a description without transform
    } cases[] = {
        {nw::ver(10, 0, 1, 2), 16 + 4},     // the two u16, no has-transform byte
        {nw::ver(10, 1, 0, 0), 16 + 4 + 1}, // both
        {nw::ver(20, 0, 0, 4), 16 + 1},     // the has-transform byte only
    };
    for (const auto& c : cases) {
        nw::Out o(c.version);
        nw::texDesc(o, desc(2, 1));
        // The writer's size is settled first, so that a wrong reader position below can only be
        // the reader's doing.
        ASSERT_EQ(o.bytes.size(), c.size);
        vrn::nif::Reader r(o.bytes.data(), o.bytes.size());
        // No file header is parsed here, so the version that selects the layout has to be set by
        // hand.
        r.version = c.version;
        TexDesc d;
        readTexDesc(r, d);
        EXPECT_EQ(r.position, c.size) << std::hex << c.version;
        EXPECT_EQ(d.source, 2);
        EXPECT_EQ(d.uvSet, 1u);
    }
    // Above 20.0.0.5 the description's flags layout is not known.
    const uint32_t v201 = nw::ver(20, 1, 0, 0);
    nw::Out o(v201);
    nw::objectNet(o, {});
    o.u32(2);
    o.u32(1);
    o.u8(1);
    o.i32(0);
    // Taken after the slot's present flag and the source link: the reader gets that far before it
    // refuses the version.
    const uint64_t descStart = o.bytes.size();
    // Filler, so that the failure comes from the version and not from running out of data.
    o.skipped(40);
    expectBodyFailure(readNiTexturingProperty, v201, o.bytes, "TexDesc flags layout (20.1+) not supported",
                      descStart);
}

TEST(NifTexturing, AShaderCountBeyondTheDataFails)
{
    const uint32_t v = nw::usualVersion;
    nw::TexturingProperty p;
    // Overrides the count that is written, while the list supplies a single flag byte. The reader
    // must stop right after the count, one byte before the end, instead of trying 1000 entries.
    p.shaderCount = 1000;
    p.shaderTextures = {std::nullopt};
    nw::NifWriter w(v);
    const auto bytes = nw::texturingProperty(w, p);
    expectBodyFailure(readNiTexturingProperty, v, bytes, "array length exceeds remaining data",
                      bytes.size() - 1);
}

TEST(NifTexturing, AbsentShaderEntriesTakeNoMemory)
{
    // A million entries of one flag byte each: the file holds them, and none of them is kept.
    const uint32_t v = nw::usualVersion;
    nw::TexturingProperty p;
    p.shaderTextures.assign(1000000, std::nullopt);
    p.shaderTextures.push_back(nw::TexturingProperty::Shader{desc(6, 0), 9});
    nw::NifWriter w(v);
    const auto read = single<NiTexturingProperty>(w, "NiTexturingProperty", nw::texturingProperty(w, p));
    ASSERT_NE(read.block, nullptr);
    ASSERT_EQ(read.block->shaderTextures.size(), 1u);
    EXPECT_EQ(read.block->shaderTextures[0].index, 1000000u);
    EXPECT_EQ(read.block->shaderTextures[0].texture.source, 6);
    // A capacity of 1 shows that nothing was reserved from the file's count of 1000001.
    EXPECT_EQ(read.block->shaderTextures.capacity(), 1u);
}

TEST(NifTexturing, SourceTexturesReadExternalNamesOrEmbeddedPixelLinks)
{
    for (uint32_t v : {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        nw::SourceTexture ext;
        ext.fileName = "Art/Units/skin.dds";
        ext.directRender = true;
        const auto e = readBody<NiSourceTexture>(readNiSourceTexture, v, nw::sourceTexture(w, ext));
        EXPECT_TRUE(e.consumed()) << std::hex << v;
        EXPECT_TRUE(e.block->useExternal);
        EXPECT_EQ(e.block->fileName, "Art/Units/skin.dds");
        EXPECT_EQ(e.block->pixelData, -1);
        EXPECT_EQ(e.block->pixelLayout, 5u);
        EXPECT_EQ(e.block->alphaFormat, 3u);
        EXPECT_EQ(e.block->directRender, v >= nw::ver(10, 1, 0, 103));

        nw::SourceTexture in;
        in.external = false;
        in.fileName = "embedded.tga";
        in.pixelData = 4;
        // Neither 0 nor 1, so the test shows the byte is kept as stored and not reduced to a truth
        // value.
        in.isStatic = 7;
        const auto i = readBody<NiSourceTexture>(readNiSourceTexture, v, nw::sourceTexture(w, in));
        EXPECT_TRUE(i.consumed()) << std::hex << v;
        EXPECT_FALSE(i.block->useExternal);
        EXPECT_EQ(i.block->pixelData, 4);
        EXPECT_EQ(i.block->fileName, v >= nw::ver(10, 1, 0, 0) ? "embedded.tga" : "");
        EXPECT_EQ(i.block->isStatic, 7);
    }
    // Between 10.0.1.1 and 10.0.255.255 an internal texture carries neither the byte nor the name.
    const uint32_t gap = nw::ver(10, 0, 1, 3);
    nw::NifWriter w(gap);
    nw::SourceTexture in;
    in.external = false;
    in.pixelData = 2;
    const auto bytes = nw::sourceTexture(w, in);
    // The sum is 30 bytes. Checking the size as well as the consumption keeps writer and reader
    // from both adding the same extra field.
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 1 + 4 + 12 + 1);
    EXPECT_TRUE(readBody<NiSourceTexture>(readNiSourceTexture, gap, bytes).consumed());
}

TEST(NifTexturing, PixelDataReadsItsMipmapsAndPixelsAtEveryVersion)
{
    nw::PixelData p;
    p.pixelFormat = 1;
    p.redMask = 0xFF0000;
    p.bitsPerPixel = 24;
    p.bytesPerPixel = 3;
    p.mipmaps = {{32, 32, 0}, {16, 16, 768}, {8, 8, 960}};
    p.pixels.assign(1024, 0xAB);
    for (uint32_t v : {nw::ver(4, 0, 0, 2), nw::ver(10, 1, 0, 0), nw::ver(10, 4, 0, 1), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto d = readBody<NiPixelData>(readNiPixelData, v, nw::pixelData(w, p));
        EXPECT_TRUE(d.consumed()) << std::hex << v;
        EXPECT_EQ(d.block->pixelFormat, 1u);
        EXPECT_EQ(d.block->bitsPerPixel, 24u);
        EXPECT_EQ(d.block->bytesPerPixel, 3u);
        EXPECT_EQ(d.block->redMask, v <= nw::ver(10, 4, 0, 1) ? 0xFF0000u : 0u);
        ASSERT_EQ(d.block->mipmaps.size(), 3u);
        EXPECT_EQ(d.block->mipmaps[1].width, 16u);
        EXPECT_EQ(d.block->mipmaps[2].offset, 960u);
        EXPECT_EQ(d.block->pixels.size(), 1024u);
        EXPECT_EQ(d.block->pixels[1023], 0xAB);
    }
    // Six faces from 10.4.0.2: the pixel count is one face's.
    nw::PixelData cube;
    cube.mipmaps = {{2, 2, 0}};
    // Sixteen bytes for each of six faces: the stored count is 16, and the reader has to multiply
    // it by 6 to get 96.
    cube.pixels.assign(6 * 16, 1);
    cube.faces = 6;
    nw::NifWriter w(nw::usualVersion);
    const auto c = readBody<NiPixelData>(readNiPixelData, nw::usualVersion, nw::pixelData(w, cube));
    EXPECT_TRUE(c.consumed());
    EXPECT_EQ(c.block->pixels.size(), 96u);
}

TEST(NifTexturing, PixelAndMipCountsBeyondTheDataFailWithoutWrapping)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    nw::PixelData lie;
    lie.mipCount = 1000000;
    const auto mips = nw::pixelData(w, lie);
    expectBodyFailure(readNiPixelData, v, mips, "array length exceeds remaining data", 4 + 1 + 53 + 4 + 8);

    // A pixel count times a face count past 32 bits must not wrap into a small size.
    nw::PixelData faces;
    // 0x40000000 times 8 is 2^33, which is 0 in 32 bits. A wrapped product would pass the size
    // check and yield an empty array; the true one must fail where the three pixel bytes begin.
    faces.pixelCount = 0x40000000;
    faces.faces = 8;
    faces.pixels = {1, 2, 3};
    const auto big = nw::pixelData(w, faces);
    expectBodyFailure(readNiPixelData, v, big, "array length exceeds remaining data", big.size() - 3);
}
