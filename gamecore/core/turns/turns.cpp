// The game's turns: the AI's turns in each update, and the turn passing: cities, research and gold for
// everyone, then barbarians, victory, and the next turn's players.
#include "gamecore/core/turns/turns.hpp"

#include "gamecore/core/ai/ai.hpp"
#include "gamecore/core/cities/city_turn.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/options.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/game/test_delay.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/research.hpp"
#include "gamecore/core/players/seats.hpp"
#include "gamecore/core/players/sight.hpp"
#include "gamecore/core/players/spaceship.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/turns/random_events.hpp"
#include "gamecore/core/units/combat.hpp"
#include "gamecore/core/units/paths.hpp"
#include "gamecore/core/units/trespassers.hpp"
#include "gamecore/core/units/workers.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace gk {

namespace {

// The barbarians' soldier: the strongest land unit of the eras before the leading civilization's, so that
// they keep up with the world a step behind it.
int barbarianSoldier()
{
    int leadingEra = 0;
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            leadingEra = std::max(leadingEra, static_cast<int>(player(q).era));
    const InfoTables& tables = infos();
    const int explore = tables.typeIndex("UNITAI_EXPLORE");
    int best = -1;
    for (int u = 0; u < tables.units.size(); ++u) {
        const UnitInfo& info = tables.units.at(u);
        if (info.combat <= 0 || info.domain != domainLand || info.found || info.worker ||
            info.defaultAI == explore)
            continue;
        if (info.techPrereq >= 0 && tables.techs.at(info.techPrereq).era >= leadingEra)
            continue;
        if (best < 0 || info.combat > tables.units.at(best).combat)
            best = u;
    }
    return best;
}

// Barbarians appear in land nobody owns or sees, from the twentieth turn on every fifth: more of them on a
// larger world and as the world fills with cities.
void spawnBarbarians()
{
    Game& g = game();
    Player& barbarians = player(barbarianPlayer);
    if (!barbarians.alive || gameOption("GAMEOPTION_NO_BARBARIANS") || g.turn < 20 || g.turn % 5 != 0)
        return;
    Map& m = map();
    int land = 0;
    for (const Plot& plot : m.plots)
        land += plot.water() ? 0 : 1;
    int civCities = 0;
    for (int q = 0; q < maxCivPlayers; ++q)
        civCities += static_cast<int>(player(q).cities.size());
    const int most = civCities / 2 + 2 + land / 400;
    const int soldier = barbarianSoldier();
    if (soldier < 0)
        return;
    // Unseen land draws them, so a landmass a young people has barely explored would draw the whole world's:
    // each landmass holds no more than one for every so many of its plots, and one besides.
    constexpr int landPerBarbarian = 150;
    std::map<int, int> areaLand, areaBarbarians;
    for (const Plot& plot : m.plots)
        if (!plot.water())
            ++areaLand[plot.area];
    for (const auto& [id, unit] : barbarians.units)
        if (const Plot* plot = m.at(unit->x, unit->y))
            ++areaBarbarians[plot->area];
    const int numPlots = static_cast<int>(m.plots.size());
    int wanted = 1 + land / 600;
    for (int attempt = 0; attempt < 20 * (1 + land / 600) && wanted > 0; ++attempt) {
        if (static_cast<int>(barbarians.units.size()) >= most)
            return;
        Plot& plot = m.plots[static_cast<std::size_t>(g.syncRand.get(numPlots))];
        if (plot.water() || plot.plotType == plotPeak || plot.owner >= 0 || !plot.units.empty() ||
            areaBarbarians[plot.area] >= 1 + areaLand[plot.area] / landPerBarbarian)
            continue;
        bool seen = false;
        for (int t = 0; t < maxCivPlayers && !seen; ++t)
            seen = plot.visibleTo(t);
        bool nearCity = false;
        for (int q = 0; q < maxCivPlayers && !nearCity; ++q)
            for (const auto& [id, city] : player(q).cities)
                if (plotDistance(city->x, city->y, plot.x, plot.y) < 4)
                    nearCity = true;
        if (seen || nearCity)
            continue;
        barbarians.addUnit(soldier, plot.x, plot.y);
        ++areaBarbarians[plot.area];
        --wanted;
    }
}

// The players of the winning team (-1 for none) hear of their victory, everyone else that the game is over.
void endGame(int winningTeam, const char* kind, const wchar_t* victory)
{
    game().state = GAMESTATE_OVER;
    Chronicle& chronicle = state().chronicle;
    chronicle.victoryTurn = game().turn;
    chronicle.victoryTeam = winningTeam;
    chronicle.victory = victory;
    chronicle.victoryKind = kind;
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            tell(q, player(q).team == winningTeam ? victory : L"The game is over.");
}

// The victories in play decide the game: a spaceship that arrives (space race), the last team standing
// (conquest), and the turn limit (time); at the limit the best score wins when the score victory is in
// play, otherwise nobody does. The score victory alone also ends the game at the limit.
void checkVictory()
{
    Game& g = game();
    std::uint32_t teamsAlive = 0;
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            teamsAlive |= 1u << player(q).team;
    if (teamsAlive == 0) {
        endGame(-1, "conquest", L"");
        return;
    }
    // A spaceship that arrives wins for its team, before anything else this turn decides.
    for (int t = 0; t < maxCivPlayers; ++t) {
        const int arrival = spaceshipArrival(team(t));
        if (arrival < 0 || g.turn < arrival || (teamsAlive >> t & 1u) == 0 ||
            !victoryInPlay(team(t).launchVictory))
            continue;
        endGame(t, "spaceship", L"Victory! The spaceship has arrived.");
        return;
    }
    const bool lastTeam = (teamsAlive & (teamsAlive - 1)) == 0 && g.turn > 0;
    if (lastTeam && victoryInPlay("VICTORY_CONQUEST")) {
        int winner = 0;
        while ((teamsAlive >> winner & 1u) == 0)
            ++winner;
        endGame(winner, "conquest", L"Victory!");
        return;
    }
    const bool score = victoryInPlay("VICTORY_SCORE");
    if (g.maxTurns <= 0 || g.turn < g.maxTurns || !(score || victoryInPlay("VICTORY_TIME")))
        return;
    int winner = -1, best = -1;
    for (int q = 0; q < maxCivPlayers && score; ++q) {
        const int points = player(q).alive ? g.getPlayerScore(q) : -1;
        if (points > best) {
            best = points;
            winner = player(q).team;
        }
    }
    endGame(winner, score ? "score" : "time", L"Victory!");
}

void activatePlayers()
{
    Game& g = game();
    const bool simultaneous = g.isMPOption(MPOPTION_SIMULTANEOUS_TURNS);
    for (int q = 0; q < maxPlayers; ++q) {
        Player& who = player(q);
        who.turnActive = who.alive && (simultaneous || q == [] {
                             for (int first = 0; first < maxPlayers; ++first)
                                 if (player(first).alive)
                                     return first;
                             return -1;
                         }());
    }
}

// The borders as the local player has seen them, in each owner's colour; layers 2 and 5 are the engine's.
void drawBorders()
{
    constexpr int borderLayer = 3;
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLEngineIFaceBase* engine = utility != nullptr ? utility->getEngineIFace() : nullptr;
    const Player* viewer = playerOrNull(game().activePlayer);
    if (engine == nullptr || viewer == nullptr)
        return;
    engine->clearAreaBorderPlots(borderLayer);
    Map& m = map();
    for (const Plot& plot : m.plots) {
        if (plot.owner < 0 || !plot.revealedTo(viewer->team))
            continue;
        bool edge = false;
        for (int dy = -1; dy <= 1 && !edge; ++dy)
            for (int dx = -1; dx <= 1 && !edge; ++dx) {
                const Plot* next = m.at(plot.x + dx, plot.y + dy);
                edge = next != nullptr && next->owner != plot.owner;
            }
        if (!edge)
            continue;
        const PlayerColorInfo& colors = infos().playerColors.at(player(plot.owner).color);
        engine->fillAreaBorderPlot(plot.x, plot.y, infos().colors.at(colors.primary).color, borderLayer);
    }
}

void autosave()
{
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLEngineIFaceBase* engine = utility != nullptr ? utility->getEngineIFace() : nullptr;
    if (engine != nullptr && game().activePlayer >= 0)
        engine->autoSave(false);
}

// The turn passes: cities, research and gold for everyone, then barbarians, then the next turn begins.
void doGameTurn()
{
    Game& g = game();
    std::vector<std::uint8_t> taken(map().plots.size(), 0);
    for (int q = 0; q < maxPlayers; ++q) {
        Player& who = player(q);
        if (!who.alive)
            continue;
        healUnits(who);
        doWorkers(who);
        int commerce = 0;
        std::vector<City*> cities;
        for (auto& [id, city] : who.cities)
            cities.push_back(city.get());
        for (City* city : cities)
            doCity(*city, who, taken, commerce);
        if (!who.isBarbarian())
            doResearchAndGold(who, commerce);
    }
    doDeals();
    doRandomEvents();
    evictTrespassers();
    spawnBarbarians();
    updateSight();
    ++g.turn;
    recordScores();
    // The last turn of autoplay leaves the seats as the AI had them: they are handed back when a person
    // first plays one by hand (updateGame), so a save made now plays on by AI exactly as if never stopped.
    if (g.aiAutoPlay == 1)
        g.handBackPending = true;
    if (g.aiAutoPlay > 0)
        --g.aiAutoPlay;
    checkVictory();
    if (g.state == GAMESTATE_OVER) {
        for (int q = 0; q < maxPlayers; ++q)
            player(q).turnActive = false;
        return;
    }
    activatePlayers();
    drawBorders();
    if (const Player* local = playerOrNull(g.activePlayer); local != nullptr && local->turnActive)
        askForNextUnit();
    // A person's standing orders go on; the AI's plans for seats not yet handed back are not theirs.
    for (int q = 0; q < maxPlayers; ++q)
        if (player(q).alive && !playedByAI(player(q)) && !g.handBackPending)
            continueOrders(player(q));
    autosave();
}

} // namespace

void handBackSeats()
{
    game().handBackPending = false;
    for (int q = 0; q < maxCivPlayers; ++q) {
        Player& who = player(q);
        if (!who.alive || playedByAI(who))
            continue;
        for (auto& [id, unit] : who.units) {
            unit->targetX = unit->targetY = -1;
            unit->home = -1;
            if (unit->activity == 3)
                unit->activity = 0;
        }
    }
}

int turnLimit()
{
    // The game speed sets the limit; without one of its own, the global define does.
    const int turns = infos().gameSpeeds.at(initCore().m_gameSpeed).gameTurns;
    return turns > 0 ? turns : std::max(0, infos().defineInt("MAX_TURNS"));
}

void askForNextUnit()
{
    // The engine counts this down and then asks for the next unit that needs orders.
    if (GkDLLInterfaceIFaceBase* iface = interfaceIFace())
        iface->setSelectionCountdown(2);
}

void endPlayerTurn(Player& p)
{
    if (!p.turnActive)
        return;
    p.turnActive = false;
    if (!game().isMPOption(MPOPTION_SIMULTANEOUS_TURNS))
        for (int q = p.id + 1; q < maxPlayers; ++q)
            if (player(q).alive) {
                player(q).turnActive = true;
                return;
            }
}

void updateGame()
{
    Game& g = game();
    // The slice counter goes round rather than past the largest number.
    g.turnSlice = g.turnSlice < std::numeric_limits<std::int32_t>::max() ? g.turnSlice + 1 : 0;
    preparePathFinders();
    if (g.state == GAMESTATE_OVER)
        return;
    // Each update plays every waiting AI turn (simultaneous) or the current one (sequential).
    const bool simultaneous = g.isMPOption(MPOPTION_SIMULTANEOUS_TURNS);
    for (int q = 0; q < maxPlayers; ++q) {
        Player& who = player(q);
        if (!who.turnActive)
            continue;
        if (!who.alive) {
            endPlayerTurn(who);
            continue;
        }
        if (!playedByAI(who)) {
            // A person takes the seat back from autoplay: the AI's plans for it end here, not before.
            if (g.handBackPending)
                handBackSeats();
            if (!simultaneous)
                return;
            continue;
        }
        delayAiTurnForTests();
        playAITurn(who);
        endPlayerTurn(who);
        if (!simultaneous)
            return;
    }
    for (int q = 0; q < maxPlayers; ++q)
        if (player(q).turnActive)
            return;
    doGameTurn();
}

} // namespace gk
