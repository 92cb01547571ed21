// The ui_ functions of vrnhost and the interface's questions to the screens scripts, on the project's game
// core and the sample game. Every script runs where the game's scripts run during play: inside a
// game-core job.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "python/engine_classes.hpp"
#include "python/interface_texts.hpp"

#include <SDL2/SDL_keyboard.h>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace py = pybind11;

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

py::object eval(const std::string& expression)
{
    return vrn::test::evalOnGameThread(expression);
}

// The cast throws when the answer cannot become T. For bool it takes the truth value, so None
// would pass as false; repr below is for checks where the exact Python type matters.
template <typename T> T evalAs(const std::string& expression)
{
    return py::cast<T>(eval(expression));
}

std::string repr(const std::string& expression)
{
    return evalAs<std::string>("repr(" + expression + ")");
}

// Looks an action up by its type, since its index depends on the game data; -1 when no action has
// that type.
int actionOfType(const std::string& type)
{
    for (int a = 0; a < globals().getNumActionInfos(); ++a)
        if (globals().getActionInfo(a).getType() == type)
            return a;
    return -1;
}

// Records what the interface asks the sound service to play.
class SoundRecorder : public vrn::audio::SoundRequests
{
public:
    void request(bool, std::int32_t, std::optional<Position>) override {}
    // Only sounds asked for by script name are recorded; request above drops its calls.
    void play(const std::string& script, std::optional<Position>) override { played.push_back(script); }
    std::vector<std::string> played;
};

class VrnhostInterface : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    // The session is made once for the suite, so the interface's state outlives a test. The dirty
    // bits are cleared after the selections, because changing a selection can mark bits. The
    // pointer, the modifier keys and the measurers are not reset here, so tests that change them
    // put them back themselves. The import gives the scripts the names sys, types and h.
    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        ui().clearSelectionList();
        ui().clearSelectedCities();
        ui().dirtyBits.store(0);
        vrn::test::execOnGameThread("import sys, types, vrnhost as h\n");
    }

    // Settles the active player's settler into a city, through the engine's selection as the player does.
    static GkCity* foundCity()
    {
        // Null here or from the last line means that no city could be founded; callers assert on
        // the result.
        GkUnit* settler = unitOfType(0, "UNIT_SETTLER");
        if (settler == nullptr)
            return nullptr;
        ui().selectUnit(settler, true, false, false);
        globals().getGame().handleAction(actionOfType("ACTION_FOUND"));
        // The order waits in the message queue, so the capital is looked up only after the queue
        // has run.
        vrn::test::coreUtility().runQueuedMessages();
        ui().clearSelectionList();
        // The player's first city is the capital, which is why this finds the new one.
        return player(0).getCapitalCity();
    }
};

// The names are read where they are used: every ui_ function that the engine's screens modules call (read
// from their compiled code, methods and nested functions included) is registered, so a call that nothing
// answers shows here rather than in a game.
TEST_F(VrnhostInterface, EveryFunctionTheScreensCallIsRegisteredAndTakesOnlyItsParameterKinds)
{
    py::list sources;
    for (const vrn::python::EmbeddedModule& module : vrn::python::engineModules()) {
        if (std::string_view(module.name).starts_with("vrnscreens"))
            sources.append(py::str(module.source));
    }
    // If the prefix stopped matching, there would be nothing to read and the check for missing
    // names would pass for no reason.
    ASSERT_GT(sources.size(), 1u);
    // Set as a global of the main module, where the script below finds the list by name.
    py::module_::import("__main__").attr("_screens_sources") = sources;
    // co_names holds the global and attribute names a code object uses, but not those of functions
    // nested in it; these sit in co_consts as code objects of their own. The recursion follows
    // them, so h.ui_is_dirty inside a method of a class is found too. The sources are compiled and
    // never run.
    vrn::test::execOnGameThread("def _ui_names(code):\n"
                                "    names = {n for n in code.co_names if n.startswith('ui_')}\n"
                                "    for constant in code.co_consts:\n"
                                "        if isinstance(constant, types.CodeType):\n"
                                "            names |= _ui_names(constant)\n"
                                "    return names\n"
                                "_called = set().union(*(_ui_names(compile(s, 'vrnscreens', 'exec')) "
                                "for s in _screens_sources))\n");
    // Three names known to be called show that the walk reached real code; with an empty set the
    // next check could not fail.
    for (const char* name : {"ui_is_dirty", "ui_text_width", "ui_plot_list_column"})
        EXPECT_TRUE(evalAs<bool>(std::string("'") + name + "' in _called")) << name << " was not read";
    // Joining the missing names makes a failure list them; the empty string means each one is
    // registered.
    EXPECT_EQ(
        evalAs<std::string>("' '.join(sorted(n for n in _called if not callable(getattr(h, n, None))))"), "");

    // An int never takes a float, arguments are positional, and only ui_text_width names its own.
    const char* const refused[] = {"h.ui_is_dirty(1.0)",     "h.ui_is_dirty(n=1)",
                                   "h.ui_set_dirty(1, 'x')", "h.ui_set_dirty(2**40, True)",
                                   "h.ui_order()",           "h.ui_text_width(text=1, width=2)"};
    for (const char* call : refused) {
        // A try statement is no expression, so it runs as a script that leaves its result in kind.
        // A call that is accepted leaves None, and an error of another type escapes the script.
        vrn::test::execOnGameThread(std::string("try:\n    ") + call +
                                    "\n    kind = None\nexcept TypeError:\n    kind = 'TypeError'\n");
        EXPECT_EQ(evalAs<std::string>("str(kind)"), "TypeError") << call;
    }
    // A bool takes None and a number's truth value.
    eval("h.ui_set_dirty(3, 1)");
    EXPECT_TRUE(evalAs<bool>("h.ui_is_dirty(3)"));
    eval("h.ui_set_dirty(3, None)");
    EXPECT_FALSE(evalAs<bool>("h.ui_is_dirty(3)"));
    // Arguments may come by name in any order here. Two plain letters count 7 each while no
    // measurer is installed.
    EXPECT_EQ(evalAs<int>("h.ui_text_width(font=2, text='ab')"), 14);
}

TEST_F(VrnhostInterface, DirtyBitsModesPointerAndKeysReadAndWriteTheInterface)
{
    // Flags run from 0 to 34, so 35 and -1 are outside and read as false.
    EXPECT_FALSE(evalAs<bool>("h.ui_is_dirty(35)"));
    EXPECT_FALSE(evalAs<bool>("h.ui_is_dirty(-1)"));
    eval("h.ui_set_dirty(40, True)");
    eval("h.ui_set_dirty(-1, True)");
    // Bit 40 would fit into the 64-bit word, so a write without a range check would show here.
    EXPECT_EQ(ui().dirtyBits.load(), 0u);
    eval("h.ui_make_dirty()");
    EXPECT_TRUE(evalAs<bool>("all(h.ui_is_dirty(n) for n in range(35))"));
    eval("h.ui_set_dirty(34, False)");
    // Clearing flag 34, the highest, leaves flags 0 to 33, which is the full mask shifted down by
    // one.
    EXPECT_EQ(ui().dirtyBits.load(), vrn::iface::Interface::allDirtyBits >> 1);

    ui().dirtyBits.store(0);
    eval("h.ui_set_show_interface(3)");
    EXPECT_EQ(evalAs<int>("h.ui_show_interface()"), 3);
    EXPECT_EQ(ui().dirtyBits.load(), 0u); // stored as it is
    eval("h.ui_set_interface_mode(4)");
    EXPECT_EQ(evalAs<int>("h.ui_interface_mode()"), 4);
    eval("h.ui_set_interface_mode(0)");
    // World builder changes the show state as well: it goes from 3 to 2 while the mode is on and
    // is 3 again afterwards.
    eval("h.ui_set_world_builder(True)");
    EXPECT_TRUE(evalAs<bool>("h.ui_world_builder()"));
    EXPECT_EQ(evalAs<int>("h.ui_show_interface()"), 2);
    eval("h.ui_set_world_builder(False)");
    EXPECT_FALSE(evalAs<bool>("h.ui_world_builder()"));
    EXPECT_EQ(evalAs<int>("h.ui_show_interface()"), 3);
    eval("h.ui_set_show_interface(0)");

    EXPECT_EQ(repr("h.ui_mouse_plot()"), "(-1, -1)");
    EXPECT_EQ(repr("h.ui_mouse_buttons()"), "(False, False)");
    EXPECT_FALSE(evalAs<bool>("h.ui_mouse_over_map()"));
    // The state is written straight into the interface, in place of a window that would follow the
    // mouse.
    ui().setMousePlot(4, 3);
    ui().rightButtonDown.store(true);
    ui().mouseOverMap.store(true);
    EXPECT_EQ(repr("h.ui_mouse_plot()"), "(4, 3)");
    EXPECT_EQ(repr("h.ui_mouse_buttons()"), "(False, True)");
    EXPECT_TRUE(evalAs<bool>("h.ui_mouse_over_map()"));
    // SetUp does not reset the pointer state, so it is put back for the tests that follow.
    ui().setMousePlot(-1, -1);
    ui().rightButtonDown.store(false);
    ui().mouseOverMap.store(false);

    // Keys 0, 1 and 2 are either Shift, Ctrl or Alt key; any other number is never held.
    struct
    {
        SDL_Keymod held;
        const char* answers; // ui_key(0) to ui_key(3)
    } const keys[] = {
        {KMOD_NONE, "[False, False, False, False]"},
        {KMOD_RSHIFT, "[True, False, False, False]"},
        {KMOD_LCTRL, "[False, True, False, False]"},
        {static_cast<SDL_Keymod>(KMOD_RALT | KMOD_LSHIFT), "[True, False, True, False]"},
        {static_cast<SDL_Keymod>(0xFFFF), "[True, True, True, False]"},
    };
    for (const auto& key : keys) {
        // Sets SDL's own record of the modifiers, so no keyboard is needed. The left or the right
        // key is enough, and with every modifier bit set key 3 still answers False.
        SDL_SetModState(key.held);
        EXPECT_EQ(repr("[h.ui_key(k) for k in range(4)]"), key.answers) << key.held;
    }
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(evalAs<bool>("h.ui_key(-1)"));

    EXPECT_EQ(evalAs<int>("h.ui_plot_list_column()"), 0);
}

TEST_F(VrnhostInterface, TextsAreEstimatedUntilMeasurersAreInstalled)
{
    // Holds only if no earlier test left a measurer behind.
    EXPECT_FALSE(evalAs<bool>("h.ui_text_measured()"));
    // A plain letter counts 7 and a non-ASCII one 16, so the two bytes give 7 + 16 = 23. In a>b<c
    // the stray bracket counts nothing and the < opens a tag that swallows c, leaving 14. The
    // heights fit 16 a line with 21 / width + 1 lines for three characters and a width of at least
    // 1: width 0 or -5 gives 22 lines, 352; width 10 gives 3 lines, 48; width 100 gives one line,
    // 16.
    struct
    {
        const char* call;
        int answer;
    } const estimates[] = {
        {"h.ui_text_width(u'<color=255,0,0,255>Ab</color>')", 14}, // tags count nothing
        {"h.ui_text_width(u'\\xe9', 3)", 16},
        {"h.ui_text_width(b'A\\xe9')", 23}, // bytes widened one by one
        {"h.ui_text_width(None)", 0},
        {"h.ui_text_width(u'a>b<c')", 14}, // a stray '>' only closes
        {"h.ui_text_height(u'abc', 0, 0)", 352},
        {"h.ui_text_height(u'abc', 10, 0)", 48},
        {"h.ui_text_height(u'abc', -5, 0)", 352},
        {"h.ui_text_height(u'<b>', 100, 0)", 16}, // tags counted
    };
    for (const auto& estimate : estimates)
        EXPECT_EQ(evalAs<int>(estimate.call), estimate.answer) << estimate.call;

    std::vector<std::pair<std::string, int>> widths;
    // The measurer holds a reference to the local vector, so it has to be removed before this test
    // returns.
    vrn::python::setTextWidthMeasurer([&](const std::string& markup, int font) {
        widths.emplace_back(markup, font);
        return 99;
    });
    // Packs the three arguments into one number, so a swapped or lost one shows: Ab is 2 bytes,
    // and 2 * 1000 + 7 * 10 + 1 = 2071.
    vrn::python::setTextHeightMeasurer([](const std::string& markup, int width, int font) {
        return static_cast<int>(markup.size()) * 1000 + width * 10 + font;
    });
    EXPECT_TRUE(evalAs<bool>("h.ui_text_measured()"));
    EXPECT_EQ(evalAs<int>("h.ui_text_width(u'Ab\\xe9', 2)"), 99);
    EXPECT_EQ(evalAs<int>("h.ui_text_width(u'x')"), 99);
    EXPECT_EQ(evalAs<int>("h.ui_text_height(u'Ab', 7, 1)"), 2071);
    vrn::python::setTextWidthMeasurer({});
    vrn::python::setTextHeightMeasurer({});
    EXPECT_FALSE(evalAs<bool>("h.ui_text_measured()"));
    // One record for each of the two width questions; the height question did not go through the
    // width measurer.
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0], (std::pair<std::string, int>{"Ab\xc3\xa9", 2})); // UTF-8 markup
    // A font left out of the call reaches the measurer as -1.
    EXPECT_EQ(widths[1].second, -1);
}

TEST_F(VrnhostInterface, MeasurersReplacedOnAnotherThreadAreNeverHalfSeen)
{
    // The map window installs and removes its measurers on the main thread while a game-core job measures.
    std::atomic<bool> stop{false};
    // Installs and removes the measurer in turn, as fast as it can, until told to stop.
    std::thread installer([&] {
        for (int i = 0; !stop.load(); ++i) {
            if (i % 2 == 0)
                vrn::python::setTextWidthMeasurer([](const std::string&, int) { return 5; });
            else
                vrn::python::setTextWidthMeasurer({});
        }
    });
    // All the calls run within one job while the other thread keeps switching, and the set keeps
    // only the distinct answers: 5 from the measurer, 21 from the estimate of three letters at 7
    // each.
    const std::string answers = repr("sorted(set(h.ui_text_width(u'abc') for _ in range(20000)))");
    // Must come before the join, which would otherwise wait forever for the loop to end.
    stop.store(true);
    installer.join();
    // The loop may have stopped just after installing, so the measurer is removed once more.
    vrn::python::setTextWidthMeasurer({});
    // How the threads interleave decides which answers turn up, so one value alone is accepted
    // too; any third value is not.
    EXPECT_TRUE(answers == "[5, 21]" || answers == "[5]" || answers == "[21]") << answers;
}

TEST_F(VrnhostInterface, UnitsAreSelectedByOwnerAndIdAndNamesOfNothingDoNothing)
{
    // The rows run in order: the questions first, then selections that name no unit, then the
    // length again to show that none of them selected anything.
    const char* const empty[][2] = {
        {"h.ui_head_unit()", "(-1, -1)"},
        {"h.ui_selection_unit(0)", "(-1, -1)"},
        {"h.ui_selection_plot()", "(-1, -1)"},
        {"h.ui_selection_length()", "0"},
        {"h.ui_can_create_group()", "False"},
        {"h.ui_can_delete_group()", "False"},
        {"h.ui_actions_to_show()", "[]"},
        {"h.ui_select_unit(-1, 5, True, False)", "None"},
        {"h.ui_select_unit(2**31 - 1, 0, True, False)", "None"},
        {"h.ui_select_unit(0, 999999, True, False)", "None"},
        {"h.ui_select_group(19, 0, False, False, False)", "None"},
        {"h.ui_insert_selection(-7, 0, True, False, False)", "None"},
        {"h.ui_selection_length()", "0"},
    };
    for (const auto& [call, answer] : empty)
        EXPECT_EQ(repr(call), answer) << call;
    // Neither the questions nor the selections that found nothing may mark a part of the screen
    // for redrawing.
    EXPECT_EQ(ui().dirtyBits.load(), 0u);

    GkUnit* settler = unitOfType(0, "UNIT_SETTLER");
    GkUnit* warrior = unitOfType(0, "UNIT_WARRIOR");
    ASSERT_NE(settler, nullptr);
    ASSERT_NE(warrior, nullptr);
    const std::string settlerId = std::to_string(settler->getID());
    const std::string warriorId = std::to_string(warrior->getID());
    eval("h.ui_select_unit(0, " + settlerId + ", True, False)");
    EXPECT_EQ(repr("h.ui_head_unit()"), "(0, " + settlerId + ")");
    EXPECT_EQ(repr("h.ui_selection_unit(0)"), "(0, " + settlerId + ")");
    EXPECT_EQ(repr("h.ui_selection_plot()"),
              "(" + std::to_string(settler->getX()) + ", " + std::to_string(settler->getY()) + ")");
    // The interface marks what a new selection changes; the functions add nothing.
    std::uint64_t selectionBits = 0;
    // The flags that one new selection marks, built into the mask that the whole word must equal,
    // so an extra flag fails as well as a missing one.
    for (int bit : {0, 6, 7, 8, 9, 16, 23, 24})
        selectionBits |= std::uint64_t{1} << bit;
    EXPECT_EQ(ui().dirtyBits.load(), selectionBits);

    // The indexes are turned into type names, so the comparison does not depend on where an action
    // stands in the data.
    std::vector<std::string> shown;
    for (py::handle action : eval("h.ui_actions_to_show()"))
        shown.push_back(globals().getActionInfo(py::cast<int>(action)).getType());
    // The settler's buttons by the sample's order priorities (9 for GO_TO down to 1 for FORTIFY); SKIP,
    // WAIT and HOLD share priority 3 and keep their order in the data. A worker's builds are not a settler's
    // orders; END_TURN, hidden and a control, is never among them.
    EXPECT_EQ(shown, (std::vector<std::string>{"ACTION_GO_TO", "ACTION_DISBAND", "ACTION_EXPLORE",
                                               "ACTION_HEAL", "ACTION_FOUND", "ACTION_SKIP", "ACTION_WAIT",
                                               "ACTION_HOLD", "ACTION_SLEEP", "ACTION_FORTIFY"}));
    const int found = actionOfType("ACTION_FOUND");
    EXPECT_TRUE(evalAs<bool>("h.ui_can_handle_action(" + std::to_string(found) + ", True)"));
    // An index below or beyond the actions is answered with False and never used to look one up.
    EXPECT_FALSE(evalAs<bool>("h.ui_can_handle_action(-1, False)"));
    EXPECT_FALSE(evalAs<bool>("h.ui_can_handle_action(10000, False)"));

    // With the third argument False the selection is kept, so the warrior joins the settler as the
    // second unit.
    eval("h.ui_insert_selection(0, " + warriorId + ", False, False, False)");
    EXPECT_EQ(evalAs<int>("h.ui_selection_length()"), 2);
    EXPECT_EQ(repr("h.ui_selection_unit(1)"), "(0, " + warriorId + ")");
    // Two selected units can form a group, but they do not yet mirror one. With the warrior
    // toggled off a single unit remains, and there is nothing to group.
    EXPECT_TRUE(evalAs<bool>("h.ui_can_create_group()"));
    EXPECT_FALSE(evalAs<bool>("h.ui_mirrors_selection_group()"));
    eval("h.ui_insert_selection(0, " + warriorId + ", False, True, False)"); // toggled off
    EXPECT_EQ(evalAs<int>("h.ui_selection_length()"), 1);
    EXPECT_FALSE(evalAs<bool>("h.ui_can_create_group()"));
    // Selecting the warrior's group replaces the settler, and the selection then matches a group
    // of the game.
    eval("h.ui_select_group(0, " + warriorId + ", False, False, False)");
    EXPECT_EQ(repr("h.ui_head_unit()"), "(0, " + warriorId + ")");
    EXPECT_TRUE(evalAs<bool>("h.ui_mirrors_selection_group()"));
    eval("h.ui_clear_selection()");
    EXPECT_EQ(repr("h.ui_head_unit()"), "(-1, -1)");
}

TEST_F(VrnhostInterface, CitiesAreSelectedAndTheirOrdersReadAndAUnitShowsNoActionsBesideThem)
{
    EXPECT_EQ(repr("h.ui_head_city()"), "(-1, -1)");
    // What an order that does not exist looks like: three times -1 and False, with no exception.
    EXPECT_EQ(repr("h.ui_order(0)"), "(-1, -1, -1, False)");
    EXPECT_EQ(evalAs<int>("h.ui_orders()"), 0);
    GkCity* city = foundCity();
    ASSERT_NE(city, nullptr);
    const std::string id = std::to_string(city->getID());
    EXPECT_EQ(repr("h.ui_select_city(-1, " + id + ", False)"), "None");
    EXPECT_EQ(repr("h.ui_select_city(1, " + id + ", False)"), "None"); // not that player's city
    // The two calls above answer None whether they work or not, so this is where their having no
    // effect shows.
    EXPECT_FALSE(evalAs<bool>("h.ui_city_selection()"));
    EXPECT_FALSE(evalAs<bool>("h.ui_city_selected(-1, " + id + ")"));

    eval("h.ui_select_city(0, " + id + ", False)");
    EXPECT_TRUE(evalAs<bool>("h.ui_city_selection()"));
    EXPECT_TRUE(evalAs<bool>("h.ui_city_screen_up()"));
    EXPECT_TRUE(evalAs<bool>("h.ui_city_selected(0, " + id + ")"));
    EXPECT_EQ(repr("h.ui_head_city()"), "(0, " + id + ")");
    // The expected values are read from the city itself. A new city may have an empty queue; then
    // the loop does nothing and the two range checks after it still count.
    const int orders = city->getNumOrdersQueued();
    EXPECT_EQ(evalAs<int>("h.ui_orders()"), orders);
    for (int i = 0; i < orders; ++i) {
        const OrderData order = city->getOrderData(i);
        EXPECT_EQ(repr("h.ui_order(" + std::to_string(i) + ")"),
                  "(" + std::to_string(order.type) + ", " + std::to_string(order.data1) + ", " +
                      std::to_string(order.data2) + ", " + (order.save ? "True" : "False") + ")");
    }
    // One before the first order and one past the last are both outside the queue.
    EXPECT_EQ(repr("h.ui_order(-1)"), "(-1, -1, -1, False)");
    EXPECT_EQ(repr("h.ui_order(" + std::to_string(orders) + ")"), "(-1, -1, -1, False)");

    // With a unit selected as well, the action buttons stay hidden while the city is.
    GkUnit* warrior = unitOfType(0, "UNIT_WARRIOR");
    ASSERT_NE(warrior, nullptr);
    eval("h.ui_select_unit(0, " + std::to_string(warrior->getID()) + ", True, False)");
    EXPECT_EQ(repr("h.ui_actions_to_show()"), "[]");
    EXPECT_FALSE(evalAs<bool>("h.ui_should_show_research()")); // the city screen is up

    eval("h.ui_add_city(0, " + id + ", True)"); // toggled off
    EXPECT_FALSE(evalAs<bool>("h.ui_city_selection()"));
    // The warrior was still selected under the city, so its buttons return as soon as the city is
    // gone.
    EXPECT_NE(repr("h.ui_actions_to_show()"), "[]");
    // With the last argument False the call adds the city and does not toggle it.
    eval("h.ui_add_city(0, " + id + ", False)");
    EXPECT_TRUE(evalAs<bool>("h.ui_city_selected(0, " + id + ")"));
    eval("h.ui_clear_cities()");
    EXPECT_FALSE(evalAs<bool>("h.ui_city_screen_up()"));

    // Cleared first, so a plot left from earlier cannot pass for the answer. The call takes only
    // the city's id, with no owner.
    ui().lookAtPlot = {};
    eval("h.ui_look_at_city(" + id + ")");
    EXPECT_EQ(ui().lookAtPlot.x, city->getX());
    EXPECT_EQ(ui().lookAtPlot.y, city->getY());
}

TEST_F(VrnhostInterface, TurnAndDisplayStateComeFromTheGameAndTheEndTurnPrompt)
{
    GkGame& game = globals().getGame();
    // The answers below depend on whose turn it is, so both conditions are settled before anything
    // else is asked.
    ASSERT_EQ(game.getActivePlayer(), 0);
    ASSERT_TRUE(player(0).isTurnActive());
    EXPECT_EQ(evalAs<bool>("h.ui_display_flag()"), game.shouldDisplayFlag());
    EXPECT_EQ(evalAs<bool>("h.ui_display_unit_model()"), game.shouldDisplayUnitModel());
    EXPECT_TRUE(evalAs<bool>("h.ui_turn_active()"));
    // A current research of -1 means none is chosen, and that is when the choice is offered.
    EXPECT_EQ(evalAs<bool>("h.ui_should_show_research()"), player(0).getCurrentResearch() == -1);
    ui().setEndTurnPrompt(true);
    EXPECT_TRUE(evalAs<bool>("h.ui_end_turn_message()"));
    // The state is 0 while the prompt is up and 1 without it.
    EXPECT_EQ(evalAs<int>("h.ui_end_turn_state()"), 0);
    ui().setEndTurnPrompt(false);
    EXPECT_FALSE(evalAs<bool>("h.ui_end_turn_message()"));
    EXPECT_EQ(evalAs<int>("h.ui_end_turn_state()"), 1);

    vrn::python::setLastWidgetHelp(L"Ends the turn \u00e9");
    EXPECT_TRUE(evalAs<bool>("h.ui_help_string() == u'Ends the turn \\xe9'"));
    // The help text is kept outside the game, so a new game would not clear it.
    vrn::python::setLastWidgetHelp({});
    EXPECT_EQ(repr("h.ui_help_string()"), "''");
}

TEST_F(VrnhostInterface, MessagesReachTheActivePlayerWithTheGamesTimeAndCombatMessagesNeedAPlayer)
{
    SoundRecorder recorder;
    // A scope guard: the pointer holds the address of the interface's sound slot, and its deleter
    // puts the session's own sound object back. This also happens when an ASSERT leaves the test
    // early. Being declared after the recorder, it runs before the recorder is destroyed, so the
    // slot never points to a dead object.
    const std::unique_ptr<vrn::audio::SoundRequests*, void (*)(vrn::audio::SoundRequests**)> restore(
        &ui().sounds, [](vrn::audio::SoundRequests** slot) { *slot = &vrn::test::coreUtility().sounds; });
    ui().sounds = &recorder;
    ui().clearEventMessages();
    const auto logSize = [](int p) { return player(p).getGameMessages().size(); };
    // The logs may already hold messages from the start of the game, so the checks count from
    // here.
    const std::size_t before0 = logSize(0), before1 = logSize(1);
    const int eventTime = globals().getEVENT_MESSAGE_TIME();

    // Player -1 stands for the active player and length -1 for the game's own message time; None
    // as the sound leaves it empty.
    eval("h.ui_add_message(-1, False, -1, u'Hello', None, 0, None, -1, -1, -1, False, False)");
    ASSERT_EQ(logSize(0), before0 + 1);
    const GkTalkingHeadMessage& hello = player(0).getGameMessages().back();
    EXPECT_EQ(hello.getDescription(), L"Hello");
    EXPECT_EQ(hello.getLength(), eventTime);
    EXPECT_EQ(hello.getSound(), "");
    EXPECT_TRUE(recorder.played.empty());
    const auto live = ui().liveEventMessages();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].markup, "Hello");

    // Another player's message goes to its log only; a sound plays for the active player only.
    eval("h.ui_add_message(1, True, 4, 7, 'AS2D_WELCOME', 2, 'icon.dds', 3, 1, 2, True, True)");
    ASSERT_EQ(logSize(1), before1 + 1);
    // The text was passed as the number 7 and is logged as its digits, and the explicit length 4
    // is kept.
    EXPECT_EQ(player(1).getGameMessages().back().getDescription(), L"7");
    EXPECT_EQ(player(1).getGameMessages().back().getLength(), 4);
    EXPECT_TRUE(recorder.played.empty());
    eval("h.ui_add_message(0, False, 3, u'Bells', 'AS2D_WELCOME', 0, None, -1, -1, -1, False, False)");
    EXPECT_EQ(recorder.played, std::vector<std::string>{"AS2D_WELCOME"});

    // A combat message goes to the named player's log for the game's time, and nowhere without a player.
    eval("h.ui_add_combat_message(-1, u'Nobody')");
    eval("h.ui_add_combat_message(19, u'Nobody')");
    // Hello and Bells are the two new entries; the messages to players -1 and 19 added nothing.
    EXPECT_EQ(logSize(0), before0 + 2);
    EXPECT_EQ(logSize(1), before1 + 1);
    eval("h.ui_add_combat_message(1, u'Hit')");
    ASSERT_EQ(logSize(1), before1 + 2);
    EXPECT_EQ(player(1).getGameMessages().back().getMessageType(), 5);
    EXPECT_EQ(player(1).getGameMessages().back().getLength(), eventTime);
    EXPECT_EQ(ui().liveEventMessages().size(), 2u); // Hello and Bells only
}

// A module of the test's own in place of one the engine imports, for the object's lifetime; no source
// makes the module one that cannot be imported.
class FakeModule
{
public:
    // Remembers what sys.modules held under the name, None when it held nothing. The saved entries
    // live in one dictionary among the script globals, which is reused if it exists, so fakes of
    // different names can be alive together.
    FakeModule(const std::string& name, const std::optional<std::string>& source) : name_(name)
    {
        std::string script = "import sys, types\n"
                             "_saved_modules = globals().get('_saved_modules', {})\n"
                             "_saved_modules['" +
                             name + "'] = sys.modules.get('" + name + "')\n";
        // The source is pasted between triple single quotes, so it must not contain them or end in
        // a single quote, and a backslash in it would be read as an escape. Without a source the
        // entry is set to None, which makes Python's import statement fail for that name.
        if (source)
            script += "_fake = types.ModuleType('" + name + "')\nexec('''" + *source +
                      "''', _fake.__dict__)\nsys.modules['" + name + "'] = _fake\n";
        else
            script += "sys.modules['" + name + "'] = None\n";
        vrn::test::execOnGameThread(script);
    }
    ~FakeModule()
    {
        // A name that was absent before is removed again. Putting None back instead would leave
        // the module impossible to import for later tests.
        vrn::test::execOnGameThread("_old = _saved_modules.pop('" + name_ +
                                    "')\n"
                                    "if _old is None:\n    sys.modules.pop('" +
                                    name_ + "', None)\nelse:\n    sys.modules['" + name_ + "'] = _old\n");
    }
    // A copy would restore the module a second time, and the pop of an entry already taken out
    // raises a KeyError.
    FakeModule(const FakeModule&) = delete;
    FakeModule& operator=(const FakeModule&) = delete;

private:
    std::string name_;
};

// What the Python error printer wrote while `ask` ran.
template <typename Ask> std::string printedBy(Ask&& ask)
{
    // The capture works on the process's error stream, so it also catches what Python writes.
    testing::internal::CaptureStderr();
    ask();
    // Python may still hold text in its buffers; unflushed, it would miss this capture and turn up
    // in a later one. Both the current stream and the original are flushed, since sys.stderr can
    // be replaced.
    vrn::test::execOnGameThread("sys.stderr.flush()\nsys.__stderr__.flush()\n");
    return testing::internal::GetCapturedStderr();
}

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search moves on by one character, so overlapping matches count as well. An empty part
    // would match at every position, which is why the callers handle an empty expectation on their
    // own.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The interface's questions survive scripts that fail, answer the wrong type or are missing: the error
// is printed once and the interface gets the answer it has without the scripts.
struct ScriptCase
{
    std::optional<std::string> module; // none: the module cannot be imported
    int answer;
    const char* printed; // printed exactly once; empty: nothing printed
};

class VrnhostCallbacks : public VrnhostInterface
{};

TEST_F(VrnhostCallbacks, PlotListButtonCountIsTheScriptsIntOrOne)
{
    // True is an int in Python, so it counts as 1 and prints nothing, unlike the failures that
    // also end in 1. 2**40 is an int to Python but too large for the engine's and is refused. The
    // empty source imports but lacks the function; the last case cannot be imported at all.
    const ScriptCase cases[] = {
        {"def numPlotListButtons():\n    return 5\n", 5, ""},
        {"def numPlotListButtons():\n    return True\n", 1, ""},
        {"def numPlotListButtons():\n    return 'x'\n", 1, "numPlotListButtons() answered 'x', not an int"},
        {"def numPlotListButtons():\n    return 2.5\n", 1, "answered 2.5, not an int"},
        {"def numPlotListButtons():\n    return 2**40\n", 1, "answered 1099511627776, not an int"},
        {"def numPlotListButtons():\n    return 1 / 0\n", 1, "ZeroDivisionError"},
        {"", 1, "AttributeError"},
        {std::nullopt, 1, "GkScreensInterface"},
    };
    for (const ScriptCase& c : cases) {
        // Lives for one round of the loop, so each case starts with the real module restored.
        const FakeModule screens("GkScreensInterface", c.module);
        // No case expects 0, so a callback that never answers is noticed.
        int answer = 0;
        const std::string printed = printedBy([&] { answer = ui().plotListButtonCount(); });
        EXPECT_EQ(answer, c.answer) << c.module.value_or("(missing)");
        if (*c.printed == '\0')
            EXPECT_EQ(printed, "") << c.module.value_or("(missing)");
        else
            EXPECT_EQ(countOf(printed, c.printed), 1u) << c.module.value_or("(missing)") << printed;
        // The offset asks the count, on the game's thread: rows of that many buttons.
        int offset = 0;
        // This asks the script again and may print its error again; the capture here only keeps
        // that out of the test's output.
        printedBy([&] { offset = evalAs<int>("h.ui_plot_list_offset()"); });
        // An answer of 5 gives five times the number of rows, and a failing script gives the
        // number of rows itself.
        EXPECT_EQ(offset, globals().getMAX_PLOT_LIST_ROWS() * c.answer);
    }
}

TEST_F(VrnhostCallbacks, ModalUpIsTheScriptsTruthOrFalse)
{
    // Ints and None are taken by their truth, so 2 is true and None false without a word. The
    // string is refused and answered with false, although Python itself would call it true.
    const ScriptCase cases[] = {
        {"def modalUp():\n    return True\n", 1, ""},
        {"def modalUp():\n    return 2\n", 1, ""},
        {"def modalUp():\n    return None\n", 0, ""},
        {"def modalUp():\n    return 0\n", 0, ""},
        {"def modalUp():\n    return 'yes'\n", 0, "modalUp() answered 'yes', not a bool"},
        {"def modalUp():\n    raise KeyError('boom')\n", 0, "KeyError: 'boom'"},
        {"", 0, "AttributeError"},
        {std::nullopt, 0, "vrnscreens"},
    };
    for (const ScriptCase& c : cases) {
        const FakeModule screens("vrnscreens", c.module);
        // Starts as the opposite of the expected answer, so a question that returns nothing new
        // fails.
        bool answer = c.answer == 0;
        const std::string printed = printedBy([&] { answer = ui().screensModalUp(); });
        EXPECT_EQ(answer, c.answer != 0) << c.module.value_or("(missing)");
        if (*c.printed == '\0')
            EXPECT_EQ(printed, "") << c.module.value_or("(missing)");
        else
            EXPECT_EQ(countOf(printed, c.printed), 1u) << c.module.value_or("(missing)") << printed;
    }
}

TEST_F(VrnhostCallbacks, PopupAnswersReachTheScriptsInKeyOrderAndTheirFailuresStayThere)
{
    vrn::iface::Interface::Popup popup;
    popup.id = 42;
    vrn::iface::Interface::PopupAnswer answer;
    answer.button = 3;
    // The radio keys are filled out of order. The scripts get them sorted and flattened with their
    // value: (0, -1, 4), (0, 5, 1), (1, 2, 7). Check boxes and edits arrive sorted by key in the
    // same way.
    answer.radio[{1, 2}] = 7;
    answer.radio[{0, 5}] = 1;
    answer.radio[{0, -1}] = 4;
    answer.checkBoxes[4] = 6;
    answer.checkBoxes[1] = 1;
    answer.edits[2] = L"Ab\u00e9";
    answer.edits[0] = std::wstring{wchar_t{0xD800}}; // an unpaired surrogate stays one unit

    {
        // The fake stores the arguments of each call, so the check sees both what arrived and that
        // it was called once.
        const FakeModule screens("vrnscreens",
                                 "calls = []\ndef popupAnswered(*args):\n    calls.append(args)\n");
        EXPECT_EQ(printedBy([&] { ui().popupAnsweredCallback(popup, answer); }), "");
        // ascii() escapes the lone surrogate, which has no UTF-8 form and could not be cast to
        // std::string as it is.
        EXPECT_EQ(evalAs<std::string>("ascii(sys.modules['vrnscreens'].calls)"),
                  "[(42, 3, [(0, -1, 4), (0, 5, 1), (1, 2, 7)], [(1, 1), (4, 6)], [(0, '\\ud800'), (2, "
                  "'Ab\\xe9')])]");
    }
    // The second function takes no arguments but is called with five, so the call itself raises
    // the TypeError. The answer field plays no part here, because this callback gives nothing
    // back.
    const ScriptCase failures[] = {
        {"def popupAnswered(*args):\n    raise ValueError('no')\n", 0, "ValueError: no"},
        {"def popupAnswered():\n    pass\n", 0, "TypeError"},
        {std::nullopt, 0, "vrnscreens"},
    };
    for (const ScriptCase& c : failures) {
        const FakeModule screens("vrnscreens", c.module);
        // An error that left the callback would end the test here; it has to be printed and go no
        // further.
        const std::string printed = printedBy([&] { ui().popupAnsweredCallback(popup, answer); });
        EXPECT_EQ(countOf(printed, c.printed), 1u) << c.module.value_or("(missing)") << printed;
    }
}

} // namespace
