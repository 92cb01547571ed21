#pragma once
// The game's state: the setup, the map and its plots, players and teams with their units, groups and
// cities, and the game object. Each SDK class is answered by one core class derived from it; the engine
// only ever holds the SDK's pointers, which always point at these.
#include "gamecore/core/data/enums.hpp"
#include "gamecore/core/data/infos.hpp"
#include "gamecore/core/game/random.hpp"
#include "gamecore/sdk/GkGameCore.h"

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gk {

class Reader;
class Writer;

inline constexpr int maxPlayers = 19;
inline constexpr int maxCivPlayers = 18;
inline constexpr int barbarianPlayer = 18;
inline constexpr int maxTeams = 19;
inline constexpr int barbarianTeam = 18;
// The longest side of a map, in plots.
inline constexpr int maxGridSide = 1024;

// The bounds the rules keep every count and store within. A save is read against the same bounds, so
// whatever a game reaches, its save reads back; a value beyond them is damage.
// The orders a city's production queue holds.
inline constexpr int maxOrders = 1000;
inline constexpr int maxCityPopulation = 100;
// A city's food, production and culture, a unit's experience, a team's research in a tech.
inline constexpr int maxStore = 1 << 24;
// A player's gold, either way.
inline constexpr int maxGold = 1 << 30;
// Ids handed out, turn numbers and turn counts.
inline constexpr int maxSerial = 1 << 30;
// A unit is beaten at this much damage.
inline constexpr int maxDamage = 100;

// A store after a change, held within its bounds.
inline std::int32_t bounded(std::int64_t value, std::int32_t low, std::int32_t high)
{
    return static_cast<std::int32_t>(value < low ? low : (value > high ? high : value));
}

class InitCore : public GkInitCore
{
public:
    struct Slot
    {
        int status = SS_CLOSED;
        int civ = -1;
        int leader = -1;
        int team = -1;
        int handicap = -1;
        int color = -1;
        int artStyle = -1;
        bool playable = false;
        bool minor = false;
        bool whiteFlag = false;
        std::wstring civDescription, civShortDesc, leaderName, civAdjective, flagDecal;
    };

    std::array<Slot, maxPlayers> slots;
    std::vector<bool> victories;
    std::vector<bool> options;
    std::vector<bool> mpOptions;
    std::vector<bool> forceControls;
    int gameMode = GAMEMODE_NONE;

    Slot* slot(int player) { return player >= 0 && player < maxPlayers ? &slots[player] : nullptr; }
    const Slot* slot(int player) const
    {
        return player >= 0 && player < maxPlayers ? &slots[player] : nullptr;
    }
};

class Plot : public GkPlot
{
public:
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t plotType = plotOcean;
    std::int32_t terrain = -1;
    std::int32_t feature = -1;
    std::int32_t featureVariety = 0;
    std::int32_t bonus = -1;
    std::int32_t improvement = -1;
    std::int32_t route = -1;
    std::int32_t owner = -1;
    std::int32_t area = -1;
    bool nOfRiver = false;
    bool wOfRiver = false;
    std::uint32_t revealed = 0;                 // one bit per team
    std::array<std::uint8_t, maxTeams> sight{}; // how many of each team's units and cities see it
    std::array<std::int32_t, maxPlayers> culture{};
    IDInfo city;
    std::vector<IDInfo> units;

    bool water() const { return plotType == plotOcean; }
    bool visibleTo(int team) const { return team >= 0 && team < maxTeams && sight[team] > 0; }
    bool revealedTo(int team) const { return team >= 0 && team < maxTeams && (revealed >> team & 1u) != 0; }
    void reveal(int team) { revealed |= 1u << team; }
    int yield(int kind) const;
};

class Map : public GkMap
{
public:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t topLatitude = 90;
    std::int32_t bottomLatitude = -90;
    bool wrapX = false;
    bool wrapY = false;
    std::vector<Plot> plots;

    void resize(int newWidth, int newHeight, bool newWrapX, bool newWrapY);
    void clear();
    // The plot at x, y, across the wrap where the map wraps; null off the map. Asked for on every step of
    // every path search: one comparison per axis for a plot on the map or one step across its edge.
    [[gnu::always_inline]] Plot* at(int x, int y)
    {
        return const_cast<Plot*>(static_cast<const Map*>(this)->at(x, y));
    }
    [[gnu::always_inline]] const Plot* at(int x, int y) const
    {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(height))
            return &plots[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)];
        return acrossEdge(x, y);
    }
    int index(int x, int y) const { return y * width + x; }
    // Areas: connected land and connected water, numbered from 0 in plot order.
    void calculateAreas();
    int latitude(int y) const;

private:
    // A plot off the grid: across the wrap, or none.
    const Plot* acrossEdge(int x, int y) const;
};

class SelectionGroup : public GkSelectionGroup
{
public:
    std::int32_t id = -1;
    std::int32_t owner = -1;
    CLinkList<IDInfo> units;
};

class Unit : public GkUnit
{
public:
    std::int32_t id = -1;
    std::int32_t owner = -1;
    std::int32_t type = -1;
    std::int32_t x = -1;
    std::int32_t y = -1;
    std::int32_t damage = 0;
    std::int32_t moves = 0; // movement points spent this turn, in sixtieths
    std::int32_t experience = 0;
    std::int32_t level = 1;
    std::int32_t group = -1;
    std::int32_t facing = 4;
    std::int32_t build = -1;
    std::int32_t activity = 0; // 0 awake, 1 sleeping, 2 fortified, 3 exploring, then the two below
    std::int32_t buildProgress = 0;
    std::int32_t targetX = -1; // where its orders lead it, -1 when nowhere
    std::int32_t targetY = -1;
    std::int32_t home = -1;       // the city it guards, -1 when none
    std::uint32_t promotions = 0; // one bit per promotion
    std::int32_t fortifyTurns = 0;
    std::int32_t transport = -1; // the id of the owner's ship that carries it, -1 when on its own feet
    // The way to its target as last found, first step first, and whether it was found for an attack: the
    // next move follows it while every plot on it can still be entered.
    std::vector<std::pair<std::int32_t, std::int32_t>> path;
    bool pathAttack = false;
    // Where a search last found no way to, and on which turn: the same goal is not searched again for a
    // few turns (a failed search looks at every plot the unit could reach).
    std::int32_t noWayX = -1;
    std::int32_t noWayY = -1;
    std::int32_t noWayTurn = -1;
    bool noWayAttack = false;

    const UnitInfo& info() const;
    int maxMoves() const;
};

// Set aside until the turn passes, moves kept.
inline constexpr int activityWaiting = 4;
// Holding its plot until ordered otherwise.
inline constexpr int activityHolding = 5;

class City : public GkCity
{
public:
    std::int32_t id = -1;
    std::int32_t owner = -1;
    std::wstring name;
    std::int32_t x = -1;
    std::int32_t y = -1;
    std::int32_t population = 1;
    std::int32_t food = 0;
    std::int32_t production = 0;
    std::int32_t culture = 0;
    std::int32_t turnFounded = 0;
    std::vector<std::uint8_t> buildings; // count per building type
    std::uint32_t workedPlots = 1;       // bit i: city plot i (0 is the centre) is worked
    std::vector<OrderData> orders;
    bool infoDirty = true;
    bool layoutDirty = true;

    // The food that makes the city grow and the production that completes its order, at the game's speed.
    int foodNeeded() const;
    int productionNeeded() const;
};

class Team : public GkTeamAI
{
public:
    std::int32_t id = -1;
    std::vector<bool> techs;
    std::vector<std::int32_t> research;              // progress per tech
    std::uint32_t contacts = 0;                      // one bit per team
    std::uint32_t wars = 0;                          // one bit per team
    std::array<std::int32_t, maxTeams> warChanged{}; // turn of the last war or peace with each team
    std::vector<std::int32_t> projects;              // how many of each project the team has built
    std::int32_t launchTurn = -1;                    // when its spaceship left, -1 before
    std::int32_t launchVictory = -1;                 // the victory it flies for
    // The spaceship screen's choice of each part's look: this machine's alone, never saved or compared.
    std::vector<std::vector<std::int32_t>> projectArts;
    std::vector<std::int32_t> defaultProjectArts;

    bool hasTech(int tech) const
    {
        return tech < 0 || (tech < static_cast<int>(techs.size()) && techs[tech]);
    }
    void resetState(int team);
    void writeState(Writer& out) const;
    void readState(Reader& in);
};

class Player : public GkPlayerAI
{
public:
    std::int32_t id = -1;
    bool alive = false;
    bool everAlive = false;
    bool human = false;
    bool turnActive = false;
    std::int32_t civ = -1;
    std::int32_t leader = -1;
    std::int32_t team = -1;
    std::int32_t handicap = -1;
    std::int32_t color = -1;
    std::int32_t gold = 0;
    std::int32_t research = -1;
    std::int32_t era = 0;
    std::int32_t startX = -1;
    std::int32_t startY = -1;
    std::int32_t capital = -1;
    std::int32_t nextUnitId = 1;
    std::int32_t nextCityId = 1;
    std::int32_t nextGroupId = 1;
    std::uint32_t options = 0;
    std::map<int, std::unique_ptr<Unit>> units;
    std::map<int, std::unique_ptr<City>> cities;
    std::map<int, std::unique_ptr<SelectionGroup>> groups;
    std::list<GkTalkingHeadMessage> messages;
    std::list<GkPopupInfo*> popups;
    std::list<GkDiploParameters*> diplomacy;

    ~Player() override;
    void resetState(int player);
    void writeState(Writer& out) const;
    void readState(Reader& in);

    Unit& addUnit(int type, int x, int y);
    City& addCity(int x, int y);
    Unit* unit(int unitId) const;
    City* city(int cityId) const;
};

class Game : public GkGame
{
public:
    std::int32_t turn = 0;
    std::int32_t turnSlice = 0;
    std::int32_t state = 0;
    std::int32_t activePlayer = -1;
    std::int32_t handicap = -1;
    std::int32_t startYear = -4000;
    std::int32_t maxTurns = 0;
    bool finalInitialized = false;
    std::int32_t aiAutoPlay = 0;
    // Autoplay has ended and its people have not yet taken their seats back: the AI's plans for their units
    // stay until a person's turn is played by hand, so a game saved now plays on by AI as if never stopped.
    bool handBackPending = false;
    GkRandom syncRand;
    GkRandom mapRand;

    void resetState();
};

// ---- The rules' working state: what the rules keep between calls besides the game itself. ----

// A deal that runs between two players.
class Deal : public GkDeal
{
public:
    int id = -1;
    int first = -1;
    int second = -1;
    int turnStarted = 0;
    CLinkList<TradeData> firstTrades;  // what the first player gives
    CLinkList<TradeData> secondTrades; // what the second player gives
};

// A trade or a peace the computer offered a person, open until it can no longer be kept: the person's
// answer comes back as a deal from the person's own machine, and every peer must know it for the
// computer's own. Items are coded as in the proposal popup.
struct Proposal
{
    int ai = -1;
    int person = -1;
    int gives = 0;
    int asks = 0;
};

// A person's offer of a deal to another person, as made: it waits for the other's answer.
struct PeopleOffer
{
    int from = -1;
    int to = -1;
    std::vector<TradeData> gives;
    std::vector<TradeData> gets;
};

struct Deals
{
    std::map<int, std::unique_ptr<Deal>> running;
    int nextId = 1;
    std::vector<Proposal> proposals;
    // Not saved: an offer lapses with the session, and every peer starts from the same save.
    std::vector<PeopleOffer> offers;
};

// Which teams run open borders, worked out again after any change of the deals: path searches ask for
// every plot they look at.
struct BorderTable
{
    std::array<std::uint32_t, maxTeams> open{};
    bool valid = false;
};

// The talk the local player has open, as the AI's comments left it. Only the local screens use it.
struct Talk
{
    int person = -1;
    int ai = -1;
    int turn = -1;
    bool refused = false;
};

// A battle, or a timed action of one unit (no rounds, no second unit), as the entity interface reads it.
class Round : public GkBattleRound
{
public:
    std::array<int, 2> killed{};
    std::array<int, 2> alive{};
};

class Battle : public GkBattleDefinition
{
public:
    int missionType = -1;
    std::array<const Unit*, 2> units{};
    float time = 0.0f;
    const Plot* plot = nullptr;
    std::vector<Round> rounds;
};

// What a path search is for: the path finder hands it back to the rules' callbacks.
struct PathQuery
{
    int owner = -1;
    int team = -1;
    int domain = domainLand;
    int destX = -1;
    int destY = -1;
    bool attack = false;
};

// The last path found while an AI plays its turn: a stack that marches together asks for the same way
// once per unit. Kept for one turn of one player only, so every peer asks and answers alike.
struct PathMemo
{
    bool on = false;
    bool valid = false;
    int team = -1, domain = -1, fromX = -1, fromY = -1, toX = -1, toY = -1;
    bool attack = false;
    std::vector<std::pair<int, int>> path;

    bool matches(int t, int d, int fx, int fy, int tx, int ty, bool a) const
    {
        return on && valid && t == team && d == domain && fx == fromX && fy == fromY && tx == toX &&
               ty == toY && a == attack;
    }
};

// What the search under way has learned of each plot (whether it may be passed, what entering it costs),
// as far as it has asked: a plot is known for the search whose number its stamp holds.
struct PassableCache
{
    std::uint32_t search = 0;
    std::vector<std::uint32_t> stamp;
    std::vector<std::uint8_t> passable;
    // The cost of entering each plot off the roads, known as the stamps say.
    std::vector<std::uint32_t> costStamp;
    std::vector<std::int32_t> cost;
};

// Path finding through the engine's path finder.
struct PathFinders
{
    // The states as the engine handed them over: path, interface path, step, route, border, area, plot
    // group.
    std::array<GkAStarState*, 7> handed{};
    // The core's own search state when the engine handed none.
    GkAStarState* own = nullptr;
    // Each state as set up last, and the map size it was set up for.
    std::array<GkAStarState*, 7> prepared{};
    int width = -1;
    int height = -1;
    // The search under way: the path finder keeps a pointer to it.
    PathQuery query;
    PathMemo memo;
    PassableCache passable;
};

// What happened in the game as it was played in this session, for the game's chronicle: counted as it
// happens, never saved (a loaded game counts from its load) and never part of the checksum.
struct Chronicle
{
    int wars = 0;
    int captures = 0; // by civilizations
    int barbarianCaptures = 0;
    int landings = 0;
    int pathSearches = 0;                     // searches the path finder ran for the rules
    std::map<std::string, int> deals;         // by kind: what each side gave, as "tech-gold"
    std::array<int, maxTeams> firstContact{}; // the turn each team first met another, 0 before
    int victoryTurn = -1;
    int victoryTeam = -1;
    std::wstring victory;    // as the winners were told
    std::string victoryKind; // "spaceship", "conquest", "score" or "time"
};

// Where the game font's symbols start and how many stand in a row, as the engine assigned them.
struct FontLayout
{
    int first = 8483;
    int perRow = 25;
};

// What a player has done over the game, kept for the statistics screens and saved after the players.
struct PlayerStatistics
{
    std::int32_t unitsBuilt = 0;
    std::int32_t unitsLost = 0;
    std::int32_t unitsKilled = 0;
    std::int32_t citiesFounded = 0;
    std::int32_t citiesCaptured = 0;
    std::int32_t citiesLost = 0;
    std::int32_t techsLearned = 0;
    std::int32_t eventsFired = 0;
    // The research the player gained in its last turn: how fast its research goes.
    std::int32_t lastResearch = 0;
    // The player's score at the end of each turn played, as (turn, score).
    std::vector<std::pair<std::int32_t, std::int32_t>> scores;
};

struct Statistics
{
    std::array<PlayerStatistics, maxPlayers> players;
    // How often each random event has befallen anyone.
    std::vector<std::int32_t> events;
};

// The one game: its setup, the map, the game object, every player and team slot, and the rules' working
// state. Made on first use and never replaced: a new game or a load resets its parts in place.
struct State
{
    InitCore setup;
    // The setup as a save held it.
    InitCore loadedSetup;
    Game game;
    Map map;
    std::array<Player, maxPlayers> players;
    std::array<Team, maxTeams> teams;
    Deals deals;
    // Deals read from a save, taken over once the rest of the game block has read cleanly.
    Deals pendingDeals;
    BorderTable borders;
    Talk talk;
    // While the game's diplomacy script answers a comment: the comments it sets are not answered again.
    bool answeringComment = false;
    // The engine copies what it needs of a battle when it is handed over: one is kept at a time.
    std::deque<Battle> battles;
    PathFinders paths;
    FontLayout fontLayout;
    Statistics statistics;
    Chronicle chronicle;
};

// The accessors are inline: the rules reach the state in every step of every search.
// The one game, made when the library loads (its parts take nothing from the loaded data until a game
// starts).
inline State theState;

[[gnu::always_inline]] inline State& state()
{
    return theState;
}

inline InitCore& initCore()
{
    return state().setup;
}

inline InitCore& loadedInitCore()
{
    return state().loadedSetup;
}

inline Game& game()
{
    return state().game;
}

inline Map& map()
{
    return state().map;
}

// The player or team, or null outside the slots.
inline Player* playerOrNull(int index)
{
    return index >= 0 && index < maxPlayers ? &state().players[static_cast<std::size_t>(index)] : nullptr;
}

inline Team* teamOrNull(int index)
{
    return index >= 0 && index < maxTeams ? &state().teams[static_cast<std::size_t>(index)] : nullptr;
}

// A stray index answers the first slot rather than memory outside the table, as the engine expects an
// object for every index it asks about.
inline Player& player(int index)
{
    Player* found = playerOrNull(index);
    return found != nullptr ? *found : state().players[0];
}

inline Team& team(int index)
{
    Team* found = teamOrNull(index);
    return found != nullptr ? *found : state().teams[0];
}
// What stands where: the plot under a unit, the city on a plot, the unit an id names, a player's team (-1
// for no player); null when there is none.
inline Plot* plotOf(const Unit& unit)
{
    return map().at(unit.x, unit.y);
}

City* cityAt(const Plot& plot);
Unit* unitOf(const IDInfo& id);

inline int teamOf(int playerIndex)
{
    const Player* p = playerOrNull(playerIndex);
    return p != nullptr ? p->team : -1;
}

// Plots apart along the longer axis, across the map's wrap where it wraps.
int plotDistance(int x1, int y1, int x2, int y2);

// The parts of a save, in the order the engine writes them.
void writeMap(const Map& map, Writer& out);
void readMap(Map& map, Reader& in);
void writeGame(const Game& game, Writer& out);
void readGame(Game& game, Reader& in);
// A plot's unit list, kept ordered by (owner, id) so the order never depends on how the game got
// there; a null plot is left alone.
void addToPlot(Plot* plot, IDInfo id);
void removeFromPlot(Plot* plot, IDInfo id);
// The engine's entity for a unit: made when the unit appears, removed when it goes.
void showUnit(Unit& unit);
void hideUnit(Unit& unit);
// Puts every unit and city of the players back on its plot, after a load.
void placeOnPlots();
// Takes every unit and city off the map (their entities go too): the map is about to be made anew.
void emptyPlayers();
// The whole game state (game, map, teams, players) as the checksum sees it.
std::uint32_t checksum();

} // namespace gk
