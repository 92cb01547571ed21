// The host's own action bar while the game's screens do not run, its clicks and its help, and the cursor
// the interface mode asks for. Main thread, between game-core jobs.
#include "gamecore/sdk/GkGameCore.h"
#include "host/play_state.hpp"
#include "iface/utility.hpp"
#include "texts/game_text.hpp"
#include "ui/help_texts.hpp"
#include "window/input_state.hpp"

#include <algorithm>
#include <cstdio>

namespace vrn::host {

namespace {

constexpr int interfaceModeNone = 0;
constexpr int noControl = -1;
constexpr int actionWidget = 15;
constexpr uint32_t keyShift = 16, keyCtrl = 17, keyAlt = 18;

} // namespace

// Rebuilds the bar for the selected unit. play.actionIds and the window's buttons are filled in
// one loop and share their order, which lets a click or a help request turn a button number back
// into an action.
void updateActionButtons(PlayState& play)
{
    GkGlobals& globals = GkGlobals::getInstance();
    GkGame& game = play.game;
    iface::Interface& interface = play.utility.interface;
    const int active = game.getActivePlayer();
    const GkPlayer* player = active >= 0 ? &GkPlayerAI::getPlayerNonInl(active) : nullptr;
    const GkUnit* head = interface.getHeadSelectedUnit();
    struct Candidate
    {
        int priority;
        int action;
    };
    std::vector<Candidate> found;
    // If a condition fails, found stays empty and the bar is cleared below. That covers an open
    // popup, a mode that waits for a plot and a head unit of another player.
    if (player && player->isTurnActive() && !interface.currentPopup &&
        interface.getInterfaceMode() == interfaceModeNone && head && head->getOwner() == player->getID())
        for (int i = 0; i < globals.getNumActionInfos(); ++i) {
            const GkActionInfo& info = globals.getActionInfo(i);
            if (info.isVisible() && info.getControlType() == noControl &&
                game.canHandleAction(i, nullptr, true, false))
                found.push_back({info.getOrderPriority(), i});
        }
    // Stable, so equal priorities keep the order of their action numbers: actions 3, 7 and 8 with
    // priorities 5, 9 and 5 come out as 7, 3, 8.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.priority > b.priority; });
    play.actionIds.clear();
    std::vector<window::ActionButton> buttons;
    for (const Candidate& c : found) {
        play.actionIds.push_back(c.action);
        const char* art = globals.getActionInfo(c.action).getButton();
        // Asked again with false as the third argument, so an action can be listed and still be
        // marked as one that cannot be handled now.
        buttons.push_back({art ? art : "", game.canHandleAction(c.action, nullptr, false, false)});
    }
    play.window.setActionButtons(std::move(buttons));
}

void handleActionClick(PlayState& play)
{
    // The number belongs to the bar as it was when clicked, and the list may be shorter by now,
    // hence the range check.
    const std::optional<int32_t> clicked = play.window.takeActionClick();
    if (!clicked || *clicked < 0 || size_t(*clicked) >= play.actionIds.size())
        return;
    const int32_t action = play.actionIds[size_t(*clicked)];
    if (play.playLog)
        std::printf(
            "  action button %d: action %d %s\n", *clicked, action,
            texts::convertGameText(GkGlobals::getInstance().getActionInfo(action).getDescription(), false)
                .c_str());
    // performAction checks the action once more, so a button that cannot be used does nothing. The
    // modifiers are those reported now, not ones stored with the click.
    performAction(play, action, window::isKeyDown(keyShift), window::isKeyDown(keyCtrl),
                  window::isKeyDown(keyAlt));
    play.changed = true;
}

std::string actionHelpText(PlayState& play, int button)
{
    if (button < 0 || size_t(button) >= play.actionIds.size())
        return {};
    return ui::widgetHelpText(actionWidget, play.actionIds[size_t(button)], -1, false);
}

void updateCursor(PlayState& play)
{
    GkGlobals& globals = GkGlobals::getInstance();
    const int cursors = globals.getNumCursorInfos();
    int type = globals.getInfoTypeForString("CURSOR_DEFAULT", false);
    const int mode = play.utility.interface.getInterfaceMode();
    if (mode != -1 && mode != interfaceModeNone)
        if (const int index = globals.getInterfaceModeInfo(mode).getCursorIndex();
            index >= 0 && index < cursors)
            type = index;
    // The cursor's file is looked up only when the type changes.
    if (type == play.lastCursor)
        return;
    play.lastCursor = type;
    // Stays empty for a type out of range or a cursor without a path, and the window is told so.
    std::optional<assets::AssetResolver::Location> file;
    if (type >= 0 && type < cursors)
        if (const char* path = globals.getCursorInfo(type).getPath(); path && *path)
            file = play.window.state().resolver.resolve(path);
    play.window.setCursor(file);
    if (play.playLog)
        std::printf("  cursor %d: %s\n", type, file ? file->displayName().c_str() : "");
}

} // namespace vrn::host
