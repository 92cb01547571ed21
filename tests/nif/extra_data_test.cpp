/*
 * Checks extra data bodies at versions on both sides of the change in their common record, and how
 * several kinds fold into fewer classes: a string list into one text, a boolean into an integer, a
 * colour into a list of floats. Bodies come from the nw writers, some of which accept a false
 * length as their last argument. Such lengths must end in an error with a fixed message and
 * offset.
 */
#include "block_body.hpp"
#include "nif/extra_data.hpp"
#include "texturing_blocks.hpp"

using namespace vrn::nif;

namespace {

// Takes eight bytes at the usual version, a four-byte length and four letters. A count after it
// ends at 12, the offset several failures below expect.
const nw::ExtraData named{-1, "data"};

} // namespace

TEST(NifExtraData, StringsFollowTheRecordLayoutOfTheirVersion)
{
    // Up to 4.2.2.0 a byte count sits between the next link and the string; from 10.0.1.0 the name leads.
    {
        // 22 bytes: the link, the byte count and the string length take four each, then come ten
        // letters.
        const uint32_t v = nw::ver(4, 2, 2, 0);
        nw::NifWriter w(v);
        const auto s = readBody<NiStringExtraData>(readNiStringExtraData, v,
                                                   nw::stringExtraData(w, {5, ""}, "ATTACH:a:b"));
        EXPECT_TRUE(s.consumed());
        EXPECT_EQ(s.block->nextExtraData, 5);
        EXPECT_EQ(s.block->name, "");
        EXPECT_EQ(s.block->value, "ATTACH:a:b");
        EXPECT_EQ(s.bytes.size(), 4u + 4 + 4 + 10);
    }
    {
        // The 13 bytes are the name (4 + 4) and the string (4 + 1), which leaves no room for a
        // next link.
        const uint32_t v = nw::ver(10, 0, 1, 0);
        nw::NifWriter w(v);
        const auto s =
            readBody<NiStringExtraData>(readNiStringExtraData, v, nw::stringExtraData(w, named, "x"));
        EXPECT_TRUE(s.consumed());
        EXPECT_EQ(s.block->name, "data");
        EXPECT_EQ(s.block->nextExtraData, -1);
        EXPECT_EQ(s.bytes.size(), 8u + 5);
    }
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    // The strings are joined with newlines, and an empty one keeps its place between two of them.
    const auto list = readBody<NiStringExtraData>(readNiStringsExtraData, v,
                                                  nw::stringsExtraData(w, named, {"a", "", "b"}));
    EXPECT_TRUE(list.consumed());
    EXPECT_EQ(list.block->value, std::string("a\n\nb"));
    EXPECT_EQ(readBody<NiStringExtraData>(readNiStringsExtraData, v, nw::stringsExtraData(w, named, {}))
                  .block->value,
              "");
    // A hundred strings need 400 bytes for their lengths alone, and 5 follow.
    nw::Out lie(v);
    nw::extraData(lie, named);
    lie.u32(100);
    lie.str("a");
    expectBodyFailure(readNiStringsExtraData, v, lie.bytes, "array length exceeds remaining data", 12);
}

TEST(NifExtraData, NumbersFoldIntoTheirClasses)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    const auto i =
        readBody<NiIntegerExtraData>(readNiIntegerExtraData, v, nw::integerExtraData(w, named, 0xDEADBEEF));
    EXPECT_EQ(i.block->value, 0xDEADBEEFu);
    // Written as 2 and read as 2: the value is kept, not reduced to 0 or 1.
    const auto b = readBody<NiIntegerExtraData>(readNiBooleanExtraData, v, nw::booleanExtraData(w, named, 2));
    EXPECT_TRUE(b.consumed());
    EXPECT_EQ(b.block->value, 2u);
    const auto f = readBody<NiFloatExtraData>(readNiFloatExtraData, v, nw::floatExtraData(w, named, 2.5f));
    EXPECT_EQ(f.block->value, 2.5f);
    const auto fs =
        readBody<NiFloatsExtraData>(readNiFloatsExtraData, v, nw::floatsExtraData(w, named, {1, 2, 3}));
    EXPECT_EQ(fs.block->values, (std::vector<float>{1, 2, 3}));
    const auto c = readBody<NiFloatsExtraData>(readNiColorExtraData, v,
                                               nw::colorExtraData(w, named, {0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_TRUE(c.consumed());
    EXPECT_EQ(c.block->values, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    const auto bin =
        readBody<NiBinaryExtraData>(readNiBinaryExtraData, v, nw::binaryExtraData(w, named, {9, 8, 7}));
    EXPECT_EQ(bin.block->data, (std::vector<uint8_t>{9, 8, 7}));
    const auto shortBin = nw::binaryExtraData(w, named, {9}, 50);
    expectBodyFailure(readNiBinaryExtraData, v, shortBin, "array length exceeds remaining data", 12);
}

TEST(NifExtraData, TextKeysReadTheirTimesAndTexts)
{
    for (uint32_t v : {nw::ver(4, 2, 2, 0), nw::usualVersion}) {
        nw::NifWriter w(v);
        const auto t = readBody<NiTextKeyExtraData>(
            readNiTextKeyExtraData, v, nw::textKeyExtraData(w, named, {{0, "start"}, {1.5f, "hit"}}));
        EXPECT_TRUE(t.consumed()) << std::hex << v;
        ASSERT_EQ(t.block->keys.size(), 2u);
        EXPECT_EQ(t.block->keys[1].time, 1.5f);
        EXPECT_EQ(t.block->keys[1].text, "hit");
        EXPECT_TRUE(
            readBody<NiTextKeyExtraData>(readNiTextKeyExtraData, v, nw::textKeyExtraData(w, named, {}))
                .block->keys.empty());
    }
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    // One key takes 9 bytes (time, length, one letter), while a count of 3 needs 24 even with
    // empty texts.
    expectBodyFailure(readNiTextKeyExtraData, v, nw::textKeyExtraData(w, named, {{0, "a"}}, 3),
                      "array length exceeds remaining data", 12);
}

TEST(NifExtraData, StringPalettesKeepTheirTextAndRefuseALengthBeyondIt)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    const auto palette = nw::makePalette({"Bip01", "NiTransformController", ""});
    const auto p = readBody<NiStringPalette>(readNiStringPalette, v, nw::stringPalette(w, palette.text));
    EXPECT_TRUE(p.consumed());
    EXPECT_EQ(p.block->palette, palette.text);
    // Terminating zeros count: 5 + 1, 21 + 1 and a lone one for the empty name. The second name
    // thus starts at offset 6, and its zero ends the comparison below.
    EXPECT_EQ(p.block->palette.size(), 6u + 22 + 1);
    EXPECT_EQ(p.block->palette.c_str() + palette.offsets[1], std::string("NiTransformController"));

    // The explicit length keeps the text after the inner zero; without it the string would hold
    // six characters.
    const std::string twelve("twelve\0bytes", 12);
    // The length is stored again after the text. The text ends at 4 + 12 = 16 and the second
    // length, 11, at 20, where the mismatch is reported.
    expectBodyFailure(readNiStringPalette, v, nw::stringPalette(w, twelve, 11),
                      "string palette length mismatch", 20);
    // One more than 1048576 is refused by the size limit, not as missing data, although no text
    // follows.
    nw::Out big(v);
    big.u32((1u << 20) + 1);
    expectBodyFailure(readNiStringPalette, v, big.bytes, "string length 1048577 too large", 4);
}
