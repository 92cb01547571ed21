// The main menu over the sample game and the project's game core: the bridge's reading of every answer of
// the menu module, the menu loop headless (scripted clicks, the time limit and its picture) and in a real
// window under a private X server (pushed clicks and Esc, the window closed), and the options module's
// profile reaching the sound service and the graphic options.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gpu_test.hpp"
#include "host/main_menu.hpp"
#include "iface/utility.hpp"
#include "temp_folder.hpp"
#include "ui/python_screens.hpp"
#include "virtual_display.hpp"
#include "window/map_window.hpp"

#include <SDL2/SDL.h>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <vector>

namespace py = pybind11;

namespace {

using vrn::test::utility;
using vrn::ui::MenuResult;
using vrn::ui::PythonScreens;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

void run(const std::string& statements)
{
    py::exec(statements, py::module_::import("__main__").attr("__dict__"));
}

class MainMenu : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The menu's save folders and the profile lie in the test's own Documents folder.
        static vrn::test::TempFolder documents;
        setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
        vrn::test::coreSession(sampleGame, std::nullopt);
    }

    vrn::assets::AssetResolver resolver{sampleGame};
};

struct AnswerCase
{
    const char* choice; // Python
    bool answered;
    MenuResult::Choice kind;
    std::string savePath;
    int humans;
    std::string worldSize;
    std::string mapScript;
    uint32_t seed;
    std::string address;
    std::string mod;
};

TEST_F(MainMenu, TheBridgeReadsEveryAnswerOnce)
{
    PythonScreens bridge(utility());
    EXPECT_FALSE(bridge.takeMenuChoice()) << "no menu up";
    ASSERT_TRUE(bridge.showMenu(800, 600, "Title", {"Continents"}, {}, {}, "", ""));
    EXPECT_EQ(bridge.mainScreenId(), 31000);
    const AnswerCase cases[] = {
        {"None", false, MenuResult::exit, "", 0, "WORLDSIZE_SMALL", "Continents", 1, "", ""},
        {"('load', b'/s/\\xc3\\xa9.TarqIronValeSave')", true, MenuResult::load,
         "/s/\xc3\xa9.TarqIronValeSave", 0, "WORLDSIZE_SMALL", "Continents", 1, "", ""},
        {"('load', '/s/a', 3)", true, MenuResult::load, "/s/a", 3, "WORLDSIZE_SMALL", "Continents", 1, "",
         ""},
        {"('exit',)", true, MenuResult::exit, "", 0, "WORLDSIZE_SMALL", "Continents", 1, "", ""},
        {"('quit',)", true, MenuResult::exit, "", 0, "WORLDSIZE_SMALL", "Continents", 1, "", ""},
        {"('new', {})", true, MenuResult::newGame, "", 0, "WORLDSIZE_SMALL", "Continents", 1, "", ""},
        {"('new', {'size': 'WORLDSIZE_DUEL', 'seed': 2**32 + 7})", true, MenuResult::newGame, "", 0,
         "WORLDSIZE_DUEL", "Continents", 7, "", ""},
        {"('new', [('map', 'Archipelago'), ('host', 4)])", true, MenuResult::newGame, "", 4,
         "WORLDSIZE_SMALL", "Archipelago", 1, "", ""},
        {"('join', b'10.0.0.2:2056')", true, MenuResult::join, "", 0, "WORLDSIZE_SMALL", "Continents", 1,
         "10.0.0.2:2056", ""},
        {"('mod', 'Mods\\\\Tides\\\\')", true, MenuResult::switchMod, "", 0, "WORLDSIZE_SMALL", "Continents",
         1, "", "Mods\\Tides\\"},
        // A short answer and a wrong-typed value are the menu's errors: printed, and no answer.
        {"('load',)", false, MenuResult::exit, "", 0, "", "", 0, "", ""},
        {"('new', {'size': 5})", false, MenuResult::exit, "", 0, "", "", 0, "", ""},
    };
    testing::internal::CaptureStderr();
    for (const AnswerCase& c : cases) {
        run(std::string("import vrnmenu\nvrnmenu._state['choice'] = ") + c.choice);
        const std::optional<MenuResult> answer = bridge.takeMenuChoice();
        ASSERT_EQ(answer.has_value(), c.answered) << c.choice;
        EXPECT_FALSE(bridge.takeMenuChoice()) << "each answer is taken once: " << c.choice;
        if (!answer)
            continue;
        EXPECT_EQ(answer->choice, c.kind) << c.choice;
        EXPECT_EQ(answer->savePath.string(), c.savePath) << c.choice;
        EXPECT_EQ(answer->humans, c.humans) << c.choice;
        EXPECT_EQ(answer->settings.worldSize, c.worldSize) << c.choice;
        EXPECT_EQ(answer->settings.mapScript, c.mapScript) << c.choice;
        EXPECT_EQ(answer->settings.seed, c.seed) << c.choice;
        EXPECT_EQ(answer->address, c.address) << c.choice;
        EXPECT_EQ(answer->mod, c.mod) << c.choice;
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("IndexError"), std::string::npos) << printed;
    EXPECT_NE(printed.find("must be a text"), std::string::npos) << printed;

    bridge.closeMenu();
    EXPECT_FALSE(bridge.active());
    EXPECT_FALSE(py::module_::import("vrnscreens").attr("_screens").contains(31000));
    bridge.closeMenu();
    run("vrnmenu._state['choice'] = ('exit',)");
    EXPECT_FALSE(bridge.takeMenuChoice()) << "after the menu, the bridge asks nothing";
    run("vrnmenu._state['choice'] = None");
}

class HeadlessMenu : public MainMenu
{
protected:
    void SetUp() override { vrn::render::test::useCpuDriver(); }

    Options options(double seconds)
    {
        Options o;
        o.viewSeconds = seconds;
        return o;
    }
};

TEST_F(HeadlessMenu, ScriptedClicksPickTheSettingsAndLeaveTheRestOfTheScript)
{
    vrn::window::MapWindow window(resolver, 800, 600, true);
    std::string keys =
        "{MenuNew}{MenuSize}{MenuSize/0}{MenuHandicap}{MenuHandicap/0}{MenuNothing}{MenuLaunch}x";
    testing::internal::CaptureStdout();
    const std::optional<MenuResult> answer = vrn::host::runMainMenu(
        options(20), window, utility(), "Tarq: Iron Vale", {"Continents", "Archipelago"}, {}, keys, "");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answer) << printed;
    EXPECT_EQ(answer->choice, MenuResult::newGame);
    GkGlobals& globals = GkGlobals::getInstance();
    EXPECT_EQ(answer->settings.worldSize, globals.getWorldInfo(0).getType());
    const py::object context = py::module_::import("GkPythonExtensions").attr("GyGlobalContext")();
    EXPECT_EQ(answer->settings.handicap,
              context.attr("getHandicapInfo")(0).attr("getType")().cast<std::string>());
    EXPECT_EQ(answer->settings.mapScript, "Continents");
    EXPECT_EQ(answer->humans, 0);
    EXPECT_EQ(keys, "x") << "the letter is left for the game";
    EXPECT_NE(printed.find("  menu: no widget MenuNothing\n"), std::string::npos) << printed;
    EXPECT_TRUE(window.state().interface->layer.items().empty()) << "the menu's list goes with the menu";
}

TEST_F(HeadlessMenu, ATimeLimitEndsAnUnansweredMenuWithItsPicture)
{
    vrn::test::TempFolder folder;
    vrn::window::MapWindow window(resolver, 640, 480, true);
    Options o = options(0.5);
    o.screenshot = folder.path() / "menu.png";
    std::string keys;
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<MenuResult> answer =
        vrn::host::runMainMenu(o, window, utility(), "Title", {"Continents"}, {}, keys, "");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(answer);
    EXPECT_GT(seconds, 0.5);
    EXPECT_TRUE(std::filesystem::exists(o.screenshot));
    EXPECT_NE(printed.find("  saved " + o.screenshot.string() + "\n"), std::string::npos) << printed;
    EXPECT_FALSE(utility().sounds.isOpen()) << "a time limit without VRN_SOUND opens no sound";
}

TEST_F(HeadlessMenu, AMenuModuleThatFailsToStartEndsTheMenu)
{
    vrn::window::MapWindow window(resolver, 320, 240, true);
    run("import vrnmenu\n_show = vrnmenu.show\ndef _broken(*args):\n    raise RuntimeError('broken menu')\n"
        "vrnmenu.show = _broken");
    std::string keys;
    testing::internal::CaptureStderr();
    try {
        vrn::host::runMainMenu(options(1), window, utility(), "Title", {}, {}, keys, "");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the main menu did not start");
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("broken menu"), std::string::npos);
    run("vrnmenu.show = _show");
}

// Events pushed from SDL's timer thread, as the window system would deliver them while the menu runs. Each
// one is pushed its gap after the one before it was taken from the queue, so that on a busy machine they
// still arrive one at a time and not all in one poll. The first ones wait for the menu's first frame, as a
// player's first click comes only once the menu is on the screen: three empty events go first, so that
// even if one is taken before the menu's loop starts, the last is taken by a poll after a frame was drawn.
struct EventSchedule
{
    struct Step
    {
        Uint32 gap = 0; // milliseconds after the previous event was taken
        SDL_Event event{};
    };
    std::vector<Step> steps;
    std::size_t next = 0;
    bool waited = true; // the first gap is the timer's own delay
};

Uint32 pushScheduled(Uint32, void* param)
{
    auto& schedule = *static_cast<EventSchedule*>(param);
    constexpr Uint32 lookAgain = 10;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return lookAgain;
    if (!schedule.waited) {
        schedule.waited = true;
        return std::max<Uint32>(schedule.steps[schedule.next].gap, 1);
    }
    SDL_PushEvent(&schedule.steps[schedule.next].event);
    schedule.waited = false;
    return ++schedule.next < schedule.steps.size() ? lookAgain : 0;
}

class MenuOnDisplay : public MainMenu
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
        setenv("DISPLAY", display_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("VRN_PLAY_LOG", "1", 1);
        vrn::render::test::useCpuDriver();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    }
    void TearDown() override
    {
        if (timer_ != 0)
            SDL_RemoveTimer(timer_);
        SDL_QuitSubSystem(SDL_INIT_TIMER);
    }

    // Queues the event `gap` milliseconds after the one before it was taken (the first: after the start).
    void after(Uint32 gap, SDL_Event event) { schedule_.steps.push_back({gap, event}); }

    // A left click at the point of a 640 x 480 window: move, press, release, 100 ms apart.
    void clickAt(Uint32 gap, int x, int y)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        after(gap, motion);
        SDL_Event button{};
        button.type = SDL_MOUSEBUTTONDOWN;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.x = x;
        button.button.y = y;
        after(100, button);
        button.type = SDL_MOUSEBUTTONUP;
        after(100, button);
    }

    // Starts pushing the queued events once the menu has drawn a frame.
    void startEvents()
    {
        SDL_Event nothing{};
        nothing.type = SDL_USEREVENT;
        schedule_.steps.insert(schedule_.steps.begin(), 3, EventSchedule::Step{1, nothing});
        timer_ = SDL_AddTimer(1, pushScheduled, &schedule_);
    }

    vrn::test::VirtualDisplay display_;
    EventSchedule schedule_;
    SDL_TimerID timer_ = 0;
};

TEST_F(MenuOnDisplay, PushedClicksAndEscReachTheMenu)
{
    vrn::window::MapWindow window(resolver, 640, 480, false);
    ASSERT_EQ(window.state().device->width, 640u);
    // The main page's panel is 360 x 406, centred: New Game at its top, Exit Game at its bottom.
    clickAt(600, 320, 37 + 80);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    after(500, escape);
    clickAt(300, 320, 37 + 356);
    startEvents();
    // A limit no run reaches: the Exit click ends this menu (one that missed it meets CTest's net).
    Options o;
    o.viewSeconds = 3600;
    std::string keys;
    testing::internal::CaptureStdout();
    const std::optional<MenuResult> answer =
        vrn::host::runMainMenu(o, window, utility(), "Title", {"Continents"}, {}, keys, "");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answer) << printed;
    EXPECT_EQ(answer->choice, MenuResult::exit) << "Exit Game is on the main page, where Esc went back to";
    EXPECT_NE(printed.find("  mouse on 31000/MenuNew/-1\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("  mouse on 31000/MenuExit/-1\n"), std::string::npos) << printed;
}

TEST_F(MenuOnDisplay, ClosingTheWindowEndsTheMenuWithoutAnAnswer)
{
    vrn::window::MapWindow window(resolver, 320, 240, false);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    after(500, quit);
    startEvents();
    // A limit no run reaches: only the closed window ends this menu (one that missed it meets CTest's net).
    Options o;
    o.viewSeconds = 3600;
    std::string keys;
    EXPECT_FALSE(vrn::host::runMainMenu(o, window, utility(), "Title", {}, {}, keys, ""));
}

TEST_F(MainMenu, TheProfileReachesTheSoundServiceAndTheGraphicOptionsAndIsReadBack)
{
    const std::filesystem::path profile =
        std::filesystem::path(getenv("XDG_DOCUMENTS_DIR")) / "My Games" / "vantorel" / "profile.ini";
    std::filesystem::remove(profile);
    run(R"(
import GkPythonExtensions as gk
p = gk.GyUserProfile()
p.setMasterVolume(10)
p.setMusicNoSound(True)
p.setGraphicOption(1, True)
)");
    EXPECT_FLOAT_EQ(vrn::audio::Sounds::masterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(vrn::audio::Sounds::categoryVolume(1), 0.0f);
    EXPECT_EQ(utility().graphicOptions[1].load(), 2);
    std::ifstream written(profile);
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("volume.Master=10\n"), std::string::npos) << text;
    EXPECT_NE(text.find("graphic.1=1\n"), std::string::npos) << text;

    // Read again as the next run reads it at start-up: the file's values come back and are applied.
    run("p.setMasterVolume(20)\np.setMusicNoSound(False)\np.readFromFile('')");
    EXPECT_FLOAT_EQ(vrn::audio::Sounds::masterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(vrn::audio::Sounds::categoryVolume(1), 0.0f);
    run("p.resetOptions(gk.TabGroupTypes.TABGROUP_AUDIO)\np.resetOptions(gk.TabGroupTypes.TABGROUP_"
        "GRAPHICS)");
    EXPECT_FLOAT_EQ(vrn::audio::Sounds::masterVolume(), 1.0f);
    EXPECT_EQ(utility().graphicOptions[1].load(), 0);
}

} // namespace
