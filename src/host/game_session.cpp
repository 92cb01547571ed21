/*
 * Drives the game core through a session: handing it path finders, starting a game, running AI
 * autoplay and emptying the core again. newGame fills the init core from the settings, initialises
 * game, teams and players, generates the map and ends in finishGameStart, which activates the
 * first turn. The players come from drawLineUp, which works from its request alone. Autoplay is
 * startAutoPlay, then autoPlayStep until isAutoPlayDone; the turn numbers and counters kept in the
 * session link these calls, so startAutoPlay has to come first.
 */
#include "host/game_session.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "host/loading_steps.hpp"
#include "iface/utility.hpp"
#include "net/multiplayer.hpp"
#include "platform/clock.hpp"
#include "platform/warn.hpp"
#include "python/python_host.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <limits>
#include <stdexcept>

namespace vrn::host {

namespace {

// Makes one wide character of each byte and decodes nothing, so a multi-byte UTF-8 sequence
// becomes several characters. The step through unsigned char keeps high bytes positive: 0xE9
// becomes 0x00E9 instead of a sign-extended value.
std::wstring widenBytes(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

std::chrono::nanoseconds now()
{
    return platform::steadyClock().now();
}

} // namespace

double threadCpuSeconds()
{
    return vrn::platform::threadCpuSeconds();
}

std::vector<LineUpSeat> drawLineUp(const LineUpRequest& request)
{
    LineUpRandom random(request.seed);
    std::vector<int> candidates = request.candidates;
    // A Fisher-Yates shuffle from the back: three candidates take two draws, with n = 3 and n = 2.
    // It runs before the requested civilization is looked at, so a request does not change how
    // many draws the shuffle uses.
    for (std::size_t n = candidates.size(); n >= 2; --n)
        std::swap(candidates[n - 1], candidates[random.draw() % n]);
    // Erasing first keeps the civilization from being seated twice. One that was not among the
    // candidates is inserted all the same, which makes the list one longer.
    if (request.civilization >= 0) {
        std::erase(candidates, request.civilization);
        candidates.insert(candidates.begin(), request.civilization);
    }

    // The upper limits are applied last and win over the minimum of two. With 30 candidates and a
    // maximum of 18, a request for 1 gives 2 and a request for 25 gives 18; a single candidate
    // gives one seat, and an empty list gives none.
    int count = request.players >= 1 ? request.players : request.defaultPlayers;
    count = std::max(count, 2);
    count = std::min(count, std::min(static_cast<int>(candidates.size()), request.maxCivPlayers));

    std::vector<LineUpSeat> seats;
    for (int i = 0; i < count; ++i) {
        LineUpSeat seat;
        seat.civilization = candidates[static_cast<std::size_t>(i)];
        const std::vector<int> leaders = request.leadersOf(seat.civilization);
        // A requested leader counts just for seat 0 and just when that civilization has it;
        // otherwise the seat draws like the others. Keeping the request uses no draw, so the later
        // seats then get earlier numbers from the generator. A civilization without leaders draws
        // nothing and keeps leader 0.
        if (i == 0 && request.leader >= 0 &&
            std::find(leaders.begin(), leaders.end(), request.leader) != leaders.end())
            seat.leader = request.leader;
        else if (!leaders.empty())
            seat.leader = leaders[random.draw() % leaders.size()];
        seats.push_back(seat);
    }
    return seats;
}

GameSession::GameSession(iface::Utility& utility, python::PythonHost& python)
    : utility_(utility), python_(python)
{}

void GameSession::initEngine()
{
    // The core keeps the states it was given for the rest of the process; a second set would only leak.
    static bool done = false;
    if (done)
        return;
    done = true;
    GkDLLZAStarIFaceBase* finder = utility_.getZAStarIFace();
    GkGlobals& g = globals();
    g.setPathFinder(finder->createState());
    g.setInterfacePathFinder(finder->createState());
    g.setStepFinder(finder->createState());
    g.setRouteFinder(finder->createState());
    g.setBorderFinder(finder->createState());
    g.setAreaFinder(finder->createState());
    g.setPlotGroupFinder(finder->createState());
    GkEventReporter::getInstance().init();
}

int GameSession::typeOf(const std::string& name) const
{
    const int type = globals().getInfoTypeForString(name.c_str(), false);
    if (type < 0)
        throw std::runtime_error("unknown type " + name);
    return type;
}

// Runs a short script, so the seed goes to the interpreter's shared random module, the one scripts
// use when they call its module-level functions.
void GameSession::seedPythonRandom(std::uint32_t seed)
{
    python::runPython(fmt::format("import random\nrandom.seed({})\n", seed));
}

void GameSession::newGame(const ui::NewGameSettings& settings)
{
    // Checked before anything is touched, so a refused start leaves the session's flags and the
    // game core as they were.
    if (const std::vector<std::string>& failed = failedRulesStages(); !failed.empty())
        throw std::runtime_error(fmt::format(
            "cannot start a new game: the game's rules did not load ({} failed)", fmt::join(failed, ", ")));
    if (utility_.isDescFileName(settings.mapScript.c_str())) {
        startScenario(settings);
        return;
    }
    // Stays set through the whole set-up; finishGameStart clears it once the map stands and the
    // start events have run.
    utility_.gameInitializing = true;
    utility_.snapshotPlayerOptions(-1);
    setupInitCore(settings);

    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    GkGame& game = g.getGame();
    // The handicap is read from the active player's slot, which setupInitCore has just filled, so
    // game.init cannot move ahead of it.
    game.init(core.getHandicap(core.m_activePlayer));
    g.getMap().init(nullptr);
    for (int t = 0; t < g.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).init(t);
    for (int p = 0; p < g.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).init(p);
    game.initDiplomacy();
    GkMapGenerator::GetInstance().generateRandomMap();
    GkMapGenerator::GetInstance().addGameElements();
    game.setInitialItems();
    finishGameStart();
}

// What a map-script game and a scenario share once their map stands.
void GameSession::finishGameStart()
{
    GkGame& game = globals().getGame();
    game.initScoreCalculation();
    game.setFinalInitialized(true);
    game.initEvents();
    python_.call("GkAppInterface", "preGameStart", nullptr);
    GkEventReporter::getInstance().gameStart();
    // The flags change after preGameStart and the gameStart event, so both still run while the
    // game counts as initialising. Turns are activated last, when it already counts as active.
    utility_.gameInitializing = false;
    utility_.gameActive = true;
    activateTurns();
}

void GameSession::setupInitCore(const ui::NewGameSettings& settings)
{
    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    core.init(GAMEMODE_NORMAL);
    core.setType(GAME_SP_NEW);
    g.getLoadedInitCore().setType(GAME_SP_NEW);
    // Both the Python generator and the stored script name are set here, ahead of the map
    // generation in newGame.
    seedPythonRandom(settings.seed);
    python_.setStoredName(settings.mapScript);
    core.setMapScriptName(widenBytes(settings.mapScript));

    core.m_worldSize = typeOf(settings.worldSize);
    core.m_climate = typeOf(settings.climate);
    core.m_seaLevel = typeOf(settings.seaLevel);
    core.m_era = typeOf(settings.era);
    core.m_gameSpeed = typeOf(settings.gameSpeed);
    core.m_turnTimer = g.getDefineINT("STANDARD_TURNTIMER");
    core.m_calendar = g.getDefineINT("STANDARD_CALENDAR");

    // One entry of 1 per victory type switches them all on. The vector holds char because
    // std::vector<bool> packs its bits and has no array to point at; the max keeps a negative
    // count from turning into a huge size.
    const std::vector<char> victories(static_cast<std::size_t>(std::max(g.getNumVictoryInfos(), 0)), 1);
    core.setVictories(static_cast<int>(victories.size()), reinterpret_cast<const bool*>(victories.data()));

    core.m_syncRandSeed = static_cast<std::int32_t>(settings.seed);
    // Derived so that the two seeds differ: seed 1 gives 1 and 7932. They cannot coincide even
    // after wrapping, because their difference, 7918 * seed + 13, is odd.
    core.m_mapRandSeed = static_cast<std::int32_t>(settings.seed * 7919u + 13u);

    LineUpRequest request;
    request.seed = settings.seed;
    const int barbarianCiv = g.getDefineINT("BARBARIAN_CIVILIZATION");
    // Index order gives the shuffle a fixed starting point, which one seed needs to give one
    // line-up. The barbarians are left out here and get their own slot below.
    for (int c = 0; c < g.getNumCivilizationInfos(); ++c)
        if (c != barbarianCiv && g.getCivilizationInfo(c).isAIPlayable())
            request.candidates.push_back(c);
    const int leaderCount = g.getNumLeaderHeadInfos();
    request.leadersOf = [&g, leaderCount](int civilization) {
        std::vector<int> leaders;
        for (int l = 0; l < leaderCount; ++l)
            if (g.getCivilizationInfo(civilization).isLeaders(l))
                leaders.push_back(l);
        return leaders;
    };
    if (!settings.civilization.empty())
        request.civilization = typeOf(settings.civilization);
    if (!settings.leader.empty())
        request.leader = typeOf(settings.leader);
    request.players = settings.players;
    // Reads the world size stored in the init core above, so it has to follow that assignment.
    if (settings.players < 1)
        request.defaultPlayers = g.getWorldInfo(core.m_worldSize).getDefaultPlayers();
    request.maxCivPlayers = g.getMAX_CIV_PLAYERS();
    const int humanHandicap = typeOf(settings.handicap);
    const int aiHandicap = g.getDefineINT("AI_HANDICAP");

    const std::vector<LineUpSeat> seats = drawLineUp(request);
    // Warns when the request was cut, for example 20 asked for and 18 seated. A request for 1 that
    // was raised to 2 passes silently.
    if (settings.players > 0 && std::size_t(settings.players) > seats.size())
        vrn::platform::warn("{} players were asked for; the game has civilizations for {}", settings.players,
                            seats.size());
    // The seat's index is the player number and also the team number, so everyone starts on a team
    // of their own. Player 0 is the human with the chosen handicap; the rest are computer players
    // with the AI's.
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const int player = static_cast<int>(i);
        const GkCivilizationInfo& civ = g.getCivilizationInfo(seats[i].civilization);
        core.setSlotStatus(player, player == 0 ? SS_TAKEN : SS_COMPUTER);
        core.setCiv(player, seats[i].civilization);
        core.setLeader(player, seats[i].leader);
        core.setTeam(player, player);
        core.setHandicap(player, player == 0 ? humanHandicap : aiHandicap);
        core.setColor(player, civ.getDefaultPlayerColor());
        core.setPlayableCiv(player, civ.isPlayable());
    }
    setBarbarianSlot();
    core.setActivePlayer(0);
}

void GameSession::setBarbarianSlot()
{
    GkGlobals& g = globals();
    GkInitCore& core = g.getInitCore();
    const int barbarian = g.getBARBARIAN_PLAYER();
    const int civilization = g.getDefineINT("BARBARIAN_CIVILIZATION");
    core.setSlotStatus(barbarian, SS_COMPUTER);
    core.setCiv(barbarian, civilization);
    core.setLeader(barbarian, g.getDefineINT("BARBARIAN_LEADER"));
    core.setTeam(barbarian, g.getBARBARIAN_TEAM());
    core.setHandicap(barbarian, g.getDefineINT("BARBARIAN_HANDICAP"));
    core.setColor(barbarian, g.getCivilizationInfo(civilization).getDefaultPlayerColor());
}

// With simultaneous turns every living player is activated; otherwise the loop stops after the
// first living one, and the remaining players are not activated here.
void GameSession::activateTurns()
{
    GkGlobals& g = globals();
    const bool simultaneous = g.getGame().isMPOption(MPOPTION_SIMULTANEOUS_TURNS);
    for (int p = 0; p < g.getMAX_PLAYERS(); ++p) {
        GkPlayer& player = GkPlayerAI::getPlayerNonInl(p);
        if (!player.isAlive())
            continue;
        player.setTurnActive(true, true);
        if (!simultaneous)
            return;
    }
}

void GameSession::startAutoPlay(int turns)
{
    GkGlobals& g = globals();
    GkGame& game = g.getGame();
    gameUpdates_ = updatesInThisTurn_ = 0;
    stalled_ = false;
    lastTurn_ = game.getGameTurn();
    // Near the largest int the target would overflow: it saturates.
    targetTurn_ = int32_t(std::min<int64_t>(int64_t(lastTurn_) + turns, std::numeric_limits<int32_t>::max()));

    GkInitCore& core = g.getInitCore();
    // Under a multiplayer link every peer must hold the same game: each has another active player, so
    // handing the other humans to the AI here would make the seats differ from peer to peer. The game's
    // own autoplay plays every human seat there instead.
    if (!net::Multiplayer::instance().active.load()) {
        // The active player's slot is left as it is; the script below hands that player or the
        // whole game to the AI.
        for (int p = 0; p < g.getMAX_CIV_PLAYERS(); ++p)
            if (p != core.m_activePlayer && GkPlayerAI::getPlayerNonInl(p).isHuman())
                core.setSlotStatus(p, SS_COMPUTER);
    }

    // Game cores differ in whether the AI takes over a player or the whole game; the one-argument form
    // is tried first.
    const std::string text = fmt::format("import GkPythonExtensions\n_game = GkPythonExtensions.GyGame()\n"
                                         "try:\n    _game.setAIAutoPlay({0})\nexcept TypeError:\n"
                                         "    _game.setAIAutoPlay({1}, {0})\ndel _game\n",
                                         turns, core.m_activePlayer);
    // For 50 turns and active player 0 the script calls setAIAutoPlay(50) and, on a TypeError,
    // setAIAutoPlay(0, 50).
    if (!python::runPython(text))
        throw std::runtime_error("GyGame.setAIAutoPlay failed");

    std::printf("  turn  alive cities   pop  units  checksum     ms\n");
    // Both clocks start after the set-up, so the first printed line times the first turn alone.
    lastTurnTime_ = now();
    autoPlayCpuStart_ = threadCpuSeconds();
}

bool GameSession::autoPlayStep()
{
    GkGlobals& g = globals();
    GkGame& game = g.getGame();
    // Under a multiplayer link the game moves only by the host's frames; a step without one does nothing.
    if (!pumpFrame())
        return false;
    // Counted after pumpFrame has advanced the game, so steps spent waiting for a host's frame do
    // not add up to a stall.
    ++gameUpdates_;

    const int turn = game.getGameTurn();
    if (turn == lastTurn_) {
        // Equality, not "at least", makes the report print once although the count keeps rising.
        // The lines below name the living players whose turn is still active, which shows who is
        // holding the game up.
        if (++updatesInThisTurn_ == stallUpdates) {
            std::printf("  stalled: turn %d does not end; active player %d\n", lastTurn_,
                        game.getActivePlayer());
            for (int p = 0; p < g.getMAX_PLAYERS(); ++p) {
                const GkPlayer& player = GkPlayerAI::getPlayerNonInl(p);
                if (player.isAlive() && player.isTurnActive())
                    std::printf("    player %d has the turn: human %d, units %d, cities %d\n", p,
                                player.isHuman() ? 1 : 0, player.getNumUnits(), player.getNumCities());
            }
            // Remains set until the next startAutoPlay, even if the turn ends after all, so
            // isAutoPlayDone keeps answering true.
            stalled_ = true;
        }
        return false;
    }

    // The turn number has changed: the stall count starts afresh, and the totals are gathered over
    // living players for the line under startAutoPlay's header. Its field widths match that
    // header's columns.
    updatesInThisTurn_ = 0;
    int alive = 0, cities = 0, population = 0, units = 0;
    for (int p = 0; p < g.getMAX_PLAYERS(); ++p) {
        const GkPlayer& player = GkPlayerAI::getPlayerNonInl(p);
        if (!player.isAlive())
            continue;
        ++alive;
        cities += player.getNumCities();
        population += player.getTotalPopulation();
        units += player.getNumUnits();
    }
    const std::chrono::nanoseconds time = now();
    const double milliseconds = std::chrono::duration<double, std::milli>(time - lastTurnTime_).count();
    std::printf("  %4d  %5d %6d %5d %6d  %08X %6.1f\n", turn, alive, cities, population, units,
                game.calculateSyncChecksum(), milliseconds);
    lastTurnTime_ = time;
    lastTurn_ = turn;
    return true;
}

bool GameSession::isAutoPlayDone() const
{
    const GkGame& game = globals().getGame();
    // With zero turns the target equals the current turn, so autoplay is done before its first
    // step.
    return stalled_ || game.getGameTurn() >= targetTurn_ || game.getGameState() == GAMESTATE_OVER;
}

void GameSession::printAutoPlaySummary() const
{
    // The CPU time belongs to the calling thread, so the difference means something only when
    // startAutoPlay ran on this same thread.
    std::printf("  (%lld game updates, %.2fs CPU)\n", static_cast<long long>(gameUpdates_),
                threadCpuSeconds() - autoPlayCpuStart_);
}

void GameSession::autoPlay(int turns, const std::function<void(int)>& turnDone)
{
    startAutoPlay(turns);
    while (!isAutoPlayDone()) {
        // The step stands first in the condition so that it runs even when turnDone is empty.
        if (autoPlayStep() && turnDone)
            turnDone(globals().getGame().getGameTurn());
    }
    printAutoPlaySummary();
}

// Clears both init cores, then game and map, and runs init on each team and player slot as newGame
// does. Both flags end false, so no game counts as starting or running.
void GameSession::resetGameCore()
{
    GkGlobals& g = globals();
    g.getInitCore().init(GAMEMODE_NONE);
    g.getLoadedInitCore().init(GAMEMODE_NONE);
    g.getGame().reset();
    g.getMap().reset();
    for (int t = 0; t < g.getMAX_TEAMS(); ++t)
        GkTeamAI::getTeamNonInl(t).init(t);
    for (int p = 0; p < g.getMAX_PLAYERS(); ++p)
        GkPlayerAI::getPlayerNonInl(p).init(p);
    utility_.snapshotPlayerOptions(-1);
    utility_.gameInitializing = false;
    utility_.gameActive = false;
}

} // namespace vrn::host
