// A game played by hand in a real window under the test's own X server, with the keys and clicks a person
// makes: a new game from the main menu, the capital founded and opened in its city screen, research chosen
// in the tech chooser after the research popup was put aside, production chosen in the city screen, units
// put to sleep and turns ended with Enter; the game saved, loaded from the main menu and played on. The
// play log shows that nothing of what a new player tripped over happens; screenshots taken with the window's
// own key are kept for a person to look at.
#include "png_file.hpp"
#include "run_vrncore.hpp"
#include "temp_folder.hpp"
#include "virtual_display.hpp"
#include "x_input.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int windowWidth = 1024, windowHeight = 768;
// Where a person clicks in a 1024 x 768 window: the main menu's buttons, the main interface's research
// advisor and City button, the first rows of the tech chooser and of the city screen's production list,
// the tech chooser's Close, and the capital's plot beside its units at the start of the game.
constexpr int menuNew[] = {512, 261}, menuLoad[] = {512, 313}, menuLaunch[] = {732, 620},
              menuLoadGo[] = {762, 660};
constexpr int researchAdvisor[] = {26, 56}, cityButton[] = {315, 734}, techRow[] = {318, 184},
              techRowStep = 34;
constexpr int techClose[] = {742, 658}, firstProduction[] = {815, 148};
constexpr int capitalPlot[] = {548, 404};
constexpr int techRows = 8;
// Turns played in each of the two sessions.
constexpr int firstTurns = 12, secondTurns = 18;

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// One session of play: the running program, the person's hands, and the log read as the game goes.
class Player
{
public:
    Player(RunningVrncore& run, XInput& input) : run_(run), input_(input) {}

    // Waits until the log holds `part` at least `count` times.
    bool waitForCount(const std::string& part, size_t count, milliseconds limit = seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (countOf(run_.out(), part) >= count)
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }

    // A key, then the wait until the game has taken it (keys to the game log a line each); false when it
    // was not.
    bool key(const std::string& name, const std::string& logged, const std::vector<std::string>& held = {})
    {
        const size_t before = countOf(run_.out(), logged);
        input_.key(name, held);
        return waitForCount(logged, before + 1, seconds(120));
    }

    // A click, then the wait until the program shows that it took it; false when it did not.
    bool clickTaken(const int (&at)[2], const std::string& logged)
    {
        const size_t before = countOf(run_.out(), logged);
        input_.click(at[0], at[1]);
        return waitForCount(logged, before + 1, seconds(120));
    }

    void click(const int (&at)[2], const std::string& logged)
    {
        EXPECT_TRUE(clickTaken(at, logged)) << "a click at " << at[0] << "," << at[1];
    }

    // A click repeated, as a person clicks again, until the program shows that it took it: the first may
    // come before the menu is up.
    bool clickUntil(const int (&at)[2], const std::string& logged, milliseconds limit = seconds(90))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            input_.click(at[0], at[1]);
            if (run_.waitForOutput(logged, seconds(3)))
                return true;
        }
        return false;
    }

    bool popupUp() const
    {
        const std::string out = run_.out();
        const size_t last = out.rfind("  popup dialog ");
        return last != std::string::npos && out.compare(last, 18, "  popup dialog up\n") == 0;
    }

    // Every popup that is up is put aside with Esc; notes whether one of them asked for research or for
    // production (the game core's popups 6 and 5).
    void putPopupsAside(bool& research, bool& production)
    {
        for (int round = 0; round < 12 && popupUp(); ++round) {
            const std::string out = run_.out();
            const size_t line = out.rfind("  popup ", out.rfind(": launched, "));
            research = research || out.compare(line, 10, "  popup 6:") == 0;
            production = production || out.compare(line, 10, "  popup 5:") == 0;
            const size_t dialogs = countOf(out, "  popup dialog ");
            input_.key("Escape");
            // The dialog goes (or the next popup takes its place) at the game step after the answer.
            EXPECT_TRUE(waitForCount("  popup dialog ", dialogs + 1, seconds(120)))
                << "Esc put the popup aside";
        }
    }

    // Research from the tech chooser, opened by its advisor button: the first rows in turn, until one can
    // be researched (the others say why not), then Close.
    void chooseResearch()
    {
        click(researchAdvisor, "  mouse on 0/Advisor0/");
        for (int row = 0; row < techRows; ++row) {
            const int at[2] = {techRow[0], techRow[1] + row * techRowStep};
            click(at, "  mouse on 4/TechButton");
        }
        click(techClose, "  mouse on 4/TechExit/");
    }

    // Production from the city screen, opened by the City button: the first thing offered, then Esc.
    void chooseProduction()
    {
        // A popup the game puts up just before the click takes it, as it would a person's: put it aside
        // and click again.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            bool research = false, production = false;
            putPopupsAside(research, production);
            opened = clickTaken(cityButton, "  city screen up");
        }
        EXPECT_TRUE(opened) << "the City button opens the city screen";
        click(firstProduction, "  mouse on 3/Production");
        EXPECT_TRUE(key("Escape", "  city screen closed"));
    }

    // Units waiting are put to sleep; Enter ends the turn (Shift+Enter when a unit could not sleep).
    void endTurn(int turn)
    {
        bool research = false, production = false;
        for (int i = 0; i < 4; ++i) {
            putPopupsAside(research, production);
            key("s", "  key 83: ");
        }
        putPopupsAside(research, production);
        const std::string next = "  your turn " + std::to_string(turn + 1) + ": ";
        key("Return", "  key 13: ");
        if (!run_.waitForOutput(next, seconds(4))) {
            putPopupsAside(research, production);
            key("Return", "  key 13+shift: ", {"Shift_L"});
        }
        ASSERT_TRUE(run_.waitForOutput(next, seconds(120))) << run_.out();
        ++turnsEnded_;
    }

    void playTurns(int first, int count)
    {
        for (int turn = first; turn < first + count; ++turn) {
            SCOPED_TRACE("turn " + std::to_string(turn));
            ASSERT_TRUE(run_.waitForOutput("  your turn " + std::to_string(turn) + ": ", seconds(90)));
            bool research = false, production = false;
            putPopupsAside(research, production);
            if (research)
                chooseResearch();
            if (production)
                chooseProduction();
            putPopupsAside(research, production);
            endTurn(turn);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }

    // The window's own screenshot key; the picture lands in the folder the program was started in.
    void screenshot(const fs::path& folder)
    {
        const auto pictures = [&] {
            int count = 0;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
                count += entry.path().extension() == ".png" ? 1 : 0;
            return count;
        };
        const int before = pictures();
        input_.key("s", {"Control_L", "Shift_L"});
        const auto deadline = std::chrono::steady_clock::now() + seconds(120);
        while (pictures() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(50));
        EXPECT_GT(pictures(), before) << "the screenshot key saved a picture";
    }

    int turnsEnded() const { return turnsEnded_; }

private:
    RunningVrncore& run_;
    XInput& input_;
    int turnsEnded_ = 0;
};

std::map<std::string, std::string> windowEnvironment(const fs::path& documents, const VirtualDisplay& display)
{
    auto environment = headlessPlay(documents);
    environment["DISPLAY"] = display.name();
    environment["SDL_VIDEODRIVER"] = "x11";
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["VRN_SOUND"] = "mute";
    return environment;
}

bool showWindow(XInput& input)
{
    for (int i = 0; i < 6000 && !input.findWindow(); ++i)
        std::this_thread::sleep_for(milliseconds(20));
    return input.findWindow();
}

TEST(PlayWindowGame, ANewGameFromTheMenuIsPlayedSavedLoadedAndPlayedOnByHand)
{
    TempFolder folder;
    VirtualDisplay display("1024x768x24");
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    const auto environment = windowEnvironment(folder.path(), display);
    const std::string size = std::to_string(windowWidth) + "x" + std::to_string(windowHeight);
    fs::path saved;
    {
        RunningVrncore run({"--menu", "--view-size", size}, environment, folder.path().string());
        XInput input(display.name());
        ASSERT_TRUE(input.connected());
        ASSERT_TRUE(showWindow(input)) << "no window shown";
        Player player(run, input);
        ASSERT_TRUE(player.clickUntil(menuNew, "  mouse on 31000/MenuNew/")) << run.out();
        ASSERT_TRUE(player.clickUntil(menuLaunch, "  mouse on 31000/MenuLaunch/")) << run.out();
        ASSERT_TRUE(run.waitForOutput("  your turn 0: ", seconds(120))) << run.out();

        // The research popup is put aside; the settler founds the capital and its popup is answered with
        // Enter (OK); the research popup comes back with the city and is put aside again.
        ASSERT_TRUE(player.waitForCount("  popup 6: launched", 1));
        ASSERT_TRUE(player.key("Escape", "  popup dialog gone"));
        ASSERT_TRUE(player.key("b", "  key 66: ")) << run.out();
        ASSERT_TRUE(player.waitForCount("  popup 30: launched", 1)) << run.out();
        ASSERT_TRUE(player.key("Return", "  popup answered: item -1")) << run.out();
        EXPECT_TRUE(player.waitForCount("  popup 6: launched", 2)) << "the research popup comes back";
        bool research = false, production = false;
        player.putPopupsAside(research, production);

        // A click on the capital's plot opens its city screen; Esc closes it and the units' actions come
        // back with the next unit selected.
        player.click(capitalPlot, "  city screen up");
        player.screenshot(folder.path());
        EXPECT_TRUE(player.key("Escape", "  city screen closed"));
        player.chooseResearch();
        player.screenshot(folder.path());
        player.endTurn(0);
        player.playTurns(1, firstTurns - 1);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        player.screenshot(folder.path());

        const size_t savedBefore = countOf(run.out(), "  saved ");
        EXPECT_TRUE(player.key("s", "  key 83+ctrl: ", {"Control_L"}));
        ASSERT_TRUE(player.waitForCount("  saved ", savedBefore + 1)) << run.out();
        const std::string out = run.out();
        const size_t at = out.rfind("  saved ") + 8;
        saved = out.substr(at, out.find('\n', at) - at);
        EXPECT_TRUE(player.key("q", "  key 81+ctrl: ", {"Control_L"}));
        run.finish(seconds(120));
    }
    ASSERT_TRUE(fs::exists(saved)) << saved;

    RunningVrncore run({"--menu", "--view-size", size}, environment, folder.path().string());
    XInput input(display.name());
    ASSERT_TRUE(input.connected());
    ASSERT_TRUE(showWindow(input)) << "no window shown";
    Player player(run, input);
    ASSERT_TRUE(player.clickUntil(menuLoad, "  mouse on 31000/MenuLoad/")) << run.out();
    ASSERT_TRUE(player.clickUntil(menuLoadGo, "  mouse on 31000/MenuLoadGo/")) << run.out();
    ASSERT_TRUE(run.waitForOutput("load: ", seconds(120))) << run.out();
    player.playTurns(firstTurns, secondTurns);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    player.screenshot(folder.path());
    EXPECT_TRUE(player.key("q", "  key 81+ctrl: ", {"Control_L"}));
    const RunResult result = run.finish(seconds(120));
    EXPECT_EQ(result.err.find("failed:"), std::string::npos)
        << "no screen of the game failed: " << result.err;
    EXPECT_EQ(result.err.find("Traceback"), std::string::npos) << result.err;

    // The pictures the window took are there to be looked at; a copy stays in the build's gallery.
    const fs::path gallery = fs::path(VRN_BUILD_DIR) / "gallery" / "window_game";
    std::error_code ignored;
    fs::remove_all(gallery, ignored); // only this run's pictures
    fs::create_directories(gallery, ignored);
    int pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
        if (entry.path().extension() == ".png") {
            ++pictures;
            uint32_t w = 0, h = 0;
            EXPECT_FALSE(readPngBgra(entry.path(), w, h).empty()) << entry.path();
            EXPECT_EQ(w, uint32_t(windowWidth));
            fs::copy_file(entry.path(), gallery / entry.path().filename(),
                          fs::copy_options::overwrite_existing, ignored);
        }
    EXPECT_GE(pictures, 4);
}

} // namespace
} // namespace vrn::test
