// The run modes as a player uses them: new games and AI autoplay, saves made, probed, damaged and loaded,
// scenario games, the stall report and the profiler over autoplay.
#include "host/save_file.hpp"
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

// The environment for the runs in these tests: the program finds the sample game through it, and
// the documents folder names a path that does not exist, so nothing in the tester's own documents
// can change a result.
const std::map<std::string, std::string> sampleGame{{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
                                                    {"XDG_DOCUMENTS_DIR", "/nonexistent"}};

const fs::path scenario = fs::path(VRN_SAMPLE_GAME) / "PublicMaps" / "Twin Isles.TarqIronValeWBSave";

RunResult run(const std::vector<std::string>& arguments)
{
    return runVrncore(arguments, sampleGame);
}

// The per-turn lines of autoplay without their milliseconds (printed to a tenth): turn, alive, cities,
// population, units and checksum.
std::vector<std::string> turnLines(const std::string& out)
{
    // The pattern must match the whole line, so headings, stall reports and other output drop out.
    // The group ends with the eight checksum digits and leaves the milliseconds outside, which
    // lets two runs be compared although their timings differ.
    static const std::regex line(R"(  ( {0,3}[0-9]+  +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+  [0-9A-F]{8}) +[0-9]+\.[0-9])");
    std::vector<std::string> result;
    std::istringstream in(out);
    std::smatch match;
    for (std::string text; std::getline(in, text);)
        if (std::regex_match(text, match, line))
            result.push_back(match[1]);
    return result;
}

// Used for the digest, the last 32 characters of a save. A file shorter than count comes back
// whole, and one that cannot be opened gives an empty string.
std::string lastChars(const fs::path& path, std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without the min, a count larger than the file would wrap the unsigned subtraction and substr
    // would throw.
    return bytes.substr(bytes.size() - std::min(count, bytes.size()));
}

std::string::size_type find(const std::string& text, const std::string& part)
{
    return text.find(part);
}

TEST(Session, OneSeedPlaysOneGameAndAnotherSeedAnother)
{
    const RunResult first = run({"--turns", "4", "--seed", "5"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(find(first.out, "\nnew game: Continents, WORLDSIZE_SMALL, seed 5\n"), std::string::npos);
    EXPECT_NE(
        find(first.out, "\nAI autoplay, 4 turns:\n  turn  alive cities   pop  units  checksum     ms\n"),
        std::string::npos)
        << first.out;
    EXPECT_TRUE(
        std::regex_search(first.out, std::regex(R"(\n  \([0-9]+ game updates, [0-9]+\.[0-9]{2}s CPU\)\n)")))
        << first.out;
    const std::vector<std::string> lines = turnLines(first.out);
    ASSERT_EQ(lines.size(), 4u) << first.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(std::stoi(lines[i].substr(0, 4)), static_cast<int>(i) + 1) << lines[i];

    EXPECT_EQ(turnLines(run({"--turns", "4", "--seed", "5"}).out), lines);
    const std::vector<std::string> other = turnLines(run({"--turns", "4", "--seed", "6"}).out);
    ASSERT_EQ(other.size(), 4u);
    // The last eight characters are the checksum. It is compared alone because the counts before
    // it may coincide in two different games this early.
    EXPECT_NE(other.back().substr(other.back().size() - 8), lines.back().substr(lines.back().size() - 8));
}

// One game is played three ways: six turns in one go, six turns with a save written at turn 3, and
// three turns from that save. Writing the save must not disturb the running game, and the loaded
// game must repeat turns 4 to 6 exactly.
TEST(Session, ALoadedSavePlaysOnAsTheUninterruptedGameAndSavesTheSameGameAgain)
{
    TempFolder folder;
    const fs::path atTurn3 = folder.path() / "at3.TarqIronValeSave";
    const fs::path again = folder.path() / "again.TarqIronValeSave";

    const std::vector<std::string> whole = turnLines(run({"--turns", "6", "--seed", "3"}).out);
    // The slice from begin() + 3 further down needs these six lines, so a wrong count has to end
    // the test here.
    ASSERT_EQ(whole.size(), 6u);
    const RunResult saving =
        run({"--turns", "6", "--seed", "3", "--save", atTurn3.string(), "--save-at", "3"});
    ASSERT_EQ(saving.exitCode, 0) << saving.err;
    EXPECT_EQ(turnLines(saving.out), whole);
    EXPECT_NE(find(saving.out, "\n  saved at3.TarqIronValeSave at turn 3\n"), std::string::npos)
        << saving.out;
    EXPECT_EQ(find(saving.out, "save game  "), std::string::npos) << "saved a second time at the end";

    const RunResult loaded = run({"--load", atTurn3.string(), "--turns", "3", "--save", again.string()});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(find(loaded.out, "\nload: at3.TarqIronValeSave\n  load game "), std::string::npos)
        << loaded.out;
    // Elements 3 to 5 of the whole game are turns 4, 5 and 6, the three turns that the loaded game
    // plays.
    EXPECT_EQ(turnLines(loaded.out), std::vector<std::string>(whole.begin() + 3, whole.end()));

    // Saved right after loading, the game data is the same: the digests of the two files agree.
    const RunResult resaved = run({"--load", atTurn3.string(), "--save", again.string()});
    ASSERT_EQ(resaved.exitCode, 0) << resaved.err;
    // The run with three more turns wrote again.TarqIronValeSave too, and the run just above
    // replaced that file. Its exit code is asserted first, as a failed save would leave the later
    // game's digest here to be compared.
    EXPECT_EQ(lastChars(again, 32), lastChars(atTurn3, 32));
}

// A person lets the AI play, saves when it stops and lets it play on from the save: the game goes on as the
// one that never stopped, every turn's checksum alike, on worlds of several sizes.
TEST(Session, AGameSavedWhenAutoplayEndsPlaysOnByAIAsTheGameThatNeverStopped)
{
    struct Case
    {
        const char* size;
        const char* seed;
        // Turns played before the save, and turns played on from it. The uninterrupted game plays
        // their sum.
        int first, then;
    };
    const Case cases[] = {
        {"DUEL", "4", 40, 25},
        {"SMALL", "2", 100, 50},
        {"STANDARD", "1", 60, 20},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " seed " + c.seed);
        // The folder is shared by the cases and the file is named after the size, so two cases of
        // one size would write to the same save.
        const fs::path save = folder.path() / (std::string(c.size) + ".TarqIronValeSave");
        const std::vector<std::string> whole = turnLines(
            run({"--size", c.size, "--seed", c.seed, "--turns", std::to_string(c.first + c.then)}).out);
        // Both slices below reach up to first + then lines; with fewer, their iterators would run
        // past the end of the vector.
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(c.first + c.then));
        const RunResult stopped = run({"--size", c.size, "--seed", c.seed, "--turns", std::to_string(c.first),
                                       "--save", save.string()});
        ASSERT_EQ(stopped.exitCode, 0) << stopped.err;
        EXPECT_EQ(turnLines(stopped.out), std::vector<std::string>(whole.begin(), whole.begin() + c.first));
        const RunResult playedOn = run({"--load", save.string(), "--turns", std::to_string(c.then)});
        ASSERT_EQ(playedOn.exitCode, 0) << playedOn.err;
        EXPECT_EQ(turnLines(playedOn.out), std::vector<std::string>(whole.begin() + c.first, whole.end()));
    }
}

// One script puts a value into script_data before the game is saved, and another prints
// script_data after the load. The printing script is also run in a new game, to show that the
// value came out of the save.
TEST(Session, TheScriptsOwnDataComesBackWithALoadedGame)
{
    TempFolder folder;
    const fs::path save = folder.path() / "scripts.TarqIronValeSave";
    const fs::path set =
        folder.write("set.py", "import GkAppInterface\nGkAppInterface.script_data['quests'] = [3, 1]\n");
    // The script writes to sys.__stdout__, the interpreter's original stream, so the text arrives
    // on standard output even where sys.stdout has been replaced. json.dumps gives the value one
    // fixed spelling to compare.
    const fs::path show = folder.write("show.py", "import sys, json, GkAppInterface\n"
                                                  "sys.__stdout__.write('script data: %s\\n' % "
                                                  "json.dumps(GkAppInterface.script_data))\n");
    ASSERT_EQ(run({"--exec-first", set.string(), "--save", save.string()}).exitCode, 0);
    const RunResult loaded = run({"--load", save.string(), "--exec", show.string()});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(find(loaded.out, "\nscript data: {\"quests\": [3, 1]}\n"), std::string::npos) << loaded.out;
    // The counter-check: without a loaded save the same script must find an empty dictionary.
    const RunResult fresh = run({"--turns", "1", "--exec", show.string()});
    EXPECT_NE(find(fresh.out, "\nscript data: {}\n"), std::string::npos) << fresh.out;
}

TEST(Session, ASaveAtATurnNeverReachedSavesTheGameAtTheEndAndSaysSo)
{
    TempFolder folder;
    const fs::path save = folder.path() / "late.TarqIronValeSave";
    // Turn 10 lies beyond the two turns played, so the save falls to the end of the run, which
    // still counts as a success.
    const RunResult result = run({"--turns", "2", "--save", save.string(), "--save-at", "10"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(
        find(result.out, "\nturn 10 was never reached: saving the game at turn 2 to late.TarqIronValeSave\n"),
        std::string::npos)
        << result.out;
    // The file must exist before it is read back, so that a missing save fails here with a plain
    // message.
    ASSERT_TRUE(fs::exists(save));
    EXPECT_GT(vrn::host::readSaveFile(save).gameData.size(), 0u);
}

// Each case loads a copy of one good save with a single thing changed and expects the message of
// the check that this change trips. The copies are made in two ways: on the raw bytes, for faults
// in the file itself, and through the record, for faults in its contents.
TEST(Session, DamagedSavesAndSavesOfOthersAreRefusedWithTheirMessages)
{
    TempFolder folder;
    const fs::path good = folder.path() / "good.TarqIronValeSave";
    ASSERT_EQ(run({"--save", good.string()}).exitCode, 0);
    const vrn::host::SaveRecord record = vrn::host::readSaveFile(good);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Changes a copy of the record and writes it as a new save, leaving the original for the next
    // case. The messages expected of these files come from checks other than the digest's, so the
    // written file has to carry a digest that fits the changed data.
    const auto writeRecord = [&](const std::string& name, const auto& change) {
        vrn::host::SaveRecord copy = record;
        change(copy);
        vrn::host::writeSaveFile(copy, folder.path() / name);
        return folder.path() / name;
    };
    const auto writeBytes = [&](const std::string& name, std::string data) {
        return folder.write(name, data);
    };
    std::string badDigest = bytes;
    // Any last character but '0' becomes '0', and '0' becomes '1', so the digest differs whatever
    // it was.
    badDigest[badDigest.size() - 1] = badDigest.back() == '0' ? '1' : '0';
    std::string oldVersion = bytes;
    // The version stands at the start of the file, low byte first. 302 is 0x012E and 301 is
    // 0x012D, so replacing the first byte by 0x2D is enough and the second stays 0x01.
    oldVersion[0] = static_cast<char>(301 & 0xFF);

    // The cut of 40 bytes takes the 32 digest characters and eight bytes more. The setup is
    // altered in three ways, a changed byte, half the length and one byte too many, and each has
    // its own message; the game data is cut to 100 bytes in one case and lengthened by one byte in
    // another.
    const struct
    {
        fs::path save;
        std::string message;
    } cases[] = {
        {writeBytes("digest.TarqIronValeSave", badDigest), "save game data does not match its digest"},
        {writeBytes("cut.TarqIronValeSave", bytes.substr(0, bytes.size() - 40)), "save file truncated"},
        {writeBytes("old.TarqIronValeSave", oldVersion), "unsupported save version 301"},
        {writeRecord("other.TarqIronValeSave", [](auto& r) { r.mod = "Mods\\Elsewhere\\"; }),
         "other.TarqIronValeSave belongs to mod \"Mods\\Elsewhere\\\", running without a mod"},
        // A name that would drive the terminal, and one that would fill it: escaped and cut.
        {writeRecord("escape.TarqIronValeSave", [](auto& r) { r.mod = "Mods\\\x1b[2J\x1b]0;owned\x07\n"; }),
         "escape.TarqIronValeSave belongs to mod \"Mods\\\\x1B[2J\\x1B]0;owned\\x07\\n\", running without a "
         "mod"},
        {writeRecord("huge.TarqIronValeSave", [](auto& r) { r.mod = std::string(100000, 'm'); }),
         "huge.TarqIronValeSave belongs to mod \"" + std::string(80, 'm') + "...\", running without a mod"},
        {writeRecord("setup.TarqIronValeSave", [](auto& r) { r.initCore[0] ^= 0x5A; }),
         "damaged game data: the game setup is not this game core's"},
        {writeRecord("short.TarqIronValeSave", [](auto& r) { r.initCore.resize(r.initCore.size() / 2); }),
         "damaged game data: a number runs past the end of the data"},
        {writeRecord("long.TarqIronValeSave", [](auto& r) { r.initCore.push_back(0); }),
         "the save's game setup does not match this game core (wrong mod or DLL?)"},
        {writeRecord("map.TarqIronValeSave", [](auto& r) { r.gameData.resize(100); }),
         "damaged game data: the map's plots run past the end of the data"},
        {writeRecord("more.TarqIronValeSave", [](auto& r) { r.gameData.push_back(0); }),
         "more.TarqIronValeSave: game data does not match this game core (wrong mod or DLL?)"},
    };
    for (const auto& c : cases) {
        const RunResult result = run({"--load", c.save.string(), "--turns", "1"});
        EXPECT_EQ(result.exitCode, 1) << c.save;
        // The refusal has to come before any turn is played, so the heading of autoplay must be
        // missing.
        EXPECT_EQ(find(result.out, "AI autoplay"), std::string::npos) << result.out;
        // The whole error output is compared, so a second line or an unescaped control character
        // would fail the case too.
        EXPECT_EQ(result.err, "vrncore: " + c.message + "\n") << c.save;
    }
}

// The save comes from seed 9 and the game after the probe from seed 4, so anything the probe left
// behind in the game core would show in the turn lines.
TEST(Session, TheProbeReportsEachPartAndAModeAfterItPlaysAFreshGame)
{
    TempFolder folder;
    const fs::path save = folder.path() / "probe me.TarqIronValeSave";
    ASSERT_EQ(run({"--turns", "2", "--seed", "9", "--save", save.string()}).exitCode, 0);
    const vrn::host::SaveRecord record = vrn::host::readSaveFile(save);

    const RunResult probed = run({"--probe-save", save.string(), "--turns", "2", "--seed", "4"});
    ASSERT_EQ(probed.exitCode, 0) << probed.err;
    // The sizes are taken from the record as readSaveFile returns it, so the probe's figures are
    // held against the file's real parts and not against fixed numbers.
    const std::string header = "save probe me.TarqIronValeSave: version 302, mod \"\", init core " +
                               std::to_string(record.initCore.size()) + " bytes, game data " +
                               std::to_string(record.gameData.size()) + " bytes, python " +
                               std::to_string(record.python.size()) + " bytes\n";
    EXPECT_NE(find(probed.out, header), std::string::npos) << probed.out;
    EXPECT_NE(
        find(probed.out, "  init core: read all " + std::to_string(record.initCore.size()) + " bytes\n"),
        std::string::npos);
    // The names are padded to ten characters, the length of "statistics", because the report sets
    // them in a column. The sizes depend on the game and are matched by shape alone.
    for (const char* part : {"game      ", "map       ", "teams     ", "players   ", "statistics"})
        EXPECT_TRUE(std::regex_search(
            probed.out, std::regex(std::string("\n  ") + part + R"( +[0-9]+ bytes, now at +[0-9]+\n)")))
            << part << "\n"
            << probed.out;
    // Nothing left over means that the parts together account for the whole of the game data.
    EXPECT_NE(find(probed.out, "\n  0 bytes left\n"), std::string::npos);
    // Exactly 24 numbers have to follow on the one line, and each may be negative.
    EXPECT_TRUE(std::regex_search(probed.out, std::regex(R"(\n  next ints:( -?[0-9]+){24}\n)")));

    // The game played after the probe is the one its own seed makes, not the probed one.
    EXPECT_EQ(turnLines(probed.out), turnLines(run({"--turns", "2", "--seed", "4"}).out));
}

TEST(Session, ATurnThatNeverEndsIsReportedAfterExactlyTheStallLimit)
{
    TempFolder folder;
    // The AI never takes over the human's turn, so that turn cannot end.
    const fs::path script = folder.write("hold.py", "import GkPythonExtensions\n"
                                                    "GkPythonExtensions.GyGame.setAIAutoPlay = "
                                                    "lambda self, *args: None\n");
    // The script has to run before autoplay starts, hence --exec-first: it replaces setAIAutoPlay
    // by a function that does nothing. The stall is reported, but the run still ends with exit
    // code 0.
    const RunResult result = run({"--exec-first", script.string(), "--turns", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(turnLines(result.out).empty()) << result.out;
    // The three lines must follow one another directly. The player is still human, has at least
    // one unit and no city, and the count of updates is exactly 100000, the limit at which the run
    // gives up.
    EXPECT_TRUE(std::regex_search(
        result.out, std::regex(R"(\n  stalled: turn 0 does not end; active player 0\n)"
                               R"(    player 0 has the turn: human 1, units [1-9][0-9]*, cities 0\n)"
                               R"(  \(100000 game updates, [0-9]+\.[0-9]{2}s CPU\)\n)")))
        << result.out;
}

// The first half plays the scenario and lets a script print what was set up; the second half
// damages one number in the file and expects the load to be refused.
TEST(Session, AScenarioSetsThePlayersAndTheMapFromItsFile)
{
    TempFolder folder;
    // The script prints everything on one line, so a single comparison covers the active player,
    // the map size, the cities and who is human or alive. Player 18 is the barbarians' place.
    const fs::path script = folder.write(
        "show.py",
        "import sys, GkPythonExtensions as g\n"
        "gc = g.GyGlobalContext(); game = g.GyGame(); m = g.GyMap()\n"
        "p0 = gc.getPlayer(0); p1 = gc.getPlayer(1)\n"
        "sys.__stdout__.write('scenario: active %d, map %dx%d, cities %d %d, p0 %s human %d, "
        "p1 human %d, p2 alive %d, barbarians alive %d\\n' % (game.getActivePlayer(), m.getGridWidth(), "
        "m.getGridHeight(), p0.getNumCities(), p1.getNumCities(), "
        "p0.getCivilizationShortDescription(0), p0.isHuman(), p1.isHuman(), "
        "gc.getPlayer(2).isAlive(), gc.getPlayer(18).isAlive()))\n");
    // The chosen civilization is that of player 1, not of player 0: the human and the active
    // player move to 1, and player 0 is left to the AI.
    const RunResult result = run({"--map", scenario.string(), "--civ", "CIVILIZATION_KESHARI", "--turns", "2",
                                  "--exec", script.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The scenario plays without barbarians, as its options say.
    EXPECT_NE(find(result.out, "\nscenario: active 1, map 16x10, cities 1 1, p0 Hale human 0, p1 human 1, "
                               "p2 alive 0, barbarians alive 0\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(turnLines(result.out).size(), 2u) << result.out;

    // An index past the end of its table is named, whatever else the file holds.
    std::ifstream in(scenario, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Replaces the first "Team=1", six characters long. If the text were not in the file, find
    // would return npos and replace would throw, so the test cannot go on with an undamaged copy.
    text.replace(text.find("Team=1"), 6, "Team=40");
    const fs::path damaged = folder.write("bad.TarqIronValeWBSave", text);
    const RunResult refused = run({"--map", damaged.string(), "--turns", "1"});
    EXPECT_EQ(refused.exitCode, 1);
    // The number of entries is left open, since it belongs to the table and not to this test.
    EXPECT_TRUE(
        std::regex_match(refused.err, std::regex("vrncore: the scenario's team 40 is past the end of its "
                                                 "table \\([0-9]+ entries\\)\n")))
        << refused.err;
}

// A pair of options that exclude each other must be refused before a game is made. A further pair
// needs just one more row with its arguments and message.
TEST(Session, ConflictingModesSayOneLineAndEndTheRun)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--host", "2056", "--join", "127.0.0.1"}, "--host and --join exclude each other"},
    };
    for (const auto& c : cases) {
        const RunResult result = run(c.arguments);
        // The first argument names the case in a failure.
        EXPECT_EQ(result.exitCode, 1) << c.arguments[0];
        EXPECT_EQ(result.err, "vrncore: " + c.message + "\n");
        EXPECT_EQ(find(result.out, "new game"), std::string::npos) << result.out;
    }
}

// The sample count in the heading of the first table is the reference: the two other tables must
// state the same number, and the counts in the folded file must add up to it.
TEST(Session, TheProfilerSamplesAutoplayIntoThreeTablesAndAFoldedFile)
{
    TempFolder folder;
    const fs::path folded = folder.path() / "autoplay.folded";
    // Sixty turns on a large world keep the program busy long enough for the sampler to gather
    // samples.
    const RunResult result =
        run({"--turns", "60", "--size", "STANDARD", "--profile", "--profile-out", folded.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::smatch match;
    // This has to be an assertion that ends the test, because match[1] is converted to a number
    // right after it.
    ASSERT_TRUE(
        std::regex_search(result.out, match, std::regex(R"(\nself time by module \(([0-9]+) samples\):\n)")))
        << result.out;
    const long samples = std::stol(match[1]);
    for (const char* table : {"\nself time (", "\ninclusive time ("})
        EXPECT_NE(find(result.out, table + std::to_string(samples) + " samples):\n"), std::string::npos);
    // At least one line must show a function of the game core by name. The class [^+\n] shuts out
    // names with a plus sign, so an entry of the form name+offset does not count.
    EXPECT_TRUE(
        std::regex_search(result.out, std::regex(R"(\n +[0-9.]+%  GkGameCoreDLL-x64\.dll![^+\n]+\n)")))
        << result.out;

    std::ifstream in(folded);
    long sum = 0;
    for (std::string line; std::getline(in, line);)
        sum += std::stol(line.substr(line.rfind(' ') + 1));
    // Equality means that no sample was lost or counted twice on the way into the file.
    EXPECT_EQ(sum, samples);
}

} // namespace
} // namespace vrn::test
