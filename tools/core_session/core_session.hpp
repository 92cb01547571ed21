#pragma once
// The project's game core loaded as the engine loads it (loadGameCore), bound to a root interface over a
// game folder, with Python started and the core's XML loading steps run: everything start-up does before
// a game begins. One per process, as there is one interpreter and one game core.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::python {
class PythonHost;
} // namespace vrn::python

namespace vrn::test {

struct CoreSession
{
    // The steps' names and results, in order.
    std::vector<std::pair<std::string, bool>> steps;
};

// Starts the session once; later calls return it. `mod` is a mod's folder (holding Assets and PublicMaps).
CoreSession& coreSession(const std::filesystem::path& game, const std::optional<std::filesystem::path>& mod);

// The engine objects the core was started with (after coreSession): what the engine's game session runs on.
iface::Utility& coreUtility();
python::PythonHost& corePython();

struct NewGame
{
    std::string mapScript = "Continents";
    std::string worldSize = "WORLDSIZE_SMALL";
    std::uint32_t seed = 1;
    int players = 0; // 0: the world size's default
    std::string gameSpeed = "GAMESPEED_NORMAL";
    std::vector<std::string> options{};   // the game options chosen
    std::vector<std::string> victories{}; // the victories in play; empty: every one
};

// A new map-script game made in the order the engine's game session makes one.
void startNewGame(const NewGame& settings);

// What the engine does before the first update of a game: hands the core its seven path-finder states
// (once per process) and gives the first turn (to every living player with simultaneous turns, otherwise
// to the first).
void beginPlay();

// The engine's autoplay: the active player goes to the AI for the turns.
void startAutoPlay(int turns);

// The engine's game step until the turn number changes: the queued game messages, then one update.
// Answers the updates it took, or -1 when the turn did not end within the engine's stall limit.
int playTurn();

// The setup block and the game data block, written through the objects' write slots.
struct SavedGame
{
    std::vector<std::uint8_t> setup;
    std::vector<std::uint8_t> data;
};
SavedGame saveGame();

// Empties the game objects (a setup with every slot closed), then reads the blocks back through the read
// slots. Throws what the core throws on damaged data; returns whether the data stream ended exactly.
bool loadGame(const SavedGame& saved);

} // namespace vrn::test
