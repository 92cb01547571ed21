// Messages to players' logs and the local player's screen.
#include "gamecore/core/players/messages.hpp"

#include "gamecore/core/game/state.hpp"
#include "gamecore/core/host/host.hpp"

namespace gk {

void tell(int playerIndex, const std::wstring& text, int x, int y)
{
    Player* who = playerOrNull(playerIndex);
    if (who == nullptr || !who->alive || who->isBarbarian())
        return;
    GkTalkingHeadMessage message(game().turn, 10, text, "", 0, "", -1, x, y, x >= 0, x >= 0);
    // The log keeps the latest hundred.
    if (who->messages.size() >= 100)
        who->messages.pop_front();
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLInterfaceIFaceBase* iface = utility != nullptr ? utility->getInterfaceIFace() : nullptr;
    // The engine shows the local player's message and keeps it in that player's log itself, so every
    // player's log holds each message once, on every peer alike.
    if (playerIndex == game().activePlayer && iface != nullptr) {
        iface->addMessage(static_cast<PlayerTypes>(playerIndex), true, 10, text, nullptr, 0, nullptr,
                          static_cast<ColorTypes>(-1), x, y, x >= 0, x >= 0);
        return;
    }
    who->messages.push_back(message);
}

namespace {

void logOnly(int playerIndex, const std::wstring& text, int type)
{
    Player* who = playerOrNull(playerIndex);
    if (who == nullptr || !who->alive || who->isBarbarian())
        return;
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLInterfaceIFaceBase* iface = utility != nullptr ? utility->getInterfaceIFace() : nullptr;
    // Every peer logs it for every player alike: nothing depends on who the local player is.
    if (iface != nullptr) {
        if (type == 5)
            iface->addKind5Message(static_cast<PlayerTypes>(playerIndex), text);
        else
            iface->addKind6Message(static_cast<PlayerTypes>(playerIndex), text);
        return;
    }
    who->addMessage(GkTalkingHeadMessage(game().turn, GkGlobals::getInstance().getEVENT_MESSAGE_TIME(), text,
                                         "", type, "", -1, -1, -1, false, false));
}

} // namespace

void logCombat(int playerIndex, const std::wstring& text)
{
    logOnly(playerIndex, text, 5);
}

void logDiplomacy(int playerIndex, const std::wstring& text)
{
    logOnly(playerIndex, text, 6);
}

void showNotice(const std::wstring& text)
{
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLInterfaceIFaceBase* iface = utility != nullptr ? utility->getInterfaceIFace() : nullptr;
    if (iface != nullptr && playerOrNull(game().activePlayer) != nullptr)
        iface->showMessage(GkTalkingHeadMessage(game().turn, 5, text, "", 1, "", -1, -1, -1, false, false));
}

} // namespace gk
