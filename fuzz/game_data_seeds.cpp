// fuzz-game-data-seeds OUTPUT SAMPLE_GAME: writes the game_data target's seeds, real saves of the sample
// game made by the game core: games at their start and after some turns of the AI playing every seat,
// each as the target reads it (the setup's length, the setup, the game data).
#include "core_session.hpp"
#include "python/python_host.hpp"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

void writeSeed(const fs::path& file, const vrn::test::SavedGame& saved)
{
    const uint32_t setupSize = static_cast<uint32_t>(saved.setup.size());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 4; ++i)
        out.put(static_cast<char>(setupSize >> (8 * i)));
    out.write(reinterpret_cast<const char*>(saved.setup.data()),
              static_cast<std::streamsize>(saved.setup.size()));
    out.write(reinterpret_cast<const char*>(saved.data.data()),
              static_cast<std::streamsize>(saved.data.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

// A map of 12 by 6 plots, land but for a lake, where each of the two players has a city, a settler and
// a warrior.
void layOutSmallGame()
{
    const bool laidOut = vrn::python::runPython(R"(
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
m = gk.GyMap()
m.rebuild(12, 6, 60, -60, False, False, gc.getInfoTypeForString("WORLDSIZE_DUEL"),
          gc.getInfoTypeForString("CLIMATE_TEMPERATE"), gc.getInfoTypeForString("SEALEVEL_MEDIUM"))
for i in range(m.numPlots()):
    p = m.plotByIndex(i)
    if (p.getX(), p.getY()) not in ((6, 2), (6, 3)):
        p.setPlotType(gk.PlotTypes.PLOT_HILLS if p.getX() == 5 else gk.PlotTypes.PLOT_LAND)
        p.setTerrainType(gc.getInfoTypeForString("TERRAIN_PLAINS" if p.getY() < 3 else "TERRAIN_GRASS"))
m.recalculateAreas()
for player, x in ((0, 2), (1, 9)):
    gc.getPlayer(player).initCity(x, 2)
    for unit in ("UNIT_SETTLER", "UNIT_WARRIOR"):
        gc.getPlayer(player).initUnit(gc.getInfoTypeForString(unit), x, 4)
)");
    if (!laidOut)
        throw std::runtime_error("the small map could not be laid out");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz-game-data-seeds OUTPUT SAMPLE_GAME\n");
        return 2;
    }
    try {
        const fs::path output = fs::u8path(argv[1]);
        fs::remove_all(output);
        fs::create_directories(output);
        vrn::test::coreSession(fs::u8path(argv[2]), std::nullopt);
        // A game of the smallest world size, as made; its map alone takes 110 KB.
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 1, 2});
        writeSeed(output / "duel_start.bin", vrn::test::saveGame());
        // Small maps keep the fuzzer's steps short: a game whose map is laid out anew by the world builder's
        // calls, played by the AI on every seat from two cities each.
        for (const auto& [name, turns] : {std::pair{"small_start", 0}, std::pair{"small_turn_12", 12}}) {
            vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 2, 2});
            layOutSmallGame();
            vrn::test::beginPlay();
            vrn::test::startAutoPlay(turns);
            for (int turn = 0; turn < turns; ++turn)
                if (vrn::test::playTurn() < 0)
                    throw std::runtime_error(std::string(name) + ": a turn stalled");
            writeSeed(output / (std::string(name) + ".bin"), vrn::test::saveGame());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz-game-data-seeds: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    // The interpreter and the core stay up to the end; leave without tearing them down in either order.
    std::_Exit(0);
}
