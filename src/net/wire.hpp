#pragma once
// The multiplayer wire format: every message is a 32-bit little-endian length (payload size + 1), a kind
// byte and the payload; every integer inside a payload is 32 bits little-endian. Everything decoded here
// comes from a peer and is checked before anything is sized from it: a decoder answers nothing for a
// message that runs short or breaks a limit, and never reserves memory from a count it was sent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vrn::net {

enum class MessageKind : uint8_t
{
    hello = 1,
    start = 2,
    command = 3,
    frame = 4,
    sync = 5,
    keepAlive = 6,  // both ways, empty: the sender is still there while it has nothing else to say
    goodbye = 7,    // both ways, empty: the sender finished and closes the link
    refuse = 8,     // host to a new joiner, instead of a start: the reason, UTF-8
    waiting = 9,    // host to joiners: int32 seat of the player the game waits for
    outOfSync = 10, // host to joiners: int32 seat, int32 frame of its first mismatching check
};

// The link's own version, carried by the hello: players of different versions never meet in a game.
inline constexpr uint32_t protocolVersion = 2;

// The first message on a connection, both ways: the protocol version and a digest of the game's data and
// mod, so that only players of one program and one game play together.
struct Hello
{
    uint32_t version = 0; // 0: a hello that carries nothing
    std::array<uint8_t, 16> digest{};

    bool operator==(const Hello&) const = default;
};

// What a receiver accepts as a message's length field.
inline constexpr uint32_t maxMessageLength = 0x10000000;
// The largest payload that each side takes of each kind; a larger one ends the link before it is read.
inline constexpr size_t maxIgnoredPayload = 4096; // hello, and kinds the receiving side does not take
inline constexpr size_t maxCommandPayload = 0x10000;
inline constexpr size_t maxSyncPayload = 64;
inline constexpr size_t maxFramePayload = 0x1000000;
// A start carries a whole save: the largest games save to a few MiB, so this leaves room and bounds what a
// joiner holds for a host before it knows the game.
inline constexpr size_t maxStartPayload = 0x4000000;
// Commands in one frame: a host makes frames of every player's commands, each player at a few hundred a
// second at most, so a frame never comes near it; it bounds what decoding one frame allocates.
inline constexpr size_t maxFrameCommands = 0x10000;
// Civilization slots that may hold a human player.
inline constexpr int32_t seatCount = 18;

size_t maxPayload(MessageKind kind, bool hostSide);

void putU32(std::vector<uint8_t>& bytes, uint32_t value);

// Reads little-endian fields in order. A field that runs past the end takes the bytes that are there
// (missing high bytes are 0) and clears `whole`.
class WireReader
{
public:
    explicit WireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // `count` bytes, or, when fewer are left, nothing (and the rest is consumed).
    std::span<const uint8_t> take(size_t count);
    std::span<const uint8_t> rest();
    size_t remaining() const { return bytes_.size() - position_; }
    bool whole() const { return whole_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool whole_ = true;
};

// What a joiner keeps of a start message.
struct StartRecord
{
    int32_t seat = -1;
    std::vector<int32_t> humanSeats;
    std::vector<uint8_t> game; // a whole save file
};

// One lockstep frame: its number and the encoded game commands, in the order the host took them.
struct Frame
{
    int32_t number = 0;
    std::vector<std::vector<uint8_t>> commands;
};

// What a `sync` message says; `complete` when all three fields were there. `check` is the sender's word
// that it computed the checksum; the host decides from its own game which frames it compares.
struct SyncReport
{
    uint32_t frame = 0;
    int32_t checksum = 0;
    bool check = false;
    bool complete = false;
};

// The 5 bytes that precede a payload of that size.
std::array<uint8_t, 5> messageHeader(MessageKind kind, size_t payloadSize);

std::vector<uint8_t> encodeStart(int32_t seat, std::span<const int32_t> humanSeats,
                                 std::span<const uint8_t> game);
// Nothing when the payload runs short, or names a seat outside 0..17, more than 18 human seats, a human
// seat twice or outside 0..17, or an own seat that is not among the human seats or is the host's (the
// first); `problem`, when given, then says which.
std::optional<StartRecord> decodeStart(std::span<const uint8_t> payload, std::string* problem = nullptr);

std::vector<uint8_t> encodeFrame(const Frame& frame);
// Nothing when the payload runs short, the count is negative or above `maxFrameCommands`, or a command is
// larger than a command message may be.
std::optional<Frame> decodeFrame(std::span<const uint8_t> payload);
// The memory a decoded frame takes: its bytes and the bookkeeping of each command.
size_t frameFootprint(const Frame& frame);

std::vector<uint8_t> encodeHello(const Hello& hello);
// A hello with fewer bytes than its fields reads as version 0.
Hello decodeHello(std::span<const uint8_t> payload);

std::vector<uint8_t> encodeSync(uint32_t frame, int32_t checksum, bool check);
// Uses whatever whole fields there are: with fewer than 4 bytes the frame is 0.
SyncReport decodeSync(std::span<const uint8_t> payload);

inline bool isCheckFrame(uint32_t frame)
{
    return frame % 30 == 0;
}

} // namespace vrn::net
