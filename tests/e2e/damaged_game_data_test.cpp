// Game data damaged on disk, as a modder ships it by mistake: each fault is named in a line that points at
// the file, and no game is played on data that did not load.
#include "run_vrncore.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> sampleGame{{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
                                                    {"XDG_DOCUMENTS_DIR", "/nonexistent"}};

TEST(DamagedGameData, AnEmptyRulesFileIsNamedAndNoNewGameStarts)
{
    const struct
    {
        const char* file;
        const char* step;
    } cases[] = {
        {"XML/Units/UnitInfos.xml", "LoadPreMenuGlobals"},
        {"XML/GameDefines.xml", "SetGlobalDefines"},
        {"XML/Technologies/TechInfos.xml", "LoadPreMenuGlobals"},
    };
    for (const auto& c : cases) {
        TempFolder mod;
        const fs::path file = mod.write(fs::path("Assets") / c.file, "");
        const fs::path save = mod.path() / "after.TarqIronValeSave";
        const RunResult run =
            runVrncore({"--mod", mod.path().string(), "--turns", "2", "--save", save.string()}, sampleGame);
        EXPECT_EQ(run.exitCode, 1) << c.file << "\n" << run.err;
        // Named once, although the file holds several tables.
        const std::string named = "[vrncore] xml parse error in " + file.string() + ": no root element\n";
        const size_t first = run.err.find(named);
        EXPECT_NE(first, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(named, first + 1), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("vrncore: cannot start a new game: the game's rules did not load (" +
                               std::string(c.step)),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("AI autoplay"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(save)) << c.file;
    }
}

TEST(DamagedGameData, ADamagedArchiveIndexIsNamedInTheLineThatEndsTheRun)
{
    TempFolder mod;
    // The header announces one entry whose name runs past the end of the file.
    const std::string cut("\4\0\0\0ZPK_\0\1\0\0\0\12\0\0\0\1\2\3", 20);
    const fs::path archive = mod.write("Assets/Assets0.zpk", cut);
    const RunResult run = runVrncore({"--mod", mod.path().string(), "--turns", "1"}, sampleGame);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "vrncore: " + archive.string() + ": unexpected end of data at offset 0x11\n");
}

} // namespace
} // namespace vrn::test
