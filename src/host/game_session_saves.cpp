// The session's half of the save files: filling a record from the game core, restoring the game core
// from one, and the probe that shows how far a save reads.
#include "assets/file_helpers.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_session.hpp"
#include "iface/utility.hpp"
#include "platform/text.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <cstdio>
#include <pybind11/pybind11.h>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vrn::host {

namespace {

std::string fileName(const fs::path& path)
{
    return vrn::platform::pathUtf8(path.filename());
}

// Sizes and offsets are kept in 32 bits here, which is also how they are printed.
uint32_t position(const streams::MemoryStream& stream)
{
    return static_cast<uint32_t>(stream.position());
}

// Bytes left over fail the check as surely as bytes missing: either way the core reads another
// layout than the one the save was written with.
bool readWhole(const streams::MemoryStream& stream)
{
    return !stream.failed() && stream.position() >= stream.size();
}

// A saved game's "normal" kinds become the matching kind of a loaded game; the others stay.
int loadedGameType(int type)
{
    // A scenario started as GAME_MP_SCENARIO comes back as GAME_MP_LOAD; a type that is a load
    // kind already falls through to default, so saving and loading again changes nothing more.
    switch (type) {
    case GAME_SP_NEW:
    case GAME_SP_SCENARIO:
        return GAME_SP_LOAD;
    case GAME_MP_NEW:
    case GAME_MP_SCENARIO:
        return GAME_MP_LOAD;
    case GAME_HOTSEAT_NEW:
    case GAME_HOTSEAT_SCENARIO:
        return GAME_HOTSEAT_LOAD;
    case GAME_PBEM_NEW:
    case GAME_PBEM_SCENARIO:
        return GAME_PBEM_LOAD;
    default:
        return type;
    }
}

// The game data's parts in save order, each read from or written to one stream.
struct GameDataPart
{
    const char* name;
    // With write true the part goes from the core into the stream, otherwise the core is filled
    // from it. Both start at the stream's current position.
    void (*transfer)(streams::MemoryStream& stream, bool write);
};

// This order is the layout of the game data. No marker is put between the parts, so save, load and
// probeSave must all walk this one table. The summary line in save picks sizes by index, so a part
// added or moved here needs that line changed as well.
const GameDataPart gameDataParts[] = {
    {"game", [](streams::MemoryStream& s,
                bool write) { write ? globals().getGame().write(&s) : globals().getGame().read(&s); }},
    {"map", [](streams::MemoryStream& s,
               bool write) { write ? globals().getMap().write(&s) : globals().getMap().read(&s); }},
    {"teams",
     [](streams::MemoryStream& s, bool write) {
         // Every slot up to the maximum is transferred and no count is stored, so a core with a
         // different maximum would read everything after this out of step.
         for (int t = 0; t < globals().getMAX_TEAMS(); ++t)
             write ? GkTeamAI::getTeamNonInl(t).write(&s) : GkTeamAI::getTeamNonInl(t).read(&s);
     }},
    {"players",
     [](streams::MemoryStream& s, bool write) {
         for (int p = 0; p < globals().getMAX_PLAYERS(); ++p)
             write ? GkPlayerAI::getPlayerNonInl(p).write(&s) : GkPlayerAI::getPlayerNonInl(p).read(&s);
     }},
};

void writeStatistics(streams::MemoryStream& stream)
{
    GkEventReporter::getInstance().writeStatistics(&stream);
}

void readStatistics(streams::MemoryStream& stream)
{
    GkEventReporter::getInstance().readStatistics(&stream);
}

} // namespace

// Fills a record with three pieces, the init core, the game data and the scripts' text, and only
// then writes the file. load takes the pieces back in the same order.
void GameSession::save(const fs::path& path)
{
    GkEventReporter::getInstance().preSave();
    SaveRecord record;
    record.version = saveVersion;
    record.mod = modName_;

    // The init core gets a stream of its own because restoreInitCores reads these bytes twice and
    // checks each time that they were used up.
    streams::MemoryStream setup;
    globals().getInitCore().write(&setup);
    record.initCore = setup.releaseBytes();

    streams::MemoryStream data;
    // One entry per part of the table and a last one for the statistics: four parts make five
    // entries.
    uint32_t sizes[std::size(gameDataParts) + 1] = {};
    uint32_t start = 0;
    for (std::size_t i = 0; i < std::size(gameDataParts); ++i) {
        gameDataParts[i].transfer(data, true);
        // The stream only tells its running position, so a size is the distance from the previous
        // end: ends at 100 and 350 give sizes of 100 and 250.
        sizes[i] = position(data) - start;
        start = position(data);
    }
    writeStatistics(data);
    sizes[std::size(gameDataParts)] = position(data) - start;
    record.gameData = data.releaseBytes();
    std::printf("  save: init core %zu, game %u, map %u, teams %u, players %u, statistics %u bytes\n",
                record.initCore.size(), sizes[0], sizes[1], sizes[2], sizes[3], sizes[4]);

    std::vector<uint8_t> text;
    // A false result does not stop the save: the file is written without any text from the
    // scripts.
    if (python_.callBytes("GkAppInterface", "onSave", nullptr, &text))
        record.python.assign(text.begin(), text.end());
    writeSaveFile(record, path);
}

// Names are compared in ASCII lower case, so "MyMod" matches "mymod". An empty name stands for the
// unmodded game and matches only another empty one; any other difference throws.
void GameSession::checkSaveMod(const fs::path& path, const SaveRecord& record, const std::string& runningMod)
{
    if (vrn::assets::toLowerAscii(record.mod) == vrn::assets::toLowerAscii(runningMod))
        return;
    // The save's name comes from outside: escaped and shortened it cannot drive the terminal or fill it.
    const auto side = [](const std::string& mod, const char* without) {
        return mod.empty() ? std::string(without)
                           : "mod \"" + vrn::platform::escapedForLine(mod, maxModNameShown) + "\"";
    };
    throw std::runtime_error(fileName(path) + " belongs to " + side(record.mod, "the unmodded game") +
                             ", running " + side(runningMod, "without a mod"));
}

// Makes the same check as load but restores nothing; a mismatch reaches the caller as an
// exception.
void GameSession::verifySaveMod(const fs::path& path)
{
    checkSaveMod(path, readSaveFile(path), modName_);
}

// Fills the loaded and the running init core from the same bytes. It can throw with one of them
// already filled, so its callers reset the core on any exception.
void GameSession::restoreInitCores(const SaveRecord& record)
{
    GkGlobals& g = globals();
    g.getLoadedInitCore().init(GAMEMODE_NONE);
    for (GkInitCore* core : {&g.getLoadedInitCore(), &g.getInitCore()}) {
        // Each core needs a fresh stream that starts at zero; on a shared one the second core
        // would find nothing left to read.
        streams::MemoryStream stream(record.initCore);
        core->read(&stream);
        if (!readWhole(stream))
            throw std::runtime_error(
                "the save's game setup does not match this game core (wrong mod or DLL?)");
    }
}

// The mod is checked before the core is touched, the setup is restored before the game data, and
// the scripts are called last, when the core is whole.
void GameSession::load(const fs::path& path)
{
    const SaveRecord record = readSaveFile(path);
    checkSaveMod(path, record, modName_);
    utility_.gameInitializing = true;
    try {
        restoreInitCores(record);
        GkInitCore& core = globals().getInitCore();
        // Only the running init core takes the load kind; the loaded one keeps the type as it was
        // saved.
        core.setType(loadedGameType(core.m_gameType));
        const std::wstring scriptName = core.getMapScriptName();
        std::string narrow;
        // Each character is cut to its low byte, which keeps an ASCII name intact.
        for (const wchar_t c : scriptName)
            narrow += static_cast<char>(c);
        python_.setStoredName(std::move(narrow));

        streams::MemoryStream data(record.gameData);
        for (const GameDataPart& part : gameDataParts)
            part.transfer(data, false);
        // The statistics lie behind the last part of the table, so they are read before the check
        // that nothing is left over.
        readStatistics(data);
        if (!readWhole(data))
            throw std::runtime_error(fileName(path) +
                                     ": game data does not match this game core (wrong mod or DLL?)");
    } catch (...) {
        // Half a game must never be played on: the core is emptied, whichever read gave up.
        resetGameCore();
        throw;
    }

    GkGlobals& g = globals();
    GkGame& game = g.getGame();
    if (game.getActivePlayer() == -1) {
        int found = -1;
        // The first pass takes the lowest human slot whose turn is active, the second the lowest
        // human slot at all. With humans in 2 and 5 and only 5 active, 5 is found; with neither
        // active, 2 is. Without a human the active player stays -1.
        for (int pass = 0; pass < 2 && found < 0; ++pass)
            for (int p = 0; p < g.getMAX_CIV_PLAYERS() && found < 0; ++p) {
                const GkPlayer& player = GkPlayerAI::getPlayerNonInl(p);
                if (player.isHuman() && (pass == 1 || player.isTurnActive()))
                    found = p;
            }
        if (found >= 0) {
            utility_.snapshotPlayerOptions(found);
            game.setActivePlayer(found, false);
        }
    } else {
        utility_.snapshotPlayerOptions(game.getActivePlayer());
    }

    // The scripts' text came from the file: it reaches them as bytes, to be read as data.
    PyObject* text = pybind11::bytes(record.python).release().ptr();
    // The scripts get their stored text back before preGameStart runs.
    python_.call("GkAppInterface", "onLoad", python_.makeArgumentTuple(&text, 1));
    python_.call("GkAppInterface", "preGameStart", nullptr);
    // Cleared only after both script calls, which therefore still run with gameInitializing set.
    utility_.gameInitializing = false;
    utility_.gameActive = true;
}

// Walks the same table as load but reports each part instead of insisting that the data fits, so
// the output shows where a mismatch begins. The mod is printed, not compared. A setup that does
// not match still throws.
void GameSession::probeSave(const fs::path& path)
{
    const SaveRecord record = readSaveFile(path);
    std::printf(
        "save %s: version %d, mod \"%s\", init core %zu bytes, game data %zu bytes, python %zu bytes\n",
        fileName(path).c_str(), record.version, record.mod.c_str(), record.initCore.size(),
        record.gameData.size(), record.python.size());
    try {
        restoreInitCores(record);
        std::printf("  init core: read all %zu bytes\n", record.initCore.size());

        streams::MemoryStream data(record.gameData);
        // The stream is captured by reference, so the position seen here is the one after the part
        // was read.
        const auto reportPart = [&data](const char* name, uint32_t start) {
            std::printf("  %-10s %8u bytes, now at %8u%s\n", name, position(data) - start, position(data),
                        data.failed() ? " OVERRUN" : "");
        };
        const auto bytesLeft = [&data] {
            // A position past the end counts as nothing left; the unsigned subtraction would wrap
            // to a huge number.
            const uint64_t left = data.size() > data.position() ? data.size() - data.position() : 0;
            std::printf("  %u bytes left\n", static_cast<uint32_t>(left));
        };
        for (const GameDataPart& part : gameDataParts) {
            const uint32_t start = position(data);
            part.transfer(data, false);
            reportPart(part.name, start);
        }
        bytesLeft();
        const uint32_t statistics = position(data);
        readStatistics(data);
        reportPart("statistics", statistics);
        bytesLeft();

        // A second stream over the same bytes shows the 24 integers (96 bytes) from where the
        // statistics were taken to begin, without disturbing the first.
        streams::MemoryStream next(record.gameData);
        next.setPosition(statistics);
        std::printf("  next ints:");
        for (int i = 0; i < 24; ++i) {
            int32_t value = 0;
            next.readLong(&value);
            std::printf(" %d", value);
        }
        std::printf("\n");
    } catch (...) {
        resetGameCore();
        throw;
    }
    // Even a complete read is dropped again: a probe leaves no game behind.
    resetGameCore();
}

} // namespace vrn::host
