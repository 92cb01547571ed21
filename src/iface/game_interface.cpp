/*
 * Answers the game core's calls for messages, the minimap and the plot list. A message can go two
 * ways: into the player's own log as a GkTalkingHeadMessage, and onto the screen through
 * pushEventMessage. addMessage may do both, storeMessage only logs, and showMessage only displays.
 */
#include "iface/game_interface.hpp"

#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "gamecore/sdk/GkScreens.h"
#include "minimap/minimap.hpp"
#include "platform/slot_guard.hpp"

#include <algorithm>
#include <limits>

namespace vrn::iface {

namespace {

// The number goes on to pick a player object, so anything outside 0 to 18 has to be stopped here.
bool isPlayer(PlayerTypes player)
{
    return player >= 0 && player <= 18;
}

} // namespace

void GameInterface::addMessage(PlayerTypes player, bool, int length, const std::wstring& text,
                               const char* sound, int type, const char* icon, ColorTypes color, int x, int y,
                               bool showOffScreenArrows, bool showOnScreenArrows)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addMessage", [&] {
        if (!isPlayer(player))
            return;
        GkGlobals& globals = GkGlobals::getInstance();
        // Type 1 is shown but never kept in the player's message log.
        if (type != 1) {
            const GkTalkingHeadMessage message(globals.getGame().getGameTurn(), length, text, sound, type,
                                               icon, color, x, y, showOffScreenArrows, showOnScreenArrows);
            GkPlayerAI::getPlayerNonInl(player).addMessage(message);
        }
        // Text and sound are for the active player alone; another player gets just the log entry,
        // and for type 1 nothing at all.
        if (player == globals.getGame().getActivePlayer()) {
            pushEventMessage(text, length);
            if (sounds != nullptr && sound != nullptr && *sound != '\0')
                sounds->play(sound, std::nullopt);
        }
    });
}

void GameInterface::storeMessage(PlayerTypes player, int type, const std::wstring& text)
{
    if (!isPlayer(player))
        return;
    GkGlobals& globals = GkGlobals::getInstance();
    // Logged with the game's standard message time and without sound, icon, colour or position.
    const GkTalkingHeadMessage message(globals.getGame().getGameTurn(), globals.getEVENT_MESSAGE_TIME(), text,
                                       nullptr, type, nullptr, -1, -1, -1, false, false);
    GkPlayerAI::getPlayerNonInl(player).addMessage(message);
}

void GameInterface::addKind5Message(PlayerTypes player, const std::wstring& text)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addKind5Message", [&] { storeMessage(player, 5, text); });
}

void GameInterface::addKind6Message(PlayerTypes player, const std::wstring& text)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addKind6Message", [&] { storeMessage(player, 6, text); });
}

void GameInterface::showMessage(const GkTalkingHeadMessage& message)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::showMessage",
                        [&] { pushEventMessage(message.getDescription(), message.getLength()); });
}

void GameInterface::clearEventMessages()
{
    eventMessages_.clear();
}

void GameInterface::pushEventMessage(const std::wstring& text, std::int32_t seconds)
{
    if (text.empty())
        return;
    // A length below 1 means the game's own message time. That setting may itself be below 1, so
    // the result is raised to at least one second.
    if (seconds < 1)
        seconds = GkGlobals::getInstance().getEVENT_MESSAGE_TIME();
    eventMessages_.push(text, std::max<std::int32_t>(seconds, 1));
}

std::uint8_t* GameInterface::buildMinimap()
{
    // Before '::' a name can only be a namespace or type, so this calls the namespace's function
    // while the argument is the variable of the same name.
    return platform::guardSlot("GkDLLInterfaceIFaceBase::buildMinimap",
                               [&]() -> std::uint8_t* { return minimap::build(minimap, terrainColors); });
}

// The offset is the number of buttons in the rows left empty ahead of the ones in use.
int GameInterface::getPlotListOffset()
{
    return platform::guardSlot("GkDLLInterfaceIFaceBase::getPlotListOffset", [&]() -> int {
        // The button count comes from the screens and the rows from the game's defines, which a mod may set
        // to anything: the products are taken in 64 bits and an offset beyond the int range is capped.
        const std::int64_t columns =
            std::max<std::int64_t>(plotListButtonCount ? plotListButtonCount() : 1, 1);
        const std::int64_t rows = std::max<std::int64_t>(GkGlobals::getInstance().getMAX_PLOT_LIST_ROWS(), 1);
        const auto offset = [](std::int64_t value) {
            return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
        };
        // With the city screen up, all rows but one are skipped, however many units there are.
        if (isCityScreenUp())
            return offset((rows - 1) * columns);
        GkPlot* plot = getSelectionPlot();
        // The units are counted by asking for index after index until none comes back.
        std::int32_t units = 0;
        while (getVisibleUnitOnPlot(plot, units) != nullptr)
            ++units;
        // Rounds up to whole rows. With 10 columns and 3 rows, 12 units use 2 rows and give offset
        // 10, no units give 30, and 40 units are held to 3 rows and give 0. Columns are at least
        // 1, so the division is defined.
        const std::int64_t used = std::min(rows, (units + columns - 1) / columns);
        return offset((rows - used) * columns);
    });
}

} // namespace vrn::iface
