// The engine's game session over the project's game core on the sample game: what a new game sets up,
// and what is left in the core after a load that fails and after a probe.
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "host/iface/utility.hpp"
#include "host/save_file.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

GkGlobals& globals()
{
    return GkGlobals::getInstance();
}

class GameSessionTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once for the suite, so the tests share one core and each must start
    // its own game instead of counting on what an earlier test left in the globals.
    static void SetUpTestSuite() { vrn::test::coreSession(VRN_SAMPLE_GAME, std::nullopt); }

    GameSessionTest() : session(vrn::test::coreUtility(), vrn::test::corePython()) { session.initEngine(); }

    // No game in play: no map, every player gone, the game inactive.
    static void expectNothingInPlay()
    {
        EXPECT_EQ(globals().getMap().numPlots(), 0);
        for (int p = 0; p < globals().getMAX_PLAYERS(); ++p)
            EXPECT_FALSE(GkPlayerAI::getPlayerNonInl(p).isAlive()) << "player " << p;
        EXPECT_FALSE(vrn::test::coreUtility().gameActive);
        EXPECT_FALSE(vrn::test::coreUtility().gameInitializing);
    }

    // Members go in reverse order, so the folder with the test's saves is destroyed before the
    // session; the session must not need those files by then.
    vrn::host::GameSession session;
    vrn::test::TempFolder folder;
};

TEST_F(GameSessionTest, ANewGameSeatsTheHumanFirstAndGivesOnlyTheFirstPlayerTheTurn)
{
    vrn::host::NewGameSettings settings;
    settings.seed = 1;
    settings.players = 3;
    settings.civilization = "CIVILIZATION_VALDOR";
    session.newGame(settings);

    const GkInitCore& core = globals().getInitCore();
    EXPECT_EQ(core.m_syncRandSeed, 1);
    // The map seed is derived from the game seed as seed * 7919 + 13, so 1 gives 7932.
    EXPECT_EQ(core.m_mapRandSeed, 7932);
    EXPECT_EQ(core.m_activePlayer, 0);
    // Three players fill slots 0 to 2: the human's slot holds 3 and the next two hold 1. Slot 3,
    // the first past them, holds 2, while the barbarian slot far behind holds 1 although it is not
    // counted in settings.players.
    EXPECT_EQ(core.getSlotStatus(0), 3);
    EXPECT_EQ(core.getSlotStatus(1), 1);
    EXPECT_EQ(core.getSlotStatus(2), 1);
    EXPECT_EQ(core.getSlotStatus(3), 2);
    EXPECT_EQ(core.getSlotStatus(globals().getBARBARIAN_PLAYER()), 1);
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
    // With position 0, rfind can match only at the very start, so this is a prefix test. The
    // summary must follow the header directly, which shows that no turn row was printed; the text
    // stops before the elapsed time, which varies.
    EXPECT_EQ(none.rfind("  turn  alive cities   pop  units  checksum     ms\n  (0 game updates, ", 0), 0u)
        << none;

    ::testing::internal::CaptureStdout();
    // The vector is still empty after the call for zero turns, so 1, 2, 3 can come from this call
    // alone.
    session.autoPlay(3, [&](int turn) { turns.push_back(turn); });
    const std::string three = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(turns, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(globals().getGame().getGameTurn(), 3);
    EXPECT_TRUE(session.isAutoPlayDone());
    EXPECT_FALSE(session.stalled());
    // The turn number is right-aligned in six columns under the header's "  turn", hence five
    // spaces before the 3.
    EXPECT_NE(three.find("\n     3      "), std::string::npos) << three;
}

TEST_F(GameSessionTest, AnUnknownSettingNamesItself)
{
    vrn::host::NewGameSettings settings;
    settings.climate = "CLIMATE_MOLTEN";
    try {
        session.newGame(settings);
        // Without this line a newGame that accepted the unknown climate would let the test pass.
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
    // Writing the shortened record through writeSaveFile keeps the file itself well formed, so the
    // load gets as far as the core's own data before it fails.
    const fs::path damaged = folder.path() / "cut map.TarqIronValeSave";
    vrn::host::writeSaveFile(record, damaged);

    EXPECT_THROW(session.load(damaged), std::runtime_error);
    // The game started at the top was in play until the load, so this also shows that the failed
    // load does not leave the old game behind.
    expectNothingInPlay();

    // The good save still loads and plays on.
    session.load(good);
    EXPECT_TRUE(vrn::test::coreUtility().gameActive);
    EXPECT_GT(globals().getMap().numPlots(), 0);
    EXPECT_EQ(globals().getGame().getActivePlayer(), 0);
    EXPECT_EQ(globals().getInitCore().m_gameType, 2);
}

TEST_F(GameSessionTest, AProbeLeavesTheCoreEmptyForWhatComesNext)
{
    session.newGame({});
    const fs::path save = folder.path() / "probed.TarqIronValeSave";
    session.save(save);
    // The saved game is still in play here, so the probe has to clear that one as well as whatever
    // it read.
    session.probeSave(save);
    expectNothingInPlay();
}

} // namespace
