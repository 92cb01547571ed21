/*
 * Parses command lines against a temporary game folder and checks the resulting options or the
 * exact text of the error. CommandLine turns a list of arguments into argc and argv with a program
 * name in front. Most tests go through parseArguments; the mod list and display tests call
 * parseOptions, which also consults the mod list when no arguments are given. The game folder and
 * the documents folder are chosen through environment variables, which belong to the whole
 * process, so they are set before parsing and removed afterwards.
 */
#include "host/display_check.hpp"
#include "host/folders.hpp"
#include "host/options.hpp"
#include "platform/text.hpp"
#include "temp_folder.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vrn::test::TempFolder;

// Runs the parser over an argument list given without the program name.
struct CommandLine
{
    // The pointers are taken after the program name is inserted, because inserting moves the
    // strings and would leave earlier pointers dangling. For the same reason texts must not change
    // later, and a copy of this object would still point into the original's strings.
    explicit CommandLine(std::vector<std::wstring> arguments) : texts(std::move(arguments))
    {
        texts.insert(texts.begin(), L"vrncore");
        for (auto& text : texts)
            pointers.push_back(text.c_str());
    }
    int argc() const { return static_cast<int>(pointers.size()); }
    // No null pointer ends the list, so a reader has to go by argc.
    const wchar_t* const* argv() const { return pointers.data(); }

    std::vector<std::wstring> texts;
    std::vector<const wchar_t*> pointers;
};

// Gives each test its own game folder and points the parser at it.
class OptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.makeFolder("Assets");
        game.makeFolder("Iron Vale");
        // The parser takes the game folder from this variable; the first test expects gameFolder
        // to equal this path.
        setenv("VRN_TARQ_DIR", game.path().c_str(), 1);
    }
    // The variable would otherwise outlive the temporary folder and send later tests in this
    // process to a path that is gone.
    void TearDown() override { unsetenv("VRN_TARQ_DIR"); }

    Options parse(std::vector<std::wstring> arguments)
    {
        CommandLine line(std::move(arguments));
        return parseArguments(line.argc(), line.argv());
    }

    TempFolder game;
};

TEST_F(OptionsTest, NoArgumentsSelectTheMenuWithDefaults)
{
    const Options options = parse({});
    EXPECT_TRUE(options.menu);
    EXPECT_EQ(options.gameFolder, game.path());
    EXPECT_EQ(options.viewWidth, 1600u);
    EXPECT_EQ(options.viewHeight, 900u);
    // -1 marks an unset turn, since 0 is a value that --save-at accepts.
    EXPECT_EQ(options.saveAt, -1);
    EXPECT_EQ(options.humans, 2);
    EXPECT_FLOAT_EQ(options.lookDistance, 9.0f);
    EXPECT_EQ(options.newGame.mapScript, "Continents");
    EXPECT_EQ(options.newGame.worldSize, "WORLDSIZE_SMALL");
    EXPECT_EQ(options.newGame.seed, 1u);
    EXPECT_TRUE(options.forwardedArgs.empty());
}

TEST_F(OptionsTest, ValuesAreReadAsTheOptionsSay)
{
    // Blanks around a number and a plus sign are accepted, as " 2.5 " and " +7" show. The seed is
    // the largest value of 32 bits, which a signed int could not hold.
    const Options options = parse(
        {L"--view-size", L"1280x720",    L"--humans", L"3",      L"--size",     L"LARGE",          L"--look",
         L"10,12",       L"--plot-help", L"-3,4",     L"--seed", L"4294967295", L"--view-seconds", L" 2.5 ",
         L"--turns",     L" +7",         L"--host",   L"2056",   L"--play",     L"--profile-out",  L"p.txt"});
    EXPECT_EQ(options.viewWidth, 1280u);
    EXPECT_EQ(options.viewHeight, 720u);
    EXPECT_EQ(options.humans, 3);
    // The prefix WORLDSIZE_ is added to a bare size.
    EXPECT_EQ(options.newGame.worldSize, "WORLDSIZE_LARGE");
    EXPECT_EQ(options.lookX, 10);
    EXPECT_EQ(options.lookY, 12);
    // With two numbers --look leaves the distance at its default of 9; a third one replaces it, as
    // further down.
    EXPECT_FLOAT_EQ(options.lookDistance, 9.0f);
    EXPECT_EQ(options.plotHelpX, -3);
    EXPECT_EQ(options.plotHelpY, 4);
    EXPECT_EQ(options.newGame.seed, 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(options.viewSeconds, 2.5);
    EXPECT_EQ(options.turns, 7);
    EXPECT_EQ(options.hostPort, 2056);
    // Neither --view nor a bare --profile was given: the other options imply them, and giving
    // arguments turns the default menu off.
    EXPECT_TRUE(options.view && options.play && options.profile);
    EXPECT_FALSE(options.menu);
    EXPECT_EQ(parse({L"--size", L"WORLDSIZE_SMALL"}).newGame.worldSize, "WORLDSIZE_SMALL")
        << "the prefix may be given";
    EXPECT_EQ(parse({L"--size", L"small"}).newGame.worldSize, "WORLDSIZE_small") << "the case stays as typed";
    EXPECT_FLOAT_EQ(parse({L"--look", L"1,2,3.5"}).lookDistance, 3.5f);
    // A screenshot needs a view to picture, so the option switches it on.
    EXPECT_TRUE(parse({L"--screenshot", L"shot.png"}).view);
    for (const wchar_t* page : {L"main", L"new", L"load", L"multi", L"mods"})
        EXPECT_EQ(parse({L"--menu-page", page}).menuPage, vrn::platform::utf8FromWide(page));
}

// The word after --mod is its value whatever it looks like, so "--menu" here is a mod name and no
// menu opens. Of two mods the later one counts, yet both pairs are forwarded in their order, while
// --turns is not forwarded.
TEST_F(OptionsTest, ForwardedPairsAreKeptAsTypedAndAValueMayLookLikeAnOption)
{
    const Options options =
        parse({L"--mod", L"--menu", L"--log-dir", L"logs", L"--turns", L"3", L"--mod", L"Mods\\B"});
    EXPECT_FALSE(options.menu);
    EXPECT_EQ(options.mod, fs::path("Mods\\B"));
    EXPECT_EQ(options.forwardedArgs,
              (std::vector<std::wstring>{L"--mod", L"--menu", L"--log-dir", L"logs", L"--mod", L"Mods\\B"}));
    // The option itself is made absolute although the forwarded pair still says "logs".
    EXPECT_TRUE(options.logDir.is_absolute());
}

TEST_F(OptionsTest, PathsBecomeAbsoluteAgainstTheWorkingFolderButTheModStaysAsTyped)
{
    // The load path is joined to the working folder and its "saves/.." folded away. The mod is
    // kept as typed because its text is interpreted later, relative to the expansion folder.
    const Options options = parse({L"--load", L"saves/../a.TarqIronValeSave", L"--mod", L"Mods/Foo"});
    EXPECT_EQ(options.load, fs::current_path() / "a.TarqIronValeSave");
    EXPECT_EQ(options.mod, fs::path("Mods/Foo"));
    // The value of --map can be a path or a bare name; the scenario file is made absolute, whereas
    // "Continents" must not turn into a path.
    EXPECT_EQ(parse({L"--map", L"maps/../Isle.TarqIronValeWBSave"}).newGame.mapScript,
              (fs::current_path() / "Isle.TarqIronValeWBSave").string())
        << "a scenario is a file";
    EXPECT_EQ(parse({L"--map", L"Continents"}).newGame.mapScript, "Continents") << "a map script is a name";
}

TEST_F(OptionsTest, EachWrongValueIsOneLineNamingTheOptionTheValueAndWhatIsAllowed)
{
    // The bounds are tested from just outside, such as 1 and 40 players, ports 0 and 65536, and
    // the seed 4294967296. Numbers that overflow their type, like 99999999999 turns or 1e999
    // seconds, get the same message as text that is no number. An option at the end without its
    // value has a message of its own, and --host with --join is refused in either order.
    const std::vector<std::pair<std::vector<std::wstring>, std::string>> refused = {
        {{L"--turns", L"abc"}, "--turns \"abc\": expected a whole number of turns, 0 or more"},
        {{L"--turns", L"-5"}, "--turns \"-5\": expected a whole number of turns, 0 or more"},
        {{L"--turns", L"7 turns"}, "--turns \"7 turns\": expected a whole number of turns, 0 or more"},
        {{L"--turns", L"99999999999"},
         "--turns \"99999999999\": expected a whole number of turns, 0 or more"},
        {{L"--save-at", L""}, "--save-at \"\": expected a turn number, 0 or more"},
        {{L"--players", L"40"}, "--players \"40\": expected a whole number of players from 2 to 18"},
        {{L"--players", L"1"}, "--players \"1\": expected a whole number of players from 2 to 18"},
        {{L"--humans", L"1"}, "--humans \"1\": expected a whole number of humans from 2 to 18"},
        {{L"--seed", L"-1"}, "--seed \"-1\": expected a whole number from 0 to 4294967295"},
        {{L"--seed", L"4294967296"}, "--seed \"4294967296\": expected a whole number from 0 to 4294967295"},
        {{L"--view-seconds", L"soon"}, "--view-seconds \"soon\": expected a number of seconds, 0 or more"},
        {{L"--view-seconds", L"-1"}, "--view-seconds \"-1\": expected a number of seconds, 0 or more"},
        {{L"--view-seconds", L"1e999"}, "--view-seconds \"1e999\": expected a number of seconds, 0 or more"},
        {{L"--view-size", L"0x0"}, "--view-size \"0x0\": expected WxH, each from 1 to 16384 pixels"},
        {{L"--view-size", L"1280"}, "--view-size \"1280\": expected WxH, each from 1 to 16384 pixels"},
        {{L"--view-size", L"1280 x720"},
         "--view-size \"1280 x720\": expected WxH, each from 1 to 16384 pixels"},
        {{L"--view-size", L"99999x720"},
         "--view-size \"99999x720\": expected WxH, each from 1 to 16384 pixels"},
        {{L"--look", L"10"},
         "--look \"10\": expected X,Y or X,Y,distance, whole numbers and a distance above 0"},
        {{L"--look", L"10;12"},
         "--look \"10;12\": expected X,Y or X,Y,distance, whole numbers and a distance above 0"},
        {{L"--look", L"1,2,0"},
         "--look \"1,2,0\": expected X,Y or X,Y,distance, whole numbers and a distance above 0"},
        {{L"--plot-help", L"3,x"}, "--plot-help \"3,x\": expected X,Y, two whole numbers"},
        {{L"--host", L"0"}, "--host \"0\": expected a port from 1 to 65535"},
        {{L"--host", L"65536"}, "--host \"65536\": expected a port from 1 to 65535"},
        {{L"--menu-page", L"saves"}, "--menu-page \"saves\": expected one of main, new, load, multi, mods"},
        {{L"--turns"}, "--turns: missing value"},
        {{L"-turns", L"1"}, "-turns: unknown option (the options are listed in the README)"},
        {{L"load.sav"}, "load.sav: unknown option (the options are listed in the README)"},
        {{L"--host", L"2056", L"--join", L"127.0.0.1"}, "--host and --join exclude each other"},
        {{L"--join", L"127.0.0.1", L"--host", L"2056"}, "--host and --join exclude each other"},
    };
    // Each message is compared as a whole, so rewording an error in the parser means changing its
    // row here too.
    for (const auto& [arguments, message] : refused) {
        try {
            parse(arguments);
            // Reached only if parse did not throw; it records the failure and lets the remaining
            // rows run.
            ADD_FAILURE() << "accepted: " << message;
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST_F(OptionsTest, WithoutArgumentsTheModListPicksThisExecutablesMod)
{
    // The mod list's place is fixed for the process, so the documents folder is chosen before its first use.
    TempFolder documents;
    setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
    const fs::path& list = modListPath();
    // Must hold before anything is written. Were the list elsewhere, the relative path used below
    // would climb out of the temporary folder and overwrite a file there.
    ASSERT_EQ(list, documents.path() / "My Games" / "vantorel" / "mods.txt");
    // Lines are matched to the running program by its path, so the rows have to name this very
    // test executable.
    const std::string self = exePath().string();

    struct Case
    {
        std::string lines;
        std::optional<fs::path> mod;
    };
    // The last line that names this executable decides. In the third row that line has an empty
    // mod, so no mod is chosen although Mods\A comes first; in the fourth, Mods\B wins over
    // Mods\A. A line for another executable or without tabs is passed over, and a line may end in
    // \r\n.
    const std::vector<Case> cases = {
        {"Mods\\A\\\tMods\\A\t" + self + "\n", fs::path("Mods\\A")},
        {"Mods\\A\\\tMods\\A\t/nonexistent/vrncore\n", std::nullopt},
        {"Mods\\A\\\tMods\\A\t" + self + "\r\n\t\t" + self + "\n", std::nullopt},
        {"Mods\\A\\\tMods\\A\t" + self + "\nMods\\B\\\tMods\\B\t" + self + "\n", fs::path("Mods\\B")},
        {"no tabs here\n", std::nullopt},
    };
    for (const auto& testCase : cases) {
        // Replaces the list for each row; write takes a path relative to the temporary folder,
        // hence the conversion.
        documents.write(list.lexically_relative(documents.path()), testCase.lines);
        CommandLine line({});
        const Options options = parseOptions(line.argc(), line.argv());
        EXPECT_EQ(options.mod, testCase.mod) << testCase.lines;
        // A mod picked from the list is forwarded as if --mod had been typed, so both ways of
        // choosing it look alike to the receiver.
        if (testCase.mod)
            EXPECT_EQ(options.forwardedArgs,
                      (std::vector<std::wstring>{L"--mod", vrn::platform::pathWide(*testCase.mod)}));
        else
            EXPECT_TRUE(options.forwardedArgs.empty());
    }
    unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(OptionsTest, AWindowWithoutADisplayEndsTheRunWithWhatToDo)
{
    using Environment = std::map<std::string, std::string>;
    struct Case
    {
        std::vector<std::wstring> arguments;
        Environment environment;
        bool refused;
    };
    const Environment none;
    // An empty DISPLAY counts as unset, and asking for the x11 driver does not replace it.
    // Wayland's variable or the kmsdrm driver, which draws without a display server, is enough.
    // With --screenshot, or with --turns alone, no window is needed, and the missing display does
    // not matter.
    const std::vector<Case> cases = {
        {{L"--view"}, none, true},
        {{L"--play"}, none, true},
        {{L"--menu"}, none, true},
        {{L"--view"}, {{"DISPLAY", ""}}, true},
        {{L"--view"}, {{"SDL_VIDEODRIVER", "x11"}}, true},
        {{L"--view"}, {{"DISPLAY", ":7"}}, false},
        {{L"--play"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{L"--view"}, {{"SDL_VIDEODRIVER", "kmsdrm"}}, false},
        {{L"--play", L"--screenshot", L"shot.png"}, none, false},
        {{L"--menu", L"--screenshot", L"shot.png"}, none, false},
        {{L"--turns", L"3"}, none, false},
    };
    for (const auto& testCase : cases) {
        CommandLine line(testCase.arguments);
        const Options options = parseOptions(line.argc(), line.argv());
        // The lookup is passed in place of the real environment, so the result does not depend on
        // the machine that runs the test. It returns null for an absent name, as getenv does, and
        // otherwise a pointer into the row's own map, which outlives the call.
        const auto problem = vrn::host::missingDisplay(options, [&](const char* name) -> const char* {
            const auto found = testCase.environment.find(name);
            return found == testCase.environment.end() ? nullptr : found->second.c_str();
        });
        const std::string what = vrn::platform::utf8FromWide(testCase.arguments[0]);
        EXPECT_EQ(problem.has_value(), testCase.refused) << what;
        if (problem) {
            EXPECT_EQ(*problem, "no display: set DISPLAY, or add --screenshot for a headless picture");
        }
    }
}

} // namespace
