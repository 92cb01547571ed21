/*
 * Calls the engine mostly through its base-class slots and then reads the public state those calls
 * leave behind. Toggles, marks, signs, queued effects and the globe view are stored in the engine
 * object, with revision counters that rise when something changes. Some calls also reach the
 * interface through the core's root and mark parts of it dirty. CoreTest builds a new core,
 * interface and engine for each test, so the expected counts include only the test's own calls.
 */
#include "core_fixture.hpp"

#include <cmath>

namespace {

using fake::core;
using vrn::iface::Engine;

class EngineTest : public fake::CoreTest
{};

// Each toggle flips the stored flag and returns the value it replaced: false and then true means
// the icons went on and off again.
TEST_F(EngineTest, IconTogglesAnswerTheirPreviousValue)
{
    EXPECT_FALSE(engineSlots.toggleResourceIcons());
    EXPECT_TRUE(engineSlots.toggleResourceIcons());
    EXPECT_FALSE(engine.resourceIcons.load());
    EXPECT_FALSE(engineSlots.toggleUnitIcons());
    EXPECT_TRUE(engine.unitIcons.load());
    engineSlots.setResourceIcons(true);
    EXPECT_TRUE(engine.resourceIcons.load());
    engineSlots.setGridShown(true);
    EXPECT_TRUE(engineSlots.isGridShown());
    // A request raises a flag and returns whether it was already up, so repeated requests merge
    // into one. The flag stays up until a reader takes it with exchange(false), after which the
    // next request answers false again.
    EXPECT_FALSE(engineSlots.requestOverlayRefresh());
    EXPECT_TRUE(engineSlots.requestOverlayRefresh());
    EXPECT_TRUE(engine.overlayRefresh.exchange(false));
    EXPECT_FALSE(engineSlots.requestOverlayRefresh());
    EXPECT_EQ(engineSlots.getZeroValue(), 0.0f);
}

TEST_F(EngineTest, MarksAreRemovedByKindAndLayer)
{
    const GkColor red{1, 0, 0, 1};
    engineSlots.addColoredPlot(1, 1, red, 7, 0);
    engineSlots.addColoredPlot(2, 1, red, 7, 3);
    engineSlots.fillAreaBorderPlot(3, 1, red, 3);
    engineSlots.fillAreaBorderPlot(4, 1, red, 2);
    engine.addMark(Engine::Mark{5, 1, red, 2, 1, 0}); // the play loop's own border, in view coordinates
    engine.addMark(Engine::Mark{6, 1, red, 4, 1, 1});
    ASSERT_EQ(engine.marks.size(), 6u);
    // Marks added through the slots carry map coordinates, unlike the view-coordinate border added
    // directly above. The revision rises once per added mark, whichever way it came in.
    EXPECT_EQ(engine.marks[0].mapCoordinates, 1);
    EXPECT_EQ(engine.markRevision.load(), 6u);

    // Removes only the border on layer 3. The coloured plot on the same layer stays, because the
    // kind has to match as well as the layer.
    engineSlots.clearAreaBorderPlots(3);
    ASSERT_EQ(engine.marks.size(), 5u);
    // Layer -1 stands for every layer, so the coloured plots on layers 0 and 3 both go.
    engineSlots.clearColoredPlots(-1);
    ASSERT_EQ(engine.marks.size(), 3u);
    // Layer 2 holds a border from the slot and one added directly; both are removed whatever
    // coordinates they use, which leaves the layer 4 mark at x 6.
    engineSlots.clearAreaBorderPlots(2);
    ASSERT_EQ(engine.marks.size(), 1u);
    EXPECT_EQ(engine.marks[0].x, 6);
    const std::uint64_t revision = engine.markRevision.load();
    engineSlots.clearColoredPlots(9); // nothing to remove still counts as a change
    EXPECT_EQ(engine.markRevision.load(), revision + 1);
}

TEST_F(EngineTest, LandmarksReplaceEachOtherButNotScriptSigns)
{
    core().makeMap(4, 4);
    GkPlot* plot = core().plot(2, 3);
    engineSlots.addLandmark(plot, L"Old Ford");
    engineSlots.addLandmark(plot, L"New Ford");
    engine.setSign(Engine::Sign{2, 3, 2, L"camp", true});
    // A null plot is ignored, while a null caption on a real plot still makes a sign with an empty
    // caption. With the replaced landmark and the script's sign that makes three.
    engineSlots.addLandmark(nullptr, L"nowhere");
    engineSlots.addLandmark(core().plot(0, 0), nullptr);
    ASSERT_EQ(engine.signs.size(), 3u);
    EXPECT_EQ(engine.signs[0].caption, L"New Ford");
    EXPECT_EQ(engine.signs[0].player, -1);
    EXPECT_FALSE(engine.signs[0].byScript);
    EXPECT_EQ(engine.signs[1].caption, L"camp");
    EXPECT_EQ(engine.signs[2].caption, L"");
    // Clearing takes the script's signs along with the landmarks.
    engineSlots.clearPlotSigns();
    EXPECT_TRUE(engine.signs.empty());
}

TEST_F(EngineTest, PlotEffectsLandInTheirPlotAndAreCapped)
{
    core().makeMap(40, 25);
    core().plotSize = 60.0f;
    float width = 0;
    float height = 0;
    engineSlots.getWorldExtent(&width, &height);
    EXPECT_EQ(width, 2400.0f);
    EXPECT_EQ(height, 1500.0f);

    // World coordinates have their origin in the middle of the map. Half the extent is added
    // before dividing by the plot size: (0 + 1200) / 60 is plot 20 exactly, and (0 + 750) / 60 =
    // 12.5 is plot 12 with a fraction of 0.5.
    engineSlots.queuePlotEffect(3, GkPoint3{0.0f, 0.0f, 99.0f}, 1.5f);
    // A negative effect and a coordinate that is not a number are both dropped, so only the first
    // request is queued.
    engineSlots.queuePlotEffect(-1, GkPoint3{}, 0.0f);
    engineSlots.queuePlotEffect(4, GkPoint3{std::nanf(""), 0.0f, 0.0f}, 0.0f);
    std::vector<Engine::PlotEffect> effects = engine.takePlotEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].effect, 3);
    EXPECT_EQ(effects[0].plotX, 20);
    EXPECT_EQ(effects[0].plotY, 12);
    EXPECT_FLOAT_EQ(effects[0].fractionX, 0.0f);
    EXPECT_FLOAT_EQ(effects[0].fractionY, 0.5f);
    EXPECT_EQ(effects[0].rotation, 1.5f);

    // One more than the queue holds. The last kept effect is 63, so a full queue refuses the
    // newcomer and does not push out its oldest entry. The point lies one unit inside the map's
    // corner, in plot 0.
    for (int i = 0; i < 65; ++i)
        engineSlots.queuePlotEffect(i, GkPoint3{-1199.0f, -749.0f, 0.0f}, 0.0f);
    effects = engine.takePlotEffects();
    ASSERT_EQ(effects.size(), 64u);
    EXPECT_EQ(effects.back().effect, 63);
    EXPECT_EQ(effects[0].plotX, 0);
    // Taking the effects empties the queue, which makes room for new ones.
    engineSlots.queuePlotEffect(7, GkPoint3{}, 0.0f);
    EXPECT_EQ(engine.takePlotEffects().size(), 1u);

    // Without a plot size the point cannot be divided into plots, so the effect is dropped.
    core().plotSize = 0.0f;
    engineSlots.queuePlotEffect(7, GkPoint3{}, 0.0f);
    EXPECT_TRUE(engine.takePlotEffects().empty());
}

TEST_F(EngineTest, GlobeViewMakesTheWholeInterfaceDirty)
{
    engineSlots.toggleGlobeView();
    EXPECT_TRUE(engineSlots.isGlobeViewUp());
    EXPECT_EQ(engine.viewRevision.load(), 1u);
    EXPECT_EQ(ui.dirtyBits.load(), vrn::iface::Interface::allDirtyBits);
    engineSlots.toggleGlobeView();
    EXPECT_FALSE(engineSlots.isGlobeViewUp());

    core().root = nullptr; // no root yet: the flag still flips
    engineSlots.toggleGlobeView();
    EXPECT_TRUE(engine.globeView.load());
}

TEST_F(EngineTest, ChoosingTheShownGlobeLayerAgainHidesIt)
{
    core().globeLayerTypes = {0, 1, 2};
    // The second argument is an index into the core's layer list, whose type decides the icons:
    // here index 2 turns on the resource icons and index 1 the unit icons.
    engine.selectGlobeLayer(true, 2);
    EXPECT_EQ(engine.globeLayer.load(), 2);
    EXPECT_TRUE(engine.resourceIcons.load());
    EXPECT_FALSE(engine.unitIcons.load());
    EXPECT_TRUE(ui.isDirty(2));
    EXPECT_TRUE(ui.isDirty(3));
    EXPECT_FALSE(ui.isDirty(4));

    // With false, the number picks an option of the current layer. Choosing another layer sets the
    // option back to 0.
    engine.selectGlobeLayer(false, 5);
    EXPECT_EQ(engine.globeOption.load(), 5);
    engine.selectGlobeLayer(true, 1);
    EXPECT_EQ(engine.globeOption.load(), 0);
    EXPECT_TRUE(engine.unitIcons.load());
    EXPECT_FALSE(engine.resourceIcons.load());
    engine.selectGlobeLayer(true, 1);
    EXPECT_EQ(engine.globeLayer.load(), -1);
    EXPECT_FALSE(engine.unitIcons.load());

    // No layer chosen, but the resource icons are on: the resource layer counts as shown.
    engine.resourceIcons = true;
    engine.selectGlobeLayer(true, 2);
    EXPECT_EQ(engine.globeLayer.load(), -1);
    EXPECT_FALSE(engine.resourceIcons.load());
    engine.selectGlobeLayer(true, 9); // past the list: no layer type, both icons off
    EXPECT_EQ(engine.globeLayer.load(), 9);
    // All six calls count as view changes, including the option choice and those that hid a layer.
    EXPECT_EQ(engine.viewRevision.load(), 6u);
}

TEST_F(EngineTest, AutoSavesReachTheHandlerAndEveryBumpRaisesTheSceneRevision)
{
    engineSlots.autoSave(true); // no handler: nothing
    std::vector<bool> saves;
    // The handler receives the slot's flag unchanged. The call made before it was set is not
    // delivered later.
    engine.autoSaveHandler = [&](bool initial) { saves.push_back(initial); };
    engineSlots.autoSave(true);
    engineSlots.autoSave(false);
    EXPECT_EQ(saves, (std::vector<bool>{true, false}));
    engineSlots.bumpSceneRevision();
    engineSlots.bumpSceneRevision(nullptr);
    EXPECT_EQ(engine.sceneRevision.load(), 3u);
}

} // namespace
