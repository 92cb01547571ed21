// A movie shown during play is heard through the sound service: its voice starts with its first picture and
// stops when its item goes or the window goes. Headless on the CPU driver, with SDL's "dummy" audio driver
// as the output (no device needed), the window's sounds connected as the play loop connects them.
#include "assets/asset_resolver.hpp"
#include "audio/movie_player.hpp"
#include "gpu_test.hpp"
#include "host/play_sound.hpp"
#include "window/map_window.hpp"

#include <filesystem>
#include <thread>

namespace vrn::host {
namespace {

using ui::UiItem;
using ui::UiItemKind;
using window::MapWindow;

class PlayMovieSoundOnDevice : public render::test::GpuTest
{
protected:
    void SetUp() override
    {
        if (!audio::MoviePlayer::available())
            GTEST_SKIP() << "no FFmpeg";
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        sounds = std::make_unique<audio::Sounds>(resolver, tables);
        sounds->open(false);
        ASSERT_TRUE(sounds->mixer() && sounds->mixer()->hasOutput()) << "the dummy driver gives an output";
        window = std::make_unique<MapWindow>(resolver, width, height, true);
        window->state().interface->loadTheme(resolver);
        connectWindowSounds(*window, *sounds);
    }
    void TearDown() override
    {
        GpuTest::TearDown();
        window.reset();
        sounds.reset();
        ::unsetenv("SDL_AUDIODRIVER");
    }

    static ui::UiItem movieItem()
    {
        ui::UiItem item;
        item.kind = ui::UiItemKind::Movie;
        item.texture = "Art\\Movies\\Wonders\\Shrine.mp4";
        item.x0 = 40;
        item.y0 = 30;
        item.x1 = 280;
        item.y1 = 170;
        return item;
    }

    // Frames of `items` until the movie's voice has started (the movie is decoded on its own thread);
    // the voice, 0 when it never started.
    uint64_t framesUntilHeard(const std::vector<ui::UiItem>& items)
    {
        window::WindowInterface& ui = *window->state().interface;
        for (int i = 0; i < 600; ++i) {
            ui.setUiItems(items);
            window->state().frame(0.02f);
            const auto& movies = ui.items.movies();
            if (!movies.empty() && movies.begin()->second.voice != 0)
                return movies.begin()->second.voice;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    static constexpr int width = 320;
    static constexpr int height = 200;
    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    audio::AudioTables tables{resolver};
    std::unique_ptr<audio::Sounds> sounds;
    std::unique_ptr<MapWindow> window;
};

TEST_F(PlayMovieSoundOnDevice, AMoviesVoiceStartsWithItsPictureAndStopsWhenItsItemGoes)
{
    const uint64_t voice = framesUntilHeard({movieItem()});
    ASSERT_NE(voice, 0u) << "the movie's sound starts with its first picture";
    EXPECT_TRUE(sounds->mixer()->isPlaying(voice));

    // The picture is drawn inside its item and nowhere else.
    const auto path = std::filesystem::path(VRN_BUILD_DIR) / "play_movie_sound" / "movie.png";
    std::filesystem::create_directories(path.parent_path());
    window->state().saveScreenshot(path);
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = window->state().device->readPixels(w, h);
    ASSERT_EQ(w, width);
    // The movie is a test card: colour bars under a dark time panel, its red bar first at the left.
    const auto red = pixel(pixels, w, 60, 140), outside = pixel(pixels, w, 10, 190);
    EXPECT_GT(red[2], 200) << "the red bar inside the item";
    EXPECT_LT(red[1], 60);
    EXPECT_LT(red[0], 60);
    EXPECT_NE(red, outside);
    EXPECT_EQ(pixel(pixels, w, 10, 10), outside) << "nothing of the movie outside its item";
    EXPECT_EQ(pixel(pixels, w, 300, 100), outside);

    window->state().interface->setUiItems({});
    window->state().frame(0.02f);
    EXPECT_FALSE(sounds->mixer()->isPlaying(voice)) << "the voice stops with its item";
    EXPECT_TRUE(window->state().interface->items.movies().empty());
}

TEST_F(PlayMovieSoundOnDevice, AMoviesVoiceStopsWhenTheWindowGoesWhileItPlays)
{
    const uint64_t voice = framesUntilHeard({movieItem()});
    ASSERT_NE(voice, 0u);
    ASSERT_TRUE(sounds->mixer()->isPlaying(voice));
    window.reset();
    EXPECT_FALSE(sounds->mixer()->isPlaying(voice)) << "the window's end stops the voice";
}

} // namespace
} // namespace vrn::host
