// The game core on the sample game. Goals: a large map built (map script, terrain, starts, resources,
// first units) in under 200 ms; its checksum in well under a millisecond; a large game written and read
// through the memory stream each faster than 200 MB/s; a 300-turn AI game of the standard size in under 3 s
// on one core (the median of three seeds), and no single turn of a huge world over 50 ms.
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "streams/memory_stream.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* worldSizes[] = {"WORLDSIZE_DUEL",     "WORLDSIZE_TINY",  "WORLDSIZE_SMALL",
                                      "WORLDSIZE_STANDARD", "WORLDSIZE_LARGE", "WORLDSIZE_HUGE"};

void startSession()
{
    vrn::test::coreSession(VRN_SAMPLE_GAME, std::nullopt);
}

void buildMap(benchmark::State& state)
{
    startSession();
    const char* size = worldSizes[state.range(0)];
    std::uint32_t seed = 1;
    for (auto _ : state)
        vrn::test::startNewGame({"Continents", size, seed++, 0});
    state.SetLabel(size);
    state.counters["plots"] = GkGlobals::getInstance().getMap().numPlots();
}
BENCHMARK(buildMap)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void writeGameData(ZDataStreamBase& stream)
{
    GkGlobals& globals = GkGlobals::getInstance();
    globals.getGame().write(&stream);
    globals.getMap().write(&stream);
    for (int t = 0; t < globals.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).write(&stream);
    for (int p = 0; p < globals.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).write(&stream);
}

void writeLargeGame(benchmark::State& state)
{
    startSession();
    vrn::test::startNewGame({"Continents", "WORLDSIZE_LARGE", 3, 0});
    std::size_t bytes = 0;
    for (auto _ : state) {
        vrn::streams::MemoryStream stream;
        writeGameData(stream);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(writeLargeGame)->Unit(benchmark::kMillisecond);

void readLargeGame(benchmark::State& state)
{
    startSession();
    vrn::test::startNewGame({"Continents", "WORLDSIZE_LARGE", 3, 0});
    vrn::streams::MemoryStream written;
    writeGameData(written);
    const std::vector<std::uint8_t> bytes = written.releaseBytes();
    GkGlobals& globals = GkGlobals::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        vrn::streams::MemoryStream stream(bytes);
        state.ResumeTiming();
        globals.getGame().read(&stream);
        globals.getMap().read(&stream);
        for (int t = 0; t < globals.getMAX_TEAMS(); ++t)
            GkTeamAI::getTeamNonInl(t).read(&stream);
        for (int p = 0; p < globals.getMAX_PLAYERS(); ++p)
            GkPlayerAI::getPlayerNonInl(p).read(&stream);
        if (!stream.atEnd())
            state.SkipWithError("the read did not consume the whole game");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(readLargeGame)->Unit(benchmark::kMillisecond);

// The per-turn checksum over a large world's whole state (autoplay and every multiplayer check take one).
void checksumLargeGame(benchmark::State& state)
{
    startSession();
    vrn::test::startNewGame({"Continents", "WORLDSIZE_LARGE", 3, 0});
    GkGame& game = GkGlobals::getInstance().getGame();
    for (auto _ : state)
        benchmark::DoNotOptimize(game.calculateSyncChecksum());
    state.counters["plots"] = GkGlobals::getInstance().getMap().numPlots();
}
BENCHMARK(checksumLargeGame)->Unit(benchmark::kMicrosecond);

// A 300-turn AI game, with the game's time split between the AI's turns (the updates in which players
// move) and the passing of the turn (cities, research, borders, barbarians: the update that starts the
// next turn).
void playAIGame(benchmark::State& state)
{
    startSession();
    const char* size = worldSizes[state.range(0)];
    GkGame& game = GkGlobals::getInstance().getGame();
    double aiSeconds = 0.0, turnSeconds = 0.0;
    int turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vrn::test::startNewGame({"Continents", size, 1, 0});
        vrn::test::beginPlay();
        vrn::test::startAutoPlay(300);
        auto* utility = static_cast<vrn::iface::Utility*>(GkGlobals::getInstance().getDLLIFaceNonInl());
        state.ResumeTiming();
        while (game.getGameState() != GAMESTATE_OVER && game.getGameTurn() < 300) {
            const int turn = game.getGameTurn();
            const auto start = std::chrono::steady_clock::now();
            utility->runQueuedMessages();
            game.update();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (game.getGameTurn() != turn) {
                turnSeconds += seconds;
                ++turns;
            } else {
                aiSeconds += seconds;
            }
        }
    }
    state.SetLabel(size);
    state.counters["turns/s"] = benchmark::Counter(turns, benchmark::Counter::kIsRate);
    state.counters["AI ms/turn"] = turns > 0 ? 1000.0 * aiSeconds / turns : 0.0;
    state.counters["turn ms/turn"] = turns > 0 ? 1000.0 * turnSeconds / turns : 0.0;
}
BENCHMARK(playAIGame)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

struct GameTimes
{
    double seconds = 0.0;
    double longestTurnMs = 0.0;
    int turns = 0;
};

// A whole AI game of 300 turns (or until it is decided), timed, with its longest turn: every update from
// one turn to the next, the AI's turns and the turn passing.
GameTimes timeAIGame(const char* size, std::uint32_t seed)
{
    GkGame& game = GkGlobals::getInstance().getGame();
    vrn::test::startNewGame({"Continents", size, seed, 0});
    vrn::test::beginPlay();
    vrn::test::startAutoPlay(300);
    auto* utility = static_cast<vrn::iface::Utility*>(GkGlobals::getInstance().getDLLIFaceNonInl());
    GameTimes times;
    const auto start = std::chrono::steady_clock::now();
    auto turnStart = start;
    while (game.getGameState() != GAMESTATE_OVER && game.getGameTurn() < 300) {
        const int turn = game.getGameTurn();
        utility->runQueuedMessages();
        game.update();
        if (game.getGameTurn() != turn) {
            const auto now = std::chrono::steady_clock::now();
            times.longestTurnMs = std::max(
                times.longestTurnMs, std::chrono::duration<double, std::milli>(now - turnStart).count());
            turnStart = now;
            ++times.turns;
        }
    }
    times.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return times;
}

// The goals: three standard-size games, seeds 1 to 3, the median under 3 s; a huge world with no turn over
// 50 ms.
void standardGamesAndHugeTurns(benchmark::State& state)
{
    startSession();
    std::vector<double> seconds;
    double longestHugeTurn = 0.0;
    for (auto _ : state) {
        seconds.clear();
        for (std::uint32_t seed = 1; seed <= 3; ++seed)
            seconds.push_back(timeAIGame("WORLDSIZE_STANDARD", seed).seconds);
        longestHugeTurn = timeAIGame("WORLDSIZE_HUGE", 1).longestTurnMs;
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["standard median s"] = seconds[1];
    state.counters["huge longest turn ms"] = longestHugeTurn;
    state.SetLabel(std::string("standard goal < 3 s: ") + (seconds[1] < 3.0 ? "met" : "MISSED") +
                   "; huge turn goal < 50 ms: " + (longestHugeTurn < 50.0 ? "met" : "MISSED"));
}
BENCHMARK(standardGamesAndHugeTurns)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
