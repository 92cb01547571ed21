// The screens' live items kept by the window: one object per distinct key, movies played with their sound,
// reported when they end or cannot be opened, and dropped with their sound and thread when their item goes.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "pinned_fonts.hpp"
#include "window/item_scenes.hpp"

#include <thread>

namespace vrn::render::test {
namespace {

// Only the right and bottom bounds are set, so x0 and y0 keep the defaults of UiItem. Two items
// built with the same arguments agree in every value, which the sharing test relies on.
ui::UiItem itemOf(ui::UiItemKind kind, const std::string& texture, float scale = 1)
{
    ui::UiItem item;
    item.kind = kind;
    item.texture = texture;
    item.x1 = 160;
    item.y1 = 90;
    item.scale = scale;
    return item;
}

// The device has to exist before SetUp runs, because scenes takes a reference to it in its member
// initializer. That is why device_or_null makes it during construction, once the GpuTest base that
// holds it is complete.
class ItemScenesTest : public GpuTest
{
protected:
    void SetUp() override
    {
        painter = std::make_unique<ui::Painter>(*device, vrn::test::pinnedRasterizer());
        // The callbacks stand in for a sound output. Each start records the sample count and
        // returns the new length of the list as the voice number, so the first voice is 1, and a
        // stop records the number it was given.
        scenes.setMovieAudio(
            [this](std::shared_ptr<const audio::Pcm> pcm) {
                started.push_back(pcm->samples.size());
                return uint64_t(started.size());
            },
            [this](uint64_t voice) { stopped.push_back(voice); });
    }
    void TearDown() override
    {
        // The scenes and the painter work on the device, so both let go of it before the base
        // class tears down.
        scenes.clear();
        painter.reset();
        GpuTest::TearDown();
    }

    // One frame of the items: matched, rendered and drawn.
    void frame(const std::vector<ui::UiItem>& items)
    {
        scenes.update(items);
        // The items are rendered before the device's own frame starts; draw then runs between the
        // painter's beginFrame and endFrame.
        scenes.render(items);
        device->startFrame();
        painter->beginFrame();
        for (const ui::UiItem& item : items)
            scenes.draw(*painter, item);
        painter->endFrame();
        device->endPass();
        device->submit();
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    window::ItemScenes scenes{*device_or_null(), resolver};
    std::unique_ptr<ui::Painter> painter;
    std::vector<size_t> started;
    std::vector<uint64_t> stopped;

private:
    GpuDevice* device_or_null()
    {
        useCpuDriver();
        device = makeDevice(320, 200);
        return device.get();
    }
};

TEST_F(ItemScenesTest, ModelItemsShareAPreviewOnlyWhenAllTheirValuesAgree)
{
    const std::string shrine = "Art/Effects/SampleShrine/SampleShrine.nif";
    // Three items give two keys: the first two agree in everything, and the third differs by its
    // scale of 2 alone.
    frame({itemOf(ui::UiItemKind::Model, shrine), itemOf(ui::UiItemKind::Model, shrine),
           itemOf(ui::UiItemKind::Model, shrine, 2)});
    EXPECT_EQ(scenes.previews().size(), 2u);
    EXPECT_TRUE(scenes.previews().begin()->second.frameTexture);
    frame({itemOf(ui::UiItemKind::Model, shrine, 2)});
    EXPECT_EQ(scenes.previews().size(), 1u) << "a preview goes with its last item";
    // The fifth field of the key is the scale, the value that kept the third item apart above.
    EXPECT_EQ(window::ItemScenes::previewKey(itemOf(ui::UiItemKind::Model, shrine, 2)),
              shrine + "||0|0|2|true|");
}

TEST_F(ItemScenesTest, LeaderheadItemsPlayAGestureOnceForEachCountAndApplyChangedAttitudes)
{
    ui::UiItem head = itemOf(ui::UiItemKind::Leaderhead, "Art/Leaderheads/SampleLeader/SampleLeader.nif");
    head.texture2 = "Art/Leaderheads/SampleLeader/SampleLeader.kfm";
    head.attitude = 2;
    frame({head});
    // This reference is used across all the later frames, so it relies on changes of gesture,
    // count and attitude keeping the same scene object rather than making a new one.
    const ui::LeaderheadScene& scene = *scenes.leaderheads().begin()->second.scene;
    ASSERT_TRUE(scene.loaded());
    EXPECT_EQ(scene.attitude(), 2);
    auto playing = [&] { return scene.leaderPlayer().clips()[scene.leaderPlayer().current()].sequenceId; };
    EXPECT_EQ(playing(), 0);
    head.action = 6;
    head.actionCount = 1;
    frame({head});
    EXPECT_EQ(playing(), 6);
    head.action = 7;
    frame({head});
    EXPECT_EQ(playing(), 6) << "the same count with another gesture plays nothing";
    head.attitude = -1;
    frame({head});
    EXPECT_EQ(scene.attitude(), 2) << "a negative attitude is ignored";
    // An attitude above the range is clamped to 4, unlike a negative one, which leaves the last
    // value in place.
    head.attitude = 9;
    frame({head});
    EXPECT_EQ(scene.attitude(), 4);
}

TEST_F(ItemScenesTest, AMoviePlaysWithItsSoundReportsItsEndAndStopsWhenItsItemGoes)
{
    if (!audio::MoviePlayer::available())
        GTEST_SKIP() << "no FFmpeg";
    const ui::UiItem movie = itemOf(ui::UiItemKind::Movie, "art\\movies\\wonders\\shrine.mp4");
    auto clock = window::ItemScenes::Clock::now();
    // The movie's time comes from this variable, so playback advances only when the test moves it,
    // however slowly the machine runs.
    scenes.now = [&] { return clock; };
    // The clock stands still here while real time passes, at least 5 ms a round and about two
    // seconds of sleep at most, for the first picture to arrive.
    for (int i = 0; i < 400 && started.empty(); ++i) {
        frame({movie});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(started.size(), 1u) << "the sound starts with the first picture";
    EXPECT_GT(started[0], 0u);
    // Each round moves the movie 100 ms on, up to 40 seconds in all, and still sleeps so that work
    // outside this thread can keep up.
    for (int i = 0; i < 400 && scenes.movies().begin()->second.doneReported == false; ++i) {
        clock += std::chrono::milliseconds(100);
        frame({movie});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(scenes.takeFinishedMovies(), std::vector<std::string>{movie.texture});
    // The item is still shown after its end, so another frame could report it again if
    // doneReported did not hold it back.
    frame({movie});
    EXPECT_TRUE(scenes.takeFinishedMovies().empty()) << "reported once";
    frame({});
    EXPECT_EQ(stopped, std::vector<uint64_t>{1}) << "the sound stops when the item goes";
    EXPECT_TRUE(scenes.movies().empty());
}

TEST_F(ItemScenesTest, AMovieThatCannotBeOpenedIsReportedAtOnce)
{
    const ui::UiItem missing = itemOf(ui::UiItemKind::Movie, "art\\movies\\none.mp4");
    // One frame is enough: no waiting loop is needed, since the failure is known by the time this
    // frame is done.
    frame({missing});
    EXPECT_EQ(scenes.takeFinishedMovies(), std::vector<std::string>{missing.texture});
    EXPECT_TRUE(started.empty());
}

} // namespace
} // namespace vrn::render::test
