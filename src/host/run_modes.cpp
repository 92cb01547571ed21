#include "host/run_modes.hpp"

#include "assets/file_helpers.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "host/profiler.hpp"
#include "host/timed_step.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "python/python_host.hpp"

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vrn::host {

namespace {

// The modes whose subsystems are not part of this engine yet say so before any game is made.
void refuseMissingModes(const Options& options)
{
    if (options.menu)
        throw std::runtime_error("the main menu (--menu, or no arguments) does not work yet");
    if (options.view)
        throw std::runtime_error("the map window (--view, --play, --screenshot) does not work yet");
    if (options.hostPort > 0 || !options.join.empty())
        throw std::runtime_error("multiplayer (--host, --join) does not work yet");
}

void startGame(GameSession& session, const Options& work)
{
    if (!work.load.empty()) {
        std::printf("\nload: %s\n", vrn::pathUtf8(work.load.filename()).c_str());
        runTimedStep("load game", [&] {
            session.load(work.load);
            return true;
        });
        return;
    }
    const NewGameSettings& settings = work.newGame;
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
        std::printf("  saved %s at turn %d\n", vrn::pathUtf8(options.save.filename()).c_str(), turn);
    };
    Profiler profiler;
    if (options.profile)
        profiler.start();
    const std::chrono::nanoseconds start = steadyClock().now();
    session.autoPlay(options.turns, saveDuringAutoplay);
    std::printf("  %.2fs\n", std::chrono::duration<double>(steadyClock().now() - start).count());
    if (options.profile) {
        profiler.stop();
        profiler.report(std::cout);
        std::cout.flush();
        if (!options.profileOut.empty())
            profiler.writeFoldedStacks(options.profileOut);
    }
    return savedAtTurn;
}

} // namespace

bool modeRequested(const Options& options)
{
    return options.turns > 0 || !options.load.empty() || options.view || options.menu ||
           !options.save.empty();
}

void runModes(const Options& options, Utility& utility, PythonHost& python, const std::string& modName)
{
    refuseMissingModes(options);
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
    const Options work = options;
    startGame(session, work);

    if (!options.execFirst.empty()) {
        const std::vector<uint8_t> bytes = vrn::readFileBytes(options.execFirst);
        runPython(std::string(bytes.begin(), bytes.end()));
    }

    bool savedAtTurn = false;
    if (options.turns > 0)
        savedAtTurn = runAutoPlay(session, options);

    if (options.save.empty() || savedAtTurn)
        return;
    // A save asked for at a turn the game never reached still gets the game, as it stands at the end.
    if (options.saveAt >= 0)
        std::printf("\nturn %d was never reached: saving the game at turn %d to %s\n", options.saveAt,
                    GkGlobals::getInstance().getGame().getGameTurn(),
                    vrn::pathUtf8(options.save.filename()).c_str());
    runTimedStep("save game", [&] {
        session.save(options.save);
        return true;
    });
}

} // namespace vrn::host
