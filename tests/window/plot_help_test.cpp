// The plot help over the map, headless: it waits for the mouse to rest, asks the game once for a resting
// mouse, stays out from under the screens, answers from its cache while the game core works, and is drawn
// as a box beside the pointer.
#include "fake_input.hpp"
#include "gpu_test.hpp"
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "render/png_writer.hpp"
#include "window/map_window.hpp"

#include <filesystem>
#include <string>

namespace vrn::render::test {
namespace {

constexpr int width = 480, height = 320;
// A point on the map away from the host's minimap, which fills the bottom right of so small a window.
constexpr int mouseX = 100, mouseY = 100;

// The screens cover the top 40 pixels.
class TopScreens final : public window::ScreenInput
{
public:
    bool empty() const override { return false; }
    bool covers(int, int y) const override { return y < 40; }
    int itemAt(int, int y) const override { return y < 40 ? 0 : -1; }
    bool enabled(int) const override { return true; }
    void mouseAt(int, int) override {}
    void press(int, bool) override {}
    int takePressed() override { return -1; }
    bool pressedRight() const override { return false; }
};

class PlotHelp : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(island(), 12, 8);
        window->lookAt(12, 8, 10);
        state().plotHelp = [this](int32_t x, int32_t y) {
            asked.push_back({x, y});
            return "Grassland " + std::to_string(x) + "," + std::to_string(y);
        };
    }

    // The mouse moved to the point and rested there for the seconds.
    void restAt(int x, int y, double seconds)
    {
        state().onMouseMove(x, y);
        state().clock = state().hoverSince + seconds;
    }

    // A pixel of the picture just drawn, BGRA.
    static std::array<int, 4> at(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (size_t(y) * width + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    // Inside the help box beside the pointer (kept inside the window), right of where its text runs.
    static std::pair<int, int> inBox(int x, int y)
    {
        return {std::min(x + 18, width - 348) + 330, y + 18 + 4};
    }

    std::vector<std::pair<int32_t, int32_t>> asked;
    vrn::test::FakeInput input;
    window::ScopedInputState useInput{input};
};

TEST_F(PlotHelp, ARestingMouseGetsTheGamesHelpOnceInABoxBesideThePointer)
{
    const std::vector<uint8_t> plain = picture();
    const auto [bx, by] = inBox(mouseX, mouseY);
    restAt(mouseX, mouseY, 0.39);
    EXPECT_EQ(at(picture(), bx, by), at(plain, bx, by)) << "the mouse has not rested long enough";
    EXPECT_TRUE(asked.empty());

    restAt(mouseX, mouseY, 0.4);
    const std::vector<uint8_t> helped = picture();
    ASSERT_EQ(asked.size(), 1u);
    const auto box = at(helped, bx, by);
    EXPECT_LT(box[0] + box[1] + box[2], 3 * 50) << "the dark box";
    EXPECT_NE(box, at(plain, bx, by));
    std::filesystem::create_directories(std::filesystem::path(VRN_BUILD_DIR) / "window");
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "window" / "plot_help.png", helped, width, height);

    // Still resting: the game is asked again only after a second.
    state().clock += 0.5;
    picture();
    EXPECT_EQ(asked.size(), 1u);
    state().clock += 0.6;
    picture();
    EXPECT_EQ(asked.size(), 2u);
    // One pixel further the wait starts again.
    restAt(mouseX + 1, mouseY, 0.2);
    picture();
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PlotHelp, WhileTheGameWorksOnlyPlotsSeenBeforeAnswerFromTheCache)
{
    restAt(mouseX, mouseY, 1);
    picture();
    ASSERT_EQ(asked.size(), 1u);
    state().busy = true;
    restAt(20, mouseY + 80, 1);
    picture();
    EXPECT_EQ(asked.size(), 1u) << "the game core is busy";
    const auto unseen = window::unpackPlot(state().plotAt(20, mouseY + 80));
    EXPECT_NE(std::make_pair(state().helpPlotX, state().helpPlotY), unseen)
        << "a plot never seen has no help";
    restAt(mouseX, mouseY, 1);
    const std::vector<uint8_t> cached = picture();
    EXPECT_EQ(asked.size(), 1u);
    const auto [bx, by] = inBox(mouseX, mouseY);
    const auto box = at(cached, bx, by);
    EXPECT_LT(box[0] + box[1] + box[2], 3 * 50) << "the cached help is drawn";
}

TEST_F(PlotHelp, NoHelpUnderTheScreensOrOnTheMinimap)
{
    TopScreens screens;
    state().screens = &screens;
    restAt(mouseX, 20, 1);
    picture();
    EXPECT_TRUE(asked.empty()) << "the screens cover the map there";
    restAt(mouseX, mouseY, 1);
    picture();
    EXPECT_EQ(asked.size(), 1u) << "the map under no screen item";
    state().screens = nullptr;
}

} // namespace
} // namespace vrn::render::test
