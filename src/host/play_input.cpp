// Input during play: the popup and its answers, clicks on plots, keys for the screens, the game's event
// handler and the actions' hot keys, the go-to preview and the marks that follow the selection. Main
// thread, between game-core jobs.
#include "gamecore/sdk/GkGameCore.h"
#include "host/play_keys.hpp"
#include "host/play_state.hpp"
#include "iface/held_modifiers.hpp"
#include "iface/utility.hpp"
#include "platform/text.hpp"
#include "python/map_coordinates.hpp"
#include "texts/game_text.hpp"
#include "ui/help_texts.hpp"
#include "ui/popup_content.hpp"
#include "window/input_state.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace vrn::host {

namespace {

constexpr uint32_t keyEscape = 27;
constexpr int noWidget = 35;
// The game core's numbers the input passes on as they are.
constexpr int interfaceModeNone = 0;
constexpr int missionMessage = 38;
constexpr int escapePopupType = 1;
constexpr int airDomain = 1;
constexpr int selectionMarkMission = 22;
constexpr int selectionMarkLayer = 2;
constexpr int areaBorderKind = 1;
constexpr int coloredPlotsDirtyBit = 27;
constexpr int pathInfo = 8;
constexpr int excludedControlTypes[] = {17, 18, 33, 34, 37, 38, 39, 49, 50, 56, 59};

GkGlobals& globals()
{
    return GkGlobals::getInstance();
}

// Null when the game has no active player, so callers must check.
GkPlayer* activePlayer(GkGame& game)
{
    const int active = game.getActivePlayer();
    return active >= 0 ? &GkPlayerAI::getPlayerNonInl(active) : nullptr;
}

bool turnActive(GkGame& game)
{
    const GkPlayer* player = activePlayer(game);
    return player && player->isTurnActive();
}

// The excluded control types are refused before the game core is asked. This holds for hot keys
// and for clicks on the action bar alike, since performAction goes through here.
bool canPerformAction(GkGame& game, int action)
{
    const int control = globals().getActionInfo(action).getControlType();
    for (const int excluded : excludedControlTypes)
        if (control == excluded)
            return false;
    return game.canHandleAction(action, nullptr, false, false);
}

// One binding for each action, in action order and without gaps, because the position in this list
// serves as the action number when a key is matched.
std::vector<HotKeyBinding> hotKeys()
{
    std::vector<HotKeyBinding> bindings;
    for (int i = 0; i < globals().getNumActionInfos(); ++i) {
        const GkActionInfo& a = globals().getActionInfo(i);
        bindings.push_back({a.getHotKeyVal(), a.isShiftDown(), a.isCtrlDown(), a.isAltDown(),
                            a.getHotKeyPriority(), a.getHotKeyValAlt(), a.isShiftDownAlt(), a.isCtrlDownAlt(),
                            a.isAltDownAlt(), a.getHotKeyPriorityAlt()});
    }
    return bindings;
}

// Each press of Escape undoes one thing: the interface mode first, then whatever the screens
// close, then the city selection. The escape popup opens only when none of these applied, and not
// while another popup is up or pending.
void escapeChain(PlayState& play)
{
    iface::Interface& interface = play.utility.interface;
    if (interface.getInterfaceMode() != interfaceModeNone)
        interface.setInterfaceMode(interfaceModeNone);
    else if (play.screens.escape())
        return;
    else if (interface.isCitySelection())
        interface.clearSelectedCities();
    else if (interface.currentPopup || interface.isPopupBusy())
        return;
    else
        interface.addPopup(new GkPopupInfo(escapePopupType, -1, -1, -1, 0, false, false),
                           static_cast<PlayerTypes>(play.game.getActivePlayer()), true, false);
}

} // namespace

void performAction(PlayState& play, int action, bool shift, bool ctrl, bool alt)
{
    // Must outlive both calls below, so that the check and the action run under the same
    // modifiers.
    iface::HeldModifiers held(play.utility, shift, ctrl, alt);
    if (canPerformAction(play.game, action))
        play.game.handleAction(action);
}

void updatePopupDialog(PlayState& play)
{
    iface::Interface& interface = play.utility.interface;
    const iface::Interface::Popup* popup = interface.currentPopup.get();
    // 0 stands for no popup. Comparing serials notices a popup replaced by another as well as one
    // that opened or closed.
    const uint64_t serial = popup ? popup->serial : 0;
    if (serial != play.dialogSerial) {
        play.dialogSerial = serial;
        play.popupItemMap.clear();
        // Kept in play rather than in a local variable, because the window is handed its address.
        play.dialogContent =
            popup ? ui::popupDialogContent(*popup, play.popupItemMap) : ui::PopupDialog::Content{};
        play.window.setPopup(popup ? &play.dialogContent : nullptr);
        if (play.playLog)
            std::printf(popup ? "  popup dialog up\n" : "  popup dialog gone\n");
    }
    const std::optional<ui::PopupDialog::Answer> answer = play.window.takePopupAnswer();
    // The answer has been taken from the window by now, so one that comes after its popup has gone
    // is dropped here and does not wait for the next popup.
    if (!answer || !interface.currentPopup)
        return;
    play.changed = true;
    if (play.playLog) {
        if (answer->escaped)
            std::printf("  popup answered: escaped\n");
        else
            std::printf("  popup answered: item %d\n", answer->button);
    }
    answerPopup(interface, *answer, play.popupItemMap);
}

// The help of the dialog item under the mouse: the popup item's own text for an item without a widget,
// else the game's help of its widget.
std::string popupHelpText(PlayState& play, int item)
{
    const iface::Interface::Popup* popup = play.utility.interface.currentPopup.get();
    if (!popup || item < 0 || size_t(item) >= play.popupItemMap.size())
        return {};
    // popupItemMap leads from the dialog's items to the popup's: with {2, 0}, dialog item 0 is
    // popup item 2. A negative entry has no popup item behind it and gives no help.
    const int index = play.popupItemMap[size_t(item)];
    if (index < 0 || size_t(index) >= popup->items.size())
        return {};
    const iface::Interface::PopupItem& shown = popup->items[size_t(index)];
    if (shown.widgetType == noWidget)
        return texts::convertGameText(shown.text2, true);
    return ui::widgetHelpText(shown.widgetType, shown.data1, shown.data2, shown.option);
}

// A click goes to the interface mode if one is on; otherwise a left click selects and a right
// click moves the selected units.
void handlePlotClicks(PlayState& play)
{
    iface::Interface& interface = play.utility.interface;
    GkMap& map = globals().getMap();
    // The list is emptied before the loop, so no click is handled twice and one added meanwhile
    // waits for the next call.
    for (const window::PlotClick& click : std::exchange(play.stepClicks, {})) {
        GkPlot* plot = map.plot(click.x, click.y);
        if (!plot)
            continue;
        play.changed = true;
        const int mode = interface.getInterfaceMode();
        // The mode takes the click, so nothing is selected or moved. A right click ends the mode,
        // a left click on a plot it allows carries it out and ends it, and a left click elsewhere
        // leaves it on for another try.
        if (mode != interfaceModeNone) {
            GkSelectionGroup* group = interface.getSelectionGroup();
            const bool canDo = group && group->canDoInterfaceModeAt(mode, plot);
            if (play.playLog)
                std::printf("  %s at %d,%d: %s\n", globals().getInterfaceModeInfo(mode).getType(), click.x,
                            click.y,
                            click.right ? "cancelled"
                            : canDo     ? "done"
                                        : "not there");
            if (!click.right && canDo) {
                const int mission = globals().getInterfaceModeInfo(mode).getMissionType();
                // A mode without a mission sends nothing and just ends.
                if (mission != -1) {
                    iface::HeldModifiers held(play.utility, click.shift, click.ctrl, click.alt);
                    play.game.selectionListGameNetMessage(missionMessage, mission, click.x, click.y, 0, false,
                                                          click.shift);
                }
            }
            if (click.right || canDo)
                interface.setInterfaceMode(interfaceModeNone);
            continue;
        }
        const int active = play.game.getActivePlayer();
        if (!click.right) {
            GkCity* city = plot->getPlotCity();
            // The city is selected only if the click missed the units and the game's screens are
            // in use; otherwise the click falls through to the units on the plot.
            if (!click.unitHit && !play.options.ownInterface && play.screens.active() && city &&
                city->getOwner() == active) {
                interface.selectCity(city);
                continue;
            }
            GkUnit* own = nullptr;
            // Stops at the first unit of the active player in plot order and passes over the units
            // of others. With none found, the selection is cleared.
            for (int i = 0; i < plot->getNumUnits() && !own; ++i)
                if (GkUnit* unit = plot->getUnitByIndex(i); unit && unit->getOwner() == active)
                    own = unit;
            if (own)
                play.game.selectGroup(own, click.shift, click.ctrl, click.alt);
            else
                interface.clearSelectionList();
            continue;
        }
        if (GkUnit* head = interface.getHeadSelectedUnit()) {
            // These modifiers were stored with the click, so keys pressed or released since then
            // do not change the order.
            iface::HeldModifiers held(play.utility, click.shift, click.ctrl, click.alt);
            interface.playUnitActionSound(head, true);
            play.game.selectionListMove(plot, click.alt, click.shift, click.ctrl);
        }
    }
}

void handleKeys(PlayState& play)
{
    for (const window::KeyPress& key : play.window.takeKeys()) {
        play.changed = true;
        // A key that fails this test is already out of the window's list and is dropped, not saved
        // for the player's next turn.
        if (turnActive(play.game) || play.utility.diplomacy.isOpen())
            handleKey(play, key);
    }
}

// A key is offered in a fixed order, and the first taker ends it: diplomacy, Escape, the scripts,
// then the hot keys.
void handleKey(PlayState& play, const window::KeyPress& key)
{
    if (play.screens.diploKey(key.vk))
        return;
    if (key.vk == keyEscape) {
        escapeChain(play);
        return;
    }
    // A negative number means that the game has no such key: neither the scripts nor the hot keys
    // are tried, and best stays -1.
    const int32_t gameKey = gameKeyNumber(key.vk);
    int32_t best = -1;
    if (gameKey >= 0) {
        const window::MapWindow::Impl& w = play.window.state();
        // Without a hover position the scripts get 0 for a negative coordinate, while the plot
        // stays at -1, -1.
        const int x = std::max(0, w.hoverX), y = std::max(0, w.hoverY);
        int plotX = -1, plotY = -1;
        if (w.hoverX >= 0)
            if (const window::PackedPlot plot = w.plotAt(x, y); plot != window::noPlot)
                std::tie(plotX, plotY) = window::unpackPlot(plot);
        if (play.screens.sendKeyboardEvent(gameKey, key.shift, key.ctrl, key.alt, x, y, plotX, plotY)) {
            if (play.playLog)
                std::printf("  key %u: taken by the scripts\n", key.vk);
            return;
        }
        // The filter below asks the game core about candidate actions, and the answer has to fit
        // the modifiers of this key. It ends with the block; performAction sets them anew.
        iface::HeldModifiers held(play.utility, key.shift, key.ctrl, key.alt);
        best = chooseHotKeyAction(hotKeys(), gameKey, key.shift, key.ctrl, key.alt,
                                  [&](int32_t action) { return canPerformAction(play.game, action); });
    }
    if (play.playLog)
        std::printf(
            "  key %u%s%s%s: action %d %s\n", key.vk, key.shift ? "+shift" : "", key.ctrl ? "+ctrl" : "",
            key.alt ? "+alt" : "", best,
            best >= 0 ? texts::convertGameText(globals().getActionInfo(best).getDescription(), false).c_str()
                      : "(none)");
    if (best >= 0)
        performAction(play, best, key.shift, key.ctrl, key.alt);
}

void updatePathPreview(PlayState& play)
{
    const auto target = turnActive(play.game) ? play.window.pathTarget() : std::nullopt;
    // Nothing below runs while the target stays the same. Outside the player's turn the target is
    // empty, so the first call then clears the preview.
    if (target == play.pathTarget)
        return;
    play.pathTarget = target;
    iface::Interface& interface = play.utility.interface;
    interface.mouseOverPlot = target ? globals().getMap().plot(target->first, target->second) : nullptr;
    std::vector<window::MapWindow::PathStep> steps;
    bool fromFinder = true;
    GkUnit* head = interface.getHeadSelectedUnit();
    GkSelectionGroup* group = interface.getSelectionGroup();
    // Without a target or a head unit of the active player, steps stays empty and the window gets
    // an empty path.
    if (target && head && head->plot() && group && head->getOwner() == play.game.getActivePlayer()) {
        const auto start = python::callMapCoordinates({head->getX(), head->getY()}, "getMapXFromViewportX",
                                                      "getMapYFromViewportY");
        const auto destination =
            python::callMapCoordinates(*target, "getMapXFromViewportX", "getMapYFromViewportY");
        // A negative x marks a target with no place on the map, and a target equal to the start
        // needs no path.
        if (destination.first >= 0 && destination != start) {
            GkAStarState* finder = globals().getInterfacePathFinder();
            pathfind::PathFinder& paths = play.utility.pathFinder;
            // The finder needs the group before it searches, since the path is made for that
            // group.
            paths.setData(finder, group);
            if (head->getDomainType() != airDomain &&
                paths.generatePath(finder, start.first, start.second, destination.first, destination.second,
                                   false, pathInfo, true)) {
                // The nodes are linked from the destination back to the start, so they are
                // collected backwards and reversed afterwards. Each one is turned into viewport
                // coordinates, because the search ran on map coordinates.
                for (GkPathNode* node = paths.getLastNode(finder); node; node = node->parent) {
                    const auto view = python::callMapCoordinates({node->x, node->y}, "getViewportXFromMapX",
                                                                 "getViewportYFromMapY");
                    steps.push_back({view.first, view.second, node->data2});
                }
                std::reverse(steps.begin(), steps.end());
            } else {
                steps = {{head->getX(), head->getY(), 1}, {target->first, target->second, 1}};
                // Tells the window that these two points are a plain line, used for air units and
                // for targets without a path, and not a route from the finder.
                fromFinder = false;
            }
        }
    }
    play.window.setPath(std::move(steps), fromFinder);
}

void updateSelection(PlayState& play)
{
    iface::Interface& interface = play.utility.interface;
    GkUnit* head = interface.getHeadSelectedUnit();
    // The position is part of the state, so a unit that moves counts as a change although the same
    // unit is selected. -1 stands for no unit.
    const SelectionState now{head, interface.getHeadSelectedCity(), head ? head->getX() : -1,
                             head ? head->getY() : -1};
    const bool moved = now != play.lastSelection;
    if (interface.isDirty(coloredPlotsDirtyBit) || moved) {
        // Cleared before the update, so a request raised during it is kept for the next call.
        interface.setDirty(coloredPlotsDirtyBit, false);
        play.game.updateColoredPlots();
    }
    iface::Engine& engine = play.utility.engine;
    // exchange stands first so that the flag is consumed even when moved is true; the other way
    // round it would stay set and rebuild the marks again on the next call.
    if (engine.overlayRefresh.exchange(false) || moved) {
        // The old marks go even when no unit is selected, so none stay behind around a former one.
        engine.removeMarks(selectionMarkLayer, areaBorderKind);
        if (head && head->getOwner() == play.game.getActivePlayer()) {
            // Looks for the first action with this mission that the game core would show, draws
            // the marks once and stops.
            for (int i = 0; i < globals().getNumActionInfos(); ++i) {
                if (globals().getActionInfo(i).getMissionType() != selectionMarkMission ||
                    !play.game.canHandleAction(i, nullptr, true, false))
                    continue;
                GkMap& map = globals().getMap();
                // Of the 25 plots in the 5 by 5 square, the sum test drops the four corners, where
                // 2 + 2 = 4, and leaves 21. Places where the map has no plot are skipped.
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (std::abs(dx) + std::abs(dy) <= 3 &&
                            map.plot(head->getX() + dx, head->getY() + dy))
                            engine.addMark({head->getX() + dx, head->getY() + dy,
                                            GkColor{1.0f, 1.0f, 1.0f, 0.55f}, selectionMarkLayer,
                                            areaBorderKind, 0});
                break;
            }
        }
    }
    play.lastSelection = now;
}

} // namespace vrn::host
