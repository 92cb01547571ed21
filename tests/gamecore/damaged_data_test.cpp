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

TEST_F(DamagedGameData, LoadingSaysWhatIsWrongInPlainWords)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, 2});
    const vrn::test::SavedGame saved = vrn::test::saveGame();
    const std::uint32_t checksum = globals().getGame().calculateSyncChecksum();
    struct Case
    {
        const char* damage;
        std::function<void(vrn::test::SavedGame&)> apply;
        std::string message;
    };
    const Case cases[] = {
        {"a text longer than the data left",
         [](auto& save) { put32(save.setup, mapScriptNameLength(save.setup), 65280); },
         "damaged game data: the length of a text (65280 bytes) runs past the end of the data"},
        {"a text of a negative length",
         [](auto& save) { put32(save.setup, mapScriptNameLength(save.setup), 0xFFFFFFFEu); },
         "damaged game data: the length of a text is negative (-2)"},
        {"a text longer than any block",
         [](auto& save) { put32(save.setup, mapScriptNameLength(save.setup), 0x7FFFFFFFu); },
         "damaged game data: the length of a text (2147483647 bytes) is more than a block may hold"},
        {"a plot of an unknown type", [](auto& save) { save.data[firstPlotType(save.data)] = 155; },
         "damaged game data: a plot's type 155 is unknown"},
    };
    for (const Case& c : cases) {
        vrn::test::SavedGame damaged = saved;
        c.apply(damaged);
        try {
            vrn::test::loadGame(damaged);
            ADD_FAILURE() << c.damage << ": loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message) << c.damage;
        }
    }
    // Nothing of the damaged saves stayed: the good one reads back to the same game.
    ASSERT_TRUE(vrn::test::loadGame(saved));
    EXPECT_EQ(globals().getGame().calculateSyncChecksum(), checksum);
}

} // namespace
