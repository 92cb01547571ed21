// The wire format's decoders and the address parser, fed what a hostile or broken peer could send.
#include "net/address.hpp"
#include "net/wire.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vrn::net;

// Packs 32-bit values back to back, so a test can spell out a payload field by field, including
// ones the encoders would not write. A negative field is given as its unsigned pattern: 0xFFFFFFFF
// reads back as -1.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t value : values)
        putU32(out, value);
    return out;
}

TEST(Wire, HeaderIsLengthPlusOneThenKind)
{
    // The second argument is the payload size alone. The header adds one for the kind byte, so
    // 0x01020304 - 1 becomes 0x01020304, written low byte first as 4, 3, 2, 1. The last 4 is the
    // kind.
    const auto header = messageHeader(MessageKind::frame, 0x01020304 - 1);
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), (std::vector<uint8_t>{4, 3, 2, 1, 4}));
}

TEST(Wire, StartRecordsRoundTripAndBadOnesAreRefused)
{
    const std::vector<int32_t> humans{0, 3, 5};
    const std::vector<uint8_t> game{9, 8, 7};
    const auto record = decodeStart(encodeStart(3, humans, game));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->seat, 3);
    EXPECT_EQ(record->humanSeats, humans);
    EXPECT_EQ(record->game, game);

    // Each refusal says why, for the joiner's line.
    const struct
    {
        // The fields are this player's seat, the count of human seats, those seats, the game's
        // length and its bytes. The expected texts also fix the order of the checks: {1, 19} is
        // refused for its count before the missing seats are noticed, and {1000, 1, 1000, 0} for
        // the player's own seat before the same number in the list.
        std::vector<uint8_t> payload;
        const char* problem;
    } refused[] = {
        {{}, "the start message is cut short"},
        {words({1000, 1, 1000, 0}), "the start gives this player seat 1000, which is no seat"},
        {words({0xFFFFFFFF, 1, 0, 0}), "the start gives this player seat -1, which is no seat"},
        {words({18, 1, 0, 0}), "the start gives this player seat 18, which is no seat"},
        {words({2, 1, 0, 0}), "the start gives this player seat 2, which is no human's"},
        {words({1, 3, 0, 1, 0, 0}), "the start names human seat 0 twice"},
        {words({1, 19}), "the start names 19 human seats"},
        {words({1, 2, 1, 18, 0}), "the start names human seat 18, which is no seat"},
        {words({1, 3, 0}), "the start message is cut short"},
        {words({0, 2, 0, 1, 0}), "the start gives this player the host's own seat 0"},
        {words({1, 2, 0, 1, 100, 1}), "the start message is cut short"},
        {words({1, 2, 0, 1, 0x10000000}), "the start message is cut short"},
        {words({1, 2, 0, 1}), "the start message is cut short"},
    };
    for (const auto& c : refused) {
        // Declared inside the loop so that text left by one row cannot satisfy the next.
        std::string problem;
        EXPECT_FALSE(decodeStart(c.payload, &problem)) << c.problem;
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(Wire, FramesRoundTripAndBadOnesAreRefused)
{
    // The empty command in the middle must survive as a command of its own, not vanish or merge
    // with its neighbours.
    Frame frame{42, {{1, 2, 3}, {}, {4}}};
    const auto decoded = decodeFrame(encodeFrame(frame));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->number, 42);
    EXPECT_EQ(decoded->commands, frame.commands);

    EXPECT_FALSE(decodeFrame(words({1})));
    EXPECT_FALSE(decodeFrame(words({1, 0xFFFFFFFF})));               // negative count
    EXPECT_FALSE(decodeFrame(words({1, 0x7FFFFFFF, 0})));            // a count the bytes cannot hold
    EXPECT_FALSE(decodeFrame(words({1, 1, 5, 0})));                  // a command longer than the bytes
    EXPECT_FALSE(decodeFrame(words({1, 1, maxCommandPayload + 1}))); // larger than any command
    // More commands than any frame holds, each of them empty, so that the bytes are all there.
    Frame crowded{1, std::vector<std::vector<uint8_t>>(maxFrameCommands + 1)};
    // Together with the next check this pins the limit as inclusive: maxFrameCommands + 1 is
    // refused, and one fewer is accepted.
    EXPECT_FALSE(decodeFrame(encodeFrame(crowded)));
    crowded.commands.pop_back();
    EXPECT_TRUE(decodeFrame(encodeFrame(crowded)));
    auto trailing = words({7, 0, 99});
    ASSERT_TRUE(decodeFrame(trailing)); // bytes after the last field are ignored
}

TEST(Wire, SyncUsesTheWholeFieldsThereAre)
{
    const SyncReport full = decodeSync(encodeSync(60, -2, true));
    EXPECT_EQ(full.frame, 60u);
    EXPECT_EQ(full.checksum, -2);
    EXPECT_TRUE(full.check && full.complete);
    EXPECT_FALSE(decodeSync(encodeSync(59, 0, false)).check);

    // Three bytes do not fill the first four-byte field, so the frame stays 0 although the first
    // byte is 5.
    const SyncReport three = decodeSync(std::vector<uint8_t>{5, 0, 0});
    EXPECT_EQ(three.frame, 0u);
    EXPECT_FALSE(three.complete);
    // Two whole words give the frame, but the third field is absent, so the report is not
    // complete.
    const SyncReport frameOnly = decodeSync(words({17, 3}));
    EXPECT_EQ(frameOnly.frame, 17u);
    EXPECT_FALSE(frameOnly.complete);
}

TEST(Wire, HellosCarryTheVersionAndTheDigestAndShortOnesReadAsVersion0)
{
    Hello hello{protocolVersion, {}};
    hello.digest[0] = 0xAB;
    hello.digest[15] = 0xCD;
    const std::vector<uint8_t> bytes = encodeHello(hello);
    // Four bytes of version and sixteen of digest. One byte less, as below, and the whole hello
    // reads as the default one, with no part of it kept.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], protocolVersion);
    EXPECT_EQ(decodeHello(bytes), hello);
    EXPECT_EQ(decodeHello(std::span(bytes).first(19)), Hello{});
    EXPECT_EQ(decodeHello({}), Hello{});
}

TEST(Wire, CheckFramesAreMultiplesOf30)
{
    EXPECT_TRUE(isCheckFrame(0));
    EXPECT_TRUE(isCheckFrame(30));
    EXPECT_TRUE(isCheckFrame(60));
    EXPECT_FALSE(isCheckFrame(29));
    // The cast gives 4294967266, which leaves 16 when divided by 30. A signed remainder would be 0
    // and make this a check frame.
    EXPECT_FALSE(isCheckFrame(static_cast<uint32_t>(-30))); // unsigned remainder
}

TEST(Wire, EachSideCapsEachKind)
{
    // The flag picks the reading side: with true, commands get their own cap and starts the
    // ignored one; with false it is the reverse. An unknown kind such as 200 still has a cap.
    EXPECT_EQ(maxPayload(MessageKind::command, true), maxCommandPayload);
    EXPECT_EQ(maxPayload(MessageKind::start, true), maxIgnoredPayload);
    EXPECT_EQ(maxPayload(MessageKind::start, false), maxStartPayload);
    EXPECT_EQ(maxPayload(MessageKind::command, false), maxIgnoredPayload);
    EXPECT_EQ(maxPayload(static_cast<MessageKind>(200), false), maxIgnoredPayload);
}

TEST(Address, HostAndPortSplitAtTheFirstColonOrAfterBrackets)
{
    const struct
    {
        // The port stays text and is not checked here, so "a:b:c" gives port "b:c". "[fe80::1" has
        // no closing bracket and falls back to the first colon, which leaves the bracket in the
        // host and ":1" as the port.
        const char* typed;
        const char* host;
        const char* port;
    } cases[] = {
        {"example.lan", "example.lan", "2056"},
        {"example.lan:3000", "example.lan", "3000"},
        {"a:b:c", "a", "b:c"},
        {"[::1]:3000", "::1", "3000"},
        {"[::1]", "::1", "2056"},
        {"[fe80::1", "[fe80", ":1"},
        {"", "", "2056"},
    };
    for (const auto& c : cases) {
        const HostAddress address = parseAddress(c.typed);
        EXPECT_EQ(address.host, c.host) << c.typed;
        EXPECT_EQ(address.port, c.port) << c.typed;
    }
}

} // namespace
