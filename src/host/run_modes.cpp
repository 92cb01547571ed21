#include "host/run_modes.hpp"

#include "assets/file_helpers.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/folders.hpp"
#include "host/game_data_digest.hpp"
#include "host/game_session.hpp"
#include "host/map_viewer.hpp"
#include "host/menu_stage.hpp"
#include "host/profiler.hpp"
#include "host/relaunch.hpp"
#include "host/timed_step.hpp"
#include "host/window_options.hpp"
#include "iface/utility.hpp"
#include "net/multiplayer.hpp"
#include "platform/clock.hpp"
#include "platform/durable_file.hpp"
#include "platform/text.hpp"
#include "python/python_host.hpp"
#include "window/map_window.hpp"
#include "window/window_interface.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace vrn::host {

namespace {

// Players scanned for the seats of a hosted game.
constexpr int seatSlots = 18;

// Stops the link on every way out of the modes, before the game it drives goes.
class LinkGuard
{
public:
    LinkGuard() = default;
    ~LinkGuard() { net::Multiplayer::instance().stop(); }
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;
};

// Joins the host, takes its start message and leaves its game where the game stage loads it. The game is
// read like any save there: its digest, sizes and inflation are checked before the game core sees it.
net::StartRecord joinGame(Options& work)
{
    std::printf("\nmultiplayer: joining %s\n", work.join.c_str());
    net::Multiplayer& link = net::Multiplayer::instance();
    link.join(work.join);
    net::StartRecord start = link.waitForStart();
    const fs::path path = multiplayerSaveFolder() / "joined.TarqIronValeSave";
    vrn::assets::writeFileReplacing(path,
                                    {reinterpret_cast<const char*>(start.game.data()), start.game.size()},
                                    vrn::platform::uniqueTemporaryPath(path));
    std::printf("  multiplayer: seat %d, %zu humans, the game %zu bytes\n", start.seat,
                start.humanSeats.size(), start.game.size());
    start.game = {};
    work.load = path;
    return start;
}

// The host's start names seats by number only: each must be a living player of the game it sent.
void checkJoinedSeats(const net::StartRecord& start)
{
    for (const int32_t seat : start.humanSeats) {
        const GkPlayer& player = GkPlayerAI::getPlayerNonInl(seat);
        if (!player.isAlive() || player.isBarbarian())
            throw std::runtime_error(
                fmt::format("multiplayer: the host gave {} seat {}, which no living player holds in its game",
                            seat == start.seat ? "this player" : "a human", seat));
    }
}

// The game's active player first, then the other living human players, then any other living players,
// until `humans` seats are taken; the barbarians never take one.
std::vector<int32_t> chooseSeats(int humans)
{
    GkGlobals& g = GkGlobals::getInstance();
    std::vector<int32_t> seats{g.getGame().getActivePlayer()};
    for (int pass = 0; pass < 2; ++pass)
        for (int p = 0; p < seatSlots && static_cast<int>(seats.size()) < humans; ++p) {
            const GkPlayer& player = GkPlayerAI::getPlayerNonInl(p);
            if (player.isAlive() && !player.isBarbarian() &&
                std::find(seats.begin(), seats.end(), p) == seats.end() && (pass == 1 || player.isHuman()))
                seats.push_back(p);
        }
    return seats;
}

void hostGame(GameSession& session, Options& work, iface::Utility& utility,
              std::optional<window::MapWindow>& window)
{
    if (work.load.empty()) {
        // A new game is hosted from its save by the program started again, as any loaded game is.
        const fs::path path = multiplayerSaveFolder() / "host-start.TarqIronValeSave";
        session.save(path);
        setRestartArguments({L"--play", L"--host", std::to_wstring(work.hostPort), L"--humans",
                             std::to_wstring(work.humans), L"--load", vrn::platform::pathWide(path)});
        work.view = false;
        return;
    }
    const int32_t active = GkGlobals::getInstance().getGame().getActivePlayer();
    const std::vector<int32_t> seats = chooseSeats(work.humans);
    if (static_cast<int>(seats.size()) < work.humans)
        throw std::runtime_error("--humans " + std::to_string(work.humans) + ": this game has seats for " +
                                 std::to_string(seats.size()) + " humans");
    net::Multiplayer& link = net::Multiplayer::instance();
    link.listen(static_cast<uint16_t>(work.hostPort));
    std::printf("\nmultiplayer: hosting on port %d for %zu humans (seats", work.hostPort, seats.size());
    for (const int32_t seat : seats)
        std::printf(" %d", seat);
    std::printf(")\n");
    std::fflush(stdout);
    // A game played by hand shows its wait in the window it is then played in, and closing the window
    // ends the wait.
    if (!window && work.view) {
        window.emplace(*utility.resolver, int(work.viewWidth), int(work.viewHeight),
                       !work.screenshot.empty());
        followPlayerGraphicOptions(*window, utility);
    }
    const auto waiting = [&](int joined) {
        if (!window)
            return true;
        window::MapWindow::Impl& state = window->state();
        state.status = fmt::format("multiplayer: waiting for the others on port {} ({} of {} here)",
                                   work.hostPort, joined + 1, seats.size());
        // Shown in the window too, not only in its title: a window manager may show no title.
        state.interface->status = state.status;
        state.updateTitle();
        state.frame(0.1f);
        return window->pollEvents();
    };
    link.acceptPlayers(static_cast<int>(seats.size()) - 1, waiting);
    link.sendStart(std::vector<int32_t>(seats.begin() + 1, seats.end()), seats,
                   vrn::assets::readFileBytes(work.load));
    session.setupMultiplayer(seats, active);
    link.start();
}

// AI autoplay. Under a multiplayer link the game moves by the host's frames: a pass that finds no frame
// tends the link (departed players, a host that left) and waits a moment.
void playTurns(GameSession& session, int turns, const std::function<void(int)>& turnDone)
{
    net::Multiplayer& link = net::Multiplayer::instance();
    if (!link.active.load()) {
        session.autoPlay(turns, turnDone);
        return;
    }
    session.startAutoPlay(turns);
    while (!session.isAutoPlayDone()) {
        const std::int64_t updates = session.gameUpdates();
        if (session.autoPlayStep() && turnDone)
            turnDone(GkGlobals::getInstance().getGame().getGameTurn());
        if (session.gameUpdates() != updates)
            continue;
        session.multiplayerPass();
        if (link.active.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    session.printAutoPlaySummary();
}

void startGame(GameSession& session, const Options& work)
{
    if (!work.load.empty()) {
        std::printf("\nload: %s\n", vrn::platform::pathUtf8(work.load.filename()).c_str());
        runTimedStep("load game", [&] {
            session.load(work.load);
            return true;
        });
        return;
    }
    const ui::NewGameSettings& settings = work.newGame;
    std::printf("\nnew game: %s, %s, seed %u%s%s\n", settings.mapScript.c_str(), settings.worldSize.c_str(),
                settings.seed, settings.leader.empty() ? "" : ", ", settings.leader.c_str());
    runTimedStep("start new game", [&] {
        session.newGame(settings);
        return true;
    });
}

// Returns whether the game was saved at the options' turn.
bool runAutoPlay(GameSession& session, const Options& options)
{
    std::printf("\nAI autoplay, %d turns:\n", options.turns);
    bool savedAtTurn = false;
    const auto saveDuringAutoplay = [&](int turn) {
        if (turn != options.saveAt || options.save.empty())
            return;
        session.save(options.save);
        savedAtTurn = true;
        std::printf("  saved %s at turn %d\n", vrn::platform::pathUtf8(options.save.filename()).c_str(),
                    turn);
    };
    Profiler profiler;
    if (options.profile)
        profiler.start();
    const std::chrono::nanoseconds start = platform::steadyClock().now();
    playTurns(session, options.turns, saveDuringAutoplay);
    std::printf("  %.2fs\n", std::chrono::duration<double>(platform::steadyClock().now() - start).count());
    if (options.profile) {
        profiler.stop();
        profiler.report(std::cout);
        std::cout.flush();
        if (!options.profileOut.empty())
            profiler.writeFoldedStacks(options.profileOut);
    }
    return savedAtTurn;
}

// The link's last word on the game, then a goodbye to the others; also when the game went on alone after
// the host left. Once only.
void finishLink(bool& linked)
{
    if (!std::exchange(linked, false))
        return;
    net::Multiplayer& link = net::Multiplayer::instance();
    std::printf("  %s, turn %d\n", link.statusText().c_str(),
                GkGlobals::getInstance().getGame().getGameTurn());
    if (link.active.load())
        link.finish();
}

} // namespace

bool modeRequested(const Options& options)
{
    return options.turns > 0 || !options.load.empty() || options.view || options.menu ||
           !options.save.empty();
}

bool runModes(const Options& options, iface::Utility& utility, python::PythonHost& python,
              const std::string& modName)
{
    GameSession session(utility, python);
    session.setModName(modName);
    if (options.randLog) {
        GkGlobals::getInstance().getRandLogging() = true;
        GkGlobals::getInstance().getLogging() = true;
    }
    runTimedStep("engine init (pathfinders, Init event)", [&] {
        session.initEngine();
        return true;
    });
    Options work = options;
    std::optional<window::MapWindow> window;
    if (options.menu && !runMenuStage(options, work, utility, python, session, modName, window))
        return false;
    const LinkGuard linkGuard;
    // Only players of one program, one game and one mod play together.
    if (work.hostPort > 0 || !work.join.empty())
        net::Multiplayer::instance().setHello(
            {net::protocolVersion, gameDataDigest(*utility.resolver, modName)});
    net::StartRecord start;
    if (!work.join.empty()) {
        start = joinGame(work);
        // A game this player cannot take leaves nothing of the host's behind.
        try {
            startGame(session, work);
            checkJoinedSeats(start);
        } catch (...) {
            std::error_code ignored;
            fs::remove(work.load, ignored);
            throw;
        }
    } else {
        startGame(session, work);
    }

    if (!options.execFirst.empty()) {
        const std::vector<uint8_t> bytes = vrn::assets::readFileBytes(options.execFirst);
        python::runPython(std::string(bytes.begin(), bytes.end()));
    }

    net::Multiplayer& link = net::Multiplayer::instance();
    if (work.hostPort > 0) {
        hostGame(session, work, utility, window);
    } else if (!work.join.empty()) {
        session.setupMultiplayer(start.humanSeats, start.seat);
        link.start();
    }
    bool linked = link.active.load();

    // The viewer plays its turns itself, between frames; a screenshot shows the game after them.
    bool savedAtTurn = false;
    if (options.turns > 0 && (!options.view || !options.screenshot.empty()))
        savedAtTurn = runAutoPlay(session, options);
    // The view, and with --play (also set by every answer of the menu) the interactive game, in the menu's
    // window when the menu had one. A game played by hand keeps its link until the player leaves it.
    if (work.view && !work.play)
        finishLink(linked);
    if (work.view)
        runMapView(work, *utility.resolver, session, utility, window ? &*window : nullptr);
    finishLink(linked);

    if (options.save.empty() || savedAtTurn)
        return true;
    // A save asked for at a turn the game never reached still gets the game, as it stands at the end.
    if (options.saveAt >= 0)
        std::printf("\nturn %d was never reached: saving the game at turn %d to %s\n", options.saveAt,
                    GkGlobals::getInstance().getGame().getGameTurn(),
                    vrn::platform::pathUtf8(options.save.filename()).c_str());
    runTimedStep("save game", [&] {
        session.save(options.save);
        return true;
    });
    return true;
}

} // namespace vrn::host
