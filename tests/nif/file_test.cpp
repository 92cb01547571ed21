/*
 * Builds small NIF files in memory with nw::NifWriter, damages some of them on purpose, and checks
 * what parseFile makes of the bytes. Two kinds of failure are kept apart: a fault in the header
 * throws a ParseError, while a fault in a block or the footer comes back inside the File, with the
 * earlier blocks kept and error and errorBlock set. Expected offsets are worked out from the
 * writer's own positions, such as bodyStart and footerStart, so a test builds the bytes first and
 * reads those positions afterwards.
 */
#include "nif/block_table.hpp"
#include "nif/node.hpp"
#include "nif_fixture.hpp"

#include <fmt/format.h>

using vrn::nif::File;
using vrn::nif::NiNode;

namespace {

// Children are block numbers in the file being written, so a test has to pick them to match the
// order of its add() calls.
nw::Node named(const std::string& name, std::vector<int32_t> children = {})
{
    nw::Node n;
    n.name = name;
    n.children = std::move(children);
    return n;
}

// Names the nodes n0, n1 and so on, and returns the writer rather than the bytes, so that a test
// can still add blocks or change separators and trailing bytes before it calls file().
nw::NifWriter nodes(uint32_t version, int count)
{
    nw::NifWriter w(version);
    for (int i = 0; i < count; ++i)
        w.add("NiNode", nw::node(w, named("n" + std::to_string(i))));
    return w;
}

// Several tests pass a temporary here and inspect the File after those bytes are gone, so the
// checked parts of the result must not point into the input.
File parse(const nw::Bytes& bytes)
{
    return vrn::nif::parseFile(bytes.data(), bytes.size());
}

// Formats the suffix in upper-case hex, so at(257) gives " at offset 0x101". It has to match the
// parser's own wording exactly, because whole messages are compared.
std::string at(uint64_t offset)
{
    return fmt::format(" at offset 0x{:X}", offset);
}

// The text must end in an at() suffix. The first comparison checks the whole message; the second
// cuts the text before " at offset" and rebuilds it from e.offset, so the number in the exception
// and the number in its message have to agree.
void expectHeaderError(const nw::Bytes& bytes, const std::string& text)
{
    try {
        parse(bytes);
        ADD_FAILURE() << "expected " << text;
    } catch (const vrn::assets::ParseError& e) {
        EXPECT_EQ(e.what(), text);
        EXPECT_EQ(e.what(), fmt::format("{}{}", text.substr(0, text.find(" at offset")), at(e.offset)));
    }
}

} // namespace

TEST(NifFile, EveryLayoutReadsItsNodes)
{
    // One version on each side of every gate the file level and the node record have.
    const uint32_t versions[] = {
        nw::ver(4, 0, 0, 0),  nw::ver(4, 0, 0, 2),  nw::ver(4, 1, 0, 1),  nw::ver(4, 2, 2, 0),
        nw::ver(4, 2, 2, 1),  nw::ver(5, 0, 0, 0),  nw::ver(5, 0, 0, 1),  nw::ver(5, 0, 0, 6),
        nw::ver(10, 0, 1, 0), nw::ver(10, 0, 1, 8), nw::ver(10, 1, 0, 0), nw::ver(10, 1, 255, 255),
        nw::ver(10, 2, 0, 0), nw::ver(20, 0, 0, 3), nw::ver(20, 0, 0, 4), nw::ver(20, 1, 0, 0),
    };
    for (uint32_t version : versions) {
        SCOPED_TRACE(fmt::format("version 0x{:08X}", version));
        nw::NifWriter w(version, version >= nw::ver(10, 0, 1, 8) ? 2 : 0);
        w.groups = {7, 8};
        w.add("NiNode", nw::node(w, named("root", {1, 2})));
        w.add("NiNode", nw::node(w, named("a")));
        w.add("NiBillboardNode", nw::billboardNode(w, named("b"), 2));
        const File file = parseComplete(w.file({0, 2}));
        EXPECT_EQ(file.version, version);
        EXPECT_EQ(file.headerLine, w.headerLine);
        EXPECT_EQ(file.oldLayout, version <= nw::ver(5, 0, 0, 0));
        EXPECT_EQ(file.userVersion, version >= nw::ver(10, 0, 1, 8) ? 2u : 0u);
        EXPECT_EQ(file.endian, 1);
        EXPECT_EQ(file.blockCount, 3u);
        EXPECT_EQ(file.blockTypes, (std::vector<std::string>{"NiNode", "NiBillboardNode"}));
        // Both NiNodes share entry 0 of the type table. The old layout has to give the same result
        // although it names each block separately.
        EXPECT_EQ(file.blockTypeIndex, (std::vector<uint16_t>{0, 0, 1}));
        const std::vector<uint32_t> groups =
            version >= nw::ver(5, 0, 0, 6) ? std::vector<uint32_t>{7, 8} : std::vector<uint32_t>{};
        EXPECT_EQ(file.groups, groups);
        EXPECT_EQ(file.roots, (std::vector<int32_t>{0, 2}));
        ASSERT_EQ(file.blocks.size(), 3u);
        EXPECT_EQ(file.blocks[0]->typeName, "NiNode");
        EXPECT_EQ(file.blocks[2]->typeName, "NiBillboardNode");
        const auto* root = dynamic_cast<const NiNode*>(file.blocks[0].get());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->name, "root");
        EXPECT_EQ(root->children, (std::vector<int32_t>{1, 2}));
    }
}

// With no type table in the file, the reader collects one from the names in order of first
// appearance. Here NiNode becomes 0, NiZBufferProperty 1 and NiAlphaProperty 2, so blocks three
// and five reuse entries 0 and 1.
TEST(NifFile, OldLayoutNamesEachBlock)
{
    nw::NifWriter w(nw::ver(4, 0, 0, 2));
    w.headerLine = "NetImmerse File Format, Version 4.0.0.2";
    w.add("NiNode", nw::node(w, named("a")));
    w.add("NiZBufferProperty", nw::zBufferProperty(w, {}, 1, 2));
    w.add("NiNode", nw::node(w, named("b")));
    w.add("NiAlphaProperty", nw::alphaProperty(w, {}, 1, 2));
    w.add("NiZBufferProperty", nw::zBufferProperty(w, {}, 1, 2));
    const File file = parseComplete(w.file());
    EXPECT_TRUE(file.oldLayout);
    EXPECT_EQ(file.blockTypes, (std::vector<std::string>{"NiNode", "NiZBufferProperty", "NiAlphaProperty"}));
    EXPECT_EQ(file.blockTypeIndex, (std::vector<uint16_t>{0, 1, 0, 2, 1}));
    ASSERT_EQ(file.blocks.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(file.blocks[i]->typeName, file.blockTypes[file.blockTypeIndex[i]]);
    // The names the blocks view live in the File and survive moving it.
    File moved = std::move(const_cast<File&>(file));
    // Addresses are compared instead of text, because equal text could also come from a separate
    // copy of the name.
    EXPECT_EQ(moved.blocks[4]->typeName.data(), moved.blockTypes[1].data());
}

// Each case starts from a valid one-node file, or from raw bytes, and spoils one thing. The
// expected offsets add up the fields read so far: the line and its line end, four bytes of
// version, one of endianness, four of user version and four of block count.
TEST(NifFile, DamagedHeadersFailBeforeAnyBlock)
{
    auto good = [](uint32_t version) {
        nw::NifWriter w(version);
        w.add("NiNode", nw::node(w, named("a")));
        return w;
    };
    {
        auto w = good(nw::usualVersion);
        // The comma after "Format" is missing, which is enough to reject the line. The error is
        // placed just past the line end, hence size() + 1.
        w.headerLine = "Gamebryo File Format Version 20.0.0.4";
        const auto bytes = w.file();
        expectHeaderError(bytes, "not a NIF file" + at(w.headerLine.size() + 1));
    }
    {
        // The bare prefixes are enough; the version text is never parsed.
        auto w = good(nw::usualVersion);
        w.headerLine = "NetImmerse File Format, Version ";
        parseComplete(w.file());
    }
    {
        // There is no line end in these 300 bytes. The reader gives up at offset 257 instead of
        // searching to the end of the data.
        const std::string longLine(300, 'x');
        expectHeaderError(nw::Bytes(longLine.begin(), longLine.end()), "line too long" + at(257));
    }
    auto expectVersion = [&](uint32_t version, const std::string& text) {
        auto w = good(version);
        const auto bytes = w.file();
        // Line end plus four version bytes makes 5, so the version is rejected before the endian
        // byte is read.
        expectHeaderError(bytes, text + at(w.headerLine.size() + 5));
    };
    expectVersion(nw::ver(3, 3, 0, 13), "NIF version 0x0303000D too old");
    expectVersion(nw::ver(20, 2, 0, 7), "NIF version 0x14020007 not supported yet");
    expectVersion(nw::ver(20, 1, 0, 1), "NIF version 0x14010001 not supported yet");
    {
        auto w = good(nw::usualVersion);
        w.endian = 0;
        expectHeaderError(w.file(), "big-endian NIF not supported" + at(w.headerLine.size() + 6));
    }
    {
        // Checked only after the block count has been read.
        nw::NifWriter w(nw::usualVersion, 11);
        w.add("NiNode", nw::node(w, named("a")));
        expectHeaderError(w.file(),
                          "user version 11 (Bethesda header) not supported" + at(w.headerLine.size() + 14));
    }
    {
        auto w = good(nw::usualVersion);
        // The table has a single type, so 1 is the smallest index out of range. The error falls
        // four bytes before the block body, where the index has ended and the group count is still
        // to come.
        w.typeIndex = std::vector<uint16_t>{1};
        const auto bytes = w.file();
        expectHeaderError(bytes, "block type index out of range" + at(w.bodyStart[0] - 4));
    }
    {
        // A block count that the index cannot hold fails before anything is allocated.
        auto w = good(nw::usualVersion);
        w.blockCount = 0xFFFFFFFF;
        const auto bytes = w.file();
        expectFailure([&] { parse(bytes); }, "array length exceeds remaining data");
    }
    {
        auto w = good(nw::usualVersion);
        // The full 257 characters are handed to the writer, so it is the length limit that fails
        // and not a lack of data.
        w.typeNames = std::vector<std::string>{std::string(257, 'N')};
        expectFailure([&] { parse(w.file()); }, "string length 257 too large");
    }
    {
        auto w = good(nw::usualVersion);
        const auto bytes = w.file();
        // The cuts leave nothing at all, part of the header line, two of the four version bytes,
        // and a header short of its last byte.
        for (size_t cut : {size_t(0), size_t(10), w.headerLine.size() + 3, w.bodyStart[0] - 1})
            expectFailure([&] { parse(nw::Bytes(bytes.begin(), bytes.begin() + cut)); },
                          "unexpected end of data");
        // A type table that ends before its names fails where the first name would begin.
        const size_t names = w.headerLine.size() + 16;
        expectHeaderError(nw::Bytes(bytes.begin(), bytes.begin() + names),
                          "unexpected end of data" + at(names));
    }
}

TEST(NifFile, ACutOrDamagedFileKeepsTheBlocksBeforeTheFault)
{
    {
        // Cut in the middle of block 5: blocks 0-4 stay, the error names the end of the data.
        auto w = nodes(nw::usualVersion, 8);
        const auto bytes = w.file();
        const size_t cut = w.bodyStart[5] + 10;
        const File file = parse(nw::Bytes(bytes.begin(), bytes.begin() + cut));
        EXPECT_EQ(file.blocks.size(), 5u);
        EXPECT_EQ(file.error, "unexpected end of data" + at(cut));
        EXPECT_EQ(file.errorBlock, 5u);
        // The footer comes after the last block, so a file cut before it has no roots to report.
        EXPECT_TRUE(file.roots.empty());
    }
    {
        auto w = nodes(nw::usualVersion, 3);
        w.add("NiMadeUpBlock", {1, 2, 3});
        w.add("NiNode", nw::node(w, named("after")));
        const File file = parse(w.file());
        // The valid node named "after" is not reached: nothing in the file tells how long the
        // unknown block is, so the reader cannot step over it.
        EXPECT_EQ(file.blocks.size(), 3u);
        EXPECT_EQ(file.error, "unknown block type NiMadeUpBlock" + at(w.bodyStart[3]));
        EXPECT_EQ(file.errorBlock, 3u);
    }
    {
        auto w = nodes(nw::usualVersion, 2);
        w.trailing = {1, 2, 3, 4};
        const auto bytes = w.file({0, 1});
        const File file = parse(bytes);
        EXPECT_EQ(file.blocks.size(), 2u);
        // The footer was read before the extra bytes were noticed, so the roots are kept along
        // with the error.
        EXPECT_EQ(file.roots, (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(file.error, "4 trailing bytes after footer" + at(bytes.size() - 4));
        EXPECT_EQ(file.errorBlock, 2u);
    }
    for (uint32_t version : {nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 0), nw::ver(10, 1, 255, 255)}) {
        auto w = nodes(version, 3);
        // Only the separator in front of block 1 is spoiled, so block 0 still loads. The error
        // offset is bodyStart, which lies after the four separator bytes.
        w.separators[1] = 5;
        const File file = parse(w.file());
        EXPECT_EQ(file.blocks.size(), 1u);
        EXPECT_EQ(file.error, "expected zero block separator" + at(w.bodyStart[1]));
        EXPECT_EQ(file.errorBlock, 1u);
    }
    {
        // Versions outside the separator range have no u32 in front of a block.
        for (uint32_t version : {nw::ver(10, 0, 0, 255), nw::ver(10, 2, 0, 0), nw::usualVersion}) {
            auto w = nodes(version, 2);
            const auto bytes = w.file();
            // blockStart is the position before a separator and bodyStart the one after it, so the
            // two are equal when there is none.
            EXPECT_EQ(w.bodyStart[0], w.blockStart[0]);
            parseComplete(bytes);
        }
    }
    {
        nw::NifWriter w(nw::usualVersion);
        const File file = parseComplete(w.file({}));
        EXPECT_TRUE(file.blocks.empty());
        EXPECT_TRUE(file.roots.empty());
    }
    {
        // The footer's own failures are reported with the block count as the block.
        auto w = nodes(nw::usualVersion, 2);
        auto bytes = w.file({0});
        // The footer is a four-byte count and one four-byte link. Without its last two bytes the
        // count still says 1 but only two bytes remain, so the failure is at footerStart + 4.
        bytes.resize(bytes.size() - 2);
        const File file = parse(bytes);
        EXPECT_EQ(file.blocks.size(), 2u);
        EXPECT_EQ(file.errorBlock, 2u);
        EXPECT_EQ(file.error, "array length exceeds remaining data" + at(w.footerStart + 4));
    }
}

TEST(NifFile, OldLayoutNeverTrustsTheBlockCount)
{
    // A 4-billion block claim in a few dozen bytes: nothing may be sized from it.
    nw::NifWriter w(nw::ver(4, 0, 0, 2));
    w.blockCount = 0xFFFFFFFF;
    w.add("NiNode", nw::node(w, named("only")));
    const auto bytes = w.file();
    const File file = parse(bytes);
    EXPECT_EQ(file.blockCount, 0xFFFFFFFFu);
    ASSERT_EQ(file.blocks.size(), 1u);
    EXPECT_EQ(file.errorBlock, 1u);
    // Only the presence of an error is checked, since the reader goes on to take whatever follows
    // the node for block 1, and its message depends on those bytes.
    ASSERT_TRUE(file.error.has_value());
    EXPECT_LE(file.blocks.capacity(), bytes.size());
    EXPECT_LE(file.blockTypes.capacity(), bytes.size());

    nw::NifWriter bare(nw::ver(4, 0, 0, 2));
    bare.blockCount = 0xFFFFFFFF;
    const auto headerOnly = bare.file({});
    // Dropping the four-byte root count leaves a header with nothing behind it, so the search for
    // block 0 meets the end of the data at once.
    const File empty = parse(nw::Bytes(headerOnly.begin(), headerOnly.end() - 4));
    EXPECT_EQ(empty.error, "unexpected end of data" + at(headerOnly.size() - 4));
    EXPECT_EQ(empty.errorBlock, 0u);
}

TEST(NifFile, ParseErrorTextKeepsItsSingleOffset)
{
    auto w = nodes(nw::usualVersion, 1);
    auto bytes = w.file();
    // Leaves three of the four bytes of the name's length, so the read fails inside a block and
    // the error passes through the code that stores it in the File.
    bytes.resize(w.bodyStart[0] + 3);
    const File file = parse(bytes);
    ASSERT_TRUE(file.error.has_value());
    // The first and the last match are the same position only if the suffix was not appended a
    // second time.
    EXPECT_EQ(file.error->find(" at offset "), file.error->rfind(" at offset "));
}
