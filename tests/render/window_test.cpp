#include "gpu_test.hpp"
#include "virtual_display.hpp"

#include <SDL2/SDL.h>

namespace vrn::render::test {
namespace {

class WindowTest : public GpuTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
        setenv("DISPLAY", display_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("vrncore test", 0, 0, 96, 64, SDL_WINDOW_VULKAN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        GpuTest::TearDown(); // the device goes before its window
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    vrn::test::VirtualDisplay display_;
    SDL_Window* window_ = nullptr;
};

TEST_F(WindowTest, AWindowedDeviceCopiesEachFrameOntoTheWindowAndFollowsItsNewSize)
{
    useCpuDriver();
    device = std::make_unique<GpuDevice>(window_, 96, 64);
    ASSERT_TRUE(device->validating());
    for (int frame = 0; frame < 3; ++frame) {
        device->startFrame();
        device->beginPass();
        EXPECT_TRUE(device->blitToWindow());
        device->submit();
    }
    // A new window size: the next frames go to images of that size.
    SDL_SetWindowSize(window_, 128, 80);
    device->resize(128, 80);
    int shown = 0;
    for (int frame = 0; frame < 4; ++frame) {
        device->startFrame();
        shown += device->blitToWindow() ? 1 : 0;
        device->submit();
    }
    EXPECT_GE(shown, 3); // at most the frame that finds the old images out of date is skipped
    // Headless frames read back as before, also from a windowed device.
    int32_t width = 0, height = 0;
    device->startFrame();
    EXPECT_EQ(device->readPixels(width, height).size(), 128u * 80 * 4);
}

} // namespace
} // namespace vrn::render::test
