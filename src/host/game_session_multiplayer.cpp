// The session's side of a multiplayer game: the game setup that every process makes before the link
// starts, the game-update job that applies the lockstep frames, the state dumps of a check frame, and the
// pass that hands departed players to the AI or carries on alone once the host has gone.
#include "assets/file_helpers.hpp"
#include "commands/game_commands.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "host/game_core_loader.hpp"
#include "host/game_session.hpp"
#include "iface/utility.hpp"
#include "net/multiplayer.hpp"
#include "platform/shared_library.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <mutex>

namespace vrn::host {

namespace {

constexpr int slotOpen = 0;
constexpr int slotAI = 1;
constexpr int slotHuman = 3;
constexpr int multiplayerGame = 5;
// A message the interface shows and no player's log keeps.
constexpr int displayOnlyMessage = 1;

GkGlobals& globals()
{
    return GkGlobals::getInstance();
}

template <typename Write> std::vector<uint8_t> serialised(Write write)
{
    MemoryStream stream;
    write(stream);
    return stream.releaseBytes();
}

// The game as the lockstep frames see it: the loaded game core, reached as the session drives it.
class SessionLockstep final : public LockstepGame
{
public:
    explicit SessionLockstep(Utility& utility) : utility_(utility), commands_(readCoreMessage) {}

    void applyCommand(const std::vector<uint8_t>& command) override { applyGameCommand(command, commands_); }
    void update() override
    {
        utility_.runQueuedMessages();
        globals().getGame().update();
    }
    uint32_t syncChecksum() override { return globals().getGame().calculateSyncChecksum(); }
    void setInterfaceTime(bool on) override { vrn::host::setInterfaceTime(on); }
    int gameTurn() override { return globals().getGame().getGameTurn(); }
    int turnSlice() override { return globals().getGame().getTurnSlice(); }
    std::vector<StatePart> stateParts() override
    {
        std::vector<StatePart> parts{
            {"game", dumpGameState()}, {"map", dumpMapState()}, {"teams", dumpTeamsState()}};
        for (int p = 0; p < globals().getMAX_PLAYERS(); ++p)
            parts.push_back({fmt::format("player{:02}", p), dumpPlayerState(p)});
        return parts;
    }
    void runCheckScript(const std::filesystem::path& script, uint32_t frame) override
    {
        const std::vector<uint8_t> bytes = vrn::readFileBytes(script);
        // Python took its copy of the environment when it started: the script reads the frame from there.
        runPython(fmt::format("__import__('os').environ['VRN_MP_FRAME'] = '{}'\n", frame));
        runPython(std::string(bytes.begin(), bytes.end()));
    }

private:
    Utility& utility_;
    CoreCommands commands_;
};

} // namespace

void setInterfaceTime(bool on)
{
    using Function = void (*)(bool);
    static std::once_flag looked;
    static Function function = nullptr;
    std::call_once(looked, [] {
        function = reinterpret_cast<Function>(
            vrn::platform::librarySymbol(gameCoreModule(), "vrn_setInterfaceTime"));
    });
    if (function != nullptr)
        function(on);
}

std::vector<uint8_t> dumpGameState()
{
    return serialised([](MemoryStream& s) { globals().getGame().write(&s); });
}

std::vector<uint8_t> dumpMapState()
{
    return serialised([](MemoryStream& s) { globals().getMap().write(&s); });
}

std::vector<uint8_t> dumpTeamsState()
{
    return serialised([](MemoryStream& s) {
        for (int t = 0; t < globals().getMAX_TEAMS(); ++t)
            GkTeamAI::getTeamNonInl(t).write(&s);
    });
}

std::vector<uint8_t> dumpPlayerState(int player)
{
    return serialised([player](MemoryStream& s) { GkPlayerAI::getPlayerNonInl(player).write(&s); });
}

void GameSession::setupMultiplayer(const std::vector<int32_t>& humanSeats, int32_t ownSeat)
{
    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    core.setType(multiplayerGame);
    core.setMPOption(0, true);
    for (int slot = 0; slot < g.getMAX_CIV_PLAYERS(); ++slot) {
        if (std::find(humanSeats.begin(), humanSeats.end(), slot) != humanSeats.end())
            core.setSlotStatus(slot, slotHuman);
        else if (const int status = core.getSlotStatus(slot); status == slotHuman || status == slotOpen)
            core.setSlotStatus(slot, slotAI);
        GkPlayerAI::getPlayerNonInl(slot).updateHuman();
    }
    GkGame& game = g.getGame();
    game.setActivePlayer(ownSeat, false);
    utility_.snapshotPlayerOptions(ownSeat);
    seedPythonRandom(static_cast<uint32_t>(core.m_syncRandSeed) ^ static_cast<uint32_t>(game.getGameTurn()));
    setInterfaceTime(true);
}

bool GameSession::pumpFrame()
{
    Multiplayer& link = Multiplayer::instance();
    if (!link.active.load()) {
        utility_.runQueuedMessages();
        globals().getGame().update();
        return true;
    }
    SessionLockstep game(utility_);
    return link.pumpFrame(game);
}

void GameSession::multiplayerPass()
{
    Multiplayer& link = Multiplayer::instance();
    if (!link.active.load())
        return;
    if (link.host.load()) {
        for (const int32_t seat : link.takeDepartedSeats())
            sendPlayerLeft(seat);
        return;
    }
    const std::string status = link.statusText();
    if (!status.ends_with("the host has left"))
        return;
    link.stop();
    GkGlobals& g = globals();
    GkGame& game = g.getGame();
    const int own = game.getActivePlayer();
    for (int slot = 0; slot < g.getMAX_CIV_PLAYERS(); ++slot) {
        if (slot == own || g.getInitCore().getSlotStatus(slot) != slotHuman)
            continue;
        g.getInitCore().setSlotStatus(slot, slotAI);
        GkPlayerAI::getPlayerNonInl(slot).updateHuman();
    }
    const std::wstring text = L"The host has left: the other players are played by the AI now.";
    utility_.interface.addMessage(static_cast<PlayerTypes>(own), true, -1, text, nullptr, displayOnlyMessage,
                                  nullptr, static_cast<ColorTypes>(-1), -1, -1, false, false);
    std::printf("  %s\n", "The host has left: the other players are played by the AI now.");
}

} // namespace vrn::host
