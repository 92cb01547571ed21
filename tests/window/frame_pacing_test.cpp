// A paced window under the test's own X server: with the next frame an hour away, a key pressed while a
// frame is drawn is taken by the very next wake, and pointer moves while the loop rests are taken without
// a frame. The hour is what makes the tests independent of time: a loop that waited for the frame's time
// would never come back, and one that drew back to back would draw a frame for every move.
#include "gpu_test.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "virtual_display.hpp"
#include "window/map_window.hpp"

#include <SDL2/SDL.h>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace vrn::render::test {
namespace {

constexpr auto anHour = std::chrono::hours(1);

class PacedWindow : public GpuTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
        setenv("DISPLAY", display_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("VRN_FRAME_RATE");
        useCpuDriver();
    }

    // The window over the island, its own first events (shown, exposed, focused) taken at the usual rate;
    // then the next frame is an hour away once the loop has woken for this one.
    void open()
    {
        window_ = std::make_unique<window::MapWindow>(resolver_, 320, 200, false);
        ASSERT_NE(state().window, nullptr);
        window_->update(island(), -1, -1);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(window_->pollEvents());
            state().frame(0.016f);
        }
        state().pacer = window::FramePacer(anHour);
        ASSERT_TRUE(window_->pollEvents()) << "a pacer that never saw a frame wakes at once";
    }
    void TearDown() override
    {
        window_.reset();
        GpuTest::TearDown();
    }

    window::MapWindow::Impl& state() { return window_->state(); }

    static void press(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    static void movePointer(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }

    vrn::test::VirtualDisplay display_;
    assets::AssetResolver resolver_{VRN_SAMPLE_GAME};
    std::unique_ptr<window::MapWindow> window_;
};

// Ends a wait that nothing else ends, so that a broken pacer fails the test instead of holding it.
class SafetyNet
{
public:
    SafetyNet()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::minutes(2), [this] { return finished_; })) {
                  SDL_Event quit{};
                  quit.type = SDL_QUIT;
                  SDL_PushEvent(&quit);
              }
          })
    {}
    ~SafetyNet()
    {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

TEST_F(PacedWindow, AKeyPressedWhileAFrameIsDrawnIsShownByTheNextFrame)
{
    open();
    // The frame's first step presses G (the grid) as a player would while the picture is made.
    bool pressed = false;
    state().followOptions = [&](window::MapWindow::Impl&) {
        if (!std::exchange(pressed, true))
            press(SDLK_g);
    };
    state().frame(0.016f);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(state().mapView->grid, 0);
    {
        const SafetyNet net;
        EXPECT_TRUE(window_->pollEvents()) << "the loop waited for the frame's time, not for the key";
    }
    EXPECT_EQ(state().mapView->grid, 1);
}

TEST_F(PacedWindow, PointerMovesWhileTheLoopRestsDrawNothingAndAKeyEndsTheRest)
{
    open();
    state().frame(0.016f);
    constexpr int moves = 20;
    std::thread hand([] {
        for (int i = 0; i < moves; ++i) {
            movePointer(10 + i, 20);
            // The next move comes once the window took this one: a loop drawing back to back would have
            // come back between them.
            while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 0)
                std::this_thread::yield();
        }
        press(SDLK_g);
    });
    int frames = 0;
    {
        const SafetyNet net;
        while (state().mapView->grid == 0 && state().running) {
            window_->pollEvents();
            state().frame(0.016f);
            ++frames;
        }
    }
    hand.join();
    EXPECT_TRUE(state().running) << "the loop waited for the frame's time, not for the key";
    EXPECT_EQ(frames, 1) << "frames drawn for pointer moves alone";
    EXPECT_EQ(state().mapView->grid, 1);
    EXPECT_EQ(state().hoverX, 10 + moves - 1) << "every move was taken while the loop rested";
}

TEST_F(PacedWindow, InputThatShouldEndTheRestIsSeenWaitingAndLeftForTheNextWake)
{
    // The viewer's AI plays while the loop would rest and asks this between its steps.
    open();
    movePointer(30, 40);
    EXPECT_FALSE(window_->inputWaiting()) << "a pointer move waits for the frame's time";
    press(SDLK_g);
    EXPECT_TRUE(window_->inputWaiting());
    EXPECT_EQ(state().mapView->grid, 0) << "looking takes nothing";
    {
        const SafetyNet net;
        EXPECT_TRUE(window_->pollEvents());
    }
    EXPECT_EQ(state().mapView->grid, 1);
    EXPECT_EQ(state().hoverX, 30);
    EXPECT_FALSE(window_->inputWaiting());
}

} // namespace
} // namespace vrn::render::test
