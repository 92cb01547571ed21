// The engine's game session over the project's game core on the sample game: what a new game sets up,
// and what is left in the core after a load that fails and after a probe.
#include "commands/game_commands.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "host/save_file.hpp"
#include "iface/utility.hpp"
#include "net/multiplayer.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"
#include "temp_folder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vrn::test;

namespace fs = std::filesystem;

class GameSessionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(VRN_SAMPLE_GAME, std::nullopt); }

    GameSessionTest() : session(vrn::test::coreUtility(), vrn::test::corePython()) { session.initEngine(); }

    // A test may put a world-builder module of its own in place of the game's; the next test imports the
    // game's again.
    void TearDown() override
    {
        vrn::python::runPython("import sys\nsys.modules.pop('GkWBInterface', None)\n");
    }

    // No game in play: no map, every player gone, the game inactive.
    static void expectNothingInPlay()
    {
        EXPECT_EQ(globals().getMap().numPlots(), 0);
        for (int p = 0; p < globals().getMAX_PLAYERS(); ++p)
            EXPECT_FALSE(GkPlayerAI::getPlayerNonInl(p).isAlive()) << "player " << p;
        EXPECT_FALSE(vrn::test::coreUtility().gameActive);
        EXPECT_FALSE(vrn::test::coreUtility().gameInitializing);
    }

    vrn::host::GameSession session;
    vrn::test::TempFolder folder;
};

TEST_F(GameSessionTest, ANewGameSeatsTheHumanFirstAndGivesOnlyTheFirstPlayerTheTurn)
{
    vrn::ui::NewGameSettings settings;
    settings.seed = 1;
    settings.players = 3;
    settings.civilization = "CIVILIZATION_VALDOR";
    session.newGame(settings);

    const GkInitCore& core = globals().getInitCore();
    EXPECT_EQ(core.m_syncRandSeed, 1);
    EXPECT_EQ(core.m_mapRandSeed, 7932);
    EXPECT_EQ(core.m_activePlayer, 0);
    EXPECT_EQ(core.getSlotStatus(0), SS_TAKEN);
    EXPECT_EQ(core.getSlotStatus(1), SS_COMPUTER);
    EXPECT_EQ(core.getSlotStatus(2), SS_COMPUTER);
    EXPECT_EQ(core.getSlotStatus(3), SS_CLOSED);
    EXPECT_EQ(core.getSlotStatus(globals().getBARBARIAN_PLAYER()), SS_COMPUTER);
    EXPECT_EQ(GkPlayerAI::getPlayerNonInl(0).getCivilizationType(),
              globals().getInfoTypeForString("CIVILIZATION_VALDOR", false));
    EXPECT_TRUE(GkPlayerAI::getPlayerNonInl(0).isHuman());
    EXPECT_TRUE(vrn::test::coreUtility().gameActive);
    EXPECT_FALSE(vrn::test::coreUtility().gameInitializing);
    EXPECT_GT(globals().getMap().numPlots(), 0);

    // Without simultaneous turns the first living player alone moves.
    for (int p = 0; p < globals().getMAX_PLAYERS(); ++p)
        EXPECT_EQ(GkPlayerAI::getPlayerNonInl(p).isTurnActive(), p == 0) << "player " << p;
}

TEST_F(GameSessionTest, AutoplayReportsEachTurnItCompletesAndNoneForZeroTurns)
{
    session.newGame({});
    std::vector<int> turns;
    ::testing::internal::CaptureStdout();
    session.autoPlay(0, [&](int turn) { turns.push_back(turn); });
    const std::string none = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(turns.empty());
    EXPECT_EQ(globals().getGame().getGameTurn(), 0);
    EXPECT_EQ(none.rfind("  turn  alive cities   pop  units  checksum     ms\n  (0 game updates, ", 0), 0u)
        << none;

    ::testing::internal::CaptureStdout();
    session.autoPlay(3, [&](int turn) { turns.push_back(turn); });
    const std::string three = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(turns, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(globals().getGame().getGameTurn(), 3);
    EXPECT_TRUE(session.isAutoPlayDone());
    EXPECT_FALSE(session.stalled());
    EXPECT_NE(three.find("\n     3      "), std::string::npos) << three;

    session.startAutoPlay(std::numeric_limits<int>::max());
    EXPECT_EQ(session.targetTurn(), std::numeric_limits<int>::max()) << "the target turn saturates";
    EXPECT_FALSE(session.isAutoPlayDone());
}

// Every process makes the same multiplayer game of the loaded one, differing only in its own player, and
// under an active link the game moves only by frames.
TEST_F(GameSessionTest, AMultiplayerSetupSeatsTheHumansHandsTheRestToTheAIAndWaitsForFrames)
{
    vrn::ui::NewGameSettings settings;
    settings.seed = 9;
    settings.players = 4;
    session.newGame(settings);
    GkInitCore& core = globals().getInitCore();
    core.setSlotStatus(5, SS_OPEN);
    const int closed = core.getSlotStatus(6);
    session.autoPlay(2, {});
    const int turn = globals().getGame().getGameTurn();

    session.setupMultiplayer({0, 2}, 2);
    EXPECT_TRUE(globals().getGame().isMPOption(MPOPTION_SIMULTANEOUS_TURNS));
    EXPECT_EQ(globals().getGame().getActivePlayer(), 2);
    const int statuses[] = {SS_TAKEN, SS_COMPUTER, SS_TAKEN, SS_COMPUTER, SS_OPEN, SS_COMPUTER, closed};
    for (int slot = 0; slot < 7; ++slot) {
        if (slot == 4)
            continue;
        EXPECT_EQ(core.getSlotStatus(slot), statuses[slot]) << "slot " << slot;
        EXPECT_EQ(GkPlayerAI::getPlayerNonInl(slot).isHuman(), statuses[slot] == SS_TAKEN) << "slot " << slot;
    }
    // Python's random numbers follow the game's seed and turn alike on every process.
    ASSERT_TRUE(vrn::python::runPython(fmt::format("import random\n_drawn = random.random()\n"
                                                   "random.seed({})\n"
                                                   "assert _drawn == random.random()\n",
                                                   9u ^ static_cast<unsigned>(turn))));

    const int slice = globals().getGame().getTurnSlice();
    EXPECT_TRUE(session.pumpFrame()); // no link: a plain update
    EXPECT_EQ(globals().getGame().getTurnSlice(), slice + 1);
    vrn::net::Multiplayer::instance().active.store(true);
    EXPECT_FALSE(session.pumpFrame()); // no frame from a host: the game stands still
    vrn::net::Multiplayer::instance().active.store(false);
    EXPECT_EQ(globals().getGame().getTurnSlice(), slice + 1);
}

// A game message under a link acts only for the player who sent it, as the core's own bytes tell.
TEST_F(GameSessionTest, AGameMessageOfTheCoreActsOnlyForItsOwnPlayer)
{
    session.newGame({});
    std::unique_ptr<GkMessageData> message(GkMessageData::createMessage(3));
    vrn::streams::MemoryStream sent;
    for (const std::int32_t value : {3, 2, 1, 40})
        sent.writeLong(value);
    vrn::streams::MemoryStream incoming(std::vector<std::uint8_t>(sent.bytes().begin(), sent.bytes().end()));
    message->read(&incoming);
    vrn::streams::MemoryStream written;
    message->write(&written);

    vrn::commands::CoreCommands commands(vrn::commands::readCoreMessage);
    ::testing::internal::CaptureStderr();
    vrn::net::applyGameCommand(vrn::net::encodeNetMessage(2, 3, written.bytes()), commands);
    vrn::net::applyGameCommand(vrn::net::encodeNetMessage(1, 3, written.bytes()), commands);
    // The link lets player 2's own message through (the game itself may still refuse it, as it refuses
    // messages for a seat the computer plays) and refuses player 1's.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[vrncore] game command refused: player 1 acts for player 2\n"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("game command refused: player 2"), std::string::npos) << said;

    // The units, cities and plots a message names are the sender's own and on the map, as the core reads
    // them, or the link refuses it alike on every peer.
    const GkPlayer& two = GkPlayerAI::getPlayerNonInl(2);
    int iterator = 0;
    const GkUnit* unit = two.firstUnit(&iterator, false);
    ASSERT_NE(unit, nullptr);
    const int own = unit->getID();
    int stranger = own + 1;
    while (two.getUnit(stranger) != nullptr)
        ++stranger;
    ASSERT_EQ(two.getCity(7), nullptr);
    const int move = globals().getInfoTypeForString("MISSION_MOVE_TO", false);
    const int build = globals().getInfoTypeForString("MISSION_BUILD", false);
    const int height = globals().getMap().getGridHeight();
    ASSERT_EQ(globals().getMap().plot(0, height), nullptr); // the map wraps only east to west
    const auto send = [&commands](int type, std::vector<std::int32_t> values) {
        std::vector<std::uint8_t> body;
        for (const std::int32_t word : {type, 2, static_cast<std::int32_t>(values.size())})
            vrn::net::putU32(body, static_cast<std::uint32_t>(word));
        for (const std::int32_t value : values)
            vrn::net::putU32(body, static_cast<std::uint32_t>(value));
        vrn::net::applyGameCommand(vrn::net::encodeNetMessage(2, static_cast<std::uint32_t>(type), body),
                                   commands);
    };
    ::testing::internal::CaptureStderr();
    send(GAMEMESSAGE_MISSION, {stranger, move, 0, 0});
    send(GAMEMESSAGE_PUSH_ORDER, {7, 0, 0, 0});
    send(GAMEMESSAGE_MISSION, {own, move, 0, height});
    send(GAMEMESSAGE_MISSION, {own, build, 0, -1}); // a build's data is no plot
    // The core may still refuse the rest for its own reasons (the computer plays player 2); the link may not.
    std::string refused;
    std::istringstream lines(::testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(lines, line);)
        if (line.find("game command refused") != std::string::npos)
            refused += line + "\n";
    EXPECT_EQ(refused,
              fmt::format("[vrncore] game command refused: player 2 moves unit {} of another player\n"
                          "[vrncore] game command refused: player 2 runs city 7 of another player\n"
                          "[vrncore] game command refused: player 2 names the plot (0, {}) off the map\n",
                          stranger, height));
}

// A world-builder module of the test's own in place of the game's: it hands over exactly the values given.
void fakeScenario(const std::string& gameData, const std::string& players, const std::string& texts)
{
    ASSERT_TRUE(vrn::python::runPython(
        "import sys, types\n"
        "class _Desc: pass\n"
        "m = types.ModuleType('GkWBInterface')\n"
        "m.readDesc = lambda path: 0\n"
        "m.getGameData = lambda: " +
        gameData + "\nm.getPlayerData = lambda: " + players + "\nm.getPlayerDesc = lambda: " + texts +
        "\nm.WBDesc = _Desc(); m.WBDesc.mapDesc = _Desc()\n"
        "for k, v in (('iGridW', 8), ('iGridH', 6), ('iTopLatitude', 60),\n"
        "             ('iBottomLatitude', -60), ('bWrapX', 0), ('bWrapY', 0)):\n"
        "    setattr(m.WBDesc.mapDesc, k, v)\n"
        "m.applyMapDesc = lambda: 0\n"
        "m.getAssignedStartingPlots = lambda: None\n"
        "m.applyInitialItems = lambda: None\n"
        "sys.modules['GkWBInterface'] = m\n"));
}

// World size, climate, sea level, era, speed, calendar; options; multiplayer options; force controls;
// victories; five more values.
std::string gameData(const std::string& options = "0", const std::string& victories = "0")
{
    return "[0, 0, 0, 0, 0, 0, " + options + ", 0, 0, " + victories + ", 1, 2, 3, 4, 5]";
}

std::string playerItems(int civ, bool playable, int leader, int team, int color = -1, int style = -1)
{
    return std::to_string(civ) + ", " + (playable ? "True" : "False") + ", " + std::to_string(leader) +
           ", -1, " + std::to_string(team) + ", " + std::to_string(color) + ", " + std::to_string(style) +
           ", False, False";
}

TEST_F(GameSessionTest, AScenarioSeatsTheHumanAndFillsTheSlotsFromItsValues)
{
    vrn::ui::NewGameSettings settings;
    settings.mapScript = "test.TarqIronValeWBSave";
    const std::string players = "[" + playerItems(0, false, 0, 0) + ", " + playerItems(1, true, 2, 1) + ", " +
                                playerItems(-1, true, 0, 2) + ", " + playerItems(2, true, 4, 3, 3) + "]";
    // A victory index equal to the count and a negative option index are passed over.
    const std::string victories = "2, " + std::to_string(globals().getNumVictoryInfos()) + ", 0";
    fakeScenario(gameData("1, -1", victories), players,
                 "['Zed Realm', 'Zed', '', '', '', '', '', '', '', '']");
    session.newGame(settings);

    const GkInitCore& core = globals().getInitCore();
    EXPECT_EQ(core.m_gameType, GAME_SP_SCENARIO);
    EXPECT_EQ(core.m_scenarioValue240, 1);
    EXPECT_EQ(core.m_scenarioValue252, 5);
    EXPECT_EQ(core.m_activePlayer, 1) << "the first playable player takes the seat";
    const int statuses[] = {SS_COMPUTER, SS_TAKEN, SS_CLOSED, SS_COMPUTER, SS_CLOSED};
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(core.getSlotStatus(p), statuses[p]) << "player " << p;
    EXPECT_EQ(core.getCivShortDesc(0, 0), L"Zed");
    EXPECT_EQ(GkPlayerAI::getPlayerNonInl(1).getPlayerColor(),
              globals().getCivilizationInfo(1).getDefaultPlayerColor());
    EXPECT_EQ(GkPlayerAI::getPlayerNonInl(3).getPlayerColor(), 3);
    EXPECT_EQ(GkPlayerAI::getPlayerNonInl(3).getTeam(), 3);
    EXPECT_EQ(globals().getMap().getGridWidth(), 8);
    EXPECT_TRUE(vrn::test::coreUtility().gameActive);

    settings.civilization = globals().getCivilizationInfo(2).getType();
    fakeScenario(gameData(), players, "[]");
    session.newGame(settings);
    EXPECT_EQ(globals().getInitCore().m_activePlayer, 3) << "the requested civilization's player";

    settings.civilization.clear();
    fakeScenario(gameData(), "[" + playerItems(0, false, 0, 0) + ", " + playerItems(1, false, 2, 1) + "]",
                 "[]");
    session.newGame(settings);
    EXPECT_EQ(globals().getInitCore().m_activePlayer, 0) << "nobody playable";
}

TEST_F(GameSessionTest, AScenarioIndexPastItsTableIsNamed)
{
    vrn::ui::NewGameSettings settings;
    settings.mapScript = "test.TarqIronValeWBSave";
    const GkGlobals& g = globals();
    const struct
    {
        std::string game;
        std::string player;
        std::string message;
    } cases[] = {
        {gameData("1, " + std::to_string(g.getNumGameOptionInfos())), playerItems(0, true, 0, 0),
         fmt::format("game option {} is past the end of its table ({} entries)", g.getNumGameOptionInfos(),
                     g.getNumGameOptionInfos())},
        {gameData(), playerItems(g.getNumCivilizationInfos(), true, 0, 0),
         fmt::format("civilization {0} is past the end of its table ({0} entries)",
                     g.getNumCivilizationInfos())},
        {gameData(), playerItems(0, true, g.getNumLeaderHeadInfos(), 0),
         fmt::format("leader {0} is past the end of its table ({0} entries)", g.getNumLeaderHeadInfos())},
        {gameData(), playerItems(0, true, 0, g.getMAX_TEAMS()),
         fmt::format("team {0} is past the end of its table ({0} entries)", g.getMAX_TEAMS())},
        {gameData(), playerItems(0, true, 0, 0, g.getNumPlayerColorInfos()),
         fmt::format("player colour {0} is past the end of its table ({0} entries)",
                     g.getNumPlayerColorInfos())},
        {gameData(), playerItems(0, true, 0, 0, -1, g.getNumArtStyleTypes()),
         fmt::format("art style {0} is past the end of its table ({0} entries)", g.getNumArtStyleTypes())},
    };
    for (const auto& c : cases) {
        fakeScenario(c.game, "[" + c.player + "]", "[]");
        try {
            session.newGame(settings);
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "the scenario's " + c.message);
        }
    }
}

TEST_F(GameSessionTest, AnUnknownSettingNamesItself)
{
    vrn::ui::NewGameSettings settings;
    settings.climate = "CLIMATE_MOLTEN";
    try {
        session.newGame(settings);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "unknown type CLIMATE_MOLTEN");
    }
}

TEST_F(GameSessionTest, ALoadThatFailsPartWayLeavesNothingInPlay)
{
    session.newGame({});
    const fs::path good = folder.path() / "good.TarqIronValeSave";
    session.save(good);
    vrn::host::SaveRecord record = vrn::host::readSaveFile(good);
    // The game block reads whole; the map block after it is cut short.
    record.gameData.resize(200);
    const fs::path damaged = folder.path() / "cut map.TarqIronValeSave";
    vrn::host::writeSaveFile(record, damaged);

    EXPECT_THROW(session.load(damaged), std::runtime_error);
    expectNothingInPlay();

    // The good save still loads and plays on.
    session.load(good);
    EXPECT_TRUE(vrn::test::coreUtility().gameActive);
    EXPECT_GT(globals().getMap().numPlots(), 0);
    EXPECT_EQ(globals().getGame().getActivePlayer(), 0);
    EXPECT_EQ(globals().getInitCore().m_gameType, GAME_SP_LOAD);
}

TEST_F(GameSessionTest, AProbeLeavesTheCoreEmptyForWhatComesNext)
{
    session.newGame({});
    const fs::path save = folder.path() / "probed.TarqIronValeSave";
    session.save(save);
    session.probeSave(save);
    expectNothingInPlay();
}

} // namespace
