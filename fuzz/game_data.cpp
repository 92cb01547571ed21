// The game core's reader of saved game data, fed directly: a save's two blocks, the game setup and the
// game data, read through the game objects' read slots from the engine's memory stream in the order a
// load reads them (the save file's container and digest are the save_file target's). The input is the
// setup's length (4 bytes, little-endian), the setup, then the game data; its seeds are real saves.
//
// Damaged data must be refused with an error of the runtime kind, never a crash or another exception;
// whatever reads through is a game the core can write and read back to the same bytes.
#include "fuzz_support.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "core_session.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using vrn::fuzz::check;

namespace {

// The sample game the core loads its data from: the ordinary build's, or the one scripts/fuzz names.
std::filesystem::path sampleGame()
{
    const char* named = std::getenv("VRN_FUZZ_GAME");
    return named != nullptr && *named != '\0' ? std::filesystem::path(named)
                                              : std::filesystem::path(VRN_SAMPLE_GAME);
}

vrn::test::SavedGame split(const uint8_t* data, size_t size)
{
    uint32_t setupSize = 0;
    if (size >= 4)
        std::memcpy(&setupSize, data, 4);
    const size_t start = size >= 4 ? 4 : size;
    const size_t setupEnd = start + std::min<size_t>(setupSize, size - start);
    return {{data + start, data + setupEnd}, {data + setupEnd, data + size}};
}

// The game core, Python and the sample game's data, started once per process. Python keeps what it
// allocates for good, which the fuzzer would take for a leak of the first input: it starts the session
// before any input, the replay with its first.
[[gnu::noinline]] void startCoreSession()
{
    static const bool started = (vrn::test::coreSession(sampleGame(), std::nullopt), true);
    (void)started;
}

} // namespace

// What the start-up leaves to Python for good (its modules' function records), and the interpreter's own
// memory, which it never frees while it runs, are no leaks of a read.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:startCoreSession\nleak:libpython\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startCoreSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startCoreSession();

    try {
        vrn::test::loadGame(split(data, size));
    } catch (const std::runtime_error&) {
        return 0;
    }

    // What was read is a game: written, it reads back whole, and writes the same bytes again.
    GkGame& game = globals().getGame();
    const auto checksum = game.calculateSyncChecksum();
    const vrn::test::SavedGame written = vrn::test::saveGame();
    bool whole = false;
    try {
        whole = vrn::test::loadGame(written);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "the core refused its own save: %s\n", error.what());
        check(false, "a game the core read is one it can read back from its own save");
    }
    check(whole, "the core's own save reads back whole");
    check(game.calculateSyncChecksum() == checksum, "a game read back from its save has the same checksum");
    const vrn::test::SavedGame again = vrn::test::saveGame();
    check(again.setup == written.setup && again.data == written.data,
          "a game read back from its save writes the same bytes");
    return 0;
}
