// One start-up and one new game in a process of its own: the loading steps' results, then what the map
// holds and the game's checksum. Usage: gamecore_runner <game folder> <mod folder or -> <map script>
// <world size> <seed>
#include "../core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: gamecore_runner <game> <mod or -> <map script> <world size> <seed>\n");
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
    } catch (const std::exception& error) {
        std::printf("error %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    // The interpreter and the core stay up to the end; leave without tearing them down in either order.
    std::_Exit(0);
}
