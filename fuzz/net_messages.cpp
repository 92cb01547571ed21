// What a network peer sends, over any bytes: the first byte picks the reader (start, frame, sync, a game
// command, a hello or a host's refusal text), the rest is its payload. Whatever decodes encodes back to
// itself, and a decoded command is checked against a game in which nobody owns anything.
#include "fuzz_support.hpp"
#include "net/game_command.hpp"
#include "net/peer_text.hpp"
#include "net/wire.hpp"

#include <algorithm>

using vrn::fuzz::check;

namespace {

// Every answer depends on the arguments alone and nothing is stored, so the same input gives the
// same result on each run.
class EmptyGame final : public vrn::net::CommandRules
{
public:
    std::optional<vrn::net::MessageClaims> messageClaims(uint32_t type,
                                                         std::span<const uint8_t> body) const override
    {
        // The empty test also guards the read of body[0] below.
        if (type % 2 == 0 || body.empty())
            return std::nullopt;
        vrn::net::MessageClaims claims;
        // Keeps the claimed player in 0..19: a body starting with 25 claims player 5. 18 and 19
        // lie past the seats a start record may name, so those turn up as claims too.
        claims.player = body[0] % 20;
        return claims;
    }
    bool ownsUnit(int32_t, int32_t) const override { return false; }
    bool ownsCity(int32_t, int32_t) const override { return false; }
    // A map of 64 by 64 plots, so 63 is the last coordinate on either axis and negative ones are
    // off it.
    bool onMap(int32_t x, int32_t y) const override { return x >= 0 && y >= 0 && x < 64 && y < 64; }
    std::optional<std::pair<int32_t, int32_t>> dealPlayers(int32_t) const override { return std::nullopt; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using namespace vrn::net;
    // The size test above makes data + 1 valid. A one-byte input gives an empty payload, which
    // each reader has to cope with.
    const std::span<const uint8_t> payload(data + 1, size - 1);
    // The remainder gives every first byte a reader, so 8 picks the sync report just as 2 does.
    // The seed writer uses these same case numbers as its selectors, so renumbering a case means
    // changing its seeds as well.
    switch (data[0] % 6) {
    case 0: {
        std::string problem;
        const std::optional<StartRecord> start = decodeStart(payload, &problem);
        check(start.has_value() == problem.empty(), "a refused start says why, and only a refused one");
        if (start) {
            // Finding the seat in the list also proves that the list is not empty, which the call
            // to front() further down relies on.
            check(start->seat >= 0 && start->seat <= 17 && start->humanSeats.size() <= 18 &&
                      std::find(start->humanSeats.begin(), start->humanSeats.end(), start->seat) !=
                          start->humanSeats.end(),
                  "a start record's own seat is one of at most 18 human seats in 0..17");
            const std::optional<StartRecord> again =
                decodeStart(encodeStart(start->seat, start->humanSeats, start->game));
            check(again && again->seat == start->seat && again->humanSeats == start->humanSeats &&
                      again->game == start->game,
                  "a start record encodes back to itself");
            // The first human seat is the host's, so a record that gives the joiner that seat
            // should have been refused.
            check(start->humanSeats.front() != start->seat, "a joiner never takes the host's seat");
        }
        break;
    }
    case 1:
        if (const std::optional<Frame> frame = decodeFrame(payload)) {
            const std::optional<Frame> again = decodeFrame(encodeFrame(*frame));
            check(again && again->number == frame->number && again->commands == frame->commands,
                  "a frame encodes back to itself");
        }
        break;
    case 2: {
        const SyncReport report = decodeSync(payload);
        // Only a complete report has to survive the round trip; a cut one just has to decode
        // without harm.
        if (report.complete) {
            const SyncReport again = decodeSync(encodeSync(report.frame, report.checksum, report.check));
            check(again.frame == report.frame && again.checksum == report.checksum &&
                      again.check == report.check,
                  "a sync report encodes back to itself");
        }
        break;
    }
    case 3:
        // The verdict is not looked at: the case only drives the rules with whatever command
        // decodes.
        if (const std::optional<DecodedCommand> command = decodeGameCommand(payload))
            refuseGameCommand(*command, EmptyGame());
        break;
    case 4: {
        const Hello hello = decodeHello(payload);
        // Decoding has no separate failure result here, so a payload that gives a default Hello
        // passes without the round trip.
        check(hello == Hello{} || decodeHello(encodeHello(hello)) == hello, "a hello encodes back to itself");
        break;
    }
    case 5: {
        // The length goes along with the pointer, since a payload has no terminator and may hold
        // zero bytes.
        const std::string text =
            printablePeerText({reinterpret_cast<const char*>(payload.data()), payload.size()});
        // At most 803 characters, each in 0x20..0x7E. Where char is signed, bytes from 0x80 up are
        // negative and fail the lower bound; where it is unsigned, they fail the upper one.
        check(text.size() <= 200 * 4 + 3 &&
                  std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }),
              "a peer's text prints as short printable ASCII");
        break;
    }
    }
    return 0;
}
