// The status line of the last capture: the turn, the date when there is one, and the counts of cities,
// unit stacks and living players.
#include "mapview/map_capture.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

namespace vrn::host {
namespace {

TEST(CaptureStatusLine, CountsCitiesStacksAndLivingPlayersWithTheDateWhenThereIsOne)
{
    const test::TempFolder folder;
    const assets::AssetResolver resolver(folder.path());
    mapview::MapCapture capture(resolver);
    mapview::MapSnapshot& s = capture.snapshot;
    s.turn = 0;
    s.cities.resize(3);
    s.unitStacks.resize(12);
    s.players.resize(19);
    s.players[0].alive = true;
    s.players[4].alive = true;
    EXPECT_EQ(capture.statusLine(), "turn 0, 3 cities, 12 unit stacks, 2 players");
    s.date = "3960 BC";
    s.turn = 41;
    EXPECT_EQ(capture.statusLine(), "turn 41 (3960 BC), 3 cities, 12 unit stacks, 2 players");
}

} // namespace
} // namespace vrn::host
