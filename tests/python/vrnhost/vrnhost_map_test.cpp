// The vrnhost functions of the map, the globe view, the camera, popups, the turn log and the screens, as
// the game's scripts call them during a game of the sample game.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "gamecore/sdk/GkScreens.h"
#include "iface/utility.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using namespace vrn::test;

// The path comes from the VRN_SAMPLE_GAME macro, which the build has to define for this to
// compile.
const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// The name of the exception the expression raises; empty when it raises none.
std::string raised(const std::string& expression)
{
    // The value of the expression is dropped; a table row can therefore check acceptance and
    // refusal with one comparison against a name. Just Python errors are turned into names: any
    // other C++ exception passes through and fails the case.
    try {
        evalOnGameThread(expression);
        return {};
    } catch (py::error_already_set& error) {
        return py::str(error.type().attr("__name__"));
    }
}

template <typename T> T eval(const std::string& expression)
{
    // The cast is part of the check: pybind11 throws when the Python value can't become a T, so a
    // function that answers with the wrong type fails its case instead of giving a default.
    return py::cast<T>(evalOnGameThread(expression));
}

// What the scripts' popup information holds, read through its own class.
struct PopupInfoFields : GkPopupInfo
{
    using GkPopupInfo::m_buttons;
    using GkPopupInfo::m_onClickedPythonCallback;
    using GkPopupInfo::m_onFocusPythonCallback;
    using GkPopupInfo::m_pythonModule;
    using GkPopupInfo::m_text;
};

// The cases share one running game and one utility() state. Each case puts the engine, interface
// or script fields it reads into a known state before its calls, and several put them back
// afterwards. A case that changes the active player or replaces a Python attribute has to restore
// it, or those after it run against a different game.
class VrnhostMap : public ::testing::Test
{
protected:
    // Runs once for the whole suite, and the order matters: the session loads the sample game, the
    // new game is set up in it, and play begins before a case runs. The import leaves the name
    // vrnhost where later expressions find it, so the cases call its functions without importing.
    static void SetUpTestSuite()
    {
        vrn::test::coreSession(sampleGame, std::nullopt);
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        execOnGameThread("import vrnhost\n");
    }

    // -1 means that there is no active player. The popup and turn log cases use the number to
    // fetch a player, so a case stops here rather than going on with -1. This also catches a case
    // that took the active player away and did not put it back.
    void SetUp() override { ASSERT_NE(globals().getGame().getActivePlayer(), -1); }
};

TEST_F(VrnhostMap, AllSeventeenFunctionsAreRegistered)
{
    const char* const names[] = {"engine_mark",     "engine_clear",      "engine_sign",    "engine_unsign",
                                 "engine_signs",    "engine_effect",     "globe_up",       "globe_layers",
                                 "globe_layer",     "globe_option_name", "camera_look_at", "popup_launch",
                                 "popup_info_add",  "turnlog_messages",  "turnlog_look",   "screen_closed",
                                 "spaceship_launch"};
    // The None default makes a missing function evaluate to False instead of raising
    // AttributeError, so the loop goes on and names each one that is absent.
    for (const char* name : names)
        EXPECT_TRUE(eval<bool>(std::string("callable(getattr(vrnhost, '") + name + "', None))")) << name;
}

// An empty error means that the call is accepted. Accepted calls really run: camera_look_at(1, 2),
// for example, can move the interface's look-at plot, which is why the cases that read that plot
// set it first.
TEST_F(VrnhostMap, ArgumentsConvertByKindAndOnlyByPosition)
{
    struct Case
    {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"vrnhost.engine_clear(1.0, False)", "TypeError"},              // an int never takes a float
        {"vrnhost.engine_clear(-7, None)", ""},                         // a bool takes None
        {"vrnhost.engine_unsign(0, 0, 0, 2)", ""},                      // and a number
        {"vrnhost.camera_look_at(1, 2)", ""},                           // a float takes an int
        {"vrnhost.popup_launch(1, 'h', (), True, False)", "TypeError"}, // a list is no tuple
        {"vrnhost.engine_clear(layer=-7, border=False)", "TypeError"},
        {"vrnhost.globe_option_name(1)", "TypeError"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.call), c.error) << c.call;
    // The refused popup_launch row must not leave a half-made popup behind.
    EXPECT_TRUE(utility().interface.popupQueue.empty());
}

// The script marks plot (3, 4) four times, once for each pair of layer 0 or 2 and border False or
// True, which become kinds 0 and 1. Clearing (-1, False) takes kind 0 from both layers and leaves
// (0, 1) and (2, 1). Clearing (2, True) takes just (2, 1) and leaves the other three.
TEST_F(VrnhostMap, ClearingRemovesOneKindOnOneLayerOrOnEveryLayer)
{
    using Marked = std::set<std::pair<int, int>>; // (layer, kind)
    struct Case
    {
        const char* clear;
        Marked left;
    };
    const Case cases[] = {
        {"vrnhost.engine_clear(-1, False)", {{0, 1}, {2, 1}}},
        {"vrnhost.engine_clear(2, True)", {{0, 0}, {0, 1}, {2, 0}}},
    };
    vrn::iface::Engine& engine = utility().engine;
    for (const Case& c : cases) {
        engine.marks.clear();
        // Two more marks probe the edges: x = -1 is accepted only where the map wraps east-west,
        // and y = grid height, one past the last row, is refused.
        execOnGameThread("for layer in (0, 2):\n"
                         "    for border in (False, True):\n"
                         "        vrnhost.engine_mark(3, 4, 0.25, 0.5, 0.75, 1, layer, border)\n"
                         "vrnhost.engine_mark(-1, 4, 1, 1, 1, 1, 0, False)\n"
                         "vrnhost.engine_mark(3, " +
                         std::to_string(globals().getMap().getGridHeight()) + ", 1, 1, 1, 1, 0, False)\n");
        // Across the seam of a map that wraps east-west the mark is kept at the plot's own x.
        const bool wraps = globals().getMap().isWrapX();
        // Four marks come from the loops, and a fifth from x = -1 when the map wraps. That fifth
        // one is also layer 0, kind 0, so it merges with an existing pair in the set below and the
        // expected sets hold for both sorts of map.
        ASSERT_EQ(engine.marks.size(), wraps ? 5u : 4u) << "marks where no plot is are refused";
        if (wraps) {
            EXPECT_EQ(engine.marks.back().x, globals().getMap().getGridWidth() - 1);
        }
        // Marks are appended, so the front one is the first the loop made. Its three colour parts
        // differ, so a swapped green would show, and 0.5 is exact in binary, so plain equality
        // works.
        const vrn::iface::Engine::Mark& first = engine.marks.front();
        EXPECT_EQ(std::make_pair(first.x, first.y), std::make_pair(3, 4));
        EXPECT_EQ(first.colour.g, 0.5f);
        EXPECT_EQ(first.mapCoordinates, 1);
        evalOnGameThread(c.clear);
        Marked left;
        for (const vrn::iface::Engine::Mark& mark : engine.marks)
            left.insert({mark.layer, mark.kind});
        EXPECT_EQ(left, c.left) << c.clear;
    }
    // The marks live in the shared engine and would otherwise still be there for later cases.
    engine.marks.clear();
}

// A sign is identified by its plot and player. Player 0 signs (2, 3) twice: the second text
// replaces the first and moves behind player 1's sign, which gives the order expected below. The
// sign at y = 100000 is dropped without an error, and the core's landmark on the same plot is
// missing from engine_signs().
TEST_F(VrnhostMap, ScriptSignsReplaceOnePlayersSignAndNeverTouchTheCoresSigns)
{
    vrn::iface::Engine& engine = utility().engine;
    engine.signs.clear();
    engine.addLandmark(globals().getMap().plot(2, 3), L"the core's");
    execOnGameThread("vrnhost.engine_sign(2, 3, 0, 'first')\n"
                     "vrnhost.engine_sign(2, 3, 1, 'other')\n"
                     "vrnhost.engine_sign(2, 3, 0, u'second \\u20ac')\n"
                     "vrnhost.engine_sign(2, 100000, 0, 'off the map')\n");
    EXPECT_TRUE(eval<bool>("vrnhost.engine_signs() == [(2, 3, 1, 'other'), (2, 3, 0, u'second \\u20ac')]"));

    // The revision is read after the signs are placed, so the difference of one belongs to the
    // single engine_unsign call, although (9, 9) holds no sign.
    const auto revision = engine.markRevision.load();
    evalOnGameThread("vrnhost.engine_unsign(9, 9, 0, False)");
    EXPECT_EQ(engine.markRevision.load(), revision + 1) << "raised also when nothing goes";
    evalOnGameThread("vrnhost.engine_unsign(2, 3, 1, False)");
    EXPECT_TRUE(eval<bool>("vrnhost.engine_signs() == [(2, 3, 0, u'second \\u20ac')]"));
    // Players 0 and 5 both have a sign on the plot by now. Passing -1 with True removes both in
    // one call, while the earlier call with player 1 and False left player 0's sign standing.
    execOnGameThread("vrnhost.engine_sign(2, 3, 5, 'more')\nvrnhost.engine_unsign(2, 3, -1, True)\n");
    EXPECT_TRUE(eval<bool>("vrnhost.engine_signs() == []"));
    // The landmark placed at the start is the one sign left, which shows that the sweep over all
    // players passed it by.
    ASSERT_EQ(engine.signs.size(), 1u);
    EXPECT_EQ(engine.signs[0].caption, L"the core's");
    engine.signs.clear();
}

TEST_F(VrnhostMap, EffectsWithANegativeNumberAreNotQueued)
{
    vrn::iface::Engine& engine = utility().engine;
    // Taking the effects empties the queue, so the count below covers just the two calls of this
    // case.
    engine.takePlotEffects();
    execOnGameThread(
        "vrnhost.engine_effect(-1, 0.0, 0.0, 0.0, 0.0)\nvrnhost.engine_effect(3, 0, 0, 0, 1.5)\n");
    const auto effects = engine.takePlotEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].effect, 3);
    EXPECT_EQ(effects[0].rotation, 1.5f);
}

// The core's own layer list is the reference: the Python list must match it entry by entry and in
// the same order. The second half sets the engine's fields directly and checks which layer and
// option globe_layer() answers with.
TEST_F(VrnhostMap, TheGlobeListsTheCoresLayersAndTheIconsStandInForAnUnchosenLayer)
{
    std::vector<GkGlobeLayerData> layers;
    globals().getGame().getGlobeLayers(layers);
    // These are ASSERTs because the table further down relies on there being two layers in this
    // order: index 0 answers for the unit icons and index 1 for the resource icons.
    ASSERT_EQ(layers.size(), 2u);
    ASSERT_EQ(layers[0].m_type, 1);
    ASSERT_EQ(layers[1].m_type, 2);
    const py::list listed = evalOnGameThread("vrnhost.globe_layers()");
    ASSERT_EQ(listed.size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Casting to a tuple of six types also fixes the length: an entry with a field more or
        // less throws here.
        const auto [type, name, help, style, options, required] =
            py::cast<std::tuple<int, std::string, std::string, std::string, int, bool>>(listed[i]);
        EXPECT_EQ(type, layers[i].m_type);
        // The cast to std::string would take bytes as well, so the Python type needs its own
        // check.
        EXPECT_TRUE(py::isinstance<py::str>(py::tuple(listed[i])[1])) << "the scripts compare names with str";
        EXPECT_EQ(std::string(name), layers[i].m_name);
        EXPECT_EQ(std::string(help), layers[i].m_buttonHelpTag);
        EXPECT_EQ(std::string(style), layers[i].m_buttonStyle);
        EXPECT_EQ(options, layers[i].m_numOptions);
        EXPECT_EQ(required, layers[i].m_globeViewRequired);
    }
    std::wstring optionName;
    GkGameTextMgr::GetInstance().getGlobeLayerName(1, 1, optionName);
    // Without this, two empty names would compare equal and the next check would prove nothing.
    EXPECT_FALSE(optionName.empty());
    EXPECT_EQ(eval<std::wstring>("vrnhost.globe_option_name(1, 1)"), optionName);

    struct Case
    {
        int layer;
        int option;
        bool resources;
        bool units;
        std::pair<int, int> answer;
    };
    // Layer -1 means that none is chosen, and then the icon flags decide: with both on, the answer
    // is (1, 0), not (0, 0). A chosen layer keeps its option too, so {0, 1} with resource icons on
    // stays (0, 1).
    const Case cases[] = {
        {-1, 0, false, true, {0, 0}},                                // only the unit icons: the units layer
        {-1, 0, true, false, {1, 0}},   {-1, 0, true, true, {1, 0}}, // both: the last such layer
        {-3, 2, false, false, {-3, 2}}, {0, 1, true, false, {0, 1}}, // a chosen layer stands
    };
    vrn::iface::Engine& engine = utility().engine;
    for (const Case& c : cases) {
        engine.globeLayer = c.layer;
        engine.globeOption = c.option;
        engine.resourceIcons = c.resources;
        engine.unitIcons = c.units;
        using Answer = std::pair<int, int>;
        EXPECT_EQ(eval<Answer>("vrnhost.globe_layer()"), c.answer) << c.layer << " " << c.units;
    }
    engine.globeView = true;
    EXPECT_TRUE(eval<bool>("vrnhost.globe_up()"));
    engine.globeView = false;
    engine.globeLayer = -1;
    engine.globeOption = 0;
    engine.resourceIcons = false;
    engine.unitIcons = false;
}

// Expected plots come from the map's own point-to-plot conversion, so the case does not depend on
// the plot size or on where the map's origin lies.
TEST_F(VrnhostMap, TheCameraLooksAtThePlotHoldingAPointOnTheMap)
{
    vrn::iface::Interface& ui = utility().interface;
    const GkMap& map = globals().getMap();
    ui.lookAtPlot = {};
    evalOnGameThread("vrnhost.camera_look_at(0.0, 0.0)");
    EXPECT_EQ(ui.lookAtPlot.x, map.pointXToPlotX(0.0f));
    EXPECT_EQ(ui.lookAtPlot.y, map.pointYToPlotY(0.0f));
    // The plot from the previous call must still be there, so the two calls have to stay in this
    // order.
    evalOnGameThread("vrnhost.camera_look_at(1.0e7, 0.0)");
    EXPECT_EQ(ui.lookAtPlot.x, map.pointXToPlotX(0.0f)) << "a point off the map moves nothing";
}

// The errors depend on where the list is malformed: a tuple with seven entries instead of eight
// gives IndexError, a list in place of an item tuple gives SystemError, and a tuple in place of
// the outer list gives TypeError. In each refused row the queue must stay empty. An empty list is
// valid and queues a popup without items.
TEST_F(VrnhostMap, AScriptPopupIsQueuedWholeOrNotAtAll)
{
    struct Case
    {
        const char* items;
        const char* error;
        std::size_t itemCount;
    };
    const Case cases[] = {
        {"[]", "", 0},
        {"[(1, u'Go', u'help', 'b.dds', 7, 2, None, 1), (2, 'r', '', '', 3, 4, 1, 2)]", "", 2},
        {"[(1, u'Go', u'help', 'b.dds', 7, 2, True)]", "IndexError", 0},
        {"[[1, u'Go', u'help', 'b.dds', 7, 2, True, 1]]", "SystemError", 0},
        {"[(1.5, u'Go', u'help', 'b.dds', 7, 2, True, 1)]", "RuntimeError", 0}, // the binding's cast error
        {"((1, u'Go', u'help', 'b.dds', 7, 2, True, 1),)", "TypeError", 0},
    };
    vrn::iface::Interface& ui = utility().interface;
    for (const Case& c : cases) {
        // Cleared for each row, so that the size checks below speak of this row's launch alone.
        ui.clearPopupQueue();
        EXPECT_EQ(raised(std::string("vrnhost.popup_launch(41, u'Head', ") + c.items + ", False, True)"),
                  c.error)
            << c.items;
        if (*c.error != '\0') {
            EXPECT_TRUE(ui.popupQueue.empty()) << c.items;
            continue;
        }
        ASSERT_EQ(ui.popupQueue.size(), 1u) << c.items;
        const vrn::iface::Interface::Popup& popup = *ui.popupQueue.front().scriptPopup;
        EXPECT_EQ(popup.id, 41);
        EXPECT_EQ(popup.player, globals().getGame().getActivePlayer());
        EXPECT_EQ(popup.text, L"Head");
        // The call ends in False, True, two different values, so mixing up these two flags would
        // fail here.
        EXPECT_TRUE(popup.launched);
        EXPECT_FALSE(popup.okButton);
        ASSERT_EQ(popup.items.size(), c.itemCount);
        if (c.itemCount == 0)
            continue;
        const vrn::iface::Interface::PopupItem& button = popup.items[0];
        EXPECT_EQ(button.kind, 1);
        EXPECT_EQ(button.text, L"Go");
        EXPECT_EQ(button.text2, L"help");
        EXPECT_EQ(button.art, "b.dds");
        EXPECT_EQ(button.itemId, 7);
        EXPECT_EQ(button.group, 2);
        // The seventh entry of the tuple is taken by truth value: None gives unchecked here, and
        // the 1 in the second item gives checked.
        EXPECT_FALSE(button.checked);
        EXPECT_EQ(button.category, 1);
        // No 35 is passed in from the script; the launch itself sets the widget type.
        EXPECT_EQ(button.widgetType, 35);
        EXPECT_TRUE(popup.items[1].checked);
        EXPECT_EQ(popup.items[1].category, 2);
    }
    ui.clearPopupQueue();
}

// The first argument, -1, names no player, and the popup is expected with the active one. The
// malformed button lists fail as in the script popup case, and then the player's popup count must
// not change.
TEST_F(VrnhostMap, AGameCorePopupReachesThePlayerOnlyWithAGoodButtonList)
{
    struct Case
    {
        const char* buttons;
        const char* error;
    };
    const Case cases[] = {
        {"[(u'Yes', 'yes.dds'), ('No', b'')]", ""},
        {"[(u'Yes', 'yes.dds'), (u'No',)]", "IndexError"},
        {"[u'Yes']", "SystemError"},
        {"((u'Yes', 'yes.dds'),)", "TypeError"},
    };
    GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(globals().getGame().getActivePlayer());
    for (const Case& c : cases) {
        // Counted for each row instead of assumed to be zero, because the running game may have
        // given the player popups of its own.
        const std::size_t before = player.getPopups().size();
        EXPECT_EQ(raised(std::string("vrnhost.popup_info_add(-1, 30, 1, 2, 3, 0, True, False, u'Text', ") +
                         "'focus', 'clicked', 'Module', " + c.buttons + ")"),
                  c.error)
            << c.buttons;
        if (*c.error != '\0') {
            EXPECT_EQ(player.getPopups().size(), before) << c.buttons;
            continue;
        }
        ASSERT_EQ(player.getPopups().size(), before + 1);
        const GkPopupInfo& info = *player.getPopups().back();
        EXPECT_EQ(info.getButtonPopupType(), 30);
        EXPECT_EQ(info.getData3(), 3);
        // The using declarations in PopupInfoFields make the members accessible, yet the pointers
        // still have the type of members of GkPopupInfo. They can therefore be applied to the
        // plain object without a cast.
        EXPECT_EQ(info.*&PopupInfoFields::m_text, L"Text");
        EXPECT_EQ(info.*&PopupInfoFields::m_onFocusPythonCallback, "focus");
        EXPECT_EQ(info.*&PopupInfoFields::m_onClickedPythonCallback, "clicked");
        EXPECT_EQ(info.*&PopupInfoFields::m_pythonModule, "Module");
        const auto& buttons = info.*&PopupInfoFields::m_buttons;
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].text, L"Yes");
        EXPECT_EQ(buttons[0].art, "yes.dds");
        // The second button passes its art as b'', so bytes are accepted as well as str and give
        // an empty name.
        EXPECT_EQ(buttons[1].art, "");
    }
    // A popped popup belongs to the caller, so it is deleted here. The loop empties the player's
    // whole queue, including popups that were there before the case.
    while (!player.getPopups().empty())
        delete player.popFrontPopup();
}

// Two messages are added that differ in their text: the empty one must be left out and the other
// must come last in the list.
TEST_F(VrnhostMap, TheTurnLogListsTheActivePlayersTextsOnly)
{
    GkGame& game = globals().getGame();
    const int active = game.getActivePlayer();
    GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(active);
    player.addMessage(
        GkTalkingHeadMessage(game.getGameTurn(), 5, L"", nullptr, 3, nullptr, -1, 4, 7, false, false));
    player.addMessage(GkTalkingHeadMessage(game.getGameTurn(), 5, L"Found \u00e9", nullptr, 3, nullptr, -1, 4,
                                           7, false, false));
    // Counting the player's own messages keeps the check right when the game has already logged
    // some during its start.
    std::size_t withText = 0;
    for (const GkTalkingHeadMessage& message : player.getGameMessages())
        withText += message.getDescription().empty() ? 0 : 1;
    EXPECT_EQ(eval<std::size_t>("len(vrnhost.turnlog_messages())"), withText);
    // The tuple holds the turn, the text and the 4, 7 and 3 given to the constructor above; the 5
    // and the -1 given there do not appear. The accented letter shows that the text arrives as
    // Unicode.
    EXPECT_TRUE(eval<bool>("vrnhost.turnlog_messages()[-1] == (" + std::to_string(game.getGameTurn()) +
                           ", u'Found \\xe9', 4, 7, 3)"));

    // With no active player the log is an empty list rather than an error, and spaceship_launch
    // returns None for both 0 and -1.
    game.setActivePlayer(-1, false);
    EXPECT_TRUE(eval<bool>("vrnhost.turnlog_messages() == []"));
    EXPECT_TRUE(eval<bool>("vrnhost.spaceship_launch(0) is None and vrnhost.spaceship_launch(-1) is None"));
    // SetUp refuses to run a case while the active player is -1, so the number has to be put back.
    game.setActivePlayer(active, false);
}

// The plot is first checked against the map, then converted by the map class's two viewport
// methods, and the result is checked again. From (5, 6), subtracting 1 and 2 gives (4, 4), while
// subtracting 10 from x gives -5 and moves nothing. When a method raises or returns something that
// is no number, the error is printed and the unconverted plot is used; a class without the methods
// gives the same plot silently.
TEST_F(VrnhostMap, TheTurnLogLooksOnlyAtPlotsOnTheMapAsTheModConvertsThem)
{
    // A case's map class stands in for the game's one while the case runs.
    struct Case
    {
        const char* mapClass;
        std::pair<int, int> plot;
        std::pair<int, int> lookAt;
        const char* printed;
    };
    // No row expects a real look-at plot of (-9, -9), so finding it afterwards means that the call
    // did not move the camera.
    const std::pair<int, int> unchanged{-9, -9};
    const Case cases[] = {
        {nullptr, {5, 6}, {5, 6}, nullptr},
        {nullptr, {-1, 2}, unchanged, nullptr},
        {nullptr, {0, globals().getMap().getGridHeight()}, unchanged, nullptr},
        {"class Map:\n"
         "    def getViewportXFromMapX(self, x): return x - 1\n"
         "    def getViewportYFromMapY(self, y): return y - 2\n",
         {5, 6},
         {4, 4},
         nullptr},
        {"class Map:\n"
         "    def getViewportXFromMapX(self, x): return x - 10\n"
         "    def getViewportYFromMapY(self, y): return y\n",
         {5, 6},
         unchanged,
         nullptr},
        {"class Map:\n"
         "    def getViewportXFromMapX(self, x): return 1 / 0\n"
         "    def getViewportYFromMapY(self, y): return y\n",
         {5, 6},
         {5, 6},
         "ZeroDivisionError"},
        {"class Map:\n"
         "    def getViewportXFromMapX(self, x): return 'x'\n"
         "    def getViewportYFromMapY(self, y): return y\n",
         {5, 6},
         {5, 6},
         "TypeError"},
        {"class Map:\n    pass\n", {5, 6}, {5, 6}, nullptr},
    };
    // The real class is kept under a Python name so that it can be put back after each row.
    execOnGameThread("import GkPythonExtensions\n_gameMap = GkPythonExtensions.GyMap\n");
    vrn::iface::Interface& ui = utility().interface;
    for (const Case& c : cases) {
        const std::string name = c.mapClass != nullptr ? c.mapClass : "the game's map";
        if (c.mapClass != nullptr)
            execOnGameThread(std::string(c.mapClass) + "GkPythonExtensions.GyMap = Map\n");
        ui.lookAtPlot = {unchanged.first, unchanged.second};
        // Capturing starts just before the call and ends right after it, so that what is read back
        // is the output of this one look.
        testing::internal::CaptureStderr();
        const std::string error = raised("vrnhost.turnlog_look(" + std::to_string(c.plot.first) + ", " +
                                         std::to_string(c.plot.second) + ")");
        const std::string printed = testing::internal::GetCapturedStderr();
        // Put back before the checks and for each row, so that a row without a class of its own
        // meets the real map again.
        execOnGameThread("GkPythonExtensions.GyMap = _gameMap\n");
        EXPECT_EQ(error, "") << name;
        EXPECT_EQ(std::make_pair(ui.lookAtPlot.x, ui.lookAtPlot.y), c.lookAt) << name;
        // Silence is checked as strictly as the error text: a row without an expected error must
        // print nothing at all.
        if (c.printed != nullptr)
            EXPECT_NE(printed.find(c.printed), std::string::npos) << name << printed;
        else
            EXPECT_EQ(printed, "") << name;
    }
}

TEST_F(VrnhostMap, AClosedScreenReachesTheScriptsAndTheirErrorsAreOnlyPrinted)
{
    // The scripts keep the open screens in the set named shown. Adding 77 by hand stands for
    // opening it, and its absence afterwards shows that the scripts' close handler ran.
    execOnGameThread("import GkScreensInterface\nGkScreensInterface.shown.add(77)\n");
    EXPECT_EQ(raised("vrnhost.screen_closed(77)"), "");
    EXPECT_FALSE(eval<bool>("77 in GkScreensInterface.shown"));

    // The handler is replaced on the module, so this also relies on screen_closed looking up
    // onClose at the time of the call.
    execOnGameThread("_onClose = GkScreensInterface.onClose\n"
                     "def _failing(screen): raise KeyError('closing %d' % screen)\n"
                     "GkScreensInterface.onClose = _failing\n");
    testing::internal::CaptureStderr();
    const std::string error = raised("vrnhost.screen_closed(78)");
    const std::string printed = testing::internal::GetCapturedStderr();
    // Restored before the checks, so that later calls reach the real handler whatever their
    // outcome.
    execOnGameThread("GkScreensInterface.onClose = _onClose\n");
    EXPECT_EQ(error, "");
    // The text contains the number, which shows both that the error was printed and that the
    // handler was given screen 78.
    EXPECT_NE(printed.find("closing 78"), std::string::npos) << printed;
}

} // namespace
