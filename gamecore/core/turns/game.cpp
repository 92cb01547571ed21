// The game object: the turn, the synchronised random generators, the checksum over the whole state, and
// the game's part of a save; deals, diplomacy parameters and game messages.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/game/stream.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/turns/turns.hpp"

#include <algorithm>
#include <limits>

namespace gk {

namespace {

// Keeps the game-wide state and connects it to the engine: GkGame's methods work on the one object
// game() returns. writeGame serves both the save and the checksum, and readGame takes the saved
// fields back in the same order. A new game goes through init, which resets and then seeds; a
// loaded one goes through readGame, which ends by committing the deals.
constexpr std::int32_t gameTag = 0x4D474B47; // "GKGM"
// readGame takes versions from 3 up to this one. A field added to the block needs a higher number
// here and a version test there, as handBackPending has.
constexpr std::int32_t gameVersion = 4;      // 3: the computer's open proposals; 4: seats to hand back

} // namespace

// Leaves no active player or handicap (-1) and both generators at seed 0. The deals, statistics
// and chronicle live outside this object and are cleared along with it.
void Game::resetState()
{
    turn = turnSlice = state = 0;
    activePlayer = handicap = -1;
    startYear = infos().defineInt("START_YEAR");
    maxTurns = infos().defineInt("MAX_TURNS");
    finalInitialized = false;
    aiAutoPlay = 0;
    handBackPending = false;
    syncRand.reseed(0);
    mapRand.reseed(0);
    resetDeals();
    resetStatistics();
    gk::state().chronicle = Chronicle{};
}

void writeGame(const Game& g, Writer& out)
{
    out.i32(gameTag);
    out.i32(gameVersion);
    // The order is the block's format: readGame takes these six back by position, as values[0] to
    // values[5].
    for (const std::int32_t value : {g.turn, g.turnSlice, g.state, g.handicap, g.startYear, g.maxTurns})
        out.i32(value);
    out.flag(g.finalInitialized);
    out.u64(g.syncRand.state());
    out.u64(g.mapRand.state());
    writeDeals(out);
    // Each peer has its own active player, and the simulation never depends on it.
    if (out.forChecksum())
        return;
    out.i32(g.activePlayer);
    out.i32(g.aiAutoPlay);
    out.flag(g.handBackPending);
}

// Reads the block into locals and assigns the game's fields only after the last read, so a
// DamagedData thrown on the way leaves them as they were. The reads must follow writeGame's order
// exactly, since the block carries no field names.
void readGame(Game& g, Reader& in)
{
    if (in.i32() != gameTag)
        throw DamagedData("the game block is not this game core's");
    const int version = in.i32();
    if (version < 3 || version > gameVersion)
        throw DamagedData("the game block's version " + std::to_string(version) + " is not this game core's");
    std::int32_t values[6];
    values[0] = in.ranged("the game's turn", 0, maxSerial);
    values[1] = in.ranged("the game's turn slice", 0, std::numeric_limits<std::int32_t>::max());
    values[2] = in.ranged("the game's state", GAMESTATE_ON, GAMESTATE_OVER);
    values[3] = in.index("the game's handicap", infos().handicaps.size());
    values[4] = in.i32();
    values[5] = in.ranged("the game's turn limit", 0, maxSerial);
    const bool finalInitialized = in.flag();
    const std::uint64_t syncState = in.u64();
    const std::uint64_t mapState = in.u64();
    readDeals(in);
    const int activePlayer = in.index("the active player", maxPlayers);
    const int aiAutoPlay = in.ranged("the turns of autoplay", 0, maxSerial);
    // A version 3 block ends before this flag. The && skips the read there, so nothing beyond the
    // block is consumed and the value is false.
    const bool handBackPending = version >= 4 && in.flag();
    g.turn = values[0];
    g.turnSlice = values[1];
    g.state = values[2];
    g.handicap = values[3];
    g.startYear = values[4];
    g.maxTurns = values[5];
    g.finalInitialized = finalInitialized;
    g.syncRand.setState(syncState);
    g.mapRand.setState(mapState);
    g.activePlayer = activePlayer;
    g.aiAutoPlay = aiAutoPlay;
    g.handBackPending = handBackPending;
    commitDeals();
}

// Teams and players are visited in index order, living or not, because the hash depends on the
// order of what is written. Each call walks the whole state again.
std::uint32_t checksum()
{
    // The state as a save holds it, hashed as it is written: nothing is gathered on the way.
    StateHash hash;
    Writer out(hash);
    writeGame(game(), out);
    writeMap(map(), out);
    for (int t = 0; t < maxTeams; ++t)
        team(t).writeState(out);
    for (int p = 0; p < maxPlayers; ++p)
        player(p).writeState(out);
    return hash.value();
}

} // namespace gk

using gk::game;

void GkGame::reset()
{
    game().resetState();
}

void GkGame::read(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Reader in(*stream);
    gk::readGame(game(), in);
}

void GkGame::write(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Writer out(*stream);
    gk::writeGame(game(), out);
}

// The reset comes first because it sets the handicap and active player to -1, the seeds to 0 and
// the turn limit to its default; the values set after it would otherwise be lost.
void GkGame::init(int handicap)
{
    gk::Game& g = game();
    const gk::InitCore& setup = gk::initCore();
    g.resetState();
    g.handicap = handicap;
    g.activePlayer = setup.m_activePlayer;
    g.syncRand.reseed(static_cast<std::uint32_t>(setup.m_syncRandSeed));
    g.mapRand.reseed(static_cast<std::uint32_t>(setup.m_mapRandSeed));
    g.maxTurns = gk::turnLimit();
}

void GkGame::initDiplomacy()
{
    // Every team knows itself; the barbarians are at war with everyone from the start (GkPlayer::init).
    for (int t = 0; t < gk::maxTeams; ++t)
        gk::team(t).contacts |= 1u << t;
}

// Works in two passes. The first reveals the 5 by 5 square around each unit of the living players;
// the second rebuilds the sight counts with a 3 by 3 square. Clearing sight between them keeps a
// repeated call from counting units twice.
void GkGame::setInitialItems()
{
    for (int p = 0; p < gk::maxPlayers; ++p) {
        gk::Player& player = gk::player(p);
        if (!player.alive)
            continue;
        // Everyone has seen the land around their start.
        for (const auto& [id, unit] : player.units)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (gk::Plot* plot = gk::map().at(unit->x + dx, unit->y + dy))
                        plot->reveal(player.team);
    }
    // What each team's units see now.
    for (gk::Plot& plot : gk::map().plots)
        plot.sight.fill(0);
    for (int p = 0; p < gk::maxPlayers; ++p) {
        const gk::Player& player = gk::player(p);
        // The team is an index into sight below, so a player without one is skipped.
        if (player.team < 0)
            continue;
        for (const auto& [id, unit] : player.units)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (gk::Plot* plot = gk::map().at(unit->x + dx, unit->y + dy)) {
                        // Sight is a count, not a flag: two units of a team beside the same plot
                        // make it 2.
                        ++plot->sight[static_cast<std::size_t>(player.team)];
                        plot->reveal(player.team);
                    }
    }
}

void GkGame::initScoreCalculation()
{
    // The score history starts with the scores the players begin with.
    gk::recordScores();
}

void GkGame::setFinalInitialized(bool initialized)
{
    game().finalInitialized = initialized;
}

void GkGame::initEvents()
{
    // Events draw from the synchronised generator as the turns pass (turns.cpp): nothing is drawn ahead,
    // so a loaded game goes on exactly as the saved one would have. Only the counts start afresh.
    gk::state().statistics.events.assign(static_cast<std::size_t>(gk::infos().events.size()), 0);
}

bool GkGame::isMPOption(int option) const
{
    const auto& options = gk::initCore().mpOptions;
    return option >= 0 && option < static_cast<int>(options.size()) &&
           options[static_cast<std::size_t>(option)];
}

void GkGame::update()
{
    gk::updateGame();
}

// clang-format off
int GkGame::getGameTurn() const { return game().turn; }
int GkGame::getTurnSlice() const { return game().turnSlice; }
int GkGame::getGameState() const { return game().state; }
int GkGame::getActivePlayer() const { return game().activePlayer; }
int GkGame::getCalendar() const { return gk::initCore().m_calendar; }
int GkGame::getGameSpeedType() const { return gk::initCore().m_gameSpeed; }
std::uint32_t GkGame::calculateSyncChecksum() { return gk::checksum(); }
bool GkGame::shouldDisplayFlag() const { return true; }
bool GkGame::shouldDisplayUnitModel() const { return true; }
// clang-format on

void GkGame::setActivePlayer(int player, bool)
{
    game().activePlayer = gk::playerOrNull(player) != nullptr ? player : -1;
}

int GkGame::getActiveTeam() const
{
    const gk::Player* player = gk::playerOrNull(game().activePlayer);
    return player != nullptr ? player->team : -1;
}

// Techs belong to the team, so teammates each count the same ones. Population 10, 3 cities and 4
// techs give 20 + 15 + 12 = 47. A player who was never alive scores 0, while one who has died is
// still counted.
int GkGame::getPlayerScore(int player) const
{
    const gk::Player* p = gk::playerOrNull(player);
    if (p == nullptr || !p->everAlive)
        return 0;
    int techs = 0;
    for (const bool known : gk::team(p->team).techs)
        techs += known ? 1 : 0;
    return 2 * p->getTotalPopulation() + 5 * p->getNumCities() + 3 * techs;
}

void GkGame::getGlobeLayers(std::vector<GkGlobeLayerData>& layers) const
{
    layers.clear();
    GkGlobeLayerData units;
    units.m_type = 1;
    units.m_name = "UNITS";
    units.m_buttonHelpTag = "TXT_KEY_GLOBELAYER_UNITS";
    units.m_buttonStyle = "Button_HUDGlobeUnit_Style";
    units.m_numOptions = 2;
    layers.push_back(units);
    GkGlobeLayerData resources;
    resources.m_type = 2;
    resources.m_name = "RESOURCES";
    resources.m_buttonHelpTag = "TXT_KEY_GLOBELAYER_RESOURCES";
    resources.m_buttonStyle = "Button_HUDGlobeResources_Style";
    resources.m_numOptions = 1;
    layers.push_back(resources);
}

GkMessageData::~GkMessageData() = default;

int GkMessageData::getType() const
{
    return m_type;
}

GkMessageControl& GkMessageControl::getInstance()
{
    static GkMessageControl value;
    return value;
}

// Looks only at the first team's mask, so both teams' masks must be kept in step for the answer to
// be the same either way round. With wars at 6 (binary 110), teams 1 and 2 are enemies and team 0
// is not. The range test keeps the shift valid.
bool atWar(int firstTeam, int secondTeam)
{
    const gk::Team* first = gk::teamOrNull(firstTeam);
    return first != nullptr && secondTeam >= 0 && secondTeam < gk::maxTeams &&
           (first->wars >> secondTeam & 1u) != 0;
}

TradeData setTradeItem(int itemType, int data)
{
    return TradeData{itemType, data, false, false};
}
