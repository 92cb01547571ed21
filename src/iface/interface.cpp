/*
 * Holds the selections, dirty bits, view requests and mode flags that the game core changes
 * through its slots and the rest of the engine reads. Selections are lists of owner and id pairs,
 * looked up again at each use, so a unit or city that has gone shows up as a failed lookup. Most
 * selection changes end by setting a group of dirty bits, and camera moves are left in lookAtPlot
 * for another part to pick up. Whether the city screen is up follows from both cityScreenUp and a
 * living selected city, so even asking can drop stale entries and lower the flag.
 */
#include "iface/interface.hpp"

#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/sound_place.hpp"
#include "platform/slot_guard.hpp"
#include "platform/warn.hpp"
#include "texts/font_symbols.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vrn::iface {

namespace {

// Order is irrelevant because the bits are combined into one mask, here 0x18103C1. Entries must
// stay below dirtyBitCount.
constexpr int selectionDirtyBits[] = {8, 24, 7, 9, 23, 0, 16, 6};
constexpr int cityScreenDirtyBits[] = {5, 10, 13, 14};

bool playerInRange(int player)
{
    return player >= 0 && player < globals().getMAX_PLAYERS();
}

int activePlayer()
{
    return globals().getGame().getActivePlayer();
}

// The unit an entry names, or null when its owner is out of range or the unit is gone.
GkUnit* unitOf(const IDInfo& entry)
{
    if (!playerInRange(entry.owner))
        return nullptr;
    return GkPlayerAI::getPlayerNonInl(entry.owner).getUnit(entry.id);
}

// The city an entry names, or null when it is gone or changed hands.
GkCity* cityOf(const IDInfo& entry)
{
    if (!playerInRange(entry.owner))
        return nullptr;
    GkCity* city = GkPlayerAI::getPlayerNonInl(entry.owner).getCity(entry.id);
    return city != nullptr && city->getOwner() == entry.owner ? city : nullptr;
}

IDInfo idOf(const GkCity& city)
{
    return IDInfo{city.getOwner(), city.getID()};
}

// Linear search by owner and id; the returned node belongs to the list and must not be used after
// its deletion.
CLLNode<IDInfo>* find(const CLinkList<IDInfo>& list, const IDInfo& id)
{
    for (CLLNode<IDInfo>* node = list.head(); node != nullptr; node = node->m_pNext)
        if (node->m_data == id)
            return node;
    return nullptr;
}

// Returns the value before the flip, which toggleBareMap and toggleYieldView pass on to their
// callers.
bool flip(std::atomic<bool>& flag)
{
    bool previous = flag.load();
    // On failure compare_exchange_weak reloads previous, so the retry negates the current value
    // and two toggles at once cannot collapse into one.
    while (!flag.compare_exchange_weak(previous, !previous)) {
    }
    return previous;
}

} // namespace

void Interface::markSelectionDirty()
{
    std::uint64_t bits = 0;
    for (int bit : selectionDirtyBits)
        bits |= std::uint64_t{1} << bit;
    // One atomic OR publishes the whole group together and keeps bits that another thread has set
    // meanwhile.
    dirtyBits.fetch_or(bits);
}

void Interface::lookAtSelectionPlot()
{
    // Without a living selected unit the earlier look-at request stays in place.
    if (GkPlot* plot = getSelectionPlot())
        lookAtPlot = PlotXY{plot->getX(), plot->getY()};
}

bool Interface::canHandleAction(int action, GkPlot* plot, bool testVisible)
{
    GkGlobals& g = globals();
    // The range test comes first, so the game is never asked about an action number outside its
    // action infos.
    return action >= 0 && action < g.getNumActionInfos() &&
           g.getGame().canHandleAction(action, plot, testVisible, false);
}

bool Interface::canDoInterfaceMode(int mode, GkSelectionGroup* group)
{
    return mode != -1 && group != nullptr && group->canDoInterfaceMode(mode);
}

GkPlot* Interface::getSelectionPlot()
{
    // Finding the head unit may delete dead entries, so this query can shorten the selection.
    GkUnit* unit = getHeadSelectedUnit();
    return unit != nullptr ? unit->plot() : nullptr;
}

GkUnit* Interface::getVisibleUnitOnPlot(GkPlot* plot, int index)
{
    // A negative index names no unit (and counting it down would overflow).
    if (plot == nullptr || index < 0)
        return nullptr;
    const int team = globals().getGame().getActiveTeam();
    const int count = plot->getNumUnits();
    for (int i = 0; i < count; ++i) {
        GkUnit* unit = plot->getUnitByIndex(i);
        if (unit == nullptr || unit->isInvisible(team, false, true))
            continue;
        // The index counts visible units only. With units visible, invisible, visible and index 1,
        // the first lowers index to 0, the second is skipped and the third is returned.
        if (index-- == 0)
            return unit;
    }
    return nullptr;
}

GkUnit* Interface::getSelectionUnit(int position)
{
    if (position < 0)
        return nullptr;
    // Positions count raw entries, including those of dead units. An entry whose unit is gone
    // gives null here and stays in the list, unlike in getHeadSelectedUnit.
    CLLNode<IDInfo>* node = unitSelection_.head();
    for (; node != nullptr && position > 0; --position)
        node = node->m_pNext;
    return node != nullptr ? unitOf(node->m_data) : nullptr;
}

GkUnit* Interface::getHeadSelectedUnit()
{
    // Units that died since they were selected are dropped as they reach the head.
    while (CLLNode<IDInfo>* head = unitSelection_.head()) {
        if (GkUnit* unit = unitOf(head->m_data))
            return unit;
        unitSelection_.deleteNode(head);
    }
    return nullptr;
}

void Interface::selectUnit(GkUnit* unit, bool clear, bool toggle, bool sound)
{
    if (unit != nullptr)
        globals().getGame().selectUnit(unit, clear, toggle, sound);
}

void Interface::selectGroup(GkUnit* unit, bool shift, bool ctrl, bool alt)
{
    if (unit != nullptr)
        globals().getGame().selectGroup(unit, shift, ctrl, alt);
}

void Interface::selectPlotUnits(GkPlot* plot)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::selectPlotUnits", [&] {
        // The old selection goes even when plot is null, and the bits are set only if there was
        // something to clear.
        if (unitSelection_.getLength() > 0) {
            unitSelection_.clear();
            markSelectionDirty();
        }
        if (plot == nullptr)
            return;
        const int active = activePlayer();
        const int count = plot->getNumUnits();
        for (int i = 0; i < count; ++i) {
            GkUnit* unit = plot->getUnitByIndex(i);
            // With every flag false the unit is added alone, silently and without clearing, so the
            // units gathered so far survive.
            if (unit != nullptr && unit->getOwner() == active)
                insertIntoSelection(unit, false, false, false, false);
        }
    });
}

bool Interface::removeFromSelection(GkUnit* unit)
{
    if (unit == nullptr)
        return false;
    CLLNode<IDInfo>* node = find(unitSelection_, unit->getIDInfo());
    if (node == nullptr)
        return false;
    unitSelection_.deleteNode(node);
    markSelectionDirty();
    return true;
}

bool Interface::selectionMirrorsGroup()
{
    GkUnit* head = getHeadSelectedUnit();
    GkSelectionGroup* group = head != nullptr ? head->getGroup() : nullptr;
    // Fetching the head first drops leading dead entries, so they do not distort the length.
    // Insertion keeps the list free of duplicates, so equal lengths plus every group member found
    // means equal sets: selection A, B, D against group A, B, C passes the length test but fails
    // on C.
    if (group == nullptr || unitSelection_.getLength() != group->getNumUnits())
        return false;
    for (CLLNode<IDInfo>* node = group->headUnitNode(); node != nullptr; node = group->nextUnitNode(node)) {
        if (unitOf(node->m_data) == nullptr || find(unitSelection_, node->m_data) == nullptr)
            return false;
    }
    return true;
}

bool Interface::canSelectionStartMission()
{
    GkUnit* head = getHeadSelectedUnit();
    GkSelectionGroup* group = head != nullptr ? head->getGroup() : nullptr;
    // The group is asked about the plot its head unit stands on; an empty selection gives false.
    return group != nullptr && group->canStartMission(22, -1, -1, head->plot(), true, false);
}

GkUnit* Interface::getLastSelectedUnit()
{
    return lastSelectedUnit_;
}

void Interface::setLastSelectedUnit(GkUnit* unit)
{
    lastSelectedUnit_ = unit;
}

GkPlot* Interface::getMouseOverPlot()
{
    return mouseOverPlot.load();
}

void Interface::playSoundIdAt(int script, int kind, const GkPoint3& point)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::playSoundIdAt", [&] {
        if (sounds == nullptr)
            return;
        const SoundPlace place = soundPlace(point);
        // Kind 4 sets the first argument of the request and other kinds clear it; soundPlace
        // decides whether anything is played and where.
        if (place.play)
            sounds->request(kind == 4, script, place.position);
    });
}

void Interface::playSoundScriptAt(const char* script, const GkPoint3& point)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::playSoundScriptAt", [&] {
        // The null test must precede the look at the first character.
        if (sounds == nullptr || script == nullptr || *script == '\0')
            return;
        const SoundPlace place = soundPlace(point);
        if (place.play)
            sounds->play(script, place.position);
    });
}

GkSelectionGroup* Interface::getSelectionGroup()
{
    GkUnit* head = getHeadSelectedUnit();
    return head != nullptr ? head->getGroup() : nullptr;
}

void Interface::clearSelectionList()
{
    unitSelection_.clear();
    markSelectionDirty();
}

void Interface::insertIntoSelection(GkUnit* unit, bool clear, bool toggle, bool wholeGroup, bool sound)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::insertIntoSelection", [&] {
        // Only a selection that starts afresh makes a sound; adding to an existing one stays
        // silent. A null unit is filtered out by playUnitActionSound.
        if (sound && (clear || unitSelection_.getLength() == 0))
            playUnitActionSound(unit, false);
        if (clear)
            unitSelection_.clear();
        if (unit == nullptr)
            return;

        // Adds an absent unit; a present one is removed with toggle and otherwise keeps its place,
        // so no unit is listed twice. Toggling group A, B while only A is selected removes A and
        // adds B, leaving B.
        const auto take = [&](GkUnit& member) {
            const IDInfo id = member.getIDInfo();
            if (find(unitSelection_, id) == nullptr)
                unitSelection_.insertAtEnd(id);
            else if (toggle)
                removeFromSelection(&member);
        };
        // A unit without a group falls through to the single-unit branch even when wholeGroup is
        // set.
        GkSelectionGroup* group = wholeGroup ? unit->getGroup() : nullptr;
        if (group != nullptr) {
            for (CLLNode<IDInfo>* node = group->headUnitNode(); node != nullptr;
                 node = group->nextUnitNode(node))
                if (GkUnit* member = unitOf(node->m_data))
                    take(*member);
        } else {
            take(*unit);
        }
        lastSelectedUnit_ = unit;
        markSelectionDirty();
    });
}

int Interface::getSymbolID(int symbol)
{
    return texts::fontSymbolId(symbol);
}

CLLNode<IDInfo>* Interface::deleteSelectionNode(CLLNode<IDInfo>* node)
{
    // Works on the list alone: unlike removeFromSelection it sets no dirty bits, so a caller that
    // needs them must set them.
    return node != nullptr ? unitSelection_.deleteNode(node) : nullptr;
}

CLLNode<IDInfo>* Interface::nextSelectionNode(CLLNode<IDInfo>* node)
{
    return node != nullptr ? node->m_pNext : nullptr;
}

int Interface::getSelectionLength()
{
    return unitSelection_.getLength();
}

CLLNode<IDInfo>* Interface::headSelectionNode()
{
    return unitSelection_.head();
}

void Interface::selectCity(GkCity* city)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::selectCity", [&] {
        // Must be read before the list changes, because the answer depends on the selected city;
        // refreshCityScreen compares it with the state afterwards.
        const bool wasUp = isCityScreenUp();
        if (wasUp)
            if (GkCity* head = getHeadSelectedCity())
                citiesToRefresh.push_back(idOf(*head));
        citySelection_.clear();
        // A null city leaves the list empty, so the later isCityScreenUp lowers the flag and the
        // screen counts as closed.
        if (city != nullptr) {
            citySelection_.insertAtEnd(idOf(*city));
            cityScreenUp = true;
            lookAtPlot = PlotXY{city->getX(), city->getY()};
        }
        markSelectionDirty();
        refreshCityScreen(wasUp);
    });
}

void Interface::addSelectedCity(GkCity* city, bool toggle)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addSelectedCity", [&] {
        if (city == nullptr)
            return;
        // Changes the list only: cityScreenUp and lookAtPlot keep their values, unlike in
        // selectCity.
        if (CLLNode<IDInfo>* node = find(citySelection_, idOf(*city))) {
            if (toggle)
                citySelection_.deleteNode(node);
        } else {
            citySelection_.insertAtEnd(idOf(*city));
        }
        markSelectionDirty();
    });
}

void Interface::clearSelectedCities()
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::clearSelectedCities", [&] {
        const bool wasUp = isCityScreenUp();
        if (wasUp)
            if (GkCity* head = getHeadSelectedCity())
                citiesToRefresh.push_back(idOf(*head));
        citySelection_.clear();
        // Lowered before refreshCityScreen, which therefore sees the screen as down and updates
        // the noted cities.
        cityScreenUp = false;
        markSelectionDirty();
        refreshCityScreen(wasUp);
    });
}

void Interface::refreshCityScreen(bool wasUp)
{
    const bool nowUp = isCityScreenUp();
    // Noted cities wait until the screen closes. Those that have vanished or changed hands since
    // then are skipped by cityOf.
    if (wasUp && !nowUp) {
        for (const IDInfo& entry : citiesToRefresh)
            if (GkCity* city = cityOf(entry))
                city->updateSelectedCity(true);
        citiesToRefresh.clear();
    }
    // These bits mark an opening or a closing; switching from one city to another leaves them
    // alone.
    if (nowUp != wasUp) {
        std::uint64_t bits = 0;
        for (int bit : cityScreenDirtyBits)
            bits |= std::uint64_t{1} << bit;
        dirtyBits.fetch_or(bits);
    }
}

bool Interface::isCitySelected(GkCity* city)
{
    return city != nullptr && find(citySelection_, idOf(*city)) != nullptr;
}

GkCity* Interface::getHeadSelectedCity()
{
    while (CLLNode<IDInfo>* head = citySelection_.head()) {
        if (GkCity* city = cityOf(head->m_data))
            return city;
        citySelection_.deleteNode(head);
    }
    // No living city remains, so the screen cannot stay up. isCitySelection and isCityScreenUp
    // reach this line too, which makes them more than plain reads.
    cityScreenUp = false;
    return nullptr;
}

bool Interface::isCitySelection()
{
    return getHeadSelectedCity() != nullptr;
}

CLLNode<IDInfo>* Interface::nextCitySelectionNode(CLLNode<IDInfo>* node)
{
    return nextSelectionNode(node);
}

CLLNode<IDInfo>* Interface::headCitySelectionNode()
{
    // This is the raw head, whose city may be gone; getHeadSelectedCity is the call that skips
    // such entries.
    return citySelection_.head();
}

int Interface::getSelectionCountdown()
{
    return selectionCountdown_;
}

void Interface::setSelectionCountdown(int value)
{
    selectionCountdown_ = value;
}

void Interface::changeSelectionCountdown(int change)
{
    // There is no lower limit: a change of -1 at 0 leaves -1.
    selectionCountdown_ += change;
}

int Interface::getCounterA()
{
    return counterA_;
}

void Interface::setCounterA(int value)
{
    counterA_ = value;
}

void Interface::changeCounterA(int change)
{
    counterA_ += change;
}

// Takes ownership of the parameters and passes them to exactly one place: the handler for the
// active player if one is installed, otherwise the player object.
void Interface::addDiplomacy(GkDiploParameters* parameters, PlayerTypes player)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::addDiplomacy", [&] {
        if (parameters == nullptr)
            return;
        // The parameters are ours from here on: a contact with nobody, or with a player that does not exist,
        // is dropped rather than handed to a player object that is not there.
        if (!playerInRange(player)) {
            delete parameters;
            return;
        }
        if (diplomacyHandler && player == activePlayer()) {
            // The return after this call keeps the same pointer from also reaching the player
            // object, which would give it two owners.
            diplomacyHandler(parameters, player);
            return;
        }
        GkPlayerAI::getPlayerNonInl(player).addDiplomacy(parameters);
    });
}

bool Interface::isDirty(int bit)
{
    // As unsigned, -1 becomes a huge number, so one comparison rejects both ends and leaves 0 to
    // 34. It also keeps the shift below from running with an invalid count.
    return static_cast<unsigned>(bit) < static_cast<unsigned>(dirtyBitCount) &&
           (dirtyBits.load() >> bit & 1u) != 0;
}

void Interface::setDirty(int bit, bool on)
{
    if (static_cast<unsigned>(bit) >= static_cast<unsigned>(dirtyBitCount))
        return;
    // The one must be 64 bits wide, since bits 32 to 34 would not fit a 32-bit int.
    const std::uint64_t mask = std::uint64_t{1} << bit;
    if (on)
        dirtyBits.fetch_or(mask);
    else
        dirtyBits.fetch_and(~mask);
}

void Interface::makeAllDirty()
{
    // A plain store loses nothing, because it sets every valid bit, 0 to 34.
    dirtyBits.store(allDirtyBits);
}

void Interface::lookAtPoint(const GkPoint3& point)
{
    const GkMap& map = globals().getMap();
    const int x = map.pointXToPlotX(point.x);
    const int y = map.pointYToPlotY(point.y);
    // A point off the grid is ignored and the previous look-at request stays.
    if (x >= 0 && x < map.getGridWidth() && y >= 0 && y < map.getGridHeight())
        lookAtPlot = PlotXY{x, y};
}

bool Interface::isBareMap()
{
    return bareMap_.load();
}

bool Interface::toggleBareMap()
{
    return flip(bareMap_);
}

bool Interface::isYieldView()
{
    return yieldView_.load();
}

bool Interface::toggleYieldView()
{
    return flip(yieldView_);
}

bool Interface::isCityScreenUp()
{
    // The flag is tested first, so while it is down the city list is neither searched nor pruned.
    return cityScreenUp && isCitySelection();
}

bool Interface::getEndTurnPrompt()
{
    return endTurnPrompt_.load();
}

void Interface::setInterfaceMode(int mode)
{
    interfaceMode_.store(mode);
}

int Interface::getInterfaceMode()
{
    return interfaceMode_.load();
}

int Interface::getShowInterface()
{
    return showInterface.load();
}

GkPlot* Interface::getPlot()
{
    // A single load keeps x and y from the same mouse move. The initial x of -1 stands for no plot
    // and gives null.
    const PlotXY plot = mousePlot_.load();
    return plot.x >= 0 ? globals().getMap().plot(plot.x, plot.y) : nullptr;
}

void Interface::setEndTurnPrompt(bool prompt)
{
    endTurnPrompt_.store(prompt);
}

bool Interface::getFlagB()
{
    return flagB_;
}

void Interface::setFlagB(bool value)
{
    flagB_ = value;
}

bool Interface::getFlagC()
{
    return flagC_;
}

void Interface::setFlagC(bool value)
{
    flagC_ = value;
}

void Interface::lookAtCity(int cityId)
{
    const int active = activePlayer();
    // While popupLaunching is set the request is dropped, not postponed.
    if (active == -1 || popupLaunching || !playerInRange(active))
        return;
    if (GkCity* city = GkPlayerAI::getPlayerNonInl(active).getCity(cityId))
        lookAtPlot = PlotXY{city->getX(), city->getY()};
}

void Interface::requestTurnLogToggle()
{
    // Overwrites whatever request is pending, so the latest toggle or show wins.
    turnLogRequest.exchange(1);
}

void Interface::requestTurnLogShow()
{
    turnLogRequest.exchange(2);
}

void Interface::requestTurnLogRefresh(PlayerTypes player)
{
    if (player != activePlayer())
        return;
    std::int32_t none = 0;
    // A refresh is stored only when nothing is pending: 0 becomes 3, while a waiting 1 or 2 stays.
    // On failure the found value lands in none, which is not needed further.
    turnLogRequest.compare_exchange_strong(none, 3);
}

bool Interface::isExitRequested()
{
    return exitRequested_.load();
}

void Interface::requestExit(const char* saveToLoad)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::requestExit", [&] {
        // Set before the handler runs, so isExitRequested is already true for anything the handler
        // calls, and also when no handler is installed.
        exitRequested_.store(true);
        // Null is turned into an empty string first, because building a std::string from a null
        // pointer is undefined.
        if (exitHandler)
            exitHandler(saveToLoad != nullptr ? std::string(saveToLoad) : std::string());
    });
}

void Interface::setWorldBuilder(bool on)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::setWorldBuilder", [&] {
        // Repeated calls must stop here. With showInterface at 1, switching on saves 1 and sets 2;
        // a second run would save 2, and switching off could no longer restore 1.
        if (worldBuilder == on)
            return;
        worldBuilder = on;
        if (on) {
            savedShowInterface = showInterface.load();
            showInterface.store(2);
        } else {
            showInterface.store(savedShowInterface);
        }
        dirtyBits.store(allDirtyBits);
        // By now the mode, visibility and dirty bits have changed. A failing screens function is
        // only warned about and does not undo them.
        if (!callScreensFunction)
            return;
        std::string error;
        if (!callScreensFunction(on ? "showWorldBuilderScreen" : "hideWorldBuilderScreen", error))
            platform::warn("world builder: {}", error);
    });
}

bool Interface::alwaysTrue()
{
    return true;
}

bool Interface::isUnitSelected(GkUnit* unit)
{
    return unit != nullptr && find(unitSelection_, unit->getIDInfo()) != nullptr;
}

void Interface::playUnitActionSound(GkUnit* unit, bool action)
{
    platform::guardSlot("GkDLLInterfaceIFaceBase::playUnitActionSound", [&] {
        if (sounds == nullptr || unit == nullptr)
            return;
        const int owner = unit->getOwner();
        // Only units of the active player are heard; the range test protects the player lookup
        // below.
        if (owner != activePlayer() || !playerInRange(owner))
            return;
        GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(owner);
        const GkArtInfoUnit* art = unit->getArtInfo(0, player.getCurrentEra());
        int script = -1;
        if (art != nullptr)
            script = action ? art->getActionSoundScriptId() : art->getSelectionSoundScriptId();
        // The unit's own art for the player's era comes first; without art, or with a negative id
        // there, the civilization's sound is used instead.
        if (art == nullptr || script < 0) {
            const int civilization = player.getCivilizationType();
            if (civilization != -1) {
                const GkCivilizationInfo& info = globals().getCivilizationInfo(civilization);
                script = action ? info.getActionSoundScriptId() : info.getSelectionSoundScriptId();
            }
        }
        // Half a plot is added to reach the middle: a unit at 12, 7 sounds from 12.5, 7.5.
        sounds->request(true, script,
                        audio::SoundRequests::Position{static_cast<float>(unit->getX()) + 0.5f,
                                                       static_cast<float>(unit->getY()) + 0.5f});
    });
}

} // namespace vrn::iface
