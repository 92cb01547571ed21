// Which plot a placed piece of the map (a feature, an improvement, a city building) belongs to: the plot
// under its centre, across the edge on a wrapping axis, and none off the edge of one that does not wrap.
#include "gpu_test.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"

namespace vrn::render::test {
namespace {

class InstancePlotsOnDevice : public GpuTest
{
protected:
    void SetUp() override
    {
        start(64, 64);
        impl = std::make_unique<mapview::MapView::Impl>(*device, resolver);
    }
    void TearDown() override
    {
        impl.reset();
        GpuTest::TearDown();
    }

    // The plot index a city piece centred at (x, y), in plots, is given.
    int32_t plotOf(float x, float y)
    {
        mapview::MapView::Instance piece;
        piece.centre = {x * impl->snapshot.plotSize, y * impl->snapshot.plotSize, 0};
        impl->cityInstances = {piece};
        impl->assignPlots();
        return impl->cityInstances.front().plot;
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    std::unique_ptr<mapview::MapView::Impl> impl;
};

TEST_F(InstancePlotsOnDevice, APieceOverTheEdgeBelongsToThePlotAcrossItOnlyOnAWrappingAxis)
{
    impl->snapshot = island();
    const int32_t w = impl->snapshot.width, h = impl->snapshot.height;
    const struct
    {
        bool wrapX, wrapY;
        float x, y;
        int32_t plot;
    } cases[] = {
        {false, false, 3.5f, 2.5f, 2 * w + 3},
        {true, true, 3.5f, 2.5f, 2 * w + 3},
        {true, false, -0.2f, 2.5f, 2 * w + w - 1},
        {false, false, -0.2f, 2.5f, -1},
        {false, true, 3.5f, -0.2f, (h - 1) * w + 3},
        {false, true, 3.5f, float(h) + 0.2f, 3},
        {true, false, 3.5f, -0.2f, -1},
        {true, true, -0.2f, float(h) + 0.2f, w - 1},
    };
    for (const auto& c : cases) {
        impl->snapshot.wrapX = c.wrapX;
        impl->snapshot.wrapY = c.wrapY;
        EXPECT_EQ(plotOf(c.x, c.y), c.plot) << c.wrapX << c.wrapY << " at " << c.x << "," << c.y;
    }
}

} // namespace
} // namespace vrn::render::test
