#pragma once
// The loaded game core as the target of the multiplayer game commands: each decoded and checked command
// becomes the game-core call that its send slot would have made without a link, on every process alike.
#include "net/game_command.hpp"

#include <functional>

namespace vrn::commands {

// What a game message of our game core claims, read from the bytes it writes of itself: its type, the
// acting player, its type's count of values and the values. A mission claims its unit and, when it is a
// move, the plot it moves to; a production order claims its city. Nothing when the bytes are not such a
// message of that type.
std::optional<net::MessageClaims> readCoreMessage(uint32_t type, std::span<const uint8_t> body);

class CoreCommands final : public net::CommandTarget
{
public:
    // What a game message of the core claims to act on, read from the bytes the message writes of
    // itself. Only the game core's side knows that layout; without a reader every game message is
    // refused.
    using MessageReader =
        std::function<std::optional<net::MessageClaims>(uint32_t type, std::span<const uint8_t> body)>;

    explicit CoreCommands(MessageReader readMessage = {}) : readMessage_(std::move(readMessage)) {}

    std::optional<net::MessageClaims> messageClaims(uint32_t type,
                                                    std::span<const uint8_t> body) const override;
    bool ownsUnit(int32_t player, int32_t unit) const override;
    bool ownsCity(int32_t player, int32_t city) const override;
    bool onMap(int32_t x, int32_t y) const override;
    std::optional<std::pair<int32_t, int32_t>> dealPlayers(int32_t deal) const override;
    int32_t ownSeat() const override;
    void runMessage(uint32_t type, const std::vector<uint8_t>& body) override;
    void handleDiploEvent(int32_t sender, uint32_t event, uint32_t player, uint32_t data1,
                          int32_t data2) override;
    void implementDeal(int32_t sender, uint32_t other, CLinkList<TradeData>& first,
                       CLinkList<TradeData>& second) override;
    void killDeal(int32_t deal) override;
    void setPlayerOption(int32_t sender, uint32_t option, bool value) override;
    void handSeatToAi(int32_t seat) override;

private:
    MessageReader readMessage_;
};

} // namespace vrn::commands
