/*
 * Turns the link's messages into bytes and back, with every integer as four little-endian bytes.
 * The encoders check nothing and leave the caps to their callers. The decoders read through
 * `WireReader`: a read past the end clears `whole_`, which nothing here sets again, so several
 * reads can share one `whole()` check before their values are used. Bytes left over after the last
 * field are ignored.
 */
#include "net/wire.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace vrn::net {

// `hostSide` means that the host is receiving. A kind that side has no case for, such as a frame
// reaching the host, gets the `maxIgnoredPayload` cap.
size_t maxPayload(MessageKind kind, bool hostSide)
{
    if (hostSide) {
        switch (kind) {
        case MessageKind::command:
            return maxCommandPayload;
        case MessageKind::sync:
            return maxSyncPayload;
        default:
            return maxIgnoredPayload;
        }
    }
    switch (kind) {
    case MessageKind::start:
        return maxStartPayload;
    case MessageKind::frame:
        return maxFramePayload;
    default:
        return maxIgnoredPayload;
    }
}

void putU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t WireReader::u32()
{
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Running out midway still returns the bytes read so far: 01 02 alone gives 0x0201, so the
        // value means nothing until `whole()` is checked.
        if (position_ == bytes_.size()) {
            whole_ = false;
            break;
        }
        value |= static_cast<uint32_t>(bytes_[position_++]) << shift;
    }
    return value;
}

// The result is a view into the payload, not a copy, and must not outlive it.
std::span<const uint8_t> WireReader::take(size_t count)
{
    // Comparing with what remains, rather than adding to the position, cannot overflow for a huge
    // count. A failed take also uses up the rest.
    if (count > remaining()) {
        position_ = bytes_.size();
        whole_ = false;
        return {};
    }
    const std::span<const uint8_t> out = bytes_.subspan(position_, count);
    position_ += count;
    return out;
}

std::span<const uint8_t> WireReader::rest()
{
    return take(remaining());
}

std::array<uint8_t, 5> messageHeader(MessageKind kind, size_t payloadSize)
{
    // The length counts the kind byte: a 12-byte payload is announced as 13, sent as 0D 00 00 00.
    const auto length = static_cast<uint32_t>(payloadSize + 1);
    return {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24),
            static_cast<uint8_t>(kind)};
}

// The host's own seat must come first in `humanSeats`, since `decodeStart` takes the front one for
// it. Two seats and a 100-byte game make 12 + 8 + 100 = 120 bytes.
std::vector<uint8_t> encodeStart(int32_t seat, std::span<const int32_t> humanSeats,
                                 std::span<const uint8_t> game)
{
    std::vector<uint8_t> out;
    out.reserve(12 + humanSeats.size() * 4 + game.size());
    putU32(out, static_cast<uint32_t>(seat));
    putU32(out, static_cast<uint32_t>(humanSeats.size()));
    for (int32_t human : humanSeats)
        putU32(out, static_cast<uint32_t>(human));
    putU32(out, static_cast<uint32_t>(game.size()));
    out.insert(out.end(), game.begin(), game.end());
    return out;
}

// `problem` may be null, and is written only on refusal.
std::optional<StartRecord> decodeStart(std::span<const uint8_t> payload, std::string* problem)
{
    const auto refuse = [problem](std::string text) -> std::optional<StartRecord> {
        if (problem != nullptr)
            *problem = std::move(text);
        return std::nullopt;
    };
    WireReader in(payload);
    StartRecord record;
    record.seat = in.i32();
    const uint32_t count = in.u32();
    if (!in.whole())
        return refuse("the start message is cut short");
    if (record.seat < 0 || record.seat >= seatCount)
        return refuse(fmt::format("the start gives this player seat {}, which is no seat", record.seat));
    if (count > static_cast<uint32_t>(seatCount))
        return refuse(fmt::format("the start names {} human seats", count));
    // One bit per seat: seats 2 and 5 make 0x24. The range check comes first to keep the shift
    // valid, which also needs `seatCount` to be at most 32.
    uint32_t seen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t human = in.i32();
        if (!in.whole())
            return refuse("the start message is cut short");
        if (human < 0 || human >= seatCount)
            return refuse(fmt::format("the start names human seat {}, which is no seat", human));
        if ((seen >> human & 1u) != 0)
            return refuse(fmt::format("the start names human seat {} twice", human));
        seen |= 1u << human;
        record.humanSeats.push_back(human);
    }
    // This also refuses an empty seat list, so `front()` below has an element.
    if ((seen >> record.seat & 1u) == 0)
        return refuse(fmt::format("the start gives this player seat {}, which is no human's", record.seat));
    if (record.humanSeats.front() == record.seat)
        return refuse(fmt::format("the start gives this player the host's own seat {}", record.seat));
    const uint32_t size = in.u32();
    // A size beyond the remaining bytes fails here, before the game is copied.
    const std::span<const uint8_t> game = in.take(size);
    if (!in.whole())
        return refuse("the start message is cut short");
    record.game.assign(game.begin(), game.end());
    return record;
}

std::vector<uint8_t> encodeFrame(const Frame& frame)
{
    // Eight bytes for number and count, then four per command for its length: commands of 3 and 5
    // bytes make 8 + 7 + 9 = 24.
    size_t size = 8;
    for (const auto& command : frame.commands)
        size += 4 + command.size();
    std::vector<uint8_t> out;
    out.reserve(size);
    putU32(out, static_cast<uint32_t>(frame.number));
    putU32(out, static_cast<uint32_t>(frame.commands.size()));
    for (const auto& command : frame.commands) {
        putU32(out, static_cast<uint32_t>(command.size()));
        out.insert(out.end(), command.begin(), command.end());
    }
    return out;
}

// The frame number is returned as read, even when negative; judging it is left to the caller.
std::optional<Frame> decodeFrame(std::span<const uint8_t> payload)
{
    WireReader in(payload);
    Frame frame;
    frame.number = in.i32();
    const int32_t count = in.i32();
    if (!in.whole() || count < 0 || static_cast<size_t>(count) > maxFrameCommands)
        return std::nullopt;
    // Every command takes at least its 4-byte length, so a count the bytes cannot hold ends the reading
    // early instead of sizing anything.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t size = in.u32();
        if (!in.whole() || size > maxCommandPayload)
            return std::nullopt;
        const std::span<const uint8_t> command = in.take(size);
        if (!in.whole())
            return std::nullopt;
        frame.commands.emplace_back(command.begin(), command.end());
    }
    return frame;
}

// Counts memory, not wire bytes: an empty command takes four bytes on the wire but a whole vector
// here. It uses `size()`, not capacity, so equal frames give equal results.
size_t frameFootprint(const Frame& frame)
{
    // A command's vector and the allocator's own share of its block.
    constexpr size_t perCommand = sizeof(std::vector<uint8_t>) + 16;
    size_t size = sizeof(Frame);
    for (const auto& command : frame.commands)
        size += perCommand + command.size();
    return size;
}

std::vector<uint8_t> encodeHello(const Hello& hello)
{
    std::vector<uint8_t> out;
    putU32(out, hello.version);
    // The digest goes without a length, so both sides must agree on its size.
    out.insert(out.end(), hello.digest.begin(), hello.digest.end());
    return out;
}

Hello decodeHello(std::span<const uint8_t> payload)
{
    WireReader in(payload);
    Hello hello;
    hello.version = in.u32();
    const std::span<const uint8_t> digest = in.take(hello.digest.size());
    // A short hello gives a default one, dropping even a version that was read.
    if (!in.whole())
        return {};
    std::copy(digest.begin(), digest.end(), hello.digest.begin());
    return hello;
}

std::vector<uint8_t> encodeSync(uint32_t frame, int32_t checksum, bool check)
{
    std::vector<uint8_t> out;
    out.reserve(12);
    putU32(out, frame);
    putU32(out, static_cast<uint32_t>(checksum));
    putU32(out, check ? 1u : 0u);
    return out;
}

// Under 4 bytes the report keeps its defaults; from 4 to 11 only the frame is filled in; from 12
// it is complete.
SyncReport decodeSync(std::span<const uint8_t> payload)
{
    SyncReport report;
    WireReader in(payload);
    if (in.remaining() < 4)
        return report;
    report.frame = in.u32();
    if (in.remaining() < 8)
        return report;
    report.checksum = in.i32();
    report.check = in.u32() != 0;
    report.complete = true;
    return report;
}

} // namespace vrn::net
