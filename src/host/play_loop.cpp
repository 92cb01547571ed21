/*
 * Runs the interactive game: the main thread polls the window, steps the interface and draws,
 * while the game core's updates go to a worker as jobs, one at a time. A pass of the loop either
 * draws a frame over an unfinished job or claims the finished one and takes a full game step,
 * which handles input, posts an update, captures the map and draws. Game core calls on the main
 * thread therefore belong where no job is pending. Setup installs handlers that refer to local
 * objects, and a teardown object claims the last job before it removes them.
 */
#include "host/play_loop.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "host/game_core_worker.hpp"
#include "host/game_session.hpp"
#include "host/play_saves.hpp"
#include "host/play_screens_bridge.hpp"
#include "host/play_sound.hpp"
#include "host/play_state.hpp"
#include "iface/utility.hpp"
#include "logs/play_log.hpp"
#include "mapview/map_capture.hpp"
#include "mapview/map_view_impl.hpp"
#include "platform/text.hpp"
#include "platform/warn.hpp"
#include "python/interface_texts.hpp"
#include "python/play_lookups.hpp"
#include "texts/game_text.hpp"
#include "ui/help_texts.hpp"
#include "ui/python_screens.hpp"
#include "window/map_window.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace vrn::host {

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr auto captureEvery = milliseconds(200);
constexpr auto popupStepEvery = milliseconds(150);
// A turn update gets this long to finish within its own step. A slower one leaves the step early,
// and frames are drawn over it until it is claimed.
constexpr std::int64_t updateWaitMs = 20;
constexpr auto aiJobLength = milliseconds(100);
constexpr auto animationWait = milliseconds(5);
constexpr auto teardownPoll = milliseconds(5);
// Upper limit, in seconds, of the time a frame is told has passed: after a stall of 0.5 s the
// window still advances by 0.1 s, so movement does not jump.
constexpr float longestFrame = 0.1f;
constexpr int gameOverState = 1;
constexpr float cityScreenNear = 5.0f, cityScreenFar = 9.0f;
// A timed run whose script is spent ends after this many popup steps in a row found the game waiting for
// the player: the steps that hand out popups and selections are the loop's slowest cadence, so by then the
// last token's effect has been captured and drawn.
constexpr int32_t settledPopupSteps = 3;

double seconds(nanoseconds span)
{
    return std::chrono::duration<double>(span).count();
}

// The active player's index can be negative, which gives null here; callers test for it before
// they ask the player anything.
GkPlayer* activePlayer(GkGame& game)
{
    const int active = game.getActivePlayer();
    return active >= 0 ? &GkPlayerAI::getPlayerNonInl(active) : nullptr;
}

bool turnActive(GkGame& game)
{
    const GkPlayer* player = activePlayer(game);
    return player && player->isTurnActive();
}

// How much of the map is laid out and how much the active team has seen, for the play log.
void logMapStatistics(const char* label)
{
    GkGlobals& globals = GkGlobals::getInstance();
    GkMap& map = globals.getMap();
    const int team = globals.getGame().getActiveTeam();
    int placed = 0, revealed = 0;
    for (int i = 0; i < map.numPlots(); ++i) {
        const GkPlot* plot = map.plotByIndex(i);
        if (!plot)
            continue;
        // A plot counts as placed only if its coordinates lie inside the grid, so a lower count
        // than the number of plots shows a map that is not fully laid out.
        if (plot->getX() >= 0 && plot->getX() < map.getGridWidth() && plot->getY() >= 0 &&
            plot->getY() < map.getGridHeight())
            ++placed;
        if (team >= 0 && plot->isRevealed(team, false))
            ++revealed;
    }
    std::printf("  the map %s: %d plots of %dx%d, %d with their place on it, %d revealed to team %d\n", label,
                map.numPlots(), map.getGridWidth(), map.getGridHeight(), placed, revealed, team);
}

// Everything runPlay installed, removed on every way out: first the pending job is claimed, so no handler
// can run on the worker while it goes, then the handlers that hold the loop's locals.
class PlayTeardown
{
public:
    PlayTeardown(GameCoreWorker& worker, window::MapWindow& window, iface::Utility& utility,
                 platform::Clock& clock)
        : worker_(worker), window_(window), utility_(utility), clock_(clock)
    {}
    // A job's exception is caught and reported here, because one that left the destructor during
    // another exception's unwinding would end the program. The handlers are removed in either
    // case.
    ~PlayTeardown()
    {
        try {
            waitForJob();
        } catch (const std::exception& failure) {
            vrn::platform::warn("the last game-core job failed: {}", failure.what());
        }
        removeHandlers();
    }
    // A copy would wait and remove the handlers a second time, when its own destructor runs.
    PlayTeardown(const PlayTeardown&) = delete;
    PlayTeardown& operator=(const PlayTeardown&) = delete;

    // On the ordinary way out a job's failure leaves runPlay.
    void waitForJob()
    {
        // The ordinary way out calls this twice, once from runPlay and once from the destructor,
        // and often with no job pending, so the loop relies on poll() answering true then as well.
        while (!worker_.poll())
            clock_.sleepFor(teardownPoll);
        window_.state().busy = false;
    }

private:
    void removeHandlers()
    {
        // These objects come from the caller and live on after runPlay, while the handlers capture
        // its locals by reference. A handler left behind would refer to objects that are gone.
        utility_.saveGameHandler = nullptr;
        utility_.quickSaveHandler = nullptr;
        utility_.quickLoadHandler = nullptr;
        utility_.loadGameHandler = nullptr;
        utility_.doneHandler = nullptr;
        utility_.interface.exitHandler = nullptr;
        utility_.engine.autoSaveHandler = nullptr;
        window_.state().wheelHandler = nullptr;
        window_.setPopupHelp(nullptr);
        window_.setActionHelp(nullptr);
    }

    GameCoreWorker& worker_;
    window::MapWindow& window_;
    iface::Utility& utility_;
    platform::Clock& clock_;
};

class PlayLoop
{
public:
    PlayLoop(PlayState& play, GameCoreWorker& worker, std::atomic<bool>& leaveRequested,
             platform::Clock& clock)
        : play_(play), worker_(worker), leave_(leaveRequested), clock_(clock), window_(play.window.state())
    {
        // All time stamps start together, so the first popup step comes 150 ms into the run, and
        // the first capture after 200 ms unless a change asks for it sooner.
        start_ = lastPass_ = lastFrame_ = lastCapture_ = lastPopupStep_ = cityScreenTime_ = clock_.now();
        startCpu_ = platform::processCpuSeconds();
        play_.lastScriptStepTime = start_;
        const char* every = std::getenv("VRN_SHOT_EVERY");
        // Timed screenshots need both the environment variable and a screenshot path to derive
        // names from. Text that is no number reads as 0, which turns them off.
        shotEvery_ = every && !play_.options.screenshot.empty() ? std::atof(every) : 0.0;
    }

    // Each pass checks the ways to end first, then measures, then either draws over a running job
    // or takes a game step. A failure in a job can leave through poll() and so end the loop.
    void run()
    {
        for (;;) {
            const double passCpu = threadCpuSeconds();
            if (leave_ || !play_.window.pollEvents())
                break;
            // A limit of 0 or less means that the run goes on until the player or a handler ends
            // it.
            if (play_.options.viewSeconds > 0 && seconds(clock_.now() - start_) >= play_.options.viewSeconds)
                break;
            if (settledSteps_ >= settledPopupSteps)
                break;
            ++frames_;
            takeTimedScreenshot();
            const nanoseconds now = clock_.now();
            longestGap_ = std::max(longestGap_, seconds(now - lastPass_));
            lastPass_ = now;
            // Only the oldest waiting input is stamped. Input that arrives during a job stays
            // queued until a game step takes it, so its measured wait includes the rest of that
            // job.
            if (inputSince_ < nanoseconds{0} &&
                (!window_.keys.empty() || !window_.plotClicks.empty() || window_.actionClick))
                inputSince_ = now;
            if (jobPending_) {
                // While the job is unfinished the pass must not reach gameStep, which calls the
                // game core from this thread. It draws and starts over, so the window still
                // answers events.
                if (!worker_.poll()) {
                    drawFrame(clock_.now());
                    ++busyFrames_;
                    busyCpu_ += threadCpuSeconds() - passCpu;
                    mostFramesInJob_ = std::max(mostFramesInJob_, ++framesInJob_);
                    continue;
                }
                jobClaimed();
            }
            gameStep();
        }
    }

    void printSummary() const
    {
        const double elapsed = seconds(clock_.now() - start_);
        // The lower limit of 0.001 s keeps the division defined for a run that ends at once.
        std::printf("  map view: %lld frames in %.1fs (%.0f per second), the longest %.0f ms\n",
                    static_cast<long long>(frames_), elapsed, double(frames_) / std::max(0.001, elapsed),
                    longestGap_ * 1000);
        if (play_.playLog) {
            std::printf("  %s\n", play_.window.describeCamera().c_str());
            std::printf("  frames while the game core worked: %lld, at most %lld in one job, %.2f ms of the "
                        "main thread's CPU each\n",
                        static_cast<long long>(busyFrames_), static_cast<long long>(mostFramesInJob_),
                        busyFrames_ > 0 ? busyCpu_ * 1000 / double(busyFrames_) : 0.0);
            std::printf("  process CPU per frame: %.1f ms, every thread counted\n",
                        (platform::processCpuSeconds() - startCpu_) * 1000 /
                            double(std::max<int64_t>(1, frames_)));
            std::printf("  input to its frame: %lld inputs, %.1f ms on average, the longest %.1f ms\n",
                        static_cast<long long>(inputs_),
                        inputs_ > 0 ? inputWait_ * 1000 / double(inputs_) : 0.0, longestInputWait_ * 1000);
            // This reads the map from the main thread, so the last job has to be claimed before
            // the summary is printed.
            logMapStatistics("at the end");
        }
    }

private:
    // Shared end of a job, whether it finished within its step or several frames later. It must
    // run before the next job is posted.
    void jobClaimed()
    {
        ++play_.stepsSinceToken;
        framesInJob_ = 0;
        jobPending_ = false;
        window_.busy = false;
        // A zero stamp makes the capture look overdue, so the next capture test passes and the
        // picture shows what the job changed, even when `changed` is not set.
        lastCapture_ = nanoseconds{0};
    }

    // Shots are due at multiples of the interval counted from the start, so delays do not add up:
    // with 2 s they fall due at 2 s, 4 s and 6 s. A pass takes one at most, and a path ending in
    // shot.png yields shot_1.png, then shot_2.png.
    void takeTimedScreenshot()
    {
        if (!(shotEvery_ > 0) || seconds(clock_.now() - start_) < double(shotsTaken_ + 1) * shotEvery_)
            return;
        ++shotsTaken_;
        const std::filesystem::path& shot = play_.options.screenshot;
        window_.saveScreenshot(shot.parent_path() / (vrn::platform::pathUtf8(shot.stem()) + "_" +
                                                     std::to_string(shotsTaken_) + ".png"));
    }

    // One full step, entered only with no job pending. Input is handled before the update is
    // posted, and the capture and frame follow it, so a step whose update finishes in time shows
    // the result of its own input. If the update overruns, the rest of the step is dropped and a
    // new step begins once the job is claimed.
    void gameStep()
    {
        GkGame& game = play_.game;
        play_.session.multiplayerPass();
        play_.changed = false;
        GkPlayer* player = activePlayer(game);
        // Kept as a copy because updateFrame needs the era's type while a job runs, when the game
        // core must not be asked.
        if (player && player->getCurrentEra() != -1)
            eraType_ = GkGlobals::getInstance().getEraInfo(player->getCurrentEra()).getType();
        const nanoseconds now = clock_.now();
        bool popupStepped = false;
        // Popups are stepped in the player's own turn, and also after the game is over or the
        // player is defeated, when no turn of theirs would bring the remaining ones up. While
        // others move, neither branch runs.
        if (player && player->isTurnActive()) {
            yourTurn(game, *player);
            if (now - lastPopupStep_ > popupStepEvery) {
                lastPopupStep_ = now;
                popupStep(game, *player);
                popupStepped = true;
                ++play_.popupStepsSinceToken;
            }
        } else if ((game.getGameState() == gameOverState || (player && !player->isAlive())) &&
                   now - lastPopupStep_ > popupStepEvery) {
            lastPopupStep_ = now;
            popupStepped = true;
            play_.utility.interface.showNextPopup(game.getActivePlayer());
            play_.changed = true;
        }

        updateCursor(play_);
        updatePopupDialog(play_);
        play_.stepClicks = play_.window.takePlotClicks();
        runScriptStep(play_);
        // A script token counts as input from the moment it was due. The earlier of it and waiting
        // window input is kept, and the reset to -1 stops the token from being counted again.
        if (play_.scriptInputDue >= nanoseconds{0}) {
            if (inputSince_ < nanoseconds{0} || play_.scriptInputDue < inputSince_)
                inputSince_ = play_.scriptInputDue;
            play_.scriptInputDue = nanoseconds{-1};
        }
        handleWorldBuilder(play_);
        handlePlotClicks(play_);
        handleKeys(play_);
        handleActionClick(play_);
        updatePathPreview(play_);
        updateSelection(play_);
        handOverOverlays(play_);
        play_.screens.pumpInput(play_.window);
        play_.screens.update(play_.window, int(window_.device->width), int(window_.device->height));

        const int turnBefore = game.getGameTurn();
        // An update is held back while animations are pending or the world builder is open; the
        // step then goes straight on to the capture and the frame.
        if (turnActive(game) && !play_.utility.entities.animationsPending() &&
            !play_.utility.interface.worldBuilder) {
            GameSession& session = play_.session;
            post([&session] { session.pumpFrame(); });
            // Returning here leaves jobPending_ set, so run() takes over the drawing. The input
            // stamp stays too, and the wait is measured up to the frame that shows the result.
            if (!worker_.waitFor(updateWaitMs)) {
                window_.busy = true;
                return;
            }
            jobClaimed();
        } else {
            // Steps with a finished job are counted in jobClaimed, so this branch counts the
            // others and no step counts twice.
            ++play_.stepsSinceToken; // no update was due
        }
        if (game.getGameTurn() != turnBefore)
            play_.changed = true;
        // Both camera moves come after the update, which may have asked for them, and before the
        // drawing, so this step's frame shows the new view.
        lookAt();
        followCityScreen();
        const nanoseconds captureTime = clock_.now();
        if (play_.changed || captureTime - lastCapture_ > captureEvery)
            captureMap(game, captureTime);
        drawFrame(captureTime);
        if (inputSince_ >= nanoseconds{0}) {
            // The input was taken in this step; the frame just drawn shows what it did, once the driver has
            // made its picture. The line lets a driver outside (bench/window's key_latency) time its own
            // key presses to that moment on the same steady clock.
            if (play_.playLog && window_.window) {
                // Without this wait the printed time would mark when the frame was handed over,
                // not when its picture was finished.
                window_.device->waitForGpu();
                std::printf("  input shown by frame %lld at %lld ns\n", static_cast<long long>(frames_),
                            static_cast<long long>(clock_.now().count()));
                std::fflush(stdout);
            }
            const double wait = seconds(clock_.now() - inputSince_);
            ++inputs_;
            inputWait_ += wait;
            longestInputWait_ = std::max(longestInputWait_, wait);
            inputSince_ = nanoseconds{-1};
        }
        // Only steps that handled popups count, so three in a row span at least two popup
        // intervals, 300 ms. One step that finds the game still occupied sets the count back to 0.
        if (popupStepped)
            settledSteps_ = waitsForThePlayer(game) ? settledSteps_ + 1 : 0;
        // Posted after the drawing, as the last act of the step: from here on the job may change
        // the game, and the following passes only draw until it is claimed. An open talk holds the
        // other players back.
        if (!turnActive(game) && game.getGameState() != gameOverState && !play_.utility.diplomacy.isOpen())
            postAiTurn();
    }

    // An unattended run (timed by --view-seconds) that was given a script has nothing left to do once the
    // script is spent and the game waits for the player: every job, animation, queued popup and selection
    // change it caused is over. A popup or a talk that is shown waits for the player too, and stays in the
    // picture.
    bool waitsForThePlayer(GkGame& game)
    {
        // Runs without a time limit or without a script never settle, so they end by the limit,
        // the window or a leave request.
        const Options& options = play_.options;
        if (!(options.viewSeconds > 0) || options.keys.empty() || !play_.script.empty())
            return false;
        iface::Interface& interface = play_.utility.interface;
        const bool gameOver = game.getGameState() == gameOverState;
        return (turnActive(game) || gameOver) && !jobPending_ &&
               !play_.utility.entities.animationsPending() && !interface.hasPendingPopups() &&
               !(interface.pendingDiplomacyTest && interface.pendingDiplomacyTest()) &&
               interface.getSelectionCountdown() == 0;
    }

    // Acts once for each new turn number, although it is called in every step of the player's
    // turn.
    void yourTurn(GkGame& game, GkPlayer& player)
    {
        if (game.getGameTurn() == lastTurn_)
            return;
        lastTurn_ = game.getGameTurn();
        // No real city count is -1, so the next popup step without current research sees a
        // difference and asks for a technology again in the new turn.
        citiesAtTechCheck_ = -1;
        std::printf("  your turn %d: %d cities, %d units\n", lastTurn_, player.getNumCities(),
                    player.getNumUnits());
        play_.changed = true;
    }

    // Runs at most every 150 ms. The order matters: a technology choice asked for here can be
    // shown by showNextPopup in the same step, and a popup then on show holds back the end-of-turn
    // test below.
    void popupStep(GkGame& game, GkPlayer& player)
    {
        iface::Interface& interface = play_.utility.interface;
        if (!interface.isPopupBusy() && player.getCurrentResearch() == -1) {
            // Asks once per city count and not in every step: at the start of a turn -1 becomes 2
            // and the choice is offered, the next step finds 2 again and stays quiet, and founding
            // a third city offers it once more.
            const int previous = std::exchange(citiesAtTechCheck_, player.getNumCities());
            if (previous != citiesAtTechCheck_)
                player.chooseTech(0, std::wstring(), false);
        }
        interface.showNextPopup(game.getActivePlayer());
        // The countdown drops by one per popup step, and the selection is updated only on reaching
        // 0. A countdown of 2 therefore acts on the second step, and 0 means that nothing is due.
        if (interface.getSelectionCountdown() > 0) {
            interface.changeSelectionCountdown(-1);
            if (interface.getSelectionCountdown() == 0)
                game.updateSelectionList();
        }
        if (!interface.isPopupBusy())
            game.updateTestEndTurn();
        play_.changed = true;
    }

    void lookAt()
    {
        iface::Interface& interface = play_.utility.interface;
        if (interface.lookAtPlot.x < 0)
            return;
        // A timed run started with a plot to look at keeps its camera there. The request is
        // cleared all the same, or it would be met again in each step.
        if (!(play_.options.lookX >= 0 && play_.options.viewSeconds > 0))
            play_.window.centerOn(interface.lookAtPlot.x, interface.lookAtPlot.y);
        interface.lookAtPlot = {-1, -1};
    }

    void followCityScreen()
    {
        iface::Interface& interface = play_.utility.interface;
        GkCity* city = interface.isCityScreenUp() ? interface.getHeadSelectedCity() : nullptr;
        // Both sides say "closed": no city now, and no plot remembered. Equal answers mean that
        // nothing opened or closed, so the camera is moved only on a change and the player can
        // move it in between.
        if ((city == nullptr) == (cityScreenPlot_.first < 0))
            return;
        if (city) {
            cityScreenPlot_ = {city->getX(), city->getY()};
            play_.window.lookAt(city->getX(), city->getY(), cityScreenNear);
        } else {
            // The city may no longer be selected once its screen is closed, so the way back uses
            // the remembered plot.
            play_.window.lookAt(cityScreenPlot_.first, cityScreenPlot_.second, cityScreenFar);
            cityScreenPlot_ = {-1, -1};
        }
        const nanoseconds now = clock_.now();
        if (play_.playLog)
            std::printf("  city screen %s after %lld frames in %.2f s\n", city ? "up" : "closed",
                        static_cast<long long>(frames_ - cityScreenFrames_), seconds(now - cityScreenTime_));
        cityScreenFrames_ = frames_;
        cityScreenTime_ = now;
    }

    // The cities whose walls the scene draws, when the game changed its scene.
    void refreshWallPlots()
    {
        const uint64_t revision = play_.utility.engine.sceneRevision.load();
        // The revision number saves asking for the cities and converting their plots at each
        // capture while the scene stays the same.
        if (revision == lastSceneRevision_)
            return;
        lastSceneRevision_ = revision;
        std::vector<std::pair<int32_t, int32_t>> plots;
        for (const std::pair<int, int>& city : python::borderObstacleCities())
            plots.push_back(python::mapToViewport(city));
        play_.capture.greatWallCities = std::move(plots);
    }

    // Brings the window up to date with the game: map, soundscape, status line, selection text and
    // buttons. It reads the game core throughout, so it belongs to a game step and not to a frame
    // drawn during a job.
    void captureMap(GkGame& game, nanoseconds now)
    {
        iface::Interface& interface = play_.utility.interface;
        // Has to come before the capture, which is given the wall cities through its own field.
        refreshWallPlots();
        window_.mapView->update(play_.capture.capture(&interface));
        // The whole map can be framed only once the view has been built, so this is tried at each
        // capture until then. A window that is already framed keeps its camera.
        if (!wholeMapShown_ && window_.mapView->impl && window_.mapView->impl->built) {
            wholeMapShown_ = true;
            if (!window_.framed) {
                window_.framed = true;
                window_.showWholeMap();
            }
        }
        if (play_.utility.sounds.isOpen())
            play_.utility.sounds.setSoundscape(
                chooseSoundscape(play_.soundscapes, listener(), gameSoundscapePlaces()));
        GkPlayer* player = activePlayer(game);
        // The order of the cases decides: the end of the game hides a defeat, and a defeat hides
        // the other players' moves, since a defeated player may have no active turn either.
        std::string status = game.getGameState() == gameOverState ? "the game is over"
                             : player && !player->isAlive()       ? "you have been defeated"
                             : !turnActive(game)                  ? "the other civilizations move"
                             : interface.getEndTurnPrompt()       ? "press Enter to end the turn"
                                                                  : "your turn";
        // Modes 0 and -1 leave the status as it is; another mode waits for a plot, and its
        // description replaces the text chosen above.
        const int mode = interface.getInterfaceMode();
        if (mode != 0 && mode != -1)
            status = texts::gameTextToPlain(
                         GkGlobals::getInstance().getInterfaceModeInfo(mode).getDescription(0)) +
                     ": click the plot (right click, Esc: cancel)";
        window_.status = play_.capture.statusLine() + "  -  " + status;
        window_.updateTitle();
        if (play_.playLog)
            if (GkUnit* head = interface.getHeadSelectedUnit(); head && head->getID() != lastHeadUnitId_) {
                lastHeadUnitId_ = head->getID();
                std::printf("  selected unit %d (type %d) at %d,%d\n", head->getID(), head->getUnitType(),
                            head->getX(), head->getY());
            }
        // While a screen is active the selection text and action buttons keep their last content;
        // the first capture after it closes renews them.
        if (!play_.screens.active()) {
            play_.window.setSelectionText(ui::selectionHelpText(interface));
            updateActionButtons(play_);
        }
        lastCapture_ = now;
    }

    // The camera in plots: where the sounds are heard from and the soundscape is chosen.
    audio::Sounds::Listener listener() const
    {
        // The camera is held in world units, and dividing by the plot size gives plots: at a size
        // of 2, a target of 30 is plot 15. Before the view exists a size of 1 stands in and avoids
        // a division by zero.
        const float plotSize = window_.mapView->impl ? window_.mapView->impl->snapshot.plotSize : 1.0f;
        return {window_.camera.target[0] / plotSize, window_.camera.target[1] / plotSize,
                window_.camera.distance / plotSize};
    }

    // Before every frame, also while a job runs: nothing here calls the game core.
    void updateFrame()
    {
        iface::Utility& utility = play_.utility;
        if (utility.sounds.isOpen())
            utility.sounds.update(listener(), eraType_);
        std::vector<std::pair<std::string, float>> messages;
        // During a talk the list stays empty and is still handed over, which takes the messages
        // off the window.
        if (!utility.diplomacy.isOpen())
            for (const auto& m : utility.interface.liveEventMessages())
                messages.emplace_back(m.markup, m.alpha);
        play_.window.setEventMessages(std::move(messages));
        play_.window.setGameOverlays({utility.interface.isYieldView(), utility.engine.resourceIcons.load(),
                                      utility.engine.unitIcons.load(), utility.interface.isBareMap(),
                                      utility.engine.isGridShown()});
    }

    void drawFrame(nanoseconds now)
    {
        updateFrame();
        // The frame gets the time since the last drawn frame, whichever path drew that one, so
        // movement keeps its pace when a job begins or ends.
        window_.frame(std::min(longestFrame, float(seconds(now - lastFrame_))));
        lastFrame_ = now;
    }

    // Must not be called while another job is pending, since one flag stands for the one job that
    // run() polls.
    void post(std::function<void()> job)
    {
        jobPending_ = true;
        worker_.post(std::move(job));
    }

    // Lets the other players move in slices of about 100 ms. Between two slices the loop takes a
    // full game step, so captures, popups and input keep their turn even when the others need
    // long.
    void postAiTurn()
    {
        window_.busy = true;
        GkGame& game = play_.game;
        GameSession& session = play_.session;
        iface::Entities& entities = play_.utility.entities;
        platform::Clock& clock = clock_;
        // The job captures references to objects that outlive the loop and not the loop itself,
        // because it may still be running when the loop has ended.
        post([&game, &session, &entities, &clock] {
            const nanoseconds end = clock.now() + aiJobLength;
            // The body runs at least once, and the time is checked only between updates, so a
            // slice can run over: with updates of 30 ms the fourth starts at 90 ms and the job
            // ends at 120 ms.
            do {
                if (entities.animationsPending())
                    clock.sleepFor(animationWait);
                else
                    session.pumpFrame();
                // Stops as soon as the player's turn begins, so that input and popups are handled
                // before the game is updated further.
                if (turnActive(game))
                    break;
            } while (clock.now() < end && game.getGameState() != gameOverState);
        });
    }

    PlayState& play_;
    GameCoreWorker& worker_;
    std::atomic<bool>& leave_;
    platform::Clock& clock_;
    window::MapWindow::Impl& window_;
    // True from post() until jobClaimed(). While it is set, the main thread leaves the game core
    // alone.
    bool jobPending_ = false;
    nanoseconds start_{}, lastPass_{}, lastFrame_{}, lastCapture_{}, lastPopupStep_{};
    int64_t frames_ = 0;
    int64_t cityScreenFrames_ = 0;
    nanoseconds cityScreenTime_{0};
    double startCpu_ = 0;
    // Frames drawn while a job ran: the window kept going while the game core worked.
    int64_t busyFrames_ = 0, framesInJob_ = 0, mostFramesInJob_ = 0;
    double busyCpu_ = 0;
    // From a key, click or script token's arrival to the frame after the step that took it.
    nanoseconds inputSince_{-1};
    int64_t inputs_ = 0;
    double inputWait_ = 0, longestInputWait_ = 0;
    double longestGap_ = 0;
    double shotEvery_ = 0;
    int32_t shotsTaken_ = 0;
    int32_t lastTurn_ = -1;
    // The city count at the last technology check, or -1 when the coming check is to ask whatever
    // the count is.
    int32_t citiesAtTechCheck_ = -1;
    std::string eraType_;
    // The city whose screen the camera followed last, with a negative first value while no city
    // screen is up.
    std::pair<int32_t, int32_t> cityScreenPlot_{-1, -1};
    int32_t lastHeadUnitId_ = -1;
    int32_t settledSteps_ = 0;
    uint64_t lastSceneRevision_ = 0;
    bool wholeMapShown_ = false;
};

void logSoundscapeTables(const audio::SoundscapeTables& tables, const audio::AudioTables& audio)
{
    // An id below 0 stands for an entry without a soundscape: of the ids 4, -1 and 7, two are
    // known, which prints as 2 of 3.
    const auto known = [](const std::vector<int32_t>& ids) {
        return std::count_if(ids.begin(), ids.end(), [](int32_t id) { return id >= 0; });
    };
    // The first era's city soundscapes by name: an id that names no soundscape shows as "-".
    std::string cities;
    for (size_t i = 0; i < 3; ++i) {
        // The table may have no eras, or fewer than three entries for the first one; a missing
        // entry is treated like an id of -1.
        const int32_t id = tables.cityByEra.empty() || i >= tables.cityByEra.front().size()
                               ? -1
                               : tables.cityByEra.front()[i];
        const audio::AudioTables::Soundscape* soundscape = id >= 0 ? audio.soundscape(id) : nullptr;
        cities += ' ';
        cities += soundscape ? soundscape->scriptId : "-";
    }
    std::printf("  soundscapes: %zd of %zu terrains, %zd of %zu features, %zd of %zu improvements, the first "
                "era's cities%s\n",
                ssize_t(known(tables.terrain)), tables.terrain.size(), ssize_t(known(tables.feature)),
                tables.feature.size(), ssize_t(known(tables.improvement)), tables.improvement.size(),
                cities.c_str());
}

// The environment variable decides when it is set: "0" means no sound, while other values, "mute"
// among them, open it. Without it, only runs without a time limit have sound.
bool soundWanted(const Options& options)
{
    const char* sound = std::getenv("VRN_SOUND");
    if (sound)
        return std::string(sound) != "0";
    return options.viewSeconds <= 0;
}

} // namespace

// Sets up a game's interface on the window, runs the loop and takes the handlers off again. The
// order of the locals matters, since they are destroyed in reverse: the loop goes first, then the
// teardown claims the last job, and only then do the worker and the play state go.
void runPlay(const Options& options, window::MapWindow& window, mapview::MapCapture& capture,
             GameSession& session, iface::Utility& utility, PlayScreens& screens, platform::Clock& clock)
{
    GkGame& game = GkGlobals::getInstance().getGame();
    window.beginPlay();
    utility.interface.terrainColors = window.terrainColors();
    if (soundWanted(options)) {
        const char* sound = std::getenv("VRN_SOUND");
        utility.sounds.open(sound && std::string(sound) == "mute");
    }
    std::array<std::string, 3> symbols;
    const wchar_t* tags[] = {L"ICON_FOOD", L"ICON_PRODUCTION", L"ICON_COMMERCE"};
    // A tag that cannot be expanded leaves its symbol empty, and the other symbols are still set.
    for (size_t i = 0; i < symbols.size(); ++i)
        if (std::wstring text; texts::expandGameTextTags(tags[i], text))
            symbols[i] = texts::gameTextToMarkup(text);
    connectWindowSounds(window, utility.sounds);
    window.setYieldSymbols(symbols);

    PlayState play{options, window, capture, session, utility, screens, game, clock};
    play.playLog = logs::playLogEnabled();
    if (play.playLog)
        logMapStatistics("at the start");
    play.script = options.keys;
    if (utility.sounds.isOpen()) {
        play.soundscapes = readGameSoundscapeTables(utility.audioTables);
        if (play.playLog)
            logSoundscapeTables(play.soundscapes, utility.audioTables);
    }
    // With a countdown of 1, the first popup step updates the selection list.
    utility.interface.setSelectionCountdown(1);
    // The screens lay their texts out in the window's fonts for as long as play runs.
    std::optional<python::WindowTextMeasurers> measurers;
    if (window.measuresText())
        measurers.emplace(
            [&window](const std::string& text, int style) { return window.textWidth(text, style); },
            [&window](const std::string& text, int width, int style) {
                return window.textHeight(text, width, style);
            });
    GameCoreWorker worker(clock);
    // Atomic because a handler may set it from a job on the worker while the loop reads it on the
    // main thread.
    std::atomic<bool> leaveRequested{false};
    // Stands before the handlers are installed, so an exception from here on, even halfway through
    // the installation, still removes them.
    PlayTeardown teardown(worker, window, utility, clock);
    window.state().wheelHandler = [&screens](int32_t x, int32_t y, int32_t delta) {
        return screens.wheel(x, y, delta);
    };
    if (!options.ownInterface &&
        !screens.startMainInterface(int(window.state().device->width), int(window.state().device->height)))
        std::printf("  the game's interface did not start: the host's own\n");
    window.setPopupHelp([&play](int item) { return popupHelpText(play, item); });
    window.setActionHelp([&play](int button) { return actionHelpText(play, button); });
    // Timed runs go without edge scrolling, so a pointer resting at the border does not move their
    // picture.
    window.state().edgeScroll = options.viewSeconds <= 0;

    // Timed runs get no autosave handler, so they do not write autosaves through it.
    if (options.viewSeconds <= 0)
        utility.engine.autoSaveHandler = [&session](bool) { autosave(session); };
    const std::filesystem::path saveFolder = singlePlayerSaveFolder();
    const std::filesystem::path quickSave = quickSavePath();
    iface::GameInterface& interface = utility.interface;
    utility.saveGameHandler = [&](SaveGameTypes) { saveGameOfType(session, interface, saveFolder); };
    utility.quickSaveHandler = [&] { saveGameAs(session, interface, quickSave); };
    utility.quickLoadHandler = [&] {
        // A false answer means that no restart was begun; the player is told and the game goes on.
        if (!restartWithLoad(quickSave, leaveRequested))
            tellNoQuickSave(interface);
    };
    utility.loadGameHandler = [&] { restartIntoLoadMenu(leaveRequested); };
    utility.doneHandler = [&] { leaveRequested = true; };
    interface.exitHandler = [&](const std::string& save) { leaveGame(save, leaveRequested); };

    PlayLoop loop(play, worker, leaveRequested, clock);
    loop.run();
    // Called here as well as in the destructor, so that a failure of the last job leaves runPlay
    // as an exception and is not merely reported, and so that the summary reads the game when no
    // job is changing it.
    teardown.waitForJob();
    loop.printSummary();
}

// Supplies the screens and the steady clock for ordinary play; the longer form takes both from its
// caller. The bridge is declared first because the screens are built on it and must be destroyed
// before it.
void runPlay(const Options& options, window::MapWindow& window, mapview::MapCapture& capture,
             GameSession& session, iface::Utility& utility)
{
    ui::PythonScreens bridge(utility);
    PythonPlayScreens screens(bridge);
    runPlay(options, window, capture, session, utility, screens, platform::steadyClock());
}

} // namespace vrn::host
