// The map capture against the project's game core playing the sample game: the snapshot mirrors what
// the core knows, plot by plot, unit by unit and city by city, and keeps its catalogues and caches.
#include "assets/asset_resolver.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "mapview/map_capture.hpp"
#include "platform/clock.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace vrn::host {
namespace {

using namespace vrn::test;
using Snapshot = mapview::MapSnapshot;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// All tests of this suite look at one running game, because the core is set up once and then kept.
// What a test changes in it is seen by the tests after it, unless TearDown puts it back.
class Capture : public ::testing::Test
{
protected:
    // The order matters: the core session must stand before a game can be started in it, and the
    // game must be in play before turns can be played.
    static void SetUpTestSuite()
    {
        coreSession(sampleGame, std::nullopt);
        resolver = new assets::AssetResolver(sampleGame);
        startNewGame({});
        beginPlay();
        // A few turns of the AI, so that cities stand on the map.
        startAutoPlay(12);
        // The count matches the turns given to the automatic play. A negative result means that
        // the turn failed, and the setup stops there.
        for (int turn = 0; turn < 12; ++turn)
            ASSERT_GE(playTurn(), 0);
    }

    // Clears what the tests put into shared state. A battle, a trace, a graphics option or a
    // selected unit left over would show up in the next test's snapshot. Turns that were played
    // are not taken back.
    void TearDown() override
    {
        // Both mutexes are taken in one step, which cannot deadlock against another thread that
        // takes them in the other order.
        const std::scoped_lock lock(iface::Entities::actionsMutex, iface::Entities::unitTracesMutex);
        iface::Entities::actions.clear();
        iface::Entities::unitTraces.clear();
        utility().graphicOptions[0].store(0);
        ui().clearSelectionList();
    }

    static inline assets::AssetResolver* resolver = nullptr;
};

// Every model index of the snapshot lies inside its table.
void expectIndicesInRange(const Snapshot& s)
{
    // Stacks and building slots must have a model, so no negative index is accepted for them,
    // while improvements, bonuses and a city's generic list may hold -1 for none. Any other
    // negative number becomes a huge one when cast to size_t and so fails the upper bound.
    for (const Snapshot::UnitStack& stack : s.unitStacks)
        for (int32_t m : stack.models)
            EXPECT_TRUE(m >= 0 && size_t(m) < s.modelArt.size()) << m;
    for (const Snapshot::City& city : s.cities) {
        for (const Snapshot::BuildingSlot& slot : city.buildings)
            EXPECT_TRUE(slot.modelIndex >= 0 && size_t(slot.modelIndex) < s.modelArt.size());
        EXPECT_TRUE(city.genericList == -1 || size_t(city.genericList) < s.genericBuildingLists.size());
    }
    // Generic buildings are reached in two steps: a city names a list, and the list names entries
    // of the table. Both steps are checked, since either could point outside.
    for (const auto& list : s.genericBuildingLists)
        for (int32_t g : list)
            EXPECT_TRUE(g >= 0 && size_t(g) < s.genericBuildings.size());
    for (int32_t m : s.improvementModels)
        EXPECT_TRUE(m == -1 || size_t(m) < s.modelArt.size());
    for (int32_t m : s.bonusModels)
        EXPECT_TRUE(m == -1 || size_t(m) < s.modelArt.size());
}

TEST_F(Capture, TheSnapshotMirrorsTheCoresMapPlotByPlot)
{
    mapview::MapCapture capture(*resolver);
    // Null stands for no interface, so nothing can be selected in this snapshot.
    const Snapshot& s = capture.capture(nullptr);
    const GkMap& map = globals().getMap();
    ASSERT_EQ(s.width, map.getGridWidth());
    ASSERT_EQ(s.height, map.getGridHeight());
    EXPECT_EQ(s.wrapX, map.isWrapX());
    EXPECT_EQ(s.plotSize, globals().getPLOT_SIZE());
    // The factors are widened before they are multiplied. The sizes are asserted first, because
    // the loops below fetch each plot by its coordinates.
    ASSERT_EQ(s.plots.size(), size_t(s.width) * size_t(s.height));
    EXPECT_EQ(s.turn, game().getGameTurn());
    EXPECT_FALSE(s.date.empty());
    const int team = game().getActiveTeam();
    // The team is passed to the core's questions about each plot, so a game without an active team
    // must stop here.
    ASSERT_GE(team, 0);
    std::set<int> terrains;
    int unrevealed = 0, owned = 0, rivers = 0;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const GkPlot& p = *map.plot(x, y);
            const Snapshot::Plot& q = *s.plot(x, y);
            // The terrain is asserted and tells the position: if the plots were shifted or
            // swapped, the test would end at the first wrong one and not report thousands. The
            // other fields are only expected, so one run shows all that differ.
            ASSERT_EQ(q.terrain, p.getTerrainType()) << x << "," << y;
            EXPECT_EQ(q.feature, p.getFeatureType());
            EXPECT_EQ(q.owner, p.getOwner());
            // The bonus is asked for as the active team knows it, not as it really lies on the
            // map.
            EXPECT_EQ(q.bonus, p.getBonusType(team));
            EXPECT_EQ(q.water, p.isWater());
            EXPECT_EQ(q.hills, p.isHills());
            EXPECT_EQ(q.peak, p.isPeak());
            EXPECT_EQ(q.riverNorth, p.isNOfRiver());
            EXPECT_EQ(q.riverWest, p.isWOfRiver());
            EXPECT_EQ(q.revealed, p.isRevealed(team, false));
            EXPECT_EQ(q.visible, p.isVisible(team, false));
            // Yields are held to the range 0 to 255, so 300 would become 255 and -1 would become
            // 0. A plot that is not revealed shows 0 whatever the core says, so the snapshot gives
            // nothing away.
            EXPECT_EQ(q.yields[0], q.revealed ? std::clamp(p.getYield(0), 0, 255) : 0);
            terrains.insert(q.terrain);
            unrevealed += q.revealed ? 0 : 1;
            owned += q.owner >= 0 ? 1 : 0;
            // A plot with a river on both sides counts once.
            rivers += q.riverNorth || q.riverWest ? 1 : 0;
        }
    }
    // The sample game's maps show land and sea, fog, borders and rivers.
    EXPECT_GE(terrains.size(), 4u);
    // These counts guard the loop itself: on a map fully revealed, without owners or without
    // rivers, the comparisons above would pass without trying the interesting cases.
    EXPECT_GT(unrevealed, 0);
    EXPECT_GT(owned, 0);
    EXPECT_GT(rivers, 0);

    ASSERT_EQ(s.players.size(), size_t(globals().getMAX_PLAYERS()));
    EXPECT_TRUE(s.players[0].alive);
    EXPECT_FALSE(s.players[0].name.empty());
    EXPECT_FALSE(s.players[0].civilization.empty());
    EXPECT_GT(s.players[0].cityCount, 0);
    // The colour is found in three steps: the player names a player colour, that names a primary
    // colour type, and that one holds the values.
    const GkPlayerColorInfo& colour = globals().getPlayerColorInfo(player(0).getPlayerColor());
    const GkColor primary = globals().getColorInfo(colour.getColorTypePrimary()).getColor();
    EXPECT_EQ(s.players[0].primary, (std::array{primary.r, primary.g, primary.b}));
    const int barbarian = globals().getBARBARIAN_PLAYER();
    // The barbarian flag is set only while that player is alive, so both fields must be equal
    // either way.
    EXPECT_EQ(s.players[size_t(barbarian)].barbarian, s.players[size_t(barbarian)].alive);
    expectIndicesInRange(s);
}

TEST_F(Capture, CataloguesAreReadOnceFromTheCoresArtAndTheGamesFiles)
{
    mapview::MapCapture capture(*resolver);
    // The first capture fills the catalogues; the second is there to show that they are kept. Had
    // it read them again, the generation below would no longer be 1.
    capture.capture(nullptr);
    const Snapshot& s = capture.capture(nullptr);
    EXPECT_EQ(s.artGeneration, 1u);
    // The tables are indexed by the core's own type numbers, so each must be exactly as long as
    // the core's list for typeOf to be usable as an index.
    ASSERT_EQ(s.terrainArt.size(), size_t(globals().getNumTerrainInfos()));
    const Snapshot::TerrainArt& grass = s.terrainArt[size_t(typeOf("TERRAIN_GRASS"))];
    EXPECT_EQ(grass.baseTexture, "Art/Terrain/Textures/Grassland/GrasslandBlend.dds");
    EXPECT_TRUE(grass.blendLists[0].empty());
    EXPECT_EQ(grass.blendLists[5], (std::vector<std::pair<int32_t, int32_t>>{{6, 90}}));
    EXPECT_EQ(s.hillTerrain, typeOf("TERRAIN_HILL"));
    EXPECT_EQ(s.peakTerrain, typeOf("TERRAIN_PEAK"));
    ASSERT_EQ(s.featureArt.size(), size_t(globals().getNumFeatureInfos()));
    const Snapshot::FeatureArt& forest = s.featureArt[size_t(typeOf("FEATURE_FOREST"))];
    ASSERT_EQ(forest.varieties.size(), 2u);
    ASSERT_EQ(forest.varieties[0].size(), 16u);
    // Position and key are different things: the entry at position 1 has the key 2.
    EXPECT_EQ(forest.varieties[0][1].key, 2);
    EXPECT_EQ(forest.tileArt, 1);
    EXPECT_EQ(s.improvementModels.size(), size_t(globals().getNumImprovementInfos()));
    EXPECT_EQ(s.bonusButtons.size(), size_t(globals().getNumBonusInfos()));
    for (int b = 0; b < globals().getNumBonusInfos(); ++b)
        EXPECT_EQ(s.bonusButtons[size_t(b)], globals().getBonusInfo(b).getButton());
    EXPECT_EQ(s.routeModels.size(), size_t(globals().getNumRouteModelInfos()));
    ASSERT_EQ(s.riverModels.size(), size_t(globals().getNumRiverModelInfos()));
    // An unknown delta name reads as 0, so one value other than 0 proves that the names from the
    // core's river models were understood.
    EXPECT_TRUE(std::any_of(s.riverModels.begin(), s.riverModels.end(),
                            [](const Snapshot::RiverModel& r) { return r.delta != 0; }));
    // The game's own files: effects in reverse order, the great wall, the city L-system.
    ASSERT_EQ(s.effects.size(), 3u);
    EXPECT_EQ(s.effects[0].type, "EFFECT_CITY_SMOKE");
    EXPECT_EQ(s.greatWallPost.scale, 1.2f);
    EXPECT_EQ(s.greatWallSegment.path, "Art/Structures/Walls/WallSegment.nif");
    EXPECT_EQ(s.genericBuildings.size(), 4u);
    EXPECT_EQ(capture.wallBuilders.count("LSYSTEM_WALLS"), 1u);
    // This is the table that classifyBuilding consults for a building that has no ordinary size in
    // its name.
    EXPECT_EQ(capture.specialLayouts.at("LSYSTEM_HARBOR"), 0.8f);
}

TEST_F(Capture, GenericBuildingListsFilterByEraAndStyle)
{
    mapview::MapCapture capture(*resolver);
    capture.capture(nullptr);
    const int ancient = typeOf("ERA_ANCIENT");
    const int medieval = typeOf("ERA_MEDIEVAL");
    int northern = -1;
    // The style is looked up by comparing names. It must be found, because -1 is used further down
    // to mean no style at all and would otherwise be tested here by mistake.
    for (int style = 0; style < globals().getNumArtStyleTypes(); ++style)
        if (std::string_view(globals().getArtStyleTypes(style)) == "ARTSTYLE_NORTHERN")
            northern = style;
    ASSERT_GE(northern, 0);
    // genericBuildingList returns the index of a list and may add one to the table while doing so;
    // the table is indexed only after the call has returned. The names are sorted, so the
    // comparison does not depend on the order in which the file was walked.
    auto houses = [&](int era, int style) {
        std::vector<std::string> nodes;
        for (int32_t g :
             capture.snapshot.genericBuildingLists[size_t(capture.genericBuildingList(era, style))])
            nodes.push_back(capture.snapshot.genericBuildings[size_t(g)].node);
        std::sort(nodes.begin(), nodes.end());
        return nodes;
    };
    // Single houses, rows and quarters stand in every era and style; the long house only in the northern
    // style's classical and medieval towns.
    const std::vector<std::string> everywhere{"House1", "Quarter1", "Row1"};
    EXPECT_EQ(houses(ancient, northern), everywhere);
    EXPECT_EQ(houses(medieval, northern), (std::vector<std::string>{"House1", "House2", "Quarter1", "Row1"}));
    // Without a style the long house is missing even in the right era: a building that asks for a
    // style is not given to a city that has none.
    EXPECT_EQ(houses(medieval, -1), everywhere);
    // The list for this era and style was already made above. Asking twice more must return the
    // same index and leave the table at its length, or it would grow with each capture.
    const size_t lists = capture.snapshot.genericBuildingLists.size();
    EXPECT_EQ(capture.genericBuildingList(medieval, northern),
              capture.genericBuildingList(medieval, northern));
    EXPECT_EQ(capture.snapshot.genericBuildingLists.size(), lists);
}

TEST_F(Capture, UnitStacksStandOnTheirPlotsWithTheirGroupsArt)
{
    mapview::MapCapture capture(*resolver);
    const Snapshot& s = capture.capture(nullptr);
    const GkMap& map = globals().getMap();
    const int team = game().getActiveTeam();
    // Counts the units of a plot that the active team may see. The test works this out from the
    // core by itself, so that it can be held against the capture.
    auto seenOn = [team](const GkPlot& p) {
        int seen = 0;
        for (int u = 0; u < p.getNumUnits(); ++u)
            seen += p.getUnitByIndex(u)->isInvisible(team, false, true) ? 0 : 1;
        return seen;
    };
    size_t plotsShowingUnits = 0;
    for (int i = 0; i < map.numPlots(); ++i)
        plotsShowingUnits += seenOn(*map.plotByIndex(i)) > 0 ? 1 : 0;
    // Without one visible unit the loops below would check nothing, and the first stack read at
    // the end would not exist.
    ASSERT_GT(plotsShowingUnits, 0u);
    // The stacks of plots come first; traces of units that just moved follow them.
    const auto traces = std::find_if(s.unitStacks.begin(), s.unitStacks.end(),
                                     [](const Snapshot::UnitStack& stack) { return stack.unitId < 0; });
    // One stack for each plot that shows units: fewer would hide units, and more would draw a plot
    // twice.
    EXPECT_EQ(size_t(traces - s.unitStacks.begin()), plotsShowingUnits);
    for (auto stack = s.unitStacks.begin(); stack != traces; ++stack) {
        const GkPlot& p = *map.plot(stack->x, stack->y);
        EXPECT_EQ(stack->count, seenOn(p));
        // Unit numbers count per player, so the head is looked up through the stack's owner.
        const GkUnit* head = player(stack->owner).getUnit(stack->unitId);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->plot(), &p);
        EXPECT_EQ(stack->visualOwner, stack->owner);
        EXPECT_FALSE(stack->models.empty());
        // However many units share a plot, a stack has at most 12 models.
        EXPECT_LE(stack->models.size(), 12u);
        // An age of -1 marks a stack that really stands there; traces have an age of 0 or more.
        EXPECT_EQ(stack->traceAge, -1.0f);
        EXPECT_FALSE(stack->selected);
    }
    for (auto trace = traces; trace != s.unitStacks.end(); ++trace)
        EXPECT_GE(trace->traceAge, 0.0f);
    expectIndicesInRange(s);
    EXPECT_EQ(s.modelArt[size_t(s.unitStacks[0].models[0])].nif, "Art/Units/Warrior/Warrior.nif");

    utility().graphicOptions[0].store(2); // a single model per stack
    // The same capture is used again, so the option has to take effect on the next snapshot and
    // not only on a new capture object.
    for (const Snapshot::UnitStack& stack : capture.capture(nullptr).unitStacks)
        if (stack.unitId >= 0) { // a trace keeps the art of every unit it saw
            EXPECT_EQ(stack.models.size(), 1u);
        }
}

TEST_F(Capture, TheSelectedStackKnowsWhetherItsHeadCanStillMove)
{
    mapview::MapCapture capture(*resolver);
    GkUnit* unit = unitsOf(game().getActivePlayer()).front();
    ui().insertIntoSelection(unit, true, false, false, false);
    ASSERT_TRUE(ui().isUnitSelected(unit));
    // Here the interface is passed in, as this is where the capture learns what is selected.
    const Snapshot& s = capture.capture(&ui());
    int selected = 0;
    for (const Snapshot::UnitStack& stack : s.unitStacks) {
        if (!stack.selected)
            continue;
        ++selected;
        EXPECT_EQ(stack.x, unit->getX());
        EXPECT_EQ(stack.y, unit->getY());
        // The state is 0 when the unit can no longer move, 1 when it has moved but has movement
        // left, and 2 when it has not moved yet. Being unable to move is asked first, so a unit
        // that has used everything up gives 0 and not 1.
        EXPECT_EQ(stack.state, !unit->canMove() ? 0 : unit->hasMoved() ? 1 : 2);
    }
    // One selected unit marks one stack; the other stacks of the same player stay unmarked.
    EXPECT_EQ(selected, 1);
}

TEST_F(Capture, BattlesAndTracesReachTheirStacks)
{
    // Battle and trace carry the same time, taken before the capture, so their ages come out as 0
    // or a little more.
    const int64_t now = platform::steadyClock().now().count();
    GkUnit* attacker = unitsOf(0).front();
    GkUnit* defender = unitsOf(1).front();
    {
        // The locks are held only while the lists are filled. The block ends before the capture
        // starts, so they are free again when it reads these lists.
        const std::scoped_lock lock(iface::Entities::actionsMutex, iface::Entities::unitTracesMutex);
        iface::Entities::Action battle;
        battle.battle = 77;
        battle.attacker = attacker->getIDInfo();
        battle.defender = defender->getIDInfo();
        battle.attackerX = attacker->getX();
        battle.attackerY = attacker->getY();
        battle.defenderX = defender->getX();
        battle.defenderY = defender->getY();
        battle.rounds.push_back({true, 0, 1, 1, 0});
        battle.time = now;
        iface::Entities::actions.push_back(battle);
        iface::Entities::UnitTrace trace;
        trace.x = 1;
        trace.y = 2;
        trace.owner = 0;
        trace.facing = 6;
        trace.arts = {attacker->getArtInfo(0, 0)};
        trace.time = now;
        iface::Entities::unitTraces.push_back(trace);
    }
    mapview::MapCapture capture(*resolver);
    const Snapshot& s = capture.capture(nullptr);
    ASSERT_EQ(s.actions.size(), 1u);
    EXPECT_EQ(s.actions[0].battle, 77u);
    EXPECT_GE(s.actions[0].age, 0.0f);
    ASSERT_EQ(s.actions[0].rounds.size(), 1u);
    EXPECT_EQ(s.actions[0].rounds[0].defenderKilled, 1);
    int fighters = 0;
    for (const Snapshot::UnitStack& stack : s.unitStacks) {
        // The battle is the only action, so its index is 0, and a stack with another value takes
        // no part in it.
        if (stack.actionIndex != 0)
            continue;
        ++fighters;
        // The owner is compared as well, because a unit of another player may have the same
        // number.
        const bool isAttacker = stack.unitId == attacker->getID() && stack.owner == 0;
        EXPECT_EQ(stack.attacker, isAttacker);
    }
    EXPECT_EQ(fighters, 2);
    // Traces come after the stacks of the plots, and this one was added last, so it is the last
    // stack of all.
    const Snapshot::UnitStack& trace = s.unitStacks.back();
    EXPECT_EQ(trace.unitId, -1);
    EXPECT_EQ(trace.facing, 6);
    EXPECT_GE(trace.traceAge, 0.0f);
    // The trace was given one unit's art, and that gives one model.
    ASSERT_EQ(trace.models.size(), 1u);
    expectIndicesInRange(s);
}

TEST_F(Capture, CityRecordsAreCachedAndRefreshedOneInSixtyFourWhileTheTurnStands)
{
    mapview::MapCapture capture(*resolver);
    const size_t cities = capture.capture(nullptr).cities.size();
    ASSERT_GT(cities, 1u);
    // With fewer than 64 cities at most one is due in a capture, which the count of refreshed
    // records below relies on.
    ASSERT_LT(cities, 64u);
    // Each city has one record in the cache, and the first capture fills them all.
    EXPECT_EQ(capture.cityCache.size(), cities);
    int capitals = 0;
    for (const Snapshot::City& city : capture.snapshot.cities) {
        EXPECT_FALSE(city.name.empty());
        EXPECT_GE(city.size, 1);
        EXPECT_EQ(city.owner, globals().getMap().plot(city.x, city.y)->getOwner());
        EXPECT_GE(city.genericList, 0);
        capitals += city.capital ? 1 : 0;
    }
    EXPECT_GE(capitals, 2);

    // Records that went stale: only the city whose turn it is in the rotation is read again.
    for (auto& [key, entry] : capture.cityCache)
        entry.record.name = "stale";
    // Taken before the capture, because the capture moves the stamp on by one and uses the new
    // value to choose the city that is due.
    const uint64_t next = capture.stamp + 1;
    const Snapshot& again = capture.capture(nullptr);
    const size_t refreshed = size_t(std::count_if(again.cities.begin(), again.cities.end(),
                                                  [](const Snapshot::City& c) { return c.name != "stale"; }));
    // The stamp is taken modulo 64. With 10 cities a stamp of 67 gives 3, so one city is read
    // again; a stamp of 75 gives 11, where there is no city, and all records stay stale.
    EXPECT_EQ(refreshed, next % 64 < cities ? 1u : 0u);

    // A new turn reads every city in full.
    startAutoPlay(1);
    // Playing a turn also moves the shared game on, so tests that run later see a later turn.
    ASSERT_GE(playTurn(), 0);
    const Snapshot& turned = capture.capture(nullptr);
    for (const Snapshot::City& city : turned.cities)
        EXPECT_NE(city.name, "stale");
}

TEST_F(Capture, GreatWallSegmentsFaceOtherOwnersLandOncePerOwnerAndArea)
{
    mapview::MapCapture capture(*resolver);
    const Snapshot& first = capture.capture(nullptr);
    ASSERT_FALSE(first.cities.empty());
    // The city is copied, as the next capture writes the snapshot anew and a reference into it
    // could not be relied on.
    const Snapshot::City city = first.cities.front();
    // The list is set by hand, so the test does not depend on anyone having built the wall. The
    // same city twice must not double its wall, and the pair with a negative x must add no pieces
    // of its own.
    capture.greatWallCities = {{city.x, city.y}, {city.x, city.y}, {-5, 900}};
    const Snapshot& s = capture.capture(nullptr);
    ASSERT_FALSE(s.greatWall.empty());
    const GkMap& map = globals().getMap();
    const int area = map.plot(city.x, city.y)->getAreaIdForGreatWall();
    std::set<std::tuple<int, int, int>> seen;
    // The direction of a piece is an index into these steps: 0 leads to y+1, 1 to x+1, 2 to y-1
    // and 3 to x-1.
    static constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
    for (const Snapshot::WallSegment& w : s.greatWall) {
        // The insertion fails when the same plot and direction were seen before. One plot may
        // still carry several pieces, one for each side.
        EXPECT_TRUE(seen.emplace(w.x, w.y, w.direction).second) << "a wall piece is drawn twice";
        const GkPlot& p = *map.plot(w.x, w.y);
        EXPECT_EQ(p.getOwner(), city.owner);
        EXPECT_EQ(p.getAreaIdForGreatWall(), area);
        // The piece stands on the owner's own plot and looks at the neighbour. That must be land
        // with a different owner or none, so a coast and the border between two plots of the same
        // owner get no wall.
        const GkPlot* n = map.plot(w.x + dx[w.direction], w.y + dy[w.direction]);
        // At the edge of the map there is no neighbour, so a piece facing outwards would be an
        // error; the check also has to come before the pointer is used.
        ASSERT_NE(n, nullptr);
        EXPECT_FALSE(n->isWater());
        EXPECT_NE(n->getOwner(), city.owner);
    }
}

} // namespace
} // namespace vrn::host
