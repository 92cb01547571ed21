// The sample game's screens built by the screens module in a running engine: the main interface and the
// other screens build, the version moves only when something changed, and the display-list dump is the
// same in every run (a golden file).
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
for screen in (GkScreenEnums.CITY_SCREEN, GkScreenEnums.TECH_CHOOSER, GkScreenEnums.CITIES_ADVISOR):
    GkScreensInterface.showScreen(screen)
GkScreensInterface.showWorldBuilderScreen()
kinds = {}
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

} // namespace
} // namespace vrn::test
