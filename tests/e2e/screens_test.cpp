// The sample game's screens built by the screens module in a running engine: the main interface and the
// other screens build, the version moves only when something changed, and the display-list dump is the
// same in every run (a golden file); in play, a popup of the game core's is answered by a --keys script.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> sampleGame{{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
                                                    {"XDG_DOCUMENTS_DIR", "/nonexistent"}};

// Builds the screens after one turn of autoplay, checks the version rule, then writes the dump of the
// main interface with a unit of the active player selected, and the kinds every screen put in the list.
constexpr const char* screensScript = R"(import sys, os
import vrnscreens, GkScreensInterface, GkScreenEnums
import GkPythonExtensions as gk
out = sys.__stdout__
vrnscreens.setResolution(1024, 768)
GkScreensInterface.showMainInterface()
vrnscreens.display()
built = vrnscreens.version()
for frame in range(3):
    GkScreensInterface.forceScreenUpdate(0)
    vrnscreens.display()
out.write('unchanged frames keep the version: %s\n' % (vrnscreens.version() == built))
gc = gk.GyGlobalContext()
player = gc.getPlayer(gc.getGame().getActivePlayer())
unit = [player.getUnit(i) for i in range(64) if not player.getUnit(i).isNone()][0]
gk.GyInterface().selectUnit(unit, True, False)
GkScreensInterface.forceScreenUpdate(0)
out.write('a selection moves the version: %s\n' % (vrnscreens.version() != built))
vrnscreens.dump(os.environ['SCREENS_DUMP'])
kinds = {}
# One screen at a time stands over the map: each is listed while it is up.
for screen in (GkScreenEnums.CITY_SCREEN, GkScreenEnums.TECH_CHOOSER, GkScreenEnums.CITIES_ADVISOR, None):
    if screen is None:
        GkScreensInterface.showWorldBuilderScreen()
    else:
        GkScreensInterface.showScreen(screen)
    for item in vrnscreens.display():
        kinds.setdefault(item[0][0], set()).add(item[1])
for screen in sorted(kinds):
    out.write('screen %d: %s\n' % (screen, ' '.join(sorted(kinds[screen]))))
)";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SampleScreens, BuildKeepTheirVersionAndDumpTheSameListEveryRun)
{
    TempFolder scratch;
    const fs::path script = scratch.path() / "screens.py";
    std::ofstream(script, std::ios::binary) << screensScript;
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
        std::map<std::string, std::string> environment = sampleGame;
        const fs::path dump = scratch.path() / ("dump" + std::to_string(run) + ".txt");
        environment["SCREENS_DUMP"] = dump.string();
        const RunResult result = runVrncore({"--turns", "1", "--exec", script.string()}, environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("unchanged frames keep the version: True\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("a selection moves the version: True\n"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(
                      "screen 0: bar button cell endbutton header image imagebutton label minimap panel\n"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("screen 1: cell checkbox imagebutton panel scrollbar\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("screen 3: button imagebutton label model panel\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("screen 4: button checkbox dropdown label panel"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("screen 5: button cell header panel\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
        dumps[run] = readFile(dump);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    const fs::path golden = fs::path(VRN_SOURCE_DIR) / "tests/e2e/golden/main_interface.dump";
    if (std::getenv("VRN_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << dumps[0];
    EXPECT_EQ(dumps[0], readFile(golden))
        << "set VRN_UPDATE_GOLDEN=1 to write the new list after checking it";
}

// The settler founds the capital through its action button in the main interface; the game core asks for
// the city's name, the script types one and answers with OK, and a quick save keeps the new name.
TEST(SampleScreens, ANewCitysPopupIsAnsweredByAKeysScriptAndTheGameKeepsTheName)
{
    TempFolder scratch;
    std::map<std::string, std::string> environment = sampleGame;
    environment["XDG_DOCUMENTS_DIR"] = scratch.path().string();
    environment["VK_DRIVER_FILES"] = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
    environment["LP_NUM_THREADS"] = "2";
    environment["VRN_PLAY_LOG"] = "1";
    const fs::path start = scratch.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "0", "--save", start.string()}, environment).exitCode, 0);
    // The research popup first; then B founds the city, the name, OK; the menu's quick save.
    const RunResult played =
        runVrncore({"--play", "--load", start.string(), "--keys", "#0b'  Riverside'#0~#2", "--view-seconds",
                    "120", "--screenshot", (scratch.path() / "shot.png").string(), "--view-size", "640x480"},
                   environment);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_TRUE(std::regex_search(played.out, std::regex("  key 66: action [0-9]+ Found\n"))) << played.out;
    EXPECT_NE(played.out.find(". Name the city and choose its first work.\": OK\n"), std::string::npos)
        << played.out;
    const fs::path quick = scratch.path() / "My Games" / "Iron Vale" / "Saves" / "single" / "quick" /
                           "QuickSave.TarqIronValeSave";
    ASSERT_TRUE(fs::exists(quick)) << played.out;

    const fs::path script = scratch.path() / "capital.py";
    std::ofstream(script, std::ios::binary) << "import sys\nimport GkPythonExtensions as gk\n"
                                               "city = gk.GyGlobalContext().getPlayer(0).getCapitalCity()\n"
                                               "sys.__stdout__.write('capital: %s\\n' % city.getName())\n";
    const RunResult loaded = runVrncore({"--load", quick.string(), "--exec", script.string()}, sampleGame);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("capital: Riverside\n"), std::string::npos) << loaded.out;
}

// Played by the window's own clicks: a click on a unit's figure standing in the capital selects that unit;
// a click on the capital's plot beside the figures opens the city screen, and Esc closes it again.
TEST(SampleScreens, AClickOnAFigureInTheCitySelectsItsUnitAndAClickOnTheCityOpensItsScreen)
{
    TempFolder scratch;
    auto environment = headlessPlay(scratch.path());
    const fs::path start = scratch.path() / "start.TarqIronValeSave";
    ASSERT_EQ(runVrncore({"--turns", "1", "--save", start.string()}, environment).exitCode, 0);
    const RunResult played =
        runVrncore({"--play", "--load", start.string(), "--keys", "<521,408>[54,32]~", "--view-seconds", "6",
                    "--screenshot", (scratch.path() / "shot.png").string(), "--view-size", "1024x768"},
                   environment);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::string& out = played.out;
    const size_t figure = out.find("  click at 521,408: plot 54,32 (a unit's figure)\n");
    ASSERT_NE(figure, std::string::npos) << out;
    const size_t up = out.find("  city screen up after ");
    ASSERT_NE(up, std::string::npos) << out;
    EXPECT_LT(figure, up) << "the figure's click selected the unit and opened nothing";
    EXPECT_NE(out.find("  city screen closed after ", up), std::string::npos) << "Esc closed it: " << out;
    EXPECT_EQ(played.err.find("failed:"), std::string::npos) << played.err;
}

} // namespace
} // namespace vrn::test
