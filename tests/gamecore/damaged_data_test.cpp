// The game core's reader of saved game data names what is wrong with damaged data in plain words.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

class DamagedGameData : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }
};

using Bytes = std::vector<std::uint8_t>;

// Where `pattern` first starts in `bytes`; fails the test when it is not there.
std::size_t find(const Bytes& bytes, const Bytes& pattern)
{
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(found, bytes.end());
    return found == bytes.end() ? 0 : static_cast<std::size_t>(found - bytes.begin());
}

Bytes little32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

void put32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    const Bytes little = little32(value);
    std::copy(little.begin(), little.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The setup's map-script name as the core writes it: its length in bytes, then UTF-16LE units.
std::size_t mapScriptNameLength(const Bytes& setup)
{
    Bytes pattern = little32(2 * 10);
    for (const char c : std::string("Continents"))
        pattern.insert(pattern.end(), {static_cast<std::uint8_t>(c), 0});
    return find(setup, pattern);
}

// The map block: its tag, version, width, height, latitudes and wrap flags, then the plots' bytes.
std::size_t firstPlotType(const Bytes& data)
{
    return find(data, little32(0x504D4B47)) + 6 * 4 + 2 + 4;
}

// One way of damaging a save and the words the load must refuse it with (after "damaged game data: ").
struct Damage
{
    std::string what;
    std::function<void(vrn::test::SavedGame&)> apply;
    std::string message;
    // The message's start only: the rest names a bound that comes from the game's data.
    bool startOnly = false;
};

// A damage that writes one little-endian number into the game data block.
std::function<void(vrn::test::SavedGame&)> write32(std::size_t offset, std::uint32_t value)
{
    return [offset, value](vrn::test::SavedGame& save) { put32(save.data, offset, value); };
}

// Each damaged copy of the save is refused by name, and none of them leaves anything behind: the good save
// still reads back to the same game.
void expectEachRefused(const vrn::test::SavedGame& saved, const std::vector<Damage>& damages)
{
    const std::uint32_t checksum = globals().getGame().calculateSyncChecksum();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        vrn::test::SavedGame damaged = saved;
        damage.apply(damaged);
        try {
            vrn::test::loadGame(damaged);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            const std::string expected = "damaged game data: " + damage.message;
            if (damage.startOnly)
                EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
            else
                EXPECT_EQ(error.what(), expected);
        }
    }
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(globals().getGame().calculateSyncChecksum(), checksum);
    EXPECT_EQ(vrn::test::saveGame().data, saved.data);
}

// A new duel in which player 0 has founded its capital with its settler.
void startWithACapital()
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
    vrn::test::beginPlay();
    vrn::test::runPlayerZeroMessage(GAMEMESSAGE_MISSION, {vrn::test::unitOfType(0, "UNIT_SETTLER")->getID(),
                                                          vrn::test::typeOf("MISSION_FOUND"), -1, -1});
}

TEST_F(DamagedGameData, LoadingSaysWhatIsWrongInPlainWords)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    expectEachRefused(
        saved,
        {
            {"a text longer than the data left",
             [](auto& save) { put32(save.setup, mapScriptNameLength(save.setup), 65280); },
             "the length of a text (65280 bytes) runs past the end of the data"},
            {"a text of a negative length",
             [](auto& save) { put32(save.setup, mapScriptNameLength(save.setup), 0xFFFFFFFEu); },
             "the length of a text is negative (-2)"},
            {"a text longer than any block",
             [](auto& save) { put32(save.setup, mapScriptNameLength(save.setup), 0x7FFFFFFFu); },
             "the length of a text (2147483647 bytes) is more than a block may hold"},
            {"a plot of an unknown type", [](auto& save) { save.data[firstPlotType(save.data)] = 155; },
             "a plot's type 155 is unknown"},
        });
}

std::uint32_t get32(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes.at(offset + static_cast<std::size_t>(i))) << (8 * i);
    return value;
}

// A player's block: its tag, version and slot; the player's own fields follow four flags.
std::size_t playerBlock(const Bytes& data, std::uint32_t slot)
{
    Bytes pattern = little32(0x4C504B47);
    const Bytes zero = little32(slot);
    pattern.insert(pattern.end(), 4, 0); // the version, whichever
    std::size_t at = 0;
    for (;;) {
        const auto found = std::search(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(),
                                       pattern.begin(), pattern.begin() + 4);
        EXPECT_NE(found, data.end());
        if (found == data.end())
            return 0;
        const std::size_t start = static_cast<std::size_t>(found - data.begin());
        if (std::equal(zero.begin(), zero.end(), data.begin() + static_cast<std::ptrdiff_t>(start + 8)))
            return start;
        at = start + 4;
    }
}

std::size_t playerZero(const Bytes& data)
{
    return playerBlock(data, 0);
}

// Offsets within player 0's block: the fields after the flags (civilization first), and its first unit.
constexpr std::size_t playerFields = 16;
constexpr std::size_t nextUnitIdField = playerFields + 11 * 4;
constexpr std::size_t firstUnit = playerFields + 15 * 4 + 4;
constexpr std::size_t unitDamage = 4 * 4, unitLevel = 7 * 4;

// A player's first city within its block: after the units (19 numbers each) and the count of cities.
std::size_t firstCity(const Bytes& data, std::size_t block)
{
    return block + firstUnit + get32(data, block + firstUnit - 4) * 19 * 4 + 4;
}

TEST_F(DamagedGameData, FieldsBeyondWhatTheRulesAllowAreRefusedByName)
{
    startWithACapital();
    ASSERT_EQ(vrn::test::player(0).getNumCities(), 1);
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    const std::size_t block = playerZero(saved.data);
    const std::size_t unit = block + firstUnit;
    // The first city's population follows its id, its name (a length, then the text) and its plot.
    const std::size_t city = firstCity(saved.data, block);
    const std::size_t population = city + 4 + 4 + get32(saved.data, city + 4) + 2 * 4;
    expectEachRefused(
        saved,
        {
            {"a level past the promotions", write32(unit + unitLevel, 5000),
             "a unit's level 5000 is out of range (1 to ", true},
            {"a level below the first", write32(unit + unitLevel, 0),
             "a unit's level 0 is out of range (1 to ", true},
            {"a unit dead of its damage", write32(unit + unitDamage, 100),
             "a unit's damage 100 is out of range (0 to 99)"},
            {"a negative damage", write32(unit + unitDamage, 0xFFFFFFFFu),
             "a unit's damage -1 is out of range (0 to 99)"},
            {"a city past the largest", write32(population, 0x7FFFFFFF),
             "a city's population 2147483647 is out of range (1 to 100)"},
            {"an empty city", write32(population, 0), "a city's population 0 is out of range (1 to 100)"},
            {"ids past those a game hands out", write32(block + nextUnitIdField, 0x7FFFFFFF),
             "a player's next unit id 2147483647 is out of range (1 to 1073741824)"},
        });
}

TEST_F(DamagedGameData, AFloodOfOrdersStopsAtTheQueueASaveHolds)
{
    using vrn::test::player;
    startWithACapital();
    GkCity* city = player(0).getCapitalCity();
    ASSERT_NE(city, nullptr);
    const int warrior = vrn::test::typeOf("UNIT_WARRIOR");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1010; ++i)
        vrn::test::runPlayerZeroMessage(GAMEMESSAGE_PUSH_ORDER, {city->getID(), 0, warrior, 1});
    const std::string printed = testing::internal::GetCapturedStderr();
    // A thousand orders wait; each one past them is refused with a line of its own.
    EXPECT_EQ(city->getNumOrdersQueued(), 1000);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 10) << printed;
    EXPECT_NE(printed.find("is full"), std::string::npos) << printed;
    // The game's own save reads back whole.
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(player(0).getCapitalCity()->getNumOrdersQueued(), 1000);
    // An order that replaces the queue still goes through.
    vrn::test::runPlayerZeroMessage(GAMEMESSAGE_PUSH_ORDER,
                                    {player(0).getCapitalCity()->getID(), 0, warrior, 0});
    EXPECT_EQ(player(0).getCapitalCity()->getNumOrdersQueued(), 1);
}

// The first plot of the map that answers yes.
std::pair<int, int> firstPlot(const std::function<bool(const GkPlot&)>& wanted)
{
    const GkMap& map = globals().getMap();
    for (int i = 0; i < map.numPlots(); ++i)
        if (const GkPlot* plot = map.plotByIndex(i); wanted(*plot))
            return {plot->getX(), plot->getY()};
    ADD_FAILURE() << "no such plot";
    return {0, 0};
}

TEST_F(DamagedGameData, ImpossiblePlacementsAreRefusedByName)
{
    using vrn::test::player;
    startWithACapital();
    // The computer founds its capital in its first turn.
    vrn::test::runPlayerZeroMessage(GAMEMESSAGE_END_TURN, {});
    ASSERT_GT(vrn::test::playTurn(), 0);
    ASSERT_EQ(player(0).getNumCities(), 1);
    ASSERT_EQ(player(1).getNumCities(), 1);
    const vrn::test::SavedGame saved = vrn::test::saveGame();

    const auto [seaX, seaY] = firstPlot([](const GkPlot& plot) { return plot.isWater(); });
    const auto [landX, landY] = firstPlot([](const GkPlot& plot) {
        return !plot.isWater() && !plot.isPeak() && plot.getPlotCity() == nullptr;
    });
    const std::size_t mine = playerZero(saved.data), theirs = playerBlock(saved.data, 1);
    const std::size_t myCity = firstCity(saved.data, mine), theirCity = firstCity(saved.data, theirs);
    const auto cityPlot = [&](std::size_t city) { return city + 8 + get32(saved.data, city + 4); };
    const std::size_t myUnit = mine + firstUnit;
    const std::uint32_t unitId = get32(saved.data, myUnit), cityId = get32(saved.data, myCity);
    const std::uint32_t theirCityId = get32(saved.data, theirCity);
    const auto place = [](std::size_t at, int x, int y) {
        return [at, x, y](vrn::test::SavedGame& save) {
            put32(save.data, at, static_cast<std::uint32_t>(x));
            put32(save.data, at + 4, static_cast<std::uint32_t>(y));
        };
    };
    const auto becomes = [&](const char* type, int x, int y) {
        return [=](vrn::test::SavedGame& save) {
            put32(save.data, myUnit + 4, static_cast<std::uint32_t>(vrn::test::typeOf(type)));
            place(myUnit + 8, x, y)(save);
        };
    };
    const auto sea = std::to_string(seaX) + ", " + std::to_string(seaY);
    const auto land = std::to_string(landX) + ", " + std::to_string(landY);
    const std::string theirs1 = std::to_string(get32(saved.data, cityPlot(theirCity))) + ", " +
                                std::to_string(get32(saved.data, cityPlot(theirCity) + 4));
    expectEachRefused(saved,
                      {
                          {"a city on the ocean", place(cityPlot(myCity), seaX, seaY),
                           "player 0's city " + std::to_string(cityId) + " stands on the water at " + sea},
                          {"two cities on one plot",
                           place(cityPlot(myCity), static_cast<int>(get32(saved.data, cityPlot(theirCity))),
                                 static_cast<int>(get32(saved.data, cityPlot(theirCity) + 4))),
                           "player 0's city " + std::to_string(cityId) + " and player 1's city " +
                               std::to_string(theirCityId) + " stand on one plot, " + theirs1},
                          {"a land unit at sea", becomes("UNIT_WARRIOR", seaX, seaY),
                           "player 0's UNIT_WARRIOR (unit " + std::to_string(unitId) + ") stands at sea at " +
                               sea + " aboard no ship"},
                          {"a ship inland", becomes("UNIT_GALLEY", landX, landY),
                           "player 0's UNIT_GALLEY (unit " + std::to_string(unitId) + ") stands inland at " +
                               land + ", in no city of its team"},
                          {"an aircraft in the field", becomes("UNIT_BIPLANE", landX, landY),
                           "player 0's UNIT_BIPLANE (unit " + std::to_string(unitId) + ") stands at " + land +
                               ", in none of its owner's cities"},
                      });
}

} // namespace
