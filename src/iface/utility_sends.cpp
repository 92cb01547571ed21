// The game core's actions that a multiplayer game sends to every peer as game commands: game messages,
// player options, deals, deal cancellations and diplomacy events. Without a multiplayer session they are
// carried out at once, or, for game messages, queued for the next game update.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/utility.hpp"
#include "net/game_command.hpp"
#include "net/multiplayer.hpp"
#include "platform/slot_guard.hpp"
#include "streams/memory_stream.hpp"

#include <memory>
#include <utility>

namespace vrn::iface {

namespace {

bool isPlayer(int player)
{
    return player >= 0 && player <= 18;
}

int activePlayer()
{
    return GkGlobals::getInstance().getGame().getActivePlayer();
}

bool sessionActive()
{
    return net::Multiplayer::instance().active.load();
}

// An action of the active player (the acting player, which the game keeps in its set-up data), and none
// without one: in a multiplayer game the command `encode` makes of it goes to every peer; otherwise `apply`
// carries it out at once.
template <typename Encode, typename Apply>
void actForActivePlayer(const char* slot, Encode encode, Apply apply)
{
    platform::guardSlot(slot, [&] {
        const int player = activePlayer();
        if (!isPlayer(player))
            return;
        if (sessionActive())
            net::Multiplayer::instance().sendCommand(encode(static_cast<uint32_t>(player)));
        else
            apply(player);
    });
}

} // namespace

void Utility::sendMessageData(GkMessageData* message)
{
    if (message == nullptr)
        return;
    // The message is ours from here on: one that cannot be queued or sent is deleted, not leaked.
    std::unique_ptr<GkMessageData> owned(message);
    platform::guardSlot("GkDLLUtilityIFaceBase::sendMessageData", [&] {
        if (!sessionActive()) {
            queuedMessages.push_back(owned.get());
            owned.release();
            return;
        }
        streams::MemoryStream stream;
        owned->write(&stream);
        if (stream.failed())
            return; // the stream said why; a command missing bytes must not reach the peers
        net::Multiplayer::instance().sendCommand(net::encodeNetMessage(
            static_cast<uint32_t>(activePlayer()), static_cast<uint32_t>(owned->getType()), stream.bytes()));
    });
}

void Utility::runQueuedMessages()
{
    // Owned from here on, so that a message that throws does not leak the ones queued after it.
    std::vector<std::unique_ptr<GkMessageData>> messages;
    messages.reserve(queuedMessages.size());
    for (GkMessageData* message : std::exchange(queuedMessages, {}))
        messages.emplace_back(message);
    for (auto& message : messages) {
        message->execute();
        message.reset();
    }
}

void Utility::sendPlayerOption(int option, bool value)
{
    actForActivePlayer(
        "GkDLLUtilityIFaceBase::sendPlayerOption",
        [&](uint32_t player) {
            return net::encodePlayerOption(player, static_cast<uint32_t>(option), value);
        },
        [&](int player) { GkPlayerAI::getPlayerNonInl(player).setOption(option, value); });
}

void Utility::sendImplementDealMessage(PlayerTypes other, const CLinkList<TradeData>& ourItems,
                                       const CLinkList<TradeData>& theirItems)
{
    actForActivePlayer(
        "GkDLLUtilityIFaceBase::sendImplementDealMessage",
        [&](uint32_t player) {
            return net::encodeImplementDeal(player, static_cast<uint32_t>(other), &ourItems, &theirItems);
        },
        [&](int player) {
            // The game core takes the lists by pointer but leaves them to their owner.
            GkGlobals::getInstance().getGame().implementDeal(
                player, other, const_cast<CLinkList<TradeData>*>(&ourItems),
                const_cast<CLinkList<TradeData>*>(&theirItems), false);
        });
}

void Utility::sendDiploEvent(PlayerTypes toPlayer, int event, int data1, int data2)
{
    actForActivePlayer(
        "GkDLLUtilityIFaceBase::sendDiploEvent",
        [&](uint32_t player) {
            return net::encodeDiploEvent(player, static_cast<uint32_t>(toPlayer),
                                         static_cast<uint32_t>(event), static_cast<uint32_t>(data1), data2);
        },
        [&](int player) {
            GkPlayerAI::getPlayerNonInl(player).handleDiploEvent(event, toPlayer, data1, data2);
        });
}

void Utility::sendKillDeal(int dealId, bool)
{
    platform::guardSlot("GkDLLUtilityIFaceBase::sendKillDeal", [&] {
        if (sessionActive()) {
            net::Multiplayer::instance().sendCommand(
                net::encodeKillDeal(static_cast<uint32_t>(activePlayer()), dealId));
            return;
        }
        if (GkDeal* deal = GkGlobals::getInstance().getGame().getDeal(dealId))
            deal->kill(true);
    });
}

} // namespace vrn::iface
