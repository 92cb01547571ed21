/*
 * Keeps the leaders, model previews and movies of a display list alive between frames, in maps
 * keyed by what the items show. An update marks the nodes the list still names, makes missing ones
 * and erases the rest. Rendering then leaves a texture pointer in each leader and preview node,
 * which drawing looks up by the same key, so a frame needs update, render and draw in that order,
 * with the same items. Movies skip the render step: their frames are fetched and their sound is
 * started while they are drawn.
 */
#include "window/item_scenes.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace vrn::window {

namespace {

constexpr int maxMood = 4;
constexpr int32_t firstIdleId = 1;
constexpr int32_t lastIdleId = 5;

// Fractions are cut off and the result is at least one pixel, so an empty or reversed span still
// gives a valid texture size: 10.0 to 42.7 gives 32, and 5 to 5 gives 1.
uint32_t sideOf(float from, float to)
{
    return uint32_t(std::max(1.0f, to - from));
}

// Gives a movie's name a stable number, under which its pictures are handed to the painter from
// frame to frame.
uint64_t fnv1a(const std::string& text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Drops every node not seen this frame.
template <class Map> void dropUnseen(Map& map)
{
    std::erase_if(map, [](const auto& entry) { return !entry.second.seen; });
}

} // namespace

ItemScenes::~ItemScenes()
{
    clear();
}

void ItemScenes::clear()
{
    // Movies go through dropMovie first, because erasing a node alone would not stop its voice.
    // Names waiting in finishedMovies_ stay and can still be taken afterwards.
    for (auto& [key, node] : movies_)
        dropMovie(node);
    movies_.clear();
    previews_.clear();
    leaderheads_.clear();
}

std::string ItemScenes::previewKey(const ui::UiItem& item)
{
    // These are the same seven values the preview is built from, so a change in one of them, such
    // as a new zRotation, gives a new key: another preview is made and the old one is dropped.
    return fmt::format("{}|{}|{}|{}|{}|{}|{}", item.texture, item.texture2, item.xRotation, item.zRotation,
                       item.scale, item.animate ? "true" : "false", item.spec);
}

void ItemScenes::setMovieAudio(MovieAudioStart start, MovieAudioStop stop)
{
    // Voices are stopped with whichever stop function is set at that time, so both should be set
    // before a movie starts.
    movieAudioStart_ = std::move(start);
    movieAudioStop_ = std::move(stop);
}

void ItemScenes::advance(float dt)
{
    for (auto& [key, node] : leaderheads_)
        if (node.scene)
            node.scene->advance(dt);
    for (auto& [key, node] : previews_)
        node.preview->advance(dt);
}

void ItemScenes::update(std::span<const ui::UiItem> items)
{
    updateLeaderheads(items);
    updatePreviews(items);
    updateMovies(items);
}

void ItemScenes::updateLeaderheads(std::span<const ui::UiItem> items)
{
    for (auto& [key, node] : leaderheads_)
        node.seen = false;
    for (const ui::UiItem& item : items) {
        if (item.kind != ui::UiItemKind::Leaderhead || item.texture.empty())
            continue;
        auto found = leaderheads_.find(item.texture);
        if (found == leaderheads_.end()) {
            // Leaders from the previous list still count here, since unseen nodes are erased only
            // at the end. When four leaders give way to a new one, it is made on the next update
            // that lists it.
            if (leaderheads_.size() >= maxLeaderheads)
                continue;
            found = leaderheads_.emplace(item.texture, LeaderheadNode{}).first;
            found->second.scene = std::make_unique<ui::LeaderheadScene>(device_, resolver_, item.texture,
                                                                        item.texture2, item.background);
        }
        LeaderheadNode& node = found->second;
        ui::LeaderheadScene& scene = *node.scene;
        node.seen = true;
        // A negative attitude leaves the mood as it is. The raw value is remembered and the
        // clamped one applied, so 7 is stored as 7 but shown as mood 4.
        if (item.attitude >= 0 && item.attitude != node.lastAttitude) {
            node.lastAttitude = item.attitude;
            const int mood = std::clamp(item.attitude, 0, maxMood);
            if (mood != scene.attitude() && scene.loaded()) {
                // setAttitude turns a resting leader to its new idle at once; a gesture plays out.
                scene.setAttitude(mood);
            }
        }
        // The counter is compared, not the action, so the same gesture can play twice in a row. A
        // new node starts at 0, so an item that arrives with a nonzero count plays its gesture at
        // once.
        if (item.actionCount != node.lastGestureCount) {
            node.lastGestureCount = item.actionCount;
            scene.playAction(item.action);
        }
    }
    dropUnseen(leaderheads_);
}

void ItemScenes::updatePreviews(std::span<const ui::UiItem> items)
{
    for (auto& [key, node] : previews_)
        node.seen = false;
    for (const ui::UiItem& item : items) {
        if (item.kind != ui::UiItemKind::Model || item.texture.empty())
            continue;
        std::string key = previewKey(item);
        auto found = previews_.find(key);
        if (found == previews_.end()) {
            if (previews_.size() >= maxPreviews)
                continue;
            auto preview = std::make_unique<ui::ModelPreview>(device_, resolver_, item.texture, item.texture2,
                                                              item.xRotation, item.zRotation, item.scale,
                                                              item.animate, item.spec);
            found = previews_.emplace(std::move(key), PreviewNode{std::move(preview), nullptr, false}).first;
        }
        found->second.seen = true;
    }
    dropUnseen(previews_);
}

void ItemScenes::updateMovies(std::span<const ui::UiItem> items)
{
    for (auto& [key, node] : movies_)
        node.seen = false;
    for (const ui::UiItem& item : items) {
        if (item.kind != ui::UiItemKind::Movie || item.texture.empty())
            continue;
        // The lookup creates the node for a new name, and its null player marks it as new. Items
        // with the same texture share one player, one clock and one voice.
        MovieNode& node = movies_[item.texture];
        if (!node.player) {
            // A movie found only inside an archive has no file of its own: its player fails at once.
            const auto location = resolver_.resolveKey(assets::AssetResolver::normalizeKey(item.texture));
            const std::wstring path =
                location && !location->path.empty() ? platform::pathWide(location->path) : std::wstring();
            node.player = std::make_unique<audio::MoviePlayer>(path);
        }
        node.seen = true;
    }
    // This must come before the erasing: once the node is gone, so is the voice number needed to
    // stop its sound.
    for (auto& [key, node] : movies_)
        if (!node.seen)
            dropMovie(node);
    dropUnseen(movies_);
}

// Empties the node but leaves it in the map for the caller to erase. Zeroing the voice and
// resetting the player make a second call do nothing.
void ItemScenes::dropMovie(MovieNode& node)
{
    if (node.voice != 0 && movieAudioStop_)
        movieAudioStop_(node.voice);
    node.voice = 0;
    if (node.player)
        node.player->destroyImpl();
    node.player.reset();
}

void ItemScenes::render(std::span<const ui::UiItem> items)
{
    // Null means not rendered in this pass. It also keeps a pointer from the last frame from being
    // drawn if the scene is not rendered now.
    for (auto& [key, node] : leaderheads_)
        node.frameTexture = nullptr;
    for (const ui::UiItem& item : items) {
        if (item.kind != ui::UiItemKind::Leaderhead)
            continue;
        const auto found = leaderheads_.find(item.texture);
        // A texture already set means an earlier item showed this leader. Later items reuse that
        // picture, fitted to their own rectangles, whatever their size.
        if (found == leaderheads_.end() || !found->second.scene->loaded() || found->second.frameTexture)
            continue;
        found->second.frameTexture =
            found->second.scene->render(sideOf(item.x0, item.x1), sideOf(item.y0, item.y1));
    }
    for (auto& [key, node] : previews_)
        node.frameTexture = nullptr;
    for (const ui::UiItem& item : items) {
        // The test for an empty map spares building a key string for each model item.
        if (item.kind != ui::UiItemKind::Model || previews_.empty())
            continue;
        const auto found = previews_.find(previewKey(item));
        if (found == previews_.end() || !found->second.preview->loaded() || found->second.frameTexture)
            continue;
        found->second.frameTexture =
            found->second.preview->render(sideOf(item.x0, item.x1), sideOf(item.y0, item.y1));
    }
}

bool ItemScenes::draw(ui::Painter& painter, const ui::UiItem& item)
{
    render::GpuImage* texture = nullptr;
    if (item.kind == ui::UiItemKind::Movie) {
        drawMovie(painter, item);
        return true;
    }
    if (item.kind == ui::UiItemKind::Model) {
        const auto found = previews_.find(previewKey(item));
        texture = found == previews_.end() ? nullptr : found->second.frameTexture;
    } else {
        const auto found = leaderheads_.find(item.texture);
        texture = found == leaderheads_.end() ? nullptr : found->second.frameTexture;
    }
    // No picture comes from an item past the bound, a scene not loaded yet, or one that rendered
    // nothing.
    if (!texture)
        return false;
    painter.drawTexture(texture, item.x0, item.y0, item.x1, item.y1, item.alpha);
    return true;
}

void ItemScenes::drawMovie(ui::Painter& painter, const ui::UiItem& item)
{
    // The black ground shows while no frame is ready and as bars beside a picture of other
    // proportions.
    painter.fillRect(item.x0, item.y0, item.x1, item.y1, {0, 0, 0}, item.alpha, 0);
    const auto found = movies_.find(item.texture);
    if (found == movies_.end() || !found->second.player)
        return;
    MovieNode& node = found->second;
    audio::MoviePlayer& player = *node.player;
    // Checked before the early return below, so a movie that can show no frames can still be
    // reported. The flag limits this to one report for the life of the node.
    if (!node.doneReported && player.finished()) {
        node.doneReported = true;
        finishedMovies_.push_back(item.texture);
    }
    if (!player.framesReady() || player.failed())
        return;
    const Clock::time_point at = now();
    // Runs once, on the first draw with frames ready, so time spent loading is not counted as
    // playing time. The voice stays 0 when there is no track or no start function.
    if (!node.started) {
        node.startTime = at;
        node.started = true;
        if (const auto track = player.audio(); track && !track->samples.empty() && movieAudioStart_)
            node.voice = movieAudioStart_(track);
    }
    // The pictures are timed from their first showing, not from the sound's start.
    player.takeDueFrames(std::chrono::duration<double>(at - node.startTime).count());
    player.readCurrent([&](const audio::MoviePlayer::Frame& frame) {
        if (frame.serial == 0 || frame.width == 0 || frame.height == 0)
            return;
        const float w = item.x1 - item.x0, h = item.y1 - item.y0;
        // The smaller ratio fits the whole picture inside and the rest is split evenly. A 640x480
        // frame in an 800x450 item gets min(0.9375, 1.25), so it is drawn 600x450 with 100 pixels
        // free on each side.
        const float s = std::min(h / float(frame.height), w / float(frame.width));
        const float fw = float(frame.width) * s, fh = float(frame.height) * s;
        const float x0 = item.x0 + (w - fw) / 2, y0 = item.y0 + (h - fh) / 2;
        painter.drawImageRegion(fnv1a(item.texture), frame.pixels, frame.width, frame.height, frame.serial,
                                x0, y0, x0 + fw, y0 + fh, 0, 0, float(frame.width), float(frame.height),
                                item.alpha);
    });
}

std::vector<std::string> ItemScenes::takeFinishedMovies()
{
    // The exchange leaves the list empty, so each report is handed out once.
    return std::exchange(finishedMovies_, {});
}

} // namespace vrn::window
