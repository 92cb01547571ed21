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
#include "platform/text.hpp"
#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <mutex>

namespace vrn::host {

namespace {

// A message the interface shows and no player's log keeps.
constexpr int displayOnlyMessage = 1;

template <typename Write> std::vector<uint8_t> serialised(Write write)
{
    streams::MemoryStream stream;
    write(stream);
    return stream.releaseBytes();
}

// The game as the lockstep frames see it: the loaded game core, reached as the session drives it.
class SessionLockstep final : public net::LockstepGame
{
public:
    explicit SessionLockstep(iface::Utility& utility)
        : utility_(utility), commands_(commands::readCoreMessage)
    {}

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
        const std::vector<uint8_t> bytes = vrn::assets::readFileBytes(script);
        // Python took its copy of the environment when it started: the script reads the frame from there.
        python::runPython(fmt::format("__import__('os').environ['VRN_MP_FRAME'] = '{}'\n", frame));
        python::runPython(std::string(bytes.begin(), bytes.end()));
    }

private:
    iface::Utility& utility_;
    commands::CoreCommands commands_;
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
    return serialised([](streams::MemoryStream& s) { globals().getGame().write(&s); });
}

std::vector<uint8_t> dumpMapState()
{
    return serialised([](streams::MemoryStream& s) { globals().getMap().write(&s); });
}

std::vector<uint8_t> dumpTeamsState()
{
    return serialised([](streams::MemoryStream& s) {
        for (int t = 0; t < globals().getMAX_TEAMS(); ++t)
            GkTeamAI::getTeamNonInl(t).write(&s);
    });
}

std::vector<uint8_t> dumpPlayerState(int player)
{
    return serialised([player](streams::MemoryStream& s) { GkPlayerAI::getPlayerNonInl(player).write(&s); });
}

void GameSession::setupMultiplayer(const std::vector<int32_t>& humanSeats, int32_t ownSeat)
{
    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    core.setType(GAME_MP_LOAD);
    core.setMPOption(MPOPTION_SIMULTANEOUS_TURNS, true);
    for (int slot = 0; slot < g.getMAX_CIV_PLAYERS(); ++slot) {
        if (std::find(humanSeats.begin(), humanSeats.end(), slot) != humanSeats.end())
            core.setSlotStatus(slot, SS_TAKEN);
        else if (const int status = core.getSlotStatus(slot); status == SS_TAKEN || status == SS_OPEN)
            core.setSlotStatus(slot, SS_COMPUTER);
        GkPlayerAI::getPlayerNonInl(slot).updateHuman();
    }
    // A game hosted in the middle of a turn gives that turn to every human: a seat the AI held has
    // already moved, and without this its new player would sit the turn out.
    const bool turnUnderWay = std::ranges::any_of(
        humanSeats, [](int32_t seat) { return GkPlayerAI::getPlayerNonInl(seat).isTurnActive(); });
    for (const int32_t seat : humanSeats)
        if (GkPlayer& player = GkPlayerAI::getPlayerNonInl(seat); turnUnderWay && player.isAlive())
            player.setTurnActive(true, false);
    GkGame& game = g.getGame();
    game.setActivePlayer(ownSeat, false);
    utility_.snapshotPlayerOptions(ownSeat);
    seedPythonRandom(static_cast<uint32_t>(core.m_syncRandSeed) ^ static_cast<uint32_t>(game.getGameTurn()));
    setInterfaceTime(true);
}

bool GameSession::pumpFrame()
{
    net::Multiplayer& link = net::Multiplayer::instance();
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
    net::Multiplayer& link = net::Multiplayer::instance();
    if (!link.active.load())
        return;
    if (link.host.load()) {
        for (const int32_t seat : link.takeDepartedSeats())
            net::sendPlayerLeft(seat);
        return;
    }
    // The frames the host sent before it went are played first: they are every other player's game too.
    if (!link.hostLost() || link.framesQueued() > 0)
        return;
    const std::string status = link.statusText();
    link.stop();
    GkGlobals& g = globals();
    GkGame& game = g.getGame();
    const int own = game.getActivePlayer();
    for (int slot = 0; slot < g.getMAX_CIV_PLAYERS(); ++slot) {
        if (slot == own || g.getInitCore().getSlotStatus(slot) != SS_TAKEN)
            continue;
        g.getInitCore().setSlotStatus(slot, SS_COMPUTER);
        GkPlayerAI::getPlayerNonInl(slot).updateHuman();
    }
    // Whether the host went or the link to it broke, the player learns which.
    const char* what = status.ends_with("the link to the host broke") ? "The link to the host broke"
                       : status.ends_with("the host was dropped")     ? "The host was dropped"
                                                                      : "The host has left";
    const std::string text = fmt::format("{}: the other players are played by the AI now.", what);
    utility_.interface.addMessage(static_cast<PlayerTypes>(own), true, -1, vrn::platform::wideFromUtf8(text),
                                  nullptr, displayOnlyMessage, nullptr, static_cast<ColorTypes>(-1), -1, -1,
                                  false, false);
    std::printf("  %s\n", text.c_str());
}

} // namespace vrn::host
