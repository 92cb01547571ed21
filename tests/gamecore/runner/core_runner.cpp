// One start-up and one new game in a process of its own: the loading steps' results, then what the map
// holds and the game's checksum. Usage: gamecore_runner <game folder> <mod folder or -> <map script>
// <world size> <seed> [<turns> [<turn of a save and read>]]: with turns, an AI game of that many turns, one
// line per turn with its checksum, the game read back from its own save at the given turn.
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 6 || argc > 8) {
        std::fprintf(
            stderr,
            "usage: gamecore_runner <game> <mod or -> <map script> <world size> <seed> [turns [save]]\n");
        return 2;
    }
    try {
        std::optional<std::filesystem::path> mod;
        if (std::string(argv[2]) != "-")
            mod = argv[2];
        for (const auto& [name, ok] : vrn::test::coreSession(argv[1], mod).steps)
            std::printf("step %s %s\n", name.c_str(), ok ? "ok" : "FAILED");
        vrn::test::NewGame settings;
        settings.mapScript = argv[3];
        settings.worldSize = argv[4];
        settings.seed = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10));
        vrn::test::startNewGame(settings);
        GkMap& map = GkGlobals::getInstance().getMap();
        int land = 0, water = 0, bonuses = 0;
        for (int i = 0; i < map.numPlots(); ++i) {
            const GkPlot* plot = map.plotByIndex(i);
            (plot->isWater() ? water : land) += 1;
            bonuses += plot->getBonusType(-1) >= 0 ? 1 : 0;
        }
        std::printf("land %d water %d bonuses %d checksum %08X\n", land, water, bonuses,
                    GkGlobals::getInstance().getGame().calculateSyncChecksum());
        const int turns = argc > 6 ? std::atoi(argv[6]) : 0;
        const int saveAt = argc > 7 ? std::atoi(argv[7]) : -1;
        GkGame& game = GkGlobals::getInstance().getGame();
        if (turns > 0) {
            vrn::test::beginPlay();
            vrn::test::startAutoPlay(turns);
        }
        while (game.getGameTurn() < turns && game.getGameState() != GAMESTATE_OVER) {
            if (game.getGameTurn() == saveAt) {
                const vrn::test::SavedGame saved = vrn::test::saveGame();
                if (!vrn::test::loadGame(saved))
                    throw std::runtime_error("the save did not read back whole");
            }
            const int updates = vrn::test::playTurn();
            if (updates < 0)
                throw std::runtime_error("turn " + std::to_string(game.getGameTurn()) + " stalled");
            std::printf("turn %d checksum %08X\n", game.getGameTurn(), game.calculateSyncChecksum());
        }
        if (turns > 0) {
            int alive = 0, cities = 0;
            for (int p = 0; p < GkGlobals::getInstance().getMAX_CIV_PLAYERS(); ++p) {
                GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(p);
                alive += player.isAlive() ? 1 : 0;
                cities += player.getNumCities();
            }
            std::printf("end turn %d state %d alive %d cities %d\n", game.getGameTurn(), game.getGameState(),
                        alive, cities);
        }
    } catch (const std::exception& error) {
        std::printf("error %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    // The interpreter and the core stay up to the end; leave without tearing them down in either order.
    std::_Exit(0);
}
