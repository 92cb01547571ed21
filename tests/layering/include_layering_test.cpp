/*
 * Checks that includes only run the way the build's libraries link, first over the real project
 * and then over a small made-up tree. The project tests read the layering file into a Layering and
 * hand it to backwardIncludes, which judges one include at a time, or to includeCycles, which
 * looks for folders that reach each other. The SmallHouse tests fill a Layering by hand and write
 * headers into a temporary folder, because both functions work on the files found on disk under
 * its root. In both groups a finding is turned into text by describe, so a failure names the file
 * and line to look at.
 */
#include "include_layering.hpp"
#include "temp_folder.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using vrn::test::BackwardInclude;
using vrn::test::Layering;

namespace {

// Each entry starts with its own line break and indent, so the result can be put straight behind a
// failure message; an empty list gives an empty text.
std::string describeAll(const std::vector<BackwardInclude>& found)
{
    std::string text;
    for (const BackwardInclude& include : found)
        text += "\n  " + describe(include);
    return text;
}

TEST(IncludeLayering, NoIncludeOfTheProjectRunsBackUp)
{
    const Layering layering = vrn::test::readLayering(VRN_LAYERING_FILE);
    // An empty table would let every include through unchecked.
    ASSERT_TRUE(layering.links.contains("src/platform"));
    // Both keys are asserted before they are used, because at() throws on a missing key and would
    // end the test without a readable message.
    ASSERT_TRUE(layering.links.contains("src/assets"));
    EXPECT_TRUE(layering.links.at("src/assets").contains("src/platform"));
    EXPECT_FALSE(layering.links.at("src/platform").contains("src/assets"));

    // The whole list is gathered before anything is judged, so one run shows every backward
    // include and not just the first.
    const auto found = vrn::test::backwardIncludes(layering);
    EXPECT_TRUE(found.empty()) << found.size() << " includes run back up:" << describeAll(found);
}

TEST(IncludeLayering, TheEnginesFoldersIncludeEachOtherInNoCycle)
{
    const Layering layering = vrn::test::readLayering(VRN_LAYERING_FILE);
    std::string text;
    // The second argument limits the search to one tree. The cycles are joined into one text, so
    // an empty text means that none was found.
    for (const vrn::test::IncludeCycle& cycle : vrn::test::includeCycles(layering, "src"))
        text += "\n  " + describe(cycle);
    EXPECT_TRUE(text.empty()) << "folders include each other:" << text;
}

TEST(IncludeLayering, TheGameCoresFoldersIncludeEachOtherInNoCycle)
{
    const Layering layering = vrn::test::readLayering(VRN_LAYERING_FILE);
    // The core names its headers from the root ("gamecore/core/units/..."): were the root no include folder,
    // no arrow would be found and any tangle would pass.
    ASSERT_TRUE(fs::is_directory(layering.root / "gamecore/core/units"));
    // The folder check above proves that the path exists, this one that it is searched for
    // includes; both must hold before an empty result means anything.
    ASSERT_NE(std::ranges::find(layering.includeFolders, layering.root), layering.includeFolders.end());
    std::string text;
    for (const vrn::test::IncludeCycle& cycle : vrn::test::includeCycles(layering, "gamecore/core"))
        text += "\n  " + describe(cycle);
    EXPECT_TRUE(text.empty()) << "folders of the game core include each other:" << text;
}

// A small house: low at the bottom, high linking low, host/iface linking low and host linking all of them.
class SmallHouse : public ::testing::Test
{
protected:
    // The headers are really written, since an include can only be judged once its name leads to a
    // file. The order of the include folders puts src first, then the root, then tests/support,
    // which is why low/low.hpp, gamecore/sdk/Sdk.h and fixture.hpp can all be named without a
    // longer path.
    SmallHouse()
    {
        layering.root = tree.path();
        layering.includeFolders = {tree.path() / "src", tree.path(), tree.path() / "tests/support"};
        layering.testFolders = {"tests/one", "tests/two"};
        // Each key is a library's folder and each value the folders it links. tools/writer,
        // gamecore/sdk and the test folders have no entry, so other rules must decide about them.
        layering.links = {{"src/low", {}},
                          {"src/high", {"src/low"}},
                          {"src/host/iface", {"src/low"}},
                          {"src/host", {"src/low", "src/high", "src/host/iface"}}};
        for (const char* header :
             {"src/low/low.hpp", "src/high/high.hpp", "src/host/host.hpp", "src/host/iface/iface.hpp",
              "gamecore/sdk/Sdk.h", "tests/support/fixture.hpp", "tests/one/one_fixture.hpp",
              "tests/two/two_fixture.hpp", "tools/writer/writer.hpp"})
            tree.write(header, "#pragma once\n");
    }

    // The reasons found for one file holding the one include.
    std::vector<std::string> reasonsFor(const std::string& file, const std::string& include)
    {
        tree.write(file, "#pragma once\n\n#include " + include + "\n");
        std::vector<std::string> reasons;
        for (const BackwardInclude& found : vrn::test::backwardIncludes(layering)) {
            EXPECT_EQ(found.file, file);
            EXPECT_EQ(found.line, 3);
            reasons.push_back(found.reason);
        }
        // The file has to go before the next case: left behind, it would be scanned again and its
        // reason counted for another file.
        fs::remove(tree.path() / file);
        return reasons;
    }

    vrn::test::TempFolder tree;
    Layering layering;
};

TEST_F(SmallHouse, IncludesAreJudgedByTheLinksOfTheFolderTheyStartFrom)
{
    // Each row is one file with one include, judged alone. The reason is compared word for word,
    // so a row also shows which rule refused the include, not merely that one did.
    const struct
    {
        const char* file;
        const char* include;
        const char* reason; // empty: allowed
    } cases[] = {
        {"src/high/a.cpp", "\"low/low.hpp\"", ""},
        {"src/high/a.cpp", "\"high.hpp\"", ""},
        {"src/high/a.cpp", "<low/low.hpp>", ""},
        {"src/high/a.cpp", "\"gamecore/sdk/Sdk.h\"", ""},
        {"src/high/a.cpp", "<vector>", ""},
        {"src/high/a.cpp", "\"not/in/the/house.hpp\"", ""},
        {"src/low/a.cpp", "\"high/high.hpp\"", "src/low does not link the library of src/high"},
        {"src/low/deeper/a.hpp", "\"../../high/high.hpp\"", "src/low does not link the library of src/high"},
        {"src/low/deeper/a.hpp", "\"../low.hpp\"", ""},
        // A nested folder is a library of its own, not part of the one around it.
        {"src/host/iface/a.cpp", "\"host/host.hpp\"", "src/host/iface does not link the library of src/host"},
        {"src/host/a.cpp", "\"host/iface/iface.hpp\"", ""},
        {"src/high/a.cpp", "\"tools/writer/writer.hpp\"",
         "no library of the build holds tools/writer/writer.hpp"},
        {"src/high/a.cpp", "\"fixture.hpp\"", "the engine includes nothing of tests/"},
        {"gamecore/sdk/Other.h", "\"gamecore/sdk/Sdk.h\"", ""},
        {"gamecore/sdk/Other.h", "\"low/low.hpp\"", "the SDK includes nothing outside gamecore/sdk"},
        {"bench/low/b.cpp", "\"low/low.hpp\"", ""},
        {"bench/low/b.cpp", "\"tests/one/one_fixture.hpp\"", "benchmarks include nothing of tests/"},
        {"tests/one/t.cpp", "\"one_fixture.hpp\"", ""},
        {"tests/one/t.cpp", "\"host/host.hpp\"", ""},
        {"tests/one/t.cpp", "\"fixture.hpp\"", ""},
        {"tests/one/t.cpp", "\"tools/writer/writer.hpp\"", ""},
        {"tests/one/t.cpp", "\"gamecore/sdk/Sdk.h\"", ""},
        {"tests/one/runner/r.cpp", "\"../one_fixture.hpp\"", ""},
        {"tests/one/t.cpp", "\"../two/two_fixture.hpp\"",
         "tests/one includes only src/, gamecore/sdk, its own folder, tests/support and tools/"},
        {"tests/three/t.cpp", "\"tests/one/one_fixture.hpp\"",
         "tests/three includes only src/, gamecore/sdk, its own folder, tests/support and tools/"},
    };
    for (const auto& c : cases) {
        // The trace names the row in each failure, which the line number inside the loop could not
        // do.
        SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
        const auto reasons = reasonsFor(c.file, c.include);
        if (*c.reason == '\0') {
            EXPECT_TRUE(reasons.empty());
        } else {
            // The size is asserted before the first reason is read. A failure here leaves the
            // whole test, so the rows after it are not tried.
            ASSERT_EQ(reasons.size(), 1u);
            EXPECT_EQ(reasons[0], c.reason);
        }
    }
}

TEST_F(SmallHouse, EveryBackwardIncludeIsReportedWithItsLine)
{
    tree.write("src/low/a.cpp", "#include \"low/low.hpp\"\n"
                                "#include \"high/high.hpp\"\n"
                                "  #  include \"host/host.hpp\"\n");
    const auto found = vrn::test::backwardIncludes(layering);
    ASSERT_EQ(found.size(), 2u) << describeAll(found);
    EXPECT_EQ(describe(found[0]),
              "src/low/a.cpp:2: includes \"high/high.hpp\": src/low does not link the library of src/high");
    EXPECT_EQ(found[1].line, 3);
    EXPECT_EQ(found[1].include, "host/host.hpp");
}

TEST_F(SmallHouse, FoldersThatIncludeEachOtherAreACycleWhateverTheirLinksAllow)
{
    // Each library links the other, so no single include runs back up; together they loop.
    layering.links["src/low"] = {"src/high"};
    // These two entries replace the ones of the fixture, where src/low links nothing and its
    // include of src/high would be refused.
    layering.links["src/high"] = {"src/low"};
    tree.write("src/low/a.cpp", "#include \"high/high.hpp\"\n");
    tree.write("src/high/b.cpp", "#include <vector>\n#include \"low/low.hpp\"\n");
    // Arrows that only run one way, and within one folder, are no cycle.
    tree.write("src/host/c.cpp", "#include \"high/high.hpp\"\n#include \"host/host.hpp\"\n");
    EXPECT_TRUE(vrn::test::backwardIncludes(layering).empty());
    const auto cycles = vrn::test::includeCycles(layering, "src");
    ASSERT_EQ(cycles.size(), 1u);
    // Folders come out in alphabetical order, not in the order the files were written, and the
    // arrows below follow the same order.
    EXPECT_EQ(cycles[0].folders, (std::vector<std::string>{"src/high", "src/low"}));
    EXPECT_EQ(describe(cycles[0]), "src/high, src/low include each other:\n"
                                   "    src/high/b.cpp:2 includes low/low.hpp\n"
                                   "    src/low/a.cpp:1 includes high/high.hpp");
}

TEST_F(SmallHouse, ALoopThroughSeveralFoldersOfATreeWithoutLibrariesIsFound)
{
    // The game core's tree has no library per folder: a file counts to the folder right under the tree.
    tree.write("core/data/enums.hpp", "#pragma once\n");
    tree.write("core/units/move.hpp", "#pragma once\n#include \"../data/enums.hpp\"\n");
    // The file lies one folder deeper but counts to core/units, which gives the arrow from units
    // to cities. With cities to players and players to units the loop closes. core/data is
    // included but includes nothing, so it stays out.
    tree.write("core/units/deep/fight.cpp", "#include \"../../cities/city.hpp\"\n");
    tree.write("core/cities/city.hpp", "#pragma once\n#include \"../players/war.hpp\"\n");
    tree.write("core/players/war.hpp", "#pragma once\n#include \"../units/move.hpp\"\n");
    const auto cycles = vrn::test::includeCycles(layering, "core");
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].folders, (std::vector<std::string>{"core/cities", "core/players", "core/units"}));
    EXPECT_EQ(cycles[0].arrows.size(), 3u);
    // Without this file the arrow from units to cities is gone, and the rest is a plain chain:
    // cities, players, units, data.
    fs::remove(tree.path() / "core/units/deep/fight.cpp");
    EXPECT_TRUE(vrn::test::includeCycles(layering, "core").empty());
}

// A file that cannot be understood and a file that does not exist both have to throw. A quietly
// empty table would make the checks above pass without checking anything.
TEST(IncludeLayering, ALayeringFileItDoesNotUnderstandIsAnError)
{
    vrn::test::TempFolder folder;
    const fs::path file = folder.write("layering.txt", "root /somewhere\nfolders src/low\n");
    EXPECT_THROW(vrn::test::readLayering(file), std::runtime_error);
    EXPECT_THROW(vrn::test::readLayering(folder.path() / "missing.txt"), std::runtime_error);
}

} // namespace
