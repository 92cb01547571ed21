#pragma once
// The live content of the screens' display list: one leaderhead scene per leader shown, one model preview
// per distinct model item and one movie player per movie shown. Each frame they are matched to the list,
// the 3D ones rendered into their own textures before the interface is painted, the movies played with
// their sound, finished movies reported, and whatever the list no longer shows thrown away. Main thread
// only; a movie's decoding thread is read under its player's lock.
#include "assets/asset_resolver.hpp"
#include "audio/movie_player.hpp"
#include "audio/pcm.hpp"
#include "render/gpu_device.hpp"
#include "ui/leaderhead_scene.hpp"
#include "ui/model_preview.hpp"
#include "ui/painter.hpp"
#include "ui/ui_item.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vrn::window {

class ItemScenes
{
public:
    // The number of live objects of each kind a display list may keep at once: a script that adds many
    // model items cannot exhaust the GPU's memory; items past the bound draw their fallback picture.
    static constexpr size_t maxPreviews = 24;
    static constexpr size_t maxLeaderheads = 4;

    // Starts a movie's sound track and answers its voice (0: none); stops a voice.
    using MovieAudioStart = std::function<uint64_t(std::shared_ptr<const audio::Pcm>)>;
    using MovieAudioStop = std::function<void(uint64_t)>;
    using Clock = std::chrono::steady_clock;

    struct LeaderheadNode
    {
        std::unique_ptr<ui::LeaderheadScene> scene;
        int lastGestureCount = 0;
        int lastAttitude = -1;
        render::GpuImage* frameTexture = nullptr;
        bool seen = false;
    };
    struct PreviewNode
    {
        std::unique_ptr<ui::ModelPreview> preview;
        render::GpuImage* frameTexture = nullptr;
        bool seen = false;
    };
    struct MovieNode
    {
        std::unique_ptr<audio::MoviePlayer> player;
        Clock::time_point startTime;
        bool started = false;
        uint64_t voice = 0;
        bool seen = false;
        bool doneReported = false;
    };

    ItemScenes(render::GpuDevice& device, const assets::AssetResolver& resolver)
        : device_(device), resolver_(resolver)
    {}
    ~ItemScenes();
    ItemScenes(const ItemScenes&) = delete;
    ItemScenes& operator=(const ItemScenes&) = delete;

    // The map key of a model item: its files, turn, scale, animation flag and spec.
    static std::string previewKey(const ui::UiItem& item);

    void setMovieAudio(MovieAudioStart start, MovieAudioStop stop);
    // The frame clock: leaders, backgrounds and previews animate.
    void advance(float dt);
    // Matches the live objects to the display list: makes what is new, applies attitudes and gestures,
    // drops what is gone.
    void update(std::span<const ui::UiItem> items);
    // Renders every shown leader and model once, at the size of the first item showing it.
    void render(std::span<const ui::UiItem> items);
    // The screen layer's item callback: false when the item has nothing to show (its fallback is drawn).
    bool draw(ui::Painter& painter, const ui::UiItem& item);
    void drawMovie(ui::Painter& painter, const ui::UiItem& item);
    // The movies that ended or failed since the last call, in the order they were noticed.
    std::vector<std::string> takeFinishedMovies();
    // Everything dropped: sounds stopped, decoding threads joined, scenes and previews released.
    void clear();

    const std::map<std::string, LeaderheadNode>& leaderheads() const { return leaderheads_; }
    const std::map<std::string, PreviewNode>& previews() const { return previews_; }
    const std::map<std::string, MovieNode>& movies() const { return movies_; }
    // Read by tests to time movies without waiting: the clock the movie items play by.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

private:
    void updateLeaderheads(std::span<const ui::UiItem> items);
    void updatePreviews(std::span<const ui::UiItem> items);
    void updateMovies(std::span<const ui::UiItem> items);
    void dropMovie(MovieNode& node);

    render::GpuDevice& device_;
    const assets::AssetResolver& resolver_;
    std::map<std::string, LeaderheadNode> leaderheads_;
    std::map<std::string, PreviewNode> previews_;
    std::map<std::string, MovieNode> movies_;
    std::vector<std::string> finishedMovies_;
    MovieAudioStart movieAudioStart_;
    MovieAudioStop movieAudioStop_;
};

} // namespace vrn::window
