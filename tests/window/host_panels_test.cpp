// The host's status box and player list as the painter was given them, headless on the CPU driver: the
// box only when it has something to say, and names and scores that never run into each other.
#include "headless_window.hpp"
#include "window/host_panels.hpp"

namespace vrn::render::test {
namespace {

class HostPanelsTest : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        ASSERT_TRUE(state().interface->loadTheme(resolver));
    }

    ui::Painter& painter() { return state().interface->painter; }

    // The horizontal extent of the vertices of one colour (premultiplied, opaque), or none.
    std::optional<std::pair<float, float>> extentOf(std::array<uint8_t, 4> colour)
    {
        std::optional<std::pair<float, float>> extent;
        for (const auto& v : painter().vertices()) {
            if (v.color != colour)
                continue;
            if (!extent)
                extent = {v.pos[0], v.pos[0]};
            extent->first = std::min(extent->first, v.pos[0]);
            extent->second = std::max(extent->second, v.pos[0]);
        }
        return extent;
    }

    static constexpr int width = 640;
    static constexpr int height = 400;
};

TEST_F(HostPanelsTest, TheStatusBoxIsDrawnOnlyWhenItHasSomethingToSay)
{
    struct Case
    {
        const char* status;
        std::wstring modeLine;
        bool drawn;
    };
    const Case cases[] = {
        {"", L"", false},
        {"turn 3 (Turn 3), 2 cities", L"", true},
        {"", window::statusModeLine(true, false), true},
        {"your turn", window::statusModeLine(false, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        painter().beginFrame();
        window::drawStatusBox(painter(), c.status, c.modeLine);
        EXPECT_EQ(!painter().vertices().empty(), c.drawn);
        painter().endFrame();
    }
    EXPECT_EQ(window::statusModeLine(true, true), L"click: select, right click: go, Enter: end turn");
    EXPECT_EQ(window::statusModeLine(false, false), L"paused  (Space: run, N: next turn)");
}

TEST_F(HostPanelsTest, ALongNameAndALargeScoreKeepTheirDistance)
{
    mapview::MapSnapshot map;
    map.players.resize(2);
    map.players[0] = {{0.2f, 0.3f, 0.9f}, {1, 1, 1}, true, "Ana", "America", 12874, 14, false};
    map.players[1] = {
        {0.9f, 0.2f, 0.2f}, {1, 1, 1}, true, "Bo", "The Very Long Kingdom of Valdor", 7, 1, false};
    painter().beginFrame();
    window::drawPlayerList(painter(), map, width);
    const auto names = extentOf({255, 255, 255, 255});
    const auto scores = extentOf({255, 235, 179, 255});
    ASSERT_TRUE(names && scores);
    EXPECT_GE(scores->first - names->second, 10) << "a gap between the longest name and the widest score";
    EXPECT_LE(scores->second, width - 12 + 1) << "the scores end at the list's right edge";
    painter().endFrame();
}

} // namespace
} // namespace vrn::render::test
