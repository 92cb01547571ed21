// Plays an AI game with the project's game core, started as the engine starts it, and prints what the
// core's chronicle holds at the end: wars, captures, sea landings, deals by kind, techs and buildings per
// era, when each civilization first met another, the units and improvements at the end and the turn and kind
// of the victory.
// Usage: core_session_report <game folder> <map script> <world size> <seed> [turns]
// (the game core is loaded from beside this program, as the engine loads it).
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "platform/shared_library.hpp"
#include "platform/system_paths.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: core_session_report <game> <map script> <world size> <seed> [turns]\n");
        return 2;
    }
    try {
        char* end = nullptr;
        const unsigned long seed = std::strtoul(argv[4], &end, 10);
        const long turns = argc > 5 ? std::strtol(argv[5], nullptr, 10) : 300;
        if (end == argv[4] || *end != '\0' || turns <= 0 || turns > 2000)
            throw std::runtime_error("the seed must be a number and the turns from 1 to 2000");
        for (const auto& [name, ok] : vrn::test::coreSession(argv[1], std::nullopt).steps)
            if (!ok)
                throw std::runtime_error("the start-up step " + name + " failed");
        vrn::test::NewGame settings;
        settings.mapScript = argv[2];
        settings.worldSize = argv[3];
        settings.seed = static_cast<std::uint32_t>(seed);
        const auto started = std::chrono::steady_clock::now();
        vrn::test::startNewGame(settings);
        vrn::test::beginPlay();
        vrn::test::startAutoPlay(static_cast<int>(turns));
        GkGame& game = GkGlobals::getInstance().getGame();
        while (game.getGameTurn() < turns && game.getGameState() != GAMESTATE_OVER)
            if (vrn::test::playTurn() < 0)
                throw std::runtime_error("turn " + std::to_string(game.getGameTurn()) + " stalled");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::string error;
        void* core = vrn::platform::openLibrary(
            vrn::platform::executablePath().parent_path() / "GkGameCoreDLL-x64.dll", error);
        using Chronicle = const char* (*)();
        auto chronicle =
            core != nullptr
                ? reinterpret_cast<Chronicle>(vrn::platform::librarySymbol(core, "vrnCoreChronicle"))
                : nullptr;
        if (chronicle == nullptr)
            throw std::runtime_error("the game core keeps no chronicle");
        std::printf("game %s %s seed %lu seconds %.1f\n%s", argv[2], argv[3], seed, seconds, chronicle());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "core_session_report: %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    // The interpreter and the core stay up to the end; leave without tearing them down in either order.
    std::_Exit(0);
}
