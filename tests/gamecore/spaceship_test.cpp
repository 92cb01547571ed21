// The space race as the engine drives it: parts ordered in cities by game messages, the spaceship screen's
// launch through the message control, refusals of a launch that may not happen, and the arrival that ends
// the game; the launch kept across a save.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// A message of player 0's as a peer's bytes, run with the engine's queue; answers what the core printed.
std::string send(int type, std::initializer_list<std::int32_t> values)
{
    testing::internal::CaptureStderr();
    runPlayerZeroMessage(type, values);
    return testing::internal::GetCapturedStderr();
}

bool python(const std::string& script)
{
    return vrn::python::runPython("import GkPythonExtensions as gk\ngc = gk.GyGlobalContext()\n" + script);
}

const char* const parts[] = {"PROJECT_SS_THRUSTERS",   "PROJECT_SS_ENGINE",       "PROJECT_SS_COCKPIT",
                             "PROJECT_SS_DOCKING_BAY", "PROJECT_SS_LIFE_SUPPORT", "PROJECT_SS_STASIS_CHAMBER",
                             "PROJECT_SS_CASING"};

class Spaceship : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        space = typeOf("VICTORY_SPACE_RACE");
        ASSERT_GE(space, 0);
    }

    // The world builder's way of handing a team what it has built.
    void give(const char* project, int count)
    {
        ASSERT_TRUE(python(fmt::format(
            "gc.getTeam(0).changeProjectCount(gc.getInfoTypeForString('{}'), {})\n", project, count)));
    }

    int space = -1;
};

TEST_F(Spaceship, PartsAreOrderedOnlyWithTheirTechAndUpToTheirLimit)
{
    int iterator = 0;
    GkUnit* settler = nullptr;
    for (GkUnit* unit = player(0).firstUnit(&iterator, false); unit != nullptr;
         unit = player(0).nextUnit(&iterator, false))
        if (unit->getUnitType() == typeOf("UNIT_SETTLER"))
            settler = unit;
    ASSERT_NE(settler, nullptr);
    send(GAMEMESSAGE_MISSION, {settler->getID(), typeOf("MISSION_FOUND"), -1, -1});
    GkCity* city = player(0).getCapitalCity();
    ASSERT_NE(city, nullptr);
    const int cockpit = typeOf("PROJECT_SS_COCKPIT");
    constexpr int orderCreate = 2;

    // Without the tech the order is refused with one line.
    const std::string refused = send(GAMEMESSAGE_PUSH_ORDER, {city->getID(), orderCreate, cockpit, 0});
    EXPECT_NE(refused.find("[vrncore]"), std::string::npos);
    EXPECT_EQ(city->getNumOrdersQueued(), 0);

    ASSERT_TRUE(python("gc.getTeam(0).setHasTech(gc.getInfoTypeForString('TECH_SPACEFLIGHT'), True)\n"));
    // A person chooses the part in the production popup, which offers the projects after the units and
    // buildings (their buttons start at 2000).
    auto* production = new GkPopupInfo(5, city->getID(), -1, -1, 0, false, false);
    EXPECT_TRUE(GkDLLButtonPopup::getInstance().launchButtonPopup(nullptr, *production));
    GkPopupReturn answer;
    answer.buttonClicked = {2000 + cockpit};
    GkDLLButtonPopup::getInstance().OnOkClicked(nullptr, &answer, *production);
    testing::internal::CaptureStderr();
    utility().runQueuedMessages();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ui().addPopup(production, static_cast<PlayerTypes>(0), false, false); // the engine owns and frees it
    ui().clearPopupQueue();
    ASSERT_EQ(city->getNumOrdersQueued(), 1);
    EXPECT_EQ(city->getOrderData(0).type, orderCreate);
    std::wstring building;
    GkGameTextMgr::GetInstance().buildCityBillboardProductionString(building, city);
    EXPECT_FALSE(building.empty());

    // One cockpit is all a team builds: once it stands, the order is refused.
    give("PROJECT_SS_COCKPIT", 1);
    EXPECT_NE(send(GAMEMESSAGE_PUSH_ORDER, {city->getID(), orderCreate, cockpit, 1}).find("[vrncore]"),
              std::string::npos);
    EXPECT_EQ(city->getNumOrdersQueued(), 1);
    ASSERT_TRUE(python("t = gc.getTeam(0)\n"
                       "c = gc.getInfoTypeForString('PROJECT_SS_COCKPIT')\n"
                       "assert t.getProjectCount(c) == 1\n"
                       "t.changeProjectCount(c, 5)\n"
                       "assert t.getProjectCount(c) == 1\n" // the limit holds for the world builder too
                       "assert t.getProjectArtType(c, 0) == -1\n"
                       "t.setProjectArtType(c, 0, 2)\n"
                       "assert t.getProjectArtType(c, 0) == 2\n"
                       "try:\n"
                       "    t.setProjectArtType(c, 1, 0)\n"
                       "    raise AssertionError('a look for a part never built')\n"
                       "except ValueError:\n"
                       "    pass\n"));
}

TEST_F(Spaceship, ALaunchNeedsEveryPartFliesTenTurnsAndWinsAcrossASave)
{
    for (std::size_t i = 0; i + 1 < std::size(parts); ++i)
        give(parts[i], 1);
    // The casing is missing: the screen's launch is refused and nothing flies.
    GkMessageControl::getInstance().sendLaunch(0, space);
    testing::internal::CaptureStderr();
    utility().runQueuedMessages();
    const std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("PROJECT_SS_CASING"), std::string::npos) << missing;
    ASSERT_TRUE(python("assert gc.getTeam(0).getSpaceshipArrival() == -1\n"));

    give("PROJECT_SS_CASING", 1);
    EXPECT_NE(send(GAMEMESSAGE_LAUNCH, {typeOf("VICTORY_CONQUEST")}).find("[vrncore]"), std::string::npos);
    EXPECT_NE(send(GAMEMESSAGE_LAUNCH, {999}).find("[vrncore]"), std::string::npos);
    GkMessageControl::getInstance().sendLaunch(0, space);
    testing::internal::CaptureStderr();
    utility().runQueuedMessages();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const int launched = game().getGameTurn();
    ASSERT_TRUE(python(fmt::format("assert gc.getTeam(0).getSpaceshipArrival() == {}\n", launched + 10)));
    // Once is enough: a second launch is refused.
    EXPECT_NE(send(GAMEMESSAGE_LAUNCH, {space}).find("launched its spaceship already"), std::string::npos);

    // The flight survives a save and a read.
    const std::uint32_t before = game().calculateSyncChecksum();
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(game().calculateSyncChecksum(), before);
    ASSERT_TRUE(python(fmt::format("assert gc.getTeam(0).getSpaceshipArrival() == {}\n", launched + 10)));

    vrn::test::startAutoPlay(20);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < launched + 12)
        ASSERT_GT(vrn::test::playTurn(), 0);
    EXPECT_EQ(game().getGameState(), GAMESTATE_OVER);
    EXPECT_EQ(game().getGameTurn(), launched + 10);
}

// The computer launches a finished spaceship on its own turn and its arrival wins the game; when the space
// race is not among the victories chosen, the same parts never fly.
TEST_F(Spaceship, AnAITeamLaunchesItsFinishedShipOnlyWhenTheSpaceRaceIsInPlay)
{
    const auto giveTeamOne = [] {
        for (const char* part : parts)
            ASSERT_TRUE(python(
                fmt::format("gc.getTeam(1).changeProjectCount(gc.getInfoTypeForString('{}'), 1)\n", part)));
    };
    giveTeamOne();
    const int start = game().getGameTurn();
    vrn::test::startAutoPlay(30);
    while (game().getGameState() != GAMESTATE_OVER && game().getGameTurn() < start + 20)
        ASSERT_GT(vrn::test::playTurn(), 0);
    ASSERT_EQ(game().getGameState(), GAMESTATE_OVER);
    EXPECT_LE(game().getGameTurn(), start + 11);
    bool won = false;
    for (const GkTalkingHeadMessage& message : player(1).getGameMessages())
        won = won || message.getDescription() == L"Victory! The spaceship has arrived.";
    EXPECT_TRUE(won);

    vrn::test::startNewGame(
        {"Continents", "WORLDSIZE_DUEL", 3, 2, "GAMESPEED_NORMAL", {}, {"VICTORY_CONQUEST", "VICTORY_TIME"}});
    vrn::test::beginPlay();
    giveTeamOne();
    vrn::test::startAutoPlay(30);
    for (int turn = 0; turn < 15 && game().getGameState() != GAMESTATE_OVER; ++turn)
        ASSERT_GT(vrn::test::playTurn(), 0);
    ASSERT_TRUE(python("assert gc.getTeam(1).getSpaceshipArrival() == -1\n"));
}

} // namespace
