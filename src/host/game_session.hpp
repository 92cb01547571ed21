#pragma once
// The running game as the host drives it: the game core's engine side, a new game from a map script or a
// scenario, the players' turns, AI autoplay with its per-turn lines and stall report, and saving, loading
// and probing through the save container. One session per run mode; it runs on whichever thread runs the
// game core at that moment, which holds the Python interpreter lock.
#include "host/new_game_settings.hpp"
#include "host/save_file.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::python {
class PythonHost;
} // namespace vrn::python

namespace vrn::host {

// CPU seconds the calling thread has used, user and kernel time together.
double threadCpuSeconds();

// Tells the game core, through its optional export vrn_setInterfaceTime, whether the interface's time runs
// (false while a frame of commands is applied); nothing when the core has no such export.
void setInterfaceTime(bool on);

// One part of the game state, serialised as a save serialises it (a check frame's state files).
std::vector<std::uint8_t> dumpGameState();
std::vector<std::uint8_t> dumpMapState();
// Every team, one after another.
std::vector<std::uint8_t> dumpTeamsState();
std::vector<std::uint8_t> dumpPlayerState(int player);

// The draws that pick a new game's players. One xorshift generator seeded from the game's seed, drawn in
// a fixed order, so one seed gives one line-up.
class LineUpRandom
{
public:
    explicit LineUpRandom(std::uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t draw()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_;
};

struct LineUpSeat
{
    int civilization = -1;
    int leader = 0;
};

struct LineUpRequest
{
    std::uint32_t seed = 1;
    // Civilizations that may play, ascending.
    std::vector<int> candidates;
    // A civilization's leaders, ascending.
    std::function<std::vector<int>(int civilization)> leadersOf;
    int civilization = -1; // -1: none requested
    int leader = -1;       // -1: none requested
    int players = 0;       // below 1: defaultPlayers
    int defaultPlayers = 2;
    int maxCivPlayers = 18;
};

// The seats of players 0, 1, ...: the candidates shuffled, a requested civilization moved to the front,
// each seat's leader drawn among its civilization's (player 0 keeps a requested leader of its own).
std::vector<LineUpSeat> drawLineUp(const LineUpRequest& request);

class GameSession
{
public:
    // Game updates a turn may take before autoplay reports it stalled.
    static constexpr std::int64_t stallUpdates = 100000;

    GameSession(iface::Utility& utility, python::PythonHost& python);

    // The name under which the game core knows the running mod; written into saves and checked on load.
    void setModName(std::string name) { modName_ = std::move(name); }
    const std::string& modName() const { return modName_; }

    // Hands the game core its seven path-finder states and starts its event reporter. The core keeps
    // them for the whole process, so only the first call in a process does anything.
    void initEngine();

    // A new game from a map script, or from a scenario when the map script names a world-builder save.
    // Throws std::runtime_error ("unknown type " + name, ...) or the Python binding's error.
    void newGame(const ui::NewGameSettings& settings);
    void setupInitCore(const ui::NewGameSettings& settings);
    void startScenario(const ui::NewGameSettings& settings);
    void readScenario(const ui::NewGameSettings& settings);
    void activateTurns();

    // The game core's info type of a name; throws "unknown type " + name.
    int typeOf(const std::string& name) const;

    void startAutoPlay(int turns);
    // True when the step completed a turn.
    bool autoPlayStep();
    bool isAutoPlayDone() const;
    void printAutoPlaySummary() const;
    // Plays until done; `turnDone` (may be empty) hears every completed turn's number.
    void autoPlay(int turns, const std::function<void(int)>& turnDone);
    bool stalled() const { return stalled_; }
    std::int32_t targetTurn() const { return targetTurn_; }
    std::int64_t gameUpdates() const { return gameUpdates_; }

    // Makes the loaded game a multiplayer game on this process: the human seats become the network's
    // players, other open or human slots the AI, and the own seat the active player. Runs after the game
    // was loaded and before the link starts.
    void setupMultiplayer(const std::vector<std::int32_t>& humanSeats, std::int32_t ownSeat);
    // One game update: without an active link the queued game messages and one update; with one, the next
    // frame from the host when one is queued, else nothing. True when the game advanced.
    bool pumpFrame();
    // What a pass of play does about the link: the host hands departed players' seats to the AI on every
    // process; a joiner whose host has left stops the link and plays on alone.
    void multiplayerPass();

    // Saves the running game; throws on failure and leaves any old file whole.
    void save(const std::filesystem::path& path);
    // Reads a save into the game core and makes it the running game. On failure nothing of the save is
    // left in play: the game core is emptied and the game is not active.
    void load(const std::filesystem::path& path);
    // Throws when the save belongs to another mod than `runningMod` (names compare without regard to case).
    static void checkSaveMod(const std::filesystem::path& path, const SaveRecord& record,
                             const std::string& runningMod);
    void verifySaveMod(const std::filesystem::path& path);
    void restoreInitCores(const SaveRecord& record);
    // Prints what a save holds part by part, reading it into the game core, which is emptied afterwards
    // so that nothing of the probe is taken for a game.
    void probeSave(const std::filesystem::path& path);

private:
    // The game core's objects as after start-up: every slot closed, no map, no game in play.
    void resetGameCore();
    void seedPythonRandom(std::uint32_t seed);
    void setBarbarianSlot();
    void finishGameStart();

    iface::Utility& utility_;
    python::PythonHost& python_;
    std::string modName_;
    std::int32_t lastTurn_ = 0;
    std::int32_t targetTurn_ = 0;
    std::int64_t gameUpdates_ = 0;
    std::int64_t updatesInThisTurn_ = 0;
    bool stalled_ = false;
    std::chrono::nanoseconds lastTurnTime_{0};
    double autoPlayCpuStart_ = 0.0;
};

} // namespace vrn::host
