// The snapshot's plot lookup across wrapping seams, and its defaults.
#include "mapview/map_snapshot.hpp"

#include <gtest/gtest.h>

namespace vrn::render {
namespace {

// Numbers the plots row by row in their terrain field, so a plot found by the lookup tells its own
// index: (x, y) holds y * width + x, which is 11 for (3, 2) on a map 4 wide.
mapview::MapSnapshot grid(int width, int height, bool wrapX, bool wrapY)
{
    mapview::MapSnapshot s;
    s.width = width;
    s.height = height;
    s.wrapX = wrapX;
    s.wrapY = wrapY;
    s.plots.resize(size_t(width * height));
    for (int i = 0; i < width * height; ++i)
        s.plots[size_t(i)].terrain = int16_t(i);
    return s;
}

// The plot index the lookup lands on, or -1 for none.
int landing(const mapview::MapSnapshot& s, int x, int y)
{
    const mapview::MapSnapshot::Plot* p = s.plot(x, y);
    // The grid numbers its plots from 0, so -1 cannot be mistaken for a plot that was found.
    return p ? p->terrain : -1;
}

TEST(MapSnapshot, PlotLookupWrapsOnlyTheWrappingAxes)
{
    const mapview::MapSnapshot eastWest = grid(4, 3, true, false);
    const mapview::MapSnapshot flat = grid(4, 3, false, false);
    const mapview::MapSnapshot both = grid(4, 3, true, true);
    struct Case
    {
        const mapview::MapSnapshot* map;
        int x, y, expected;
    };
    // Column -9 on a width of 4 wraps to 3, since -9 + 12 = 3, and row 1 makes that 4 + 3 = 7; a
    // bare % would give -1. On the map that wraps both ways, (5, 4) becomes (1, 1), index 5.
    for (const Case& c : {Case{&eastWest, -1, 0, 3}, Case{&flat, -1, 0, -1}, Case{&eastWest, 4, 0, 0},
                          Case{&eastWest, 0, 3, -1}, Case{&eastWest, -9, 1, 7}, Case{&both, 0, -1, 8},
                          Case{&both, 5, 4, 5}, Case{&flat, 3, 2, 11}, Case{&flat, 0, 3, -1}}) {
        EXPECT_EQ(landing(*c.map, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST(MapSnapshot, PlotLookupOnAnEmptyOrShortGridFindsNothing)
{
    mapview::MapSnapshot empty;
    empty.wrapX = empty.wrapY = true;
    EXPECT_EQ(empty.plot(0, 0), nullptr); // a zero size has nothing to wrap into
    mapview::MapSnapshot shortGrid = grid(4, 3, false, false);
    // Leaves indices 0 to 4. Plot (3, 2) is inside the width and height but has index 11, past the
    // list, while (0, 1) is index 4, the last one left.
    shortGrid.plots.resize(5);
    EXPECT_EQ(shortGrid.plot(3, 2), nullptr);
    EXPECT_NE(shortGrid.plot(0, 1), nullptr);
}

TEST(MapSnapshot, DefaultsAreThoseTheMapViewExpects)
{
    const mapview::MapSnapshot s;
    EXPECT_EQ(s.plotSize, 120.0f);
    EXPECT_EQ(s.cityFootprint, 0.72f);
    // Minus a quarter of pi, an eighth of a turn.
    EXPECT_EQ(s.cityAngle, -0.7853982f);
    EXPECT_EQ(s.hillScale, 0.13f);
    EXPECT_EQ(s.peakScale, 0.44f);
    EXPECT_EQ(s.hillTerrain, -1);
    EXPECT_EQ(s.peakTerrain, -1);
    EXPECT_TRUE(s.plots.empty());
    const mapview::MapSnapshot::Plot plot;
    EXPECT_TRUE(plot.revealed && plot.visible);
    EXPECT_EQ(plot.terrain, -1);
}

} // namespace
} // namespace vrn::render
