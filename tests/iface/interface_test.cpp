/*
 * Tests the slots called through uiSlots together with the state they change in ui and the calls
 * they pass on to the fake core. A test starts from the small map built in SetUp, calls slots,
 * then compares the selection, the view target, the sound requests or the core's log. Dirty bits
 * pile up in ui.dirtyBits from call to call, so it is set back to 0 before a step whose own bits
 * are to be checked. Selected units are listed as IDInfo records and looked up when needed, which
 * is why a deleted unit can stay in the list for a while. The later tests cover reading the mouse
 * plot across threads, failing callbacks and who frees diplomacy objects.
 */
#include "core_fixture.hpp"
#include "texts/font_symbols.hpp"

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

using fake::core;
using vrn::iface::Interface;

// Builds a mask from bit numbers, so the expected sets below can be read as lists. bitsOf({0, 6})
// gives 1 + 64 = 65. The numbers must lie in 0 to 63, because a shift outside the width of the
// type is undefined.
constexpr std::uint64_t bitsOf(std::initializer_list<int> bits)
{
    std::uint64_t mask = 0;
    // The 1 is widened to 64 bits before the shift; a plain int could not reach the dirty bits
    // above 31, which go up to 34.
    for (int bit : bits)
        mask |= std::uint64_t{1} << bit;
    return mask;
}

// The bits expected whenever the unit or city selection counts as changed. Tests compare for
// equality, so one extra bit set by a slot fails them as well.
constexpr std::uint64_t selectionBits = bitsOf({0, 6, 7, 8, 9, 16, 23, 24});
// Expected in addition when the city screen opens or closes, but not when it moves from one city
// to another. The two masks share no bit, so OR-ing them loses nothing.
constexpr std::uint64_t cityScreenBits = bitsOf({5, 10, 13, 14});

// Fixture with four units on a 6 by 5 map. Three of them share plot (1, 1), which lets the tests
// tell apart filtering by owner, by group and by visibility on a single plot.
class InterfaceTest : public fake::CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        core().makeMap(6, 5);
        // Player 0 is the active player, so archer, spear and scout are the player's own units and
        // rival, owned by player 1, is foreign.
        core().activePlayer = 0;
        core().activeTeam = 0;
        // The arguments are owner, id and plot: the archer is unit 1 of player 0 at (1, 1). The
        // tests compare selections by these ids, 1 to 4 in order of creation.
        archer = &core().addUnit(0, 1, 1, 1);
        spear = &core().addUnit(0, 2, 1, 1);
        rival = &core().addUnit(1, 3, 1, 1);
        scout = &core().addUnit(0, 4, 3, 2);
        // The scout is left out on purpose of this group, so a selection holding just the scout
        // has no group to act with.
        core().addGroup({archer, spear});
    }

    // Returns the ids in list order without looking the units up, so ids of units that were killed
    // are still reported.
    std::vector<int> selectedIds()
    {
        // Walked as the game core walks it: head, then next, by slot.
        std::vector<int> ids;
        for (CLLNode<IDInfo>* node = uiSlots.headSelectionNode(); node != nullptr;
             node = uiSlots.nextSelectionNode(node))
            ids.push_back(node->m_data.id);
        return ids;
    }

    // Erases the unit from its owner's units, which destroys what the fixture's pointer refers to
    // if the container owns it. After this call the pointer must not be followed; selection
    // entries naming the id stay behind.
    void kill(fake::Unit* unit) { core().player(unit->owner).units.erase(unit->id); }

    fake::Unit* archer = nullptr;
    fake::Unit* spear = nullptr;
    fake::Unit* rival = nullptr;
    fake::Unit* scout = nullptr;
};

TEST_F(InterfaceTest, DirtyBitsStayWithinTheirThirtyFive)
{
    // Valid bits are 0 to 34, so 35 is the first one past the end. Reading outside the range
    // answers false, and writing outside it changes nothing.
    EXPECT_FALSE(uiSlots.isDirty(35));
    EXPECT_FALSE(uiSlots.isDirty(-1));
    uiSlots.setDirty(40, true);
    uiSlots.setDirty(-3, true);
    EXPECT_EQ(ui.dirtyBits.load(), 0u);
    uiSlots.makeAllDirty();
    // The shift makes bit 35 and subtracting 1 fills the 35 bits below it, so this also proves
    // that no higher bit gets set.
    EXPECT_EQ(ui.dirtyBits.load(), (std::uint64_t{1} << 35) - 1);
    EXPECT_TRUE(uiSlots.isDirty(34));
    uiSlots.setDirty(34, false);
    EXPECT_FALSE(uiSlots.isDirty(34));
    EXPECT_TRUE(uiSlots.isDirty(0));
}

TEST_F(InterfaceTest, InsertingMarksTheSelectionChangedAndToggleRemovesWhatIsSelected)
{
    // The four flags after the unit are, in order: clear the selection first, toggle, take the
    // whole group, and play the selection sound.
    uiSlots.insertIntoSelection(archer, false, false, false, false);
    EXPECT_EQ(selectedIds(), std::vector<int>{1});
    EXPECT_EQ(uiSlots.getLastSelectedUnit(), archer);
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits);
    EXPECT_TRUE(ui.isUnitSelected(archer));

    // Without toggle a selected unit stays, but the selection still counts as changed.
    ui.dirtyBits = 0;
    uiSlots.insertIntoSelection(archer, false, false, false, false);
    EXPECT_EQ(selectedIds(), std::vector<int>{1});
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits);
    // With toggle set, a unit that is already selected is taken out instead of being kept, which
    // leaves the list empty here.
    uiSlots.insertIntoSelection(archer, false, true, false, false);
    EXPECT_TRUE(selectedIds().empty());

    // A whole group, then a null unit with clear: cleared, but no dirty bits and the last unit kept.
    uiSlots.insertIntoSelection(spear, true, false, true, false);
    // The spear was passed, yet the archer comes first: the group's own order decides the list,
    // while the unit passed in is the one remembered as last selected.
    EXPECT_EQ(selectedIds(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(uiSlots.selectionMirrorsGroup());
    ui.dirtyBits = 0;
    uiSlots.insertIntoSelection(nullptr, true, false, false, false);
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_EQ(ui.dirtyBits.load(), 0u);
    EXPECT_EQ(uiSlots.getLastSelectedUnit(), spear);

    // Toggling a group removes the members already selected and adds the others.
    uiSlots.insertIntoSelection(archer, false, false, false, false);
    uiSlots.insertIntoSelection(archer, false, true, true, false);
    // The archer was selected, so the toggle removed it, and the spear was not, so it was added.
    // One group member alone no longer mirrors the group.
    EXPECT_EQ(selectedIds(), std::vector<int>{2});
    EXPECT_FALSE(uiSlots.selectionMirrorsGroup());

    // The result tells whether something was removed: a null unit and a unit that is not in the
    // list both give false.
    EXPECT_FALSE(uiSlots.removeFromSelection(nullptr));
    EXPECT_FALSE(uiSlots.removeFromSelection(archer));
    EXPECT_TRUE(uiSlots.removeFromSelection(spear));
    ui.dirtyBits = 0;
    uiSlots.clearSelectionList();
    // The list was already empty after the spear left. Clearing it explicitly still reports a
    // change, unlike selectPlotUnits, which stays quiet when nothing was selected before or after.
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits);
}

TEST_F(InterfaceTest, DeadUnitsAreDroppedWhenTheyReachTheHead)
{
    for (fake::Unit* unit : {archer, spear, scout})
        uiSlots.insertIntoSelection(unit, false, false, false, false);
    // The selection now holds ids 1, 2 and 4, of which only 4 still has a unit behind it.
    kill(archer);
    kill(spear);
    EXPECT_EQ(uiSlots.getSelectionUnit(0), nullptr); // not skipped by position
    // Looking up by position leaves the list alone: the dead entries keep positions 0 and 1, so
    // the scout is still at 2 and the length is still 3.
    EXPECT_EQ(uiSlots.getSelectionUnit(2), scout);
    EXPECT_EQ(uiSlots.getSelectionUnit(3), nullptr);
    EXPECT_EQ(uiSlots.getSelectionUnit(-1), nullptr);
    EXPECT_EQ(uiSlots.getSelectionLength(), 3);
    // Asking for the head is what prunes. Dead entries are removed from the front until a living
    // unit is found, which takes the length from 3 to 1. Code that holds a node or a position
    // across this call must expect it to be gone.
    EXPECT_EQ(uiSlots.getHeadSelectedUnit(), scout);
    EXPECT_EQ(uiSlots.getSelectionLength(), 1);
    EXPECT_EQ(uiSlots.getSelectionPlot(), core().plot(3, 2));
    uiSlots.lookAtSelectionPlot();
    EXPECT_EQ(ui.lookAtPlot.x, 3);
    EXPECT_EQ(ui.lookAtPlot.y, 2);
    // The remaining scout was never put into a group, and without a group there is nothing that
    // could start a mission.
    EXPECT_EQ(uiSlots.getSelectionGroup(), nullptr);
    EXPECT_FALSE(uiSlots.canSelectionStartMission());

    // The game core deletes through the slot and goes on from the node it gets back.
    uiSlots.insertIntoSelection(rival, false, false, false, false);
    // The list is scout, then rival. Deleting the first node returns the one after it, so a loop
    // can carry on without touching the freed node.
    CLLNode<IDInfo>* next = uiSlots.deleteSelectionNode(uiSlots.headSelectionNode());
    EXPECT_EQ(next->m_data.id, 3);
    EXPECT_EQ(uiSlots.getSelectionLength(), 1);
}

TEST_F(InterfaceTest, SelectingAPlotTakesTheActivePlayersUnits)
{
    uiSlots.selectPlotUnits(core().plot(1, 1));
    // Plot (1, 1) also holds the rival, id 3, which is passed over because it belongs to another
    // player.
    EXPECT_EQ(selectedIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits);
    EXPECT_TRUE(uiSlots.canSelectionStartMission());
    // The question is handed on to the core; the last log entry shows the exact arguments the slot
    // passes.
    EXPECT_EQ(core().log.back(), "canStartMission 22 -1 -1 10");

    ui.dirtyBits = 0;
    // A null plot selects nothing but still clears what was there. Two units were selected, so
    // this counts as a change.
    uiSlots.selectPlotUnits(nullptr);
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits);
    ui.dirtyBits = 0;
    uiSlots.selectPlotUnits(core().plot(0, 0)); // nothing selected before or after: no change
    EXPECT_EQ(ui.dirtyBits.load(), 0u);
}

TEST_F(InterfaceTest, SelectionSoundsComeFromTheArtOrTheCivilization)
{
    fake::RecordedSounds sounds;
    ui.sounds = &sounds;
    // Only the archer gets an art entry. The spear has none, which leads to the fallback further
    // down.
    archer->arts.push_back(std::make_unique<fake::ArtInfo>());
    archer->arts[0]->selectionSound = 12;
    core().player(0).era = 2;
    // This is an index into core().civilizations, so the entry added next becomes the civilization
    // of player 0.
    core().player(0).civilization = 0;
    core().civilizations.push_back(std::make_unique<fake::CivilizationInfo>());
    core().civilizations[0]->selectionSound = 40;
    core().civilizations[0]->actionSound = 41;

    uiSlots.insertIntoSelection(archer, false, false, false, true);
    ASSERT_EQ(sounds.requests.size(), 1u);
    EXPECT_TRUE(sounds.requests[0].threeD);
    EXPECT_EQ(sounds.requests[0].script, 12);
    // The era of the owner is handed to the art, which may pick its sound by it; the fake art
    // keeps the value it was given.
    EXPECT_EQ(archer->arts[0]->era, 2);
    ASSERT_TRUE(sounds.requests[0].position.has_value());
    // The sound comes from the middle of the unit's plot: 1 + 0.5 in both directions for plot (1,
    // 1).
    EXPECT_EQ(sounds.requests[0].position->x, 1.5f);
    EXPECT_EQ(sounds.requests[0].position->y, 1.5f);

    // Only the first unit of a selection sounds, unless the selection is cleared.
    uiSlots.insertIntoSelection(spear, false, false, false, true);
    EXPECT_EQ(sounds.requests.size(), 1u);
    // The clear flag empties the list first, so the spear is again the first unit selected and is
    // heard.
    uiSlots.insertIntoSelection(spear, true, false, false, true);
    ASSERT_EQ(sounds.requests.size(), 2u);
    EXPECT_EQ(sounds.requests[1].script, 40); // no art: the civilization's sound

    ui.playUnitActionSound(archer, true); // the art has no action sound
    EXPECT_EQ(sounds.requests.back().script, 41);
    // The count of 3 is made up of two selection sounds and the archer's action sound; the rival
    // adds none.
    ui.playUnitActionSound(rival, true); // not the active player's
    EXPECT_EQ(sounds.requests.size(), 3u);
}

TEST_F(InterfaceTest, SoundPointsPlayOnlyWhereTheyCanBeSeen)
{
    fake::RecordedSounds sounds;
    ui.sounds = &sounds;
    // World coordinates have their origin at the middle of the map. A plot coordinate is world /
    // plotSize + half the map size, so on this map x = -28 gives -2.8 + 3 = 0.2 and y = -24 gives
    // -2.4 + 2.5 = 0.1.
    core().plotSize = 10.0f;
    core().plot(0, 0)->visible = false;
    // An x and y of -1 mean that there is no position. Read as a real point they would fall on
    // plot (2, 2), yet the request is made without a position.
    uiSlots.playSoundScriptAt("AS3D_HORN", GkPoint3{-1.0f, -1.0f, 5.0f});
    uiSlots.playSoundScriptAt("AS3D_HORN", GkPoint3{-28.0f, -24.0f, 0.0f}); // plot (0, 0), hidden
    uiSlots.playSoundScriptAt("", GkPoint3{});
    uiSlots.playSoundScriptAt(nullptr, GkPoint3{});
    // The second argument decides how the sound is played: 4 gives a 3D sound and 3 does not.
    uiSlots.playSoundIdAt(9, 4, GkPoint3{5.0f, 0.0f, 0.0f});
    uiSlots.playSoundIdAt(9, 3, GkPoint3{5.0f, 0.0f, 0.0f});
    // Five calls gave three requests: the hidden plot, the empty name and the null name were
    // dropped, so requests[1] and requests[2] are the two calls by id.
    ASSERT_EQ(sounds.requests.size(), 3u);
    EXPECT_EQ(sounds.requests[0].name, "AS3D_HORN");
    EXPECT_FALSE(sounds.requests[0].position.has_value());
    EXPECT_TRUE(sounds.requests[1].threeD);
    // The position is passed on in plot units: 5 / 10 + 3 = 3.5 and 0 / 10 + 2.5 = 2.5.
    EXPECT_FLOAT_EQ(sounds.requests[1].position->x, 3.5f);
    EXPECT_FLOAT_EQ(sounds.requests[1].position->y, 2.5f);
    EXPECT_FALSE(sounds.requests[2].threeD);

    // No map: the sound plays without a position.
    core().makeMap(0, 0);
    uiSlots.playSoundIdAt(9, 4, GkPoint3{5.0f, 0.0f, 0.0f});
    EXPECT_FALSE(sounds.requests.back().position.has_value());
}

TEST_F(InterfaceTest, TheCityScreenOpensAndClosesWithTheCitySelection)
{
    fake::City& harbour = core().addCity(0, 10, 2, 2);
    fake::City& mill = core().addCity(0, 11, 4, 3);

    // Selecting a city on its own opens the screen, moves the view to the city and sets both
    // groups of bits at once.
    uiSlots.selectCity(&harbour);
    EXPECT_TRUE(uiSlots.isCityScreenUp());
    EXPECT_EQ(ui.lookAtPlot.x, 2);
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits | cityScreenBits);
    EXPECT_EQ(uiSlots.getHeadSelectedCity(), &harbour);

    ui.dirtyBits = 0;
    uiSlots.selectCity(&mill); // stays up: no city-screen bits, nobody refreshed yet
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits);
    EXPECT_EQ(harbour.updates, 0);
    EXPECT_FALSE(uiSlots.isCitySelected(&harbour));

    ui.dirtyBits = 0;
    // Closing the screen refreshes the cities visited while it was up: harbour, which was replaced
    // earlier, and mill, which was still selected. Each gets one update and the waiting list is
    // emptied.
    uiSlots.selectCity(nullptr);
    EXPECT_FALSE(uiSlots.isCityScreenUp());
    EXPECT_EQ(harbour.updates, 1);
    EXPECT_EQ(mill.updates, 1);
    EXPECT_TRUE(ui.citiesToRefresh.empty());
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits | cityScreenBits);

    // Adding and toggling keeps the screen down; a city that changed hands is dropped at the head.
    uiSlots.addSelectedCity(&harbour, false);
    uiSlots.addSelectedCity(&mill, false);
    // The second argument is the toggle: mill is already selected, so this call removes it and
    // harbour stays.
    uiSlots.addSelectedCity(&mill, true);
    EXPECT_FALSE(uiSlots.isCitySelected(&mill));
    EXPECT_TRUE(uiSlots.isCitySelected(&harbour));
    EXPECT_FALSE(uiSlots.isCitySelected(nullptr));
    EXPECT_FALSE(uiSlots.isCityScreenUp());
    uiSlots.selectCity(&harbour);
    // The entry in the list still names the old owner. Merely asking whether a city is selected
    // finds the mismatch, drops the entry and closes the screen.
    harbour.owner = 1;
    EXPECT_FALSE(uiSlots.isCitySelection());
    EXPECT_FALSE(ui.cityScreenUp);
    EXPECT_EQ(uiSlots.headCitySelectionNode(), nullptr);

    uiSlots.selectCity(&mill);
    ui.dirtyBits = 0;
    uiSlots.clearSelectedCities();
    // One update came from the first closing and one from this call; adding and toggling mill in
    // between caused none.
    EXPECT_EQ(mill.updates, 2);
    EXPECT_EQ(ui.dirtyBits.load(), selectionBits | cityScreenBits);
}

TEST_F(InterfaceTest, LooksAtPointsAndAtKnownCitiesOfTheActivePlayer)
{
    core().plotSize = 10.0f;
    uiSlots.lookAtPoint(GkPoint3{0.0f, 0.0f, 0.0f});
    // The origin is the middle of the map: 0 + 3 gives plot x 3, and 0 + 2.5 is cut down to plot y
    // 2.
    EXPECT_EQ(ui.lookAtPlot.x, 3);
    EXPECT_EQ(ui.lookAtPlot.y, 2);
    // 100 / 10 + 3 = 13 lies beyond the six columns, so the view is not moved.
    uiSlots.lookAtPoint(GkPoint3{100.0f, 0.0f, 0.0f});
    EXPECT_EQ(ui.lookAtPlot.x, 3);

    core().addCity(0, 10, 5, 4);
    // While a popup's show hook is being run again, requests to look at a city are ignored, so the
    // view does not jump back repeatedly.
    ui.popupLaunching = true;
    uiSlots.lookAtCity(10);
    EXPECT_EQ(ui.lookAtPlot.x, 3);
    ui.popupLaunching = false;
    uiSlots.lookAtCity(10);
    EXPECT_EQ(ui.lookAtPlot.x, 5);
    EXPECT_EQ(ui.lookAtPlot.y, 4);

    // An unknown city, or no active player to own one, leaves the view where it was.
    core().addCity(0, 11, 7, 8);
    uiSlots.lookAtCity(99);
    const int active = core().activePlayer;
    core().activePlayer = -1;
    uiSlots.lookAtCity(11);
    EXPECT_EQ(ui.lookAtPlot.x, 5);
    EXPECT_EQ(ui.lookAtPlot.y, 4);
    core().activePlayer = active;
    uiSlots.lookAtCity(11);
    EXPECT_EQ(ui.lookAtPlot.x, 7);
    EXPECT_EQ(ui.lookAtPlot.y, 8);
}

TEST_F(InterfaceTest, TogglesFlipCountersAddAndTurnLogRefreshesWaitForTheActivePlayer)
{
    // The toggles return the state before the flip: the first call returns false and turns the
    // view on, the second returns true and turns it off.
    EXPECT_FALSE(uiSlots.toggleYieldView());
    EXPECT_TRUE(uiSlots.toggleYieldView());
    EXPECT_FALSE(uiSlots.isYieldView());
    EXPECT_FALSE(uiSlots.toggleBareMap());
    EXPECT_TRUE(uiSlots.isBareMap());

    // Turn-log requests: a refresh only for the active player and only when nothing waits.
    uiSlots.requestTurnLogRefresh(PlayerTypes{1});
    EXPECT_EQ(ui.turnLogRequest.load(), 0);
    uiSlots.requestTurnLogShow();
    uiSlots.requestTurnLogRefresh(PlayerTypes{0});
    // The refresh did not replace the waiting show request, 2. The exchange takes the request and
    // leaves 0, so the next refresh finds nothing waiting.
    EXPECT_EQ(ui.turnLogRequest.exchange(0), 2);
    uiSlots.requestTurnLogRefresh(PlayerTypes{0});
    uiSlots.requestTurnLogToggle();
    // A toggle is stored even when a refresh is already waiting, so what was asked last is what
    // remains.
    EXPECT_EQ(ui.turnLogRequest.load(), 1);

    uiSlots.setSelectionCountdown(3);
    uiSlots.changeSelectionCountdown(-1);
    EXPECT_EQ(uiSlots.getSelectionCountdown(), 2);
    uiSlots.setCounterA(5);
    uiSlots.changeCounterA(2);
    EXPECT_EQ(uiSlots.getCounterA(), 7);
    uiSlots.setFlagB(true);
    uiSlots.setFlagC(true);
    EXPECT_TRUE(uiSlots.getFlagB() && uiSlots.getFlagC());
    uiSlots.setInterfaceMode(4);
    EXPECT_EQ(uiSlots.getInterfaceMode(), 4);
    uiSlots.setEndTurnPrompt(true);
    EXPECT_TRUE(uiSlots.getEndTurnPrompt());
    EXPECT_TRUE(uiSlots.alwaysTrue());

    // Without an assigned id the symbol is 8483 plus the number: 8483 - 5 = 8478 and 8483 + 18 =
    // 8501. Assigning 17 leaves its neighbour 18 on this rule.
    EXPECT_EQ(uiSlots.getSymbolID(-5), 8478);
    vrn::texts::setFontSymbolId(17, 9000);
    EXPECT_EQ(uiSlots.getSymbolID(17), 9000);
    EXPECT_EQ(uiSlots.getSymbolID(18), 8501);
}

TEST_F(InterfaceTest, ActionsAndModesAreAskedOfTheCoreAndInvisibleUnitsAreSkipped)
{
    // Three actions make 0 to 2 the valid range; 3 and -1 are refused.
    core().numActionInfos = 3;
    EXPECT_TRUE(uiSlots.canHandleAction(2, nullptr, true));
    EXPECT_EQ(core().log.back(), "canHandleAction 2 10");
    EXPECT_FALSE(uiSlots.canHandleAction(3, nullptr, true));
    EXPECT_FALSE(uiSlots.canHandleAction(-1, nullptr, true));

    EXPECT_FALSE(uiSlots.canDoInterfaceMode(-1, archer->group));
    EXPECT_FALSE(uiSlots.canDoInterfaceMode(2, nullptr));
    EXPECT_TRUE(uiSlots.canDoInterfaceMode(2, archer->group));

    archer->invisible = true;
    // The index counts visible units, not positions on the plot. With the archer hidden, spear
    // becomes 0, rival 1, and 2 is past the end.
    EXPECT_EQ(uiSlots.getVisibleUnitOnPlot(core().plot(1, 1), 0), spear);
    EXPECT_EQ(uiSlots.getVisibleUnitOnPlot(core().plot(1, 1), 1), rival);
    EXPECT_EQ(uiSlots.getVisibleUnitOnPlot(core().plot(1, 1), 2), nullptr);
    EXPECT_EQ(uiSlots.getVisibleUnitOnPlot(nullptr, 0), nullptr);
    EXPECT_EQ(uiSlots.getVisibleUnitOnPlot(core().plot(1, 1), -1), nullptr);
    // The smallest int is the extreme case of a negative index: subtracting from it or negating it
    // would overflow.
    EXPECT_EQ(uiSlots.getVisibleUnitOnPlot(core().plot(1, 1), INT32_MIN), nullptr);

    uiSlots.selectUnit(archer, true, false, true);
    uiSlots.selectGroup(nullptr, true, false, true);
    uiSlots.selectGroup(spear, false, true, false);
    // The log shows the unit id and then the three flags as digits. These two entries are
    // adjacent, so the null unit passed between them never reached the core.
    EXPECT_EQ(core().log[core().log.size() - 2], "selectUnit 1 101");
    EXPECT_EQ(core().log.back(), "selectGroup 2 010");
}

TEST_F(InterfaceTest, TheMousePlotIsReadWhole)
{
    EXPECT_EQ(uiSlots.getPlot(), nullptr);
    ui.setMousePlot(4, 3);
    EXPECT_EQ(uiSlots.getPlot(), core().plot(4, 3));
    ui.mouseOverPlot = core().plot(2, 2);
    EXPECT_EQ(uiSlots.getMouseOverPlot(), core().plot(2, 2));

    // The game loop moves the mouse while a game-core job reads it: x and y always belong together.
    ui.setMousePlot(0, 0);
    // The plot was set to (0, 0) just before, so x == -y already holds before the writer's first
    // store. The earlier (4, 3) would have been taken for a torn read.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); i = (i + 1) % 1000)
            ui.setMousePlot(i, -i);
    });
    bool torn = false;
    for (int i = 0; i < 200000; ++i) {
        const Interface::PlotXY plot = ui.mousePlotXY();
        // The writer stores pairs such as (7, -7). If x and y were read separately, 7 could meet
        // -8 and the sum would no longer be zero. The result is kept in a flag so a failure is
        // reported once.
        torn = torn || plot.x != -plot.y;
    }
    // The writer refers to stop and ui, so it has to end before they go away. Destroying a thread
    // that was not joined would also terminate the program.
    stop = true;
    writer.join();
    EXPECT_FALSE(torn);
}

TEST_F(InterfaceTest, WorldBuilderSwapsTheShowInterfaceStateOnce)
{
    std::vector<std::string> screens;
    ui.callScreensFunction = [&](const char* function, std::string& error) {
        screens.push_back(function);
        // The error text is filled in on both calls, but the function returns true on the first
        // and false on the second, so leaving the world builder is the failing case.
        error = "no module named GkScreensInterface";
        return screens.size() == 1;
    };
    ui.showInterface = 1;
    uiSlots.setWorldBuilder(true);
    uiSlots.setWorldBuilder(true);
    EXPECT_EQ(uiSlots.getShowInterface(), 2);
    // The second call with true changes nothing. Had it saved again, 2 would have replaced the 1
    // that is needed for going back.
    EXPECT_EQ(ui.savedShowInterface, 1);
    EXPECT_EQ(ui.dirtyBits.load(), Interface::allDirtyBits);
    testing::internal::CaptureStderr();
    uiSlots.setWorldBuilder(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] world builder: no module named GkScreensInterface\n");
    // The old state is restored even though the script call that hides the screen failed.
    EXPECT_EQ(uiSlots.getShowInterface(), 1);
    EXPECT_EQ(screens, (std::vector<std::string>{"showWorldBuilderScreen", "hideWorldBuilderScreen"}));
}

TEST_F(InterfaceTest, ExitRequestsReachTheGameLoop)
{
    uiSlots.requestExit(nullptr); // no handler: only the flag
    EXPECT_TRUE(uiSlots.isExitRequested());
    std::vector<std::string> asked;
    ui.exitHandler = [&](const std::string& save) { asked.push_back(save); };
    uiSlots.requestExit("saves/auto.save");
    uiSlots.requestExit(nullptr);
    // The handler takes a std::string, so a null save name arrives as an empty one. The first
    // request came before there was a handler and is not in the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"saves/auto.save", ""}));

    // A failing handler stops at the slot with one line; the request itself stands.
    ui.exitHandler = [](const std::string&) { throw std::runtime_error("the save is gone"); };
    testing::internal::CaptureStderr();
    uiSlots.requestExit("saves/gone.save");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] GkDLLInterfaceIFaceBase::requestExit failed: the save is gone\n");
    EXPECT_TRUE(uiSlots.isExitRequested());
}

// Counts its own destruction, which shows when ownership ends. The base destructor is virtual, so
// deleting through a GkDiploParameters pointer counts too. The counter must outlive the object.
struct CountedParameters : GkDiploParameters
{
    CountedParameters(int* deletions) : GkDiploParameters(0), deletions(deletions) {}
    ~CountedParameters() override { ++*deletions; }
    int* deletions;
};

TEST_F(InterfaceTest, DiplomacyGoesToTheSessionOrToThePlayer)
{
    int deletions = 0;
    std::vector<int> handled;
    uiSlots.addDiplomacy(nullptr, PlayerTypes{0});
    // The handler becomes the owner of the parameters and has to delete them.
    ui.diplomacyHandler = [&](GkDiploParameters* parameters, PlayerTypes player) {
        handled.push_back(player);
        delete parameters;
    };
    uiSlots.addDiplomacy(new CountedParameters(&deletions), PlayerTypes{0});
    EXPECT_EQ(handled, std::vector<int>{0});
    uiSlots.addDiplomacy(new CountedParameters(&deletions), PlayerTypes{2});
    // Player 2 is not the active player, so the object is kept in that player's list and stays
    // alive.
    EXPECT_EQ(core().player(2).diplomacy.size(), 1u);
    // Nobody to talk to: dropped and freed, never handed to a player that does not exist.
    uiSlots.addDiplomacy(new CountedParameters(&deletions), PlayerTypes{-1});
    uiSlots.addDiplomacy(new CountedParameters(&deletions), PlayerTypes{19});
    // One was deleted by the handler and two were freed by the slot because their players do not
    // exist; the one held by player 2 is not counted yet.
    EXPECT_EQ(deletions, 3);
    for (GkDiploParameters* parameters : core().player(2).diplomacy)
        delete parameters; // while the counter it reports to still exists
    core().player(2).diplomacy.clear();
    EXPECT_EQ(deletions, 4);
}

} // namespace
