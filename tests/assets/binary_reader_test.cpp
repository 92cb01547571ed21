/*
 * Checks a little-endian byte reader that walks over a span and throws ParseError when a read
 * cannot be met. Tests build a byte vector, put a BinaryReader over it and compare the values read
 * and the position left behind. Failing reads go through expectFailure, which checks both the
 * message and the numeric offset, so the two must agree. Reads share the reader's position, so the
 * order of calls within a test matters.
 */
#include "assets/binary_reader.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using vrn::assets::BinaryReader;
using vrn::assets::ParseError;

std::vector<uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Runs read and expects it to fail with exactly this text at this offset.
void expectFailure(const std::function<void()>& read, const std::string& text, uint64_t offset)
{
    // An exception of another type is not caught here and fails the calling test. The
    // missing-throw failure is non-fatal, so the caller's later checks still run.
    try {
        read();
        ADD_FAILURE() << "expected failure: " << text;
    } catch (const ParseError& error) {
        EXPECT_EQ(error.what(), text);
        EXPECT_EQ(error.offset, offset);
    }
}

TEST(BinaryReaderTest, AnEmptySpanSkipsNothingAndFailsTheFirstRead)
{
    BinaryReader reader(nullptr, 0);
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_NO_THROW(reader.skip(0));
    expectFailure([&] { reader.u8(); }, "unexpected end of data at offset 0x0", 0);
    EXPECT_EQ(reader.position, 0u);
}

TEST(BinaryReaderTest, ReadsLittleEndianValues)
{
    // The fields lie back to back with no alignment: 1 + 2 + 4 + 4 + 8 + 1 = 20 bytes. The float
    // is 00 00 80 3F, or 0x3F800000, which is exactly 1.0, so comparing with EXPECT_EQ is sound.
    const std::vector<uint8_t> data = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80,
                                       0x3F, 1,    2,    3,    4,    5,    6,    7,    8,    0xAA};
    BinaryReader reader(data);
    EXPECT_EQ(reader.u8(), 0x01);
    EXPECT_EQ(reader.u16(), 0x1234);
    EXPECT_EQ(reader.u32(), 0x12345678u);
    EXPECT_EQ(reader.f32(), 1.0f);
    EXPECT_EQ(reader.u64(), 0x0807060504030201u);
    EXPECT_EQ(reader.remaining(), 1u);
    const auto view = reader.bytes(1);
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0], 0xAA);
    EXPECT_EQ(reader.remaining(), 0u);
}

// A read that does not fit fails where the value would begin and leaves the position where it was.
TEST(BinaryReaderTest, ShortReadsFailAtTheirStartAndMoveNothing)
{
    struct Case
    {
        const char* name;
        // Bytes left after the two that the loop skips first, so each case asks for more than
        // this.
        size_t spanSize;
        std::function<void(BinaryReader&)> read;
    };
    const std::vector<Case> cases = {
        {"u16", 1, [](BinaryReader& r) { r.u16(); }},
        {"u32", 3, [](BinaryReader& r) { r.u32(); }},
        {"f32", 3, [](BinaryReader& r) { r.f32(); }},
        {"u64", 7, [](BinaryReader& r) { r.u64(); }},
        {"skip", 4, [](BinaryReader& r) { r.skip(5); }},
        {"bytes", 2, [](BinaryReader& r) { r.bytes(3); }},
        {"huge skip", 2, [](BinaryReader& r) { r.skip(~uint64_t{0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two leading bytes make the start of the failed read differ from zero, so an offset
        // counted from the wrong place would show.
        const std::vector<uint8_t> data(c.spanSize + 2, 0x11);
        BinaryReader reader(data);
        reader.skip(2);
        expectFailure([&] { c.read(reader); }, "unexpected end of data at offset 0x2", 2);
        EXPECT_EQ(reader.position, 2u);
    }
}

TEST(BinaryReaderTest, LinesEndAtALineFeedAndHoldAtMost256Bytes)
{
    {
        const auto data = bytesOf("abc\r\nrest");
        BinaryReader reader(data);
        // The line feed is consumed but not returned, while the carriage return stays in the text:
        // 4 + 1 bytes put the position at 5.
        EXPECT_EQ(reader.line(), "abc\r");
        EXPECT_EQ(reader.position, 5u);
    }
    {
        const auto data = bytesOf(std::string(256, 'x') + "\n");
        BinaryReader reader(data);
        EXPECT_EQ(reader.line(), std::string(256, 'x'));
        EXPECT_EQ(reader.remaining(), 0u);
    }
    {
        const auto data = bytesOf(std::string(257, 'x') + "\n");
        BinaryReader reader(data);
        // The limit excludes the line feed. Here the 257th character breaks it, and the offset is
        // the position after that character, not the start of the line.
        expectFailure([&] { reader.line(); }, "line too long at offset 0x101", 257);
    }
    {
        const auto data = bytesOf("\nno end");
        BinaryReader reader(data);
        EXPECT_EQ(reader.line(), "");
        // An unterminated line is reported at the end of the data, 7, although it began at 1.
        expectFailure([&] { reader.line(); }, "unexpected end of data at offset 0x7", 7);
    }
}

TEST(BinaryReaderTest, SizedStringsCheckTheirLengthBeforeTheirBytes)
{
    const std::vector<uint8_t> tooLong = {11, 0, 0, 0, 'a', 'b'};
    BinaryReader first(tooLong);
    // Only two bytes follow the length, yet the limit is what gets reported, so it is checked
    // first. The offset is 4 because the length field has already been read.
    expectFailure([&] { first.sizedString(10); }, "string length 11 too large at offset 0x4", 4);

    const std::vector<uint8_t> empty = {0, 0, 0, 0, 'z'};
    BinaryReader second(empty);
    EXPECT_EQ(second.sizedString(10), "");
    EXPECT_EQ(second.position, 4u);

    // A length far beyond the data fails on the missing bytes, before anything is allocated.
    const std::vector<uint8_t> truncated = {0xFF, 0xFF, 0xFF, 0xFF, 'a'};
    BinaryReader third(truncated);
    // The largest possible limit lets any length through, leaving the check against the remaining
    // bytes to stop this one.
    expectFailure([&] { third.sizedString(~uint64_t{0}); }, "unexpected end of data at offset 0x4", 4);

    const std::vector<uint8_t> shortLength = {3, 0, 0};
    BinaryReader fourth(shortLength);
    expectFailure([&] { fourth.sizedString(10); }, "unexpected end of data at offset 0x0", 0);

    const std::vector<uint8_t> text = {3, 0, 0, 0, 'a', 0, 0xE9};
    BinaryReader fifth(text);
    // A length equal to the limit is accepted, and a zero byte does not end the string. The
    // expected value needs its explicit size of 3, or it would stop after the 'a'.
    EXPECT_EQ(fifth.sizedString(3), std::string("a\0\xE9", 3));
}

TEST(BinaryReaderTest, FailFormatsThePositionInUpperCaseHex)
{
    const std::vector<uint8_t> data(0x1F3, 0);
    BinaryReader reader(data);
    reader.skip(0x1F3);
    expectFailure([&] { reader.fail("unexpected end of data"); }, "unexpected end of data at offset 0x1F3",
                  0x1F3);
}

TEST(BinaryReaderTest, CopiedErrorKeepsTextAndOffset)
{
    try {
        try {
            throw ParseError("TGA: bad header", 42);
        } catch (const ParseError& error) {
            // The inner exception is destroyed when its handler exits, so the outer handler sees
            // an object made from the copy.
            ParseError copy = error;
            throw copy;
        }
    } catch (const ParseError& error) {
        EXPECT_STREQ(error.what(), "TGA: bad header");
        EXPECT_EQ(error.offset, 42u);
    }
}

} // namespace
