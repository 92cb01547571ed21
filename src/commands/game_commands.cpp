/*
 * Answers questions about multiplayer commands from the loaded game core and carries the commands
 * out on it. The bytes of a game message are turned into claims first, and the ownership, map and
 * deal queries let such claims be compared with the core's state. The methods that act do not
 * repeat those comparisons, so the checks must come before them.
 */
#include "commands/game_commands.hpp"

#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInitCore.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "streams/memory_stream.hpp"

#include <memory>

namespace vrn::commands {
namespace {

constexpr int32_t playerSlots = 19;

bool isPlayer(int32_t player)
{
    return player >= 0 && player < playerSlots;
}

GkGame& game()
{
    return GkGlobals::getInstance().getGame();
}

} // namespace

std::optional<net::MessageClaims> readCoreMessage(uint32_t type, std::span<const uint8_t> body)
{
    // This bound comes first because the type indexes gameMessageValues below.
    if (type >= NUM_GAMEMESSAGE_TYPES)
        return std::nullopt;
    // The layout is type, player, count, then that many 32-bit values: a message of four values
    // needs 12 bytes of head and 16 more. The count sizes the vector only after it has matched the
    // type's own.
    net::WireReader in(body);
    const uint32_t written = in.u32();
    const auto player = in.i32();
    const auto count = in.i32();
    // The core drops a message whose count is not its type's; the link must not let one through either.
    if (!in.whole() || written != type || !isPlayer(player) || count != gameMessageValues[type] ||
        in.remaining() < static_cast<size_t>(count) * 4)
        return std::nullopt;
    std::vector<int32_t> values(static_cast<size_t>(count));
    for (int32_t& value : values)
        value = in.i32();
    net::MessageClaims claims;
    claims.player = player;
    switch (type) {
    case GAMEMESSAGE_MISSION:
        claims.units = {values[0]};
        // Only a move reads its data as a plot; other missions carry a build or nothing there.
        if (values[1] == GkGlobals::getInstance().getInfoTypeForString(gameMessageMoveMission, false))
            claims.plots = {{values[2], values[3]}};
        break;
    case GAMEMESSAGE_PUSH_ORDER:
    case GAMEMESSAGE_NAME_CITY:
        claims.cities = {values[0]};
        break;
    // Other types claim just the acting player and are still accepted.
    default:
        break;
    }
    return claims;
}

std::optional<net::MessageClaims> CoreCommands::messageClaims(uint32_t type,
                                                              std::span<const uint8_t> body) const
{
    // Calling an empty std::function would throw, so a missing reader is answered here with a
    // refusal.
    if (!readMessage_)
        return std::nullopt;
    return readMessage_(type, body);
}

bool CoreCommands::ownsUnit(int32_t player, int32_t unit) const
{
    // The slot test runs first, so a player outside 0 to 18 never reaches the core's lookup.
    return isPlayer(player) && GkPlayerAI::getPlayerNonInl(player).getUnit(unit) != nullptr;
}

bool CoreCommands::ownsCity(int32_t player, int32_t city) const
{
    return isPlayer(player) && GkPlayerAI::getPlayerNonInl(player).getCity(city) != nullptr;
}

bool CoreCommands::onMap(int32_t x, int32_t y) const
{
    return GkGlobals::getInstance().getMap().plot(x, y) != nullptr;
}

std::optional<std::pair<int32_t, int32_t>> CoreCommands::dealPlayers(int32_t deal) const
{
    const GkDeal* found = game().getDeal(deal);
    if (found == nullptr)
        return std::nullopt;
    return std::pair{found->getFirstPlayer(), found->getSecondPlayer()};
}

int32_t CoreCommands::ownSeat() const
{
    return game().getActivePlayer();
}

void CoreCommands::runMessage(uint32_t type, const std::vector<uint8_t>& body)
{
    const std::unique_ptr<GkMessageData> message(GkMessageData::createMessage(static_cast<int>(type)));
    if (!message)
        return;
    streams::MemoryStream stream(body);
    // The message parses the body itself and only then acts; execute works on what read has filled
    // in.
    message->read(&stream);
    message->execute();
}

void CoreCommands::handleDiploEvent(int32_t sender, uint32_t event, uint32_t player, uint32_t data1,
                                    int32_t data2)
{
    GkPlayerAI::getPlayerNonInl(sender).handleDiploEvent(static_cast<int>(event), static_cast<int>(player),
                                                         static_cast<int>(data1), data2);
}

void CoreCommands::implementDeal(int32_t sender, uint32_t other, CLinkList<TradeData>& first,
                                 CLinkList<TradeData>& second)
{
    game().implementDeal(sender, static_cast<int>(other), &first, &second, false);
}

void CoreCommands::killDeal(int32_t deal)
{
    // The deal may already have ended when the command arrives; an unknown id is then passed over.
    if (GkDeal* found = game().getDeal(deal))
        found->kill(true);
}

void CoreCommands::setPlayerOption(int32_t sender, uint32_t option, bool value)
{
    GkPlayerAI::getPlayerNonInl(sender).setOption(static_cast<int>(option), value);
}

void CoreCommands::handSeatToAi(int32_t seat)
{
    // The slot status is changed first so that updateHuman runs with the computer status in place.
    GkGlobals::getInstance().getInitCore().setSlotStatus(seat, SS_COMPUTER);
    GkPlayerAI::getPlayerNonInl(seat).updateHuman();
}

} // namespace vrn::commands
