/*
 * Pins down the byte format of MemoryStream and how it behaves at its limits. The tests write and
 * read through the core's stream interface and look at the outcome through the host object: its
 * bytes, its size and the failed flag. Numbers are little-endian, a string is a 4-byte length
 * followed by its units, and wide text travels as 16-bit units. A read that can't be met gives
 * zeros or an empty text and sets a flag that stays set, so one check after a series of reads is
 * enough.
 */
#include "streams/memory_stream.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

using vrn::streams::MemoryStream;
using Bytes = std::vector<uint8_t>;

// The game core sees only the interface; every test calls through it.
struct Stream
{
    // The bytes become the stream's content with the position at 0, so a test can read at once.
    explicit Stream(Bytes bytes = {}) : host(std::move(bytes)) {}
    MemoryStream host;
    // Bound to this object's own host. A copied Stream would still refer to the first one's host,
    // so build each in place.
    ZDataStreamBase& core = host;
};

// The malloc readers hand out blocks of the C heap that the caller owns, which must go back
// through free and not delete.
struct FreeDeleter
{
    void operator()(void* block) const { std::free(block); }
};

TEST(MemoryStream, WritesTheByteFormat)
{
    struct Case
    {
        const char* what;
        // A lambda without captures converts to this plain pointer, so a case can't depend on
        // anything but the stream it is given.
        void (*write)(ZDataStreamBase&);
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"narrow string", [](ZDataStreamBase& s) { s.writeString("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"wide string", [](ZDataStreamBase& s) { s.writeWString(L"ab"); }, {2, 0, 0, 0, 'a', 0, 'b', 0}},
        {"null text", [](ZDataStreamBase& s) { s.writeCString(nullptr); }, {0, 0, 0, 0}},
        {"null wide text", [](ZDataStreamBase& s) { s.writeWCString(nullptr); }, {0, 0, 0, 0}},
        {"wide text", [](ZDataStreamBase& s) { s.writeWCString(L"\x20AC"); }, {1, 0, 0, 0, 0xAC, 0x20}},
        {"empty string", [](ZDataStreamBase& s) { s.writeString(""); }, {0, 0, 0, 0}},
        {"wide characters above U+FFFF become pairs, values beyond Unicode U+FFFD",
         [](ZDataStreamBase& s) {
             // The return value counts 16-bit units, not characters: one for 'a', two for 0x1F642
             // (0xD83D, 0xDE42) and one U+FFFD for each of the two invalid values make 5.
             EXPECT_EQ(s.writeWString(std::wstring{L'a', 0x1F642, 0x110000, -1}), 5u);
         },
         {5, 0, 0, 0, 'a', 0, 0x3D, 0xD8, 0x42, 0xDE, 0xFD, 0xFF, 0xFD, 0xFF}},
        {"int", [](ZDataStreamBase& s) { s.writeInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"short", [](ZDataStreamBase& s) { s.writeUShort(0x1234); }, {0x34, 0x12}},
        {"byte and bool", [](ZDataStreamBase& s) { s.writeByte(7), s.writeBool(true); }, {7, 1}},
        {"float", [](ZDataStreamBase& s) { s.writeFloat(1.0f); }, {0, 0, 0x80, 0x3F}},
        {"double", [](ZDataStreamBase& s) { s.writeDouble(-2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"int array",
         [](ZDataStreamBase& s) {
             // Arrays carry no count of their own: two ints take 8 bytes, and the reader has to
             // know how many to ask for.
             const int values[] = {1, 256};
             s.writeIntArray(2, values);
         },
         {1, 0, 0, 0, 0, 1, 0, 0}},
        {"string array",
         [](ZDataStreamBase& s) {
             // Each string brings its own length, and the result adds up the characters alone: 1 +
             // 2 = 3, without the 8 bytes of lengths.
             const std::string values[] = {"a", "bc"};
             EXPECT_EQ(s.writeStrings(2, values), 3u);
         },
         {1, 0, 0, 0, 'a', 2, 0, 0, 0, 'b', 'c'}},
        {"arrays with count 0 or less",
         [](ZDataStreamBase& s) {
             // The pointers are valid here, so it is the count alone that keeps the stream empty.
             const double values[] = {1.0};
             s.writeDoubleArray(0, values);
             s.writeDoubleArray(-3, values);
             const std::wstring texts[] = {L"x"};
             EXPECT_EQ(s.writeWStrings(-1, texts), 0u);
         },
         {}},
        {"write after a position beyond the end",
         [](ZDataStreamBase& s) {
             // The write fills the ten skipped bytes with zeros before it stores its own at offset
             // 10.
             s.setPosition(10);
             s.writeChar('x');
         },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x'}},
        {"write inside overwrites",
         [](ZDataStreamBase& s) {
             // Stored as 4, 3, 2, 1. The byte at offset 1 is replaced and the two behind it stay,
             // so a write inside does not cut the stream.
             s.writeInt(0x01020304);
             s.setPosition(1);
             s.writeByte(9);
         },
         {4, 9, 2, 1}},
    };
    for (const auto& c : cases) {
        // A fresh stream for each case, since the whole content is compared.
        Stream s;
        c.write(s.core);
        const auto bytes = s.host.bytes();
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.expected) << c.what;
        // Null texts, counts below one and replaced characters are ordinary input and leave the
        // flag clear.
        EXPECT_FALSE(s.host.failed()) << c.what;
    }
}

TEST(MemoryStream, ShortReadsGiveZerosSetTheFlagAndMoveOn)
{
    Stream s({0x11, 0x22});
    // Starts with all bits set, so the upper zeros of the result must come from the read.
    uint32_t value = 0xFFFFFFFF;
    s.core.readULong(&value);
    EXPECT_EQ(value, 0x2211u);
    EXPECT_TRUE(s.host.failed());
    // The position moves by the full four bytes although the stream has two. It then lies beyond
    // the end, where bytesLeft must give 0 and not wrap around.
    EXPECT_EQ(s.core.getPosition(), 4u);
    EXPECT_TRUE(s.core.atEnd());
    EXPECT_EQ(s.core.bytesLeft(), 0u);

    // The flag stays once set.
    s.core.rewind();
    // This read is complete, so a set flag can only come from the earlier one.
    uint16_t half = 0;
    s.core.readUShort(&half);
    EXPECT_EQ(half, 0x2211);
    EXPECT_TRUE(s.host.failed());
}

TEST(MemoryStream, ArrayReadsIgnoreCountsBelowOneAndFillShortReadsWithZeros)
{
    Stream s({1, 0, 2, 0, 3, 0});
    int16_t values[4] = {9, 9, 9, 9};
    // Neither call may touch the position or the array, as the checks below show with the first
    // element still 9.
    s.core.readShortArray(0, values);
    s.core.readShortArray(-3, values);
    EXPECT_EQ(s.core.getPosition(), 0u);
    EXPECT_EQ(values[0], 9);
    // Four values need 8 bytes and 6 are there: the first three are read, the fourth becomes 0,
    // and the position still ends at 8.
    s.core.readShortArray(4, values);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(values[3], 0);
    EXPECT_TRUE(s.host.failed());
    EXPECT_EQ(s.core.getPosition(), 8u);
}

// A length is checked against the bytes left before any text is taken. When it doesn't fit, the
// text is empty, the flag is set and the position stays just behind the length.
TEST(MemoryStream, StringReadsCheckTheirLength)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::wstring expected;
        bool failed;
        // Where the stream stands afterwards: 4 + 5 * 2 = 14 for the complete text, 4 for a
        // refused one. The two-byte stream also ends at 4, since its length is itself a short read
        // that moves on in full.
        uint32_t position;
    };
    const std::vector<Case> cases = {
        {"five units, ten bytes", {5, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0}, L"abcde", false, 14},
        {"five units, eight bytes", {5, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0}, L"", true, 4},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, L"", true, 4},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, L"", true, 4},
        {"short length", {1, 0}, L"", true, 4},
        {"a surrogate pair", {2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}, std::wstring(1, 0x1F600), false, 8},
        {"reversed surrogates", {2, 0, 0, 0, 0x00, 0xDE, 0x3D, 0xD8}, std::wstring{0xDE00, 0xD83D}, false, 8},
    };
    for (const auto& c : cases) {
        Stream s(c.bytes);
        // Old content shows that a refused read empties the target instead of leaving it.
        std::wstring value = L"old";
        // The result counts characters after pairs are joined: the two units 0xD83D and 0xDE00
        // give 1, the same units reversed give 2.
        EXPECT_EQ(s.core.readWString(value), c.expected.size()) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
        EXPECT_EQ(s.host.failed(), c.failed) << c.what;
        EXPECT_EQ(s.core.getPosition(), c.position) << c.what;
    }
}

TEST(MemoryStream, StringsRoundTripThroughEveryReader)
{
    Stream s;
    const std::string narrow[] = {"alpha", "", "b"};
    // Characters above U+FFFF travel as pairs and come back whole; lone surrogates stay as they are.
    const std::wstring whole = {L'x', 0x1F642, 0xDC00, L'y', 0xD800};
    const std::wstring wide[] = {L"\x00E9t\x00E9", whole};
    s.core.writeStrings(3, narrow);
    // Three units for the first text; 1 + 2 + 1 + 1 + 1 = 6 for the second, whose 0x1F642 takes a
    // pair.
    EXPECT_EQ(s.core.writeWStrings(2, wide), 9u);
    // Already a pair in two wide characters. It is written as it stands and comes back as the one
    // character 0x1F600.
    s.core.writeWString(std::wstring{0xD83D, 0xDE00});
    s.core.writeCString("malloc");
    s.core.writeWCString(L"wide \U0001F642");
    s.core.writeString("buffer");
    s.core.writeWString(L"w\U0001F642\U0001F642");
    // Read last: a reader that took too many or too few bytes before it would make this value come
    // out wrong.
    s.core.writeInt(42);

    s.core.rewind();
    std::string narrowBack[3];
    std::wstring wideBack[2];
    EXPECT_EQ(s.core.readStrings(3, narrowBack), 6u);
    // 3 + 5 characters, one fewer than the 9 units written, because the pair is one character
    // again.
    EXPECT_EQ(s.core.readWStrings(2, wideBack), 8u);
    EXPECT_EQ(narrowBack[0], "alpha");
    EXPECT_EQ(narrowBack[2], "b");
    EXPECT_EQ(wideBack[0], wide[0]);
    EXPECT_EQ(wideBack[1], whole);
    std::wstring pair;
    EXPECT_EQ(s.core.readWString(pair), 1u);
    EXPECT_EQ(pair, std::wstring(1, 0x1F600));
    std::unique_ptr<char, FreeDeleter> text(s.core.readMallocCString());
    EXPECT_STREQ(text.get(), "malloc");
    std::unique_ptr<wchar_t, FreeDeleter> wideText(s.core.readMallocWCString());
    EXPECT_STREQ(wideText.get(), L"wide \U0001F642");
    // Six characters and the terminator fill the buffer exactly, which must not count as a cut.
    char buffer[7];
    EXPECT_EQ(s.core.readIntoBuffer(buffer, sizeof(buffer)), 6u);
    EXPECT_STREQ(buffer, "buffer");
    // Five units on the wire are three characters, which fit a buffer of four.
    wchar_t wideBuffer[4];
    EXPECT_EQ(s.core.readIntoWBuffer(wideBuffer, 4), 3u);
    EXPECT_STREQ(wideBuffer, L"w\U0001F642\U0001F642");
    int tail = 0;
    s.core.readInt(&tail);
    EXPECT_EQ(tail, 42);
    EXPECT_TRUE(s.core.atEnd());
    EXPECT_FALSE(s.host.failed());
}

TEST(MemoryStream, BufferReadsStopAtTheCapacity)
{
    Stream s;
    s.core.writeString("abcdef");
    s.core.writeWString(L"u\U0001F642wxyz");
    s.core.writeInt(7);
    s.core.rewind();

    // A capacity of four leaves room for three characters and the terminator. Cutting the text
    // sets the failed flag.
    char buffer[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(s.core.readIntoBuffer(buffer, sizeof(buffer)), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(s.host.failed());
    // The capacity counts characters, so the pair for 0x1F642 takes one place and two characters
    // fit before the terminator.
    wchar_t wide[3];
    EXPECT_EQ(s.core.readIntoWBuffer(wide, 3), 2u);
    EXPECT_STREQ(wide, L"u\U0001F642");
    // The cut strings are skipped whole.
    int tail = 0;
    s.core.readInt(&tail);
    EXPECT_EQ(tail, 7);

    // With no buffer at all there is no room even for a terminator; the text must still be skipped
    // and the flag set.
    Stream none;
    none.core.writeString("x");
    none.core.rewind();
    EXPECT_EQ(none.core.readIntoBuffer(nullptr, 0), 0u);
    EXPECT_TRUE(none.host.failed());
    EXPECT_TRUE(none.core.atEnd());
}

TEST(MemoryStream, BadLengthsGiveEmptyTexts)
{
    // As a signed number this length is -1, as an unsigned one it is far more than the stream
    // holds.
    const Bytes bad = {0xFF, 0xFF, 0xFF, 0xFF};
    {
        Stream s(bad);
        std::unique_ptr<char, FreeDeleter> text(s.core.readMallocCString());
        // Even a refused length gives a block with just the terminator, so callers can use and
        // free the result without a null check.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text.get()[0], 0);
        EXPECT_TRUE(s.host.failed());
    }
    {
        Stream s(bad);
        std::unique_ptr<wchar_t, FreeDeleter> text(s.core.readMallocWCString());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text.get()[0], 0);
    }
    {
        Stream s(bad);
        // Filled beforehand, so the terminator at the front must come from the read.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(s.core.readIntoBuffer(buffer, sizeof(buffer)), 0u);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(s.core.getPosition(), 4u);
    }
    {
        // The length promises nine bytes and one is left. That byte is not consumed: the position
        // stays at 4.
        Stream s(Bytes{9, 0, 0, 0, 'a'});
        std::string text = "old";
        EXPECT_EQ(s.core.readString(text), 0u);
        EXPECT_EQ(text, "");
        EXPECT_EQ(s.core.getPosition(), 4u);
    }
}

TEST(MemoryStream, TruncateCutsAtThePositionAndCopyAllFillsWhatTheBufferHolds)
{
    Stream s(Bytes(10, 0xAB));
    EXPECT_EQ(s.core.getSize(), 10u);
    EXPECT_EQ(s.core.setPosition(4), 4u);
    EXPECT_EQ(s.core.bytesLeft(), 6u);
    EXPECT_FALSE(s.core.atEnd());
    s.core.truncate();
    EXPECT_EQ(s.host.size(), 4u);
    EXPECT_TRUE(s.core.atEnd());

    // From a position beyond the end truncate must not grow the stream: the size stays 4 and
    // nothing fails.
    s.core.setPosition(50);
    s.core.truncate();
    EXPECT_EQ(s.host.size(), 4u);
    EXPECT_EQ(s.core.bytesLeft(), 0u);
    EXPECT_FALSE(s.host.failed());

    // Moves back from 50 to the end at 4 and returns that position.
    EXPECT_EQ(s.core.fastForward(), 4u);
    EXPECT_EQ(s.core.getPosition(), 4u);
    s.core.reserved6();

    // The buffer is larger than the stream: four bytes are copied and the rest keeps its zeros.
    uint8_t copy[8] = {};
    s.core.copyAll(copy, sizeof(copy));
    EXPECT_EQ(copy[3], 0xAB);
    EXPECT_EQ(copy[4], 0);
    // The buffer is smaller: two bytes are copied. Neither copy moves the position, as the last
    // check shows.
    uint8_t small[2] = {};
    s.core.copyAll(small, sizeof(small));
    EXPECT_EQ(small[1], 0xAB);
    EXPECT_EQ(s.core.getPosition(), 4u);
}

TEST(MemoryStream, AGapAfterATruncationHoldsZeros)
{
    Stream s;
    // Ones lie beyond the later cut at 4. Bytes 4 to 7 of the gap must read as zeros, not as what
    // was there before the truncation.
    const uint8_t ones[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    s.core.writeByteArray(10, ones);
    s.core.setPosition(4);
    s.core.truncate();
    s.core.setPosition(8);
    s.core.writeByte(2);
    const auto bytes = s.host.bytes();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), (Bytes{1, 1, 1, 1, 0, 0, 0, 0, 2}));
    EXPECT_EQ(s.host.releaseBytes().size(), 9u);
}

TEST(MemoryStream, BoolsReadOnlyTrueOrFalse)
{
    Stream s(Bytes{0, 1, 2, 0xFF});
    bool values[4];
    s.core.readBoolArray(4, values);
    EXPECT_FALSE(values[0]);
    EXPECT_TRUE(values[1]);
    EXPECT_TRUE(values[2]);
    uint8_t raw = 0;
    // The byte is looked at through memcpy because a bool holding 0xFF would be undefined to use;
    // it must have been stored as 1.
    std::memcpy(&raw, &values[3], 1);
    EXPECT_EQ(raw, 1);
}

TEST(MemoryStream, ReleasedBytesLeaveAnEmptyStream)
{
    Stream s;
    s.core.writeInt(1);
    const Bytes bytes = s.host.releaseBytes();
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_EQ(s.host.size(), 0u);
    EXPECT_EQ(s.host.position(), 0u);
}

// Large streams change their memory twice as they grow (from the heap to a mapping, then a larger
// mapping): every value written before must survive both, as must a stream made from a large block.
TEST(MemoryStream, LargeStreamsKeepTheirBytesAsTheyGrow)
{
    // Enough ints to go past twice mappedFrom in bytes, so that the mapping itself has to grow
    // once.
    const auto count = static_cast<int>(2 * vrn::streams::StreamStorage::mappedFrom / 4 + 1000);
    Stream s;
    for (int i = 0; i < count; ++i)
        s.core.writeInt(i);
    // Three bytes beyond the end, then one written: the stream grows by four, and the last four
    // bytes are 0, 0, 0, 9.
    s.core.setPosition(static_cast<uint32_t>(s.host.size() + 3));
    s.core.writeByte(9);
    ASSERT_FALSE(s.host.failed());
    ASSERT_EQ(s.host.size(), uint64_t(count) * 4 + 4);

    const auto bytes = s.host.bytes();
    // Counted and compared once, so that damaged memory gives one failure and not one per value.
    int mismatches = 0;
    for (int i = 0; i < count; ++i) {
        int value;
        std::memcpy(&value, bytes.data() + size_t(i) * 4, 4);
        mismatches += value != i;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 0, 0, 9}));

    // The released block is moved into a second stream, whose last int is then read at (count - 1)
    // * 4.
    Stream copy(s.host.releaseBytes());
    int value = -1;
    copy.core.setPosition(static_cast<uint32_t>(count - 1) * 4);
    copy.core.readInt(&value);
    EXPECT_EQ(value, count - 1);
    EXPECT_EQ(copy.host.releaseBytes().size(), uint64_t(count) * 4 + 4);
}

#ifndef __SANITIZE_ADDRESS__
// With the address space capped, a write 4 GiB into the stream finds no memory: the slot prints one line,
// leaves the stream as it was and sets the failed flag, so that nothing half-written is used.
[[noreturn]] void writeBeyondTheMemory()
{
    // The first field of statm is the size of the address space in pages. The cap below adds 1 GiB
    // to it, which is room for the process to go on but not for a 4 GiB stream.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{1} << 30);
    const rlimit limit{cap, cap};
    // The limit holds for the rest of the process, so this function runs only in the child that
    // the death test starts.
    setrlimit(RLIMIT_AS, &limit);

    Stream s;
    s.core.writeInt(1);
    // 16 bytes below 4 GiB. The text takes 4 + 3 * 2 = 10 bytes, so its end still fits a 32-bit
    // position and memory is what runs out.
    s.core.setPosition(0xFFFFFFF0u);
    s.core.writeWString(L"far");
    const bool sound = s.host.failed() && s.host.size() == 4 && s.host.position() == 0xFFFFFFF0u;
    // The parent sees only the exit code and the error output, so the outcome of the checks
    // travels in the code.
    std::exit(sound ? 0 : 1);
}

TEST(MemoryStream, AWriteWithoutMemorySetsTheFlagWithOneLine)
{
    // The pattern is anchored at both ends, so a second line of output fails the test too.
    EXPECT_EXIT(writeBeyondTheMemory(), testing::ExitedWithCode(0),
                "^\\[vrncore\\] ZDataStreamBase::writeWString failed: std::bad_alloc\n$");
}
#endif

} // namespace
