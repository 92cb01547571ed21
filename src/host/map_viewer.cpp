#include "host/map_viewer.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "host/play_loop.hpp"
#include "host/window_options.hpp"
#include "iface/utility.hpp"
#include "mapview/map_capture.hpp"
#include "mapview/map_view_impl.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"
#include "texts/font_symbols.hpp"
#include "ui/help_texts.hpp"
#include "window/map_window.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace vrn::host {

namespace {

using std::chrono::nanoseconds;

// The AI's share of each frame, and how stale the map may grow while it plays.
constexpr nanoseconds aiSlice = std::chrono::milliseconds(25);
constexpr nanoseconds rebuildEvery = std::chrono::milliseconds(200);
// How often the AI's turn looks for input that should end it early: a fraction of a frame.
constexpr nanoseconds lookForInputEvery = std::chrono::milliseconds(2);
constexpr float longestFrame = 0.1f;
constexpr int64_t framesAfterTheTurns = 30;
// Turns the viewer may play when no number was asked for.
constexpr int openEndedTurns = 100000;
// The game core's game state of a game that is over.
constexpr int gameOverState = 1;

double milliseconds(nanoseconds span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

double seconds(nanoseconds span)
{
    return std::chrono::duration<double>(span).count();
}

// The active player's capital, else its first unit, else the snapshot's first city, else none.
std::pair<int32_t, int32_t> lookPlot(const Options& options, const mapview::MapSnapshot& snapshot)
{
    if (options.lookX >= 0)
        return {options.lookX, options.lookY};
    const int active = GkGlobals::getInstance().getGame().getActivePlayer();
    if (active >= 0) {
        const GkPlayer& player = GkPlayerAI::getPlayerNonInl(active);
        if (const GkCity* capital = player.getCapitalCity())
            return {capital->getX(), capital->getY()};
        int iterator = 0;
        if (const GkUnit* unit = player.firstUnit(&iterator, false))
            return {unit->getX(), unit->getY()};
    }
    if (!snapshot.cities.empty())
        return {snapshot.cities.front().x, snapshot.cities.front().y};
    return {-1, -1};
}

void saveScreenshot(window::MapWindow& window, const std::filesystem::path& path)
{
    // The picture is a by-product of the run: a failure is reported and the run goes on to its save.
    try {
        window.state().saveScreenshot(path);
        std::printf("  saved %s\n", vrn::platform::pathUtf8(path).c_str());
        if (const mapview::MapView::Impl* view = window.state().mapView->impl.get(); view && view->built)
            std::printf(
                "  it shows %u features, %u river, route and improvement pieces, %u city pieces, %u unit "
                "figures and %u city banners\n",
                view->drawnInstances[0], view->drawnInstances[1], view->drawnInstances[2],
                view->drawnInstances[3], view->drawnBanners);
    } catch (const std::exception& failure) {
        vrn::platform::warn("screenshot {} not saved: {}", vrn::platform::pathUtf8(path), failure.what());
    }
}

// The viewer plays the sounds of the map as play does: always when VRN_SOUND is set to anything but "0"
// ("mute" opens the output silent), else only without a time limit.
void openSound(const Options& options, iface::Utility& utility)
{
    const char* sound = std::getenv("VRN_SOUND");
    if (sound ? std::string(sound) != "0" : options.viewSeconds <= 0)
        utility.sounds.open(sound && std::string(sound) == "mute");
}

void runPlainViewer(const Options& options, GameSession& session, mapview::MapCapture& capture,
                    iface::Utility& utility, window::MapWindow& window)
{
    window::MapWindow::Impl& state = window.state();
    openSound(options, utility);
    const platform::Clock& clock = platform::steadyClock();
    session.startAutoPlay(options.turns >= 1 ? options.turns : openEndedTurns);
    state.aiRunning = options.turns > 0;
    state.updateTitle();
    GkGame& game = GkGlobals::getInstance().getGame();
    const nanoseconds start = clock.now();
    nanoseconds lastFrame = start, lastRebuild = start;
    int64_t frames = 0;
    int32_t stopTurn = -1;
    // A timed run that was given turns ends this many frames after the last of them was shown, once the
    // units' actions of those turns have played out: the seconds then only bound a run whose turns cannot
    // all be played.
    const bool endsWithItsTurns = options.viewSeconds > 0 && options.turns > 0;
    int64_t lastTurnShownAt = -1;
    // The whole map is framed the first time the view is built; a view built before the loop keeps the
    // look it was given.
    bool wholeMapShown = state.mapView->impl && state.mapView->impl->built;
    // The AI plays in the time until the next frame is due (at least its slice), instead of the window
    // waiting, and stops early for input, which the frame then shows; the answer: the map is due a rebuild.
    const auto playUntilTheFrame = [&] {
        if (!((state.aiRunning || stopTurn >= 0) && !session.stalled() &&
              game.getGameTurn() < session.targetTurn() && game.getGameState() != gameOverState))
            return false;
        const nanoseconds begun = clock.now();
        const nanoseconds deadline = std::max(begun + aiSlice, state.pacer.nextFrameDue().value_or(begun));
        nanoseconds inputLooked = begun;
        bool reachedStop = false;
        while (true) {
            if (session.autoPlayStep() && stopTurn >= 0 && game.getGameTurn() >= stopTurn) {
                stopTurn = -1;
                reachedStop = true;
                break;
            }
            const nanoseconds now = clock.now();
            if (now >= deadline || session.stalled() || game.getGameTurn() >= session.targetTurn() ||
                game.getGameState() == gameOverState)
                break;
            if (now - inputLooked >= lookForInputEvery) {
                inputLooked = now;
                if (window.inputWaiting())
                    break;
            }
        }
        return reachedStop || clock.now() - lastRebuild > rebuildEvery || session.isAutoPlayDone();
    };
    for (;;) {
        const bool rebuild = playUntilTheFrame();
        if (!window.pollEvents())
            break;
        if (options.viewSeconds > 0 && seconds(clock.now() - start) >= options.viewSeconds)
            break;
        if (lastTurnShownAt >= 0 && frames - lastTurnShownAt >= framesAfterTheTurns &&
            !utility.entities.effectsPlaying())
            break;
        ++frames;
        if (state.nextTurnRequested) {
            state.nextTurnRequested = false;
            stopTurn = game.getGameTurn() + 1;
        }
        const nanoseconds now = clock.now();
        if (rebuild) {
            state.mapView->update(capture.capture(nullptr));
            if (!wholeMapShown && state.mapView->impl->built) {
                wholeMapShown = true;
                state.showWholeMap();
            }
            state.status = capture.statusLine();
            state.updateTitle();
            lastRebuild = now;
            if (endsWithItsTurns && lastTurnShownAt < 0 &&
                (game.getGameTurn() >= session.targetTurn() || game.getGameState() == gameOverState ||
                 session.stalled()))
                lastTurnShownAt = frames;
        }
        if (utility.sounds.isOpen() && state.mapView->impl) {
            const float plotSize = state.mapView->impl->snapshot.plotSize;
            utility.sounds.update({state.camera.target[0] / plotSize, state.camera.target[1] / plotSize,
                                   state.camera.distance / plotSize},
                                  {});
        }
        state.frame(std::min(longestFrame, float(seconds(now - lastFrame))));
        lastFrame = now;
    }
    session.printAutoPlaySummary();
    const double elapsed = seconds(clock.now() - start);
    std::printf("  map view: %lld frames in %.1fs (%.0f per second)\n", static_cast<long long>(frames),
                elapsed, double(frames) / std::max(0.001, elapsed));
}

} // namespace

void runMapView(const Options& options, const assets::AssetResolver& resolver, GameSession& session,
                iface::Utility& utility, window::MapWindow* window)
{
    if (!options.screenshot.empty() && options.play && options.viewSeconds <= 0)
        throw std::runtime_error("--play with --screenshot needs --view-seconds");
    std::unique_ptr<window::MapWindow> own;
    if (!window) {
        own = std::make_unique<window::MapWindow>(resolver, int(options.viewWidth), int(options.viewHeight),
                                                  !options.screenshot.empty());
        window = own.get();
    }
    followPlayerGraphicOptions(*window, utility);
    // The game font's symbols ([ICON_FOOD] and the like) are cut from the font by the groups the game
    // core reported at start-up.
    std::vector<ui::FontSymbolGroup> symbolGroups;
    for (const texts::FontSymbolRow& row : texts::fontSymbolRows())
        symbolGroups.push_back({std::vector<int>(row.codes.begin(), row.codes.end()), row.value});
    window->setFontSymbols(std::move(symbolGroups));
    window::MapWindow::Impl& state = window->state();
    mapview::MapCapture capture(resolver);
    // The sound keys of the units' clips play at their plots.
    if (auto* root = static_cast<iface::Utility*>(GkGlobals::getInstance().getDLLIFaceNonInl());
        root && state.mapView->impl)
        state.mapView->impl->soundHandler = [root](const std::string& name, float x, float y) {
            root->sounds.play(name, audio::SoundRequests::Position{x, y});
        };
    const platform::Clock& clock = platform::steadyClock();

    const nanoseconds readStart = clock.now();
    const mapview::MapSnapshot& snapshot = capture.capture(nullptr);
    const nanoseconds readTime = clock.now() - readStart;
    const auto [lookX, lookY] = lookPlot(options, snapshot);
    const nanoseconds buildStart = clock.now();
    window->update(snapshot, lookX, lookY);
    if (lookX >= 0)
        state.lookAt(lookX, lookY, options.lookDistance);
    const nanoseconds buildTime = clock.now() - buildStart;
    std::printf(
        "\nmap view: %dx%d plots of %.0f, %zu unit stacks, %zu cities, %zu models (read %.0f ms, built "
        "%.0f ms), looking at %d,%d\n",
        snapshot.width, snapshot.height, double(snapshot.plotSize), snapshot.unitStacks.size(),
        snapshot.cities.size(), snapshot.modelArt.size(), milliseconds(readTime), milliseconds(buildTime),
        lookX, lookY);
    state.status = capture.statusLine();
    state.updateTitle();
    if (!options.play)
        for (const char c : options.keys)
            if (c != 'S' && c != 's')
                state.onKey(uint32_t(std::toupper(static_cast<unsigned char>(c))), {});
    state.plotHelp = ui::plotHelpText;
    state.screenshotFolder = options.startFolder;
    if (options.plotHelpX >= 0)
        std::printf("plot %d,%d:\n%s\n", options.plotHelpX, options.plotHelpY,
                    ui::plotHelpText(options.plotHelpX, options.plotHelpY).c_str());

    if (options.play) {
        runPlay(options, *window, capture, session, utility);
        if (!options.screenshot.empty())
            saveScreenshot(*window, options.screenshot);
    } else if (!options.screenshot.empty())
        saveScreenshot(*window, options.screenshot);
    else
        runPlainViewer(options, session, capture, utility, *window);

    if (state.mapView->impl)
        for (const std::string& problem : state.mapView->impl->problems.list())
            std::printf("  map view: %s\n", problem.c_str());
}

} // namespace vrn::host
