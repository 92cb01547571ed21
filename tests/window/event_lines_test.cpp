// The game's event messages over the map, headless on the CPU driver: where each line goes (over the host's
// panels and over the screens), its colour and fading as the painter was given them, an empty line keeping
// its place, and a picture with the messages probed where they must show.
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "render/png_writer.hpp"
#include "window/event_lines.hpp"

#include <filesystem>

namespace vrn::render::test {
namespace {

// The text's own vertices (the shadow is black) whose top lies in [top, top + step), by their colour.
struct DrawnLine
{
    size_t vertices = 0;
    std::array<uint8_t, 4> colour{};
    // The extremes start reversed so that the first matching vertex sets both through min and max.
    // With no match, left stays above right, so the pair means something only once vertices is
    // above zero.
    float left = 1e9f;
    float right = -1e9f;
};

// Vertices are tested one by one, not as whole glyphs, against a half-open band. With top 100 and
// bottom 120, a vertex at 98 counts and one at 120 does not.
DrawnLine drawnBetween(std::span<const ui::Painter::Vertex> vertices, float top, float bottom)
{
    DrawnLine line;
    for (const auto& v : vertices) {
        if (v.color[0] == 0 && v.color[1] == 0 && v.color[2] == 0)
            continue;
        // The slack of two is at the upper edge alone, so neighbouring bands overlap: a vertex at
        // 119 counts for the line at 100 and also for the one at 120.
        if (v.pos[1] < top - 2 || v.pos[1] >= bottom)
            continue;
        ++line.vertices;
        // The last vertex kept decides the colour, which stands for the whole line only because no
        // case mixes text colours within a line.
        line.colour = v.color;
        line.left = std::min(line.left, v.pos[0]);
        line.right = std::max(line.right, v.pos[0]);
    }
    return line;
}

class EventLinesTest : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(island(), 5, 5);
        // A theme that fails to load is a fatal failure, and the test framework then skips the
        // test body.
        ASSERT_TRUE(state().interface->loadTheme(resolver));
    }

    static constexpr int width = 800;
    static constexpr int height = 480;
};

TEST_F(EventLinesTest, EachLineHasItsPlaceColourAndOpacity)
{
    // The text colour premultiplied by the line's opacity, as the painter stores it.
    auto shade = [](float channel, float alpha) { return uint8_t(channel * alpha * 255 + 0.5f); };
    struct Case
    {
        const char* name;
        std::vector<window::EventLine> lines;
        float top;
        // For each line, the red byte of its text (0: the line draws nothing).
        std::vector<int> red;
        // The opacity as a byte: 0.25 * 255 is 63.75, expected as 64. The red of the same line is
        // 0.93 * 0.25 * 255 + 0.5 = 59.8, cut to 59.
        std::vector<int> alpha;
    };
    const std::vector<Case> cases = {
        {"three lines over the panels, 14 x 1.4 rounds to a step of 20",
         {{L"Game saved: Ana 3000 BC", 1}, {L"Tarrow has grown to size 2", 1}, {L"A worker is finished", 1}},
         window::eventLinesTopOverPanels,
         {shade(0.93f, 1), shade(0.93f, 1), shade(0.93f, 1)},
         {255, 255, 255}},
        {"over the screens the first line sits lower",
         {{L"Game saved: Ana 3000 BC", 1}},
         window::eventLinesTopOverScreens,
         {shade(0.93f, 1)},
         {255}},
        {"a line in its last second fades, the others do not",
         {{L"old news", 0.25f}, {L"fresh news", 1}},
         window::eventLinesTopOverPanels,
         {shade(0.93f, 0.25f), shade(0.93f, 1)},
         {64, 255}},
        {"a colour in the text wins over the line's own",
         {{L"<color=255,64,64,255>Your city is under attack</color>", 1}},
         window::eventLinesTopOverPanels,
         {255},
         {255}},
        {"an empty line keeps its place",
         {{L"first", 1}, {L"", 1}, {L"third", 1}},
         window::eventLinesTopOverPanels,
         {shade(0.93f, 1), 0, shade(0.93f, 1)},
         {255, 0, 255}},
    };
    ui::Painter& painter = state().interface->painter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a frame of its own: the checks for empty bands need the vertices of the
        // case before to be gone.
        painter.beginFrame();
        drawEventLines(painter, c.lines, 14, c.top);
        const auto vertices = painter.vertices();
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // The step is written out rather than asked of the drawing code, so the third line is
            // looked for at c.top + 40 even when the second is empty.
            const float top = c.top + 20 * float(i);
            const DrawnLine line = drawnBetween(vertices, top, top + 20);
            if (c.red[i] == 0) {
                EXPECT_EQ(line.vertices, 0u) << "line " << i;
                continue;
            }
            // Fatal, because without vertices the colour is all zero and left and right still hold
            // their starting values.
            ASSERT_GT(line.vertices, 0u) << "line " << i;
            EXPECT_NEAR(line.colour[0], c.red[i], 1) << "line " << i;
            EXPECT_NEAR(line.colour[3], c.alpha[i], 1) << "line " << i;
            EXPECT_NEAR((line.left + line.right) / 2, width / 2.0f, 6) << "line " << i << " is centred";
        }
        // The band starts two above the row after the last line, so text hanging that far down
        // fails here too.
        EXPECT_EQ(drawnBetween(vertices, c.top + 20 * float(c.lines.size()), float(height)).vertices, 0u);
        // This band ends exactly where the first line's begins, so no height in the window goes
        // unchecked.
        EXPECT_EQ(drawnBetween(vertices, 0, c.top - 2).vertices, 0u);
        painter.endFrame();
    }
}

TEST_F(EventLinesTest, TheWindowShowsItsMessagesOverTheHostsPanelsAndOnlyWhileItHasThem)
{
    // Looks only at the middle half of the width, x 200 to 599, and wants all three channels above
    // 200, so strongly coloured pixels do not count.
    auto brightAcross = [&](const std::vector<uint8_t>& pixels, int y0, int y1) {
        int bright = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = width / 4; x < width * 3 / 4; ++x)
                if (const auto p = pixel(pixels, width, x, y); p[0] > 200 && p[1] > 200 && p[2] > 200)
                    ++bright;
        return bright;
    };
    const std::vector<uint8_t> before = picture();
    window->setEventMessages({{"Game saved: Ana 3000 BC", 1.0f}, {"Tarrow has grown to size 2", 1.0f}});
    const auto path = std::filesystem::path(VRN_BUILD_DIR) / "window_interface" / "event_messages.png";
    std::filesystem::create_directories(path.parent_path());
    // The file is for looking at; the probes read the picture taken after it.
    state().saveScreenshot(path);
    const std::vector<uint8_t> after = picture();
    EXPECT_EQ(brightAcross(before, 70, 110), 0) << "nothing pale there before";
    // The two bands follow the 20 pixel step between lines, so a wrong step or a missing second
    // line fails one of them.
    EXPECT_GT(brightAcross(after, 70, 90), 40) << "the first line";
    EXPECT_GT(brightAcross(after, 90, 110), 40) << "the second line";
    EXPECT_EQ(brightAcross(after, 110, 150), 0) << "nothing under the two lines";
    window->setEventMessages({});
    EXPECT_EQ(brightAcross(picture(), 70, 110), 0) << "gone with the messages";
}

} // namespace
} // namespace vrn::render::test
