// The rules of play: movement through the engine's path finder, combat, founding and improving, cities
// that grow and build, research and gold, borders, war and peace, barbarians, and the game's turns.
#include "gamecore/core/game/rules.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/host.hpp"

#include <algorithm>
#include <deque>

namespace gk {

// A battle, or a timed action of one unit (no rounds, no second unit), as the entity interface reads it.
class Round : public GkBattleRound
{
public:
    // Figures lost in the round and figures left after it, by side: index 0 is the attacker, index
    // 1 the defender.
    std::array<int, 2> killed{};
    std::array<int, 2> alive{};
};

// Filled by showBattle and showTimedAction, and read back through the getters at the end of the
// file, which cast the base class down to this type.
class Battle : public GkBattleDefinition
{
public:
    int missionType = -1;
    // Borrowed pointers: the battle does not keep its units alive. Index 0 is the attacker or the
    // acting unit; index 1 is the defender, or null for a timed action.
    std::array<const Unit*, 2> units{};
    // The number of rounds for a battle, the slices passed in for a timed action.
    float time = 0.0f;
    const Plot* plot = nullptr;
    std::vector<Round> rounds;
};

namespace {

// Movement is counted in sixtieths of a move, so that fractions stay whole numbers: a route with a
// movementPercent of 50 costs 60 * 50 / 100 = 30.
constexpr int fullMoves = 60;
// Damage runs from 0 up to this value, and a unit that reaches it is beaten.
constexpr int maxDamage = 100;
// cityPlots leaves out the four corners of this 5 by 5 square, so a city has at most 21 plots, its
// own among them.
constexpr int cityRadius = 2;
// How long the engine shows each timed action, in its slices (0.15 s each).
constexpr float buildSlices = 10.0f;
constexpr float captureSlices = 12.0f;
constexpr float razeSlices = 20.0f;

int typeOf(const char* name)
{
    return infos().typeIndex(name);
}

// Distance along one axis, by the shorter way round where the map wraps: with a size of 100, the
// coordinates 2 and 97 are 95 apart directly but 5 across the edge. Both coordinates must lie on
// the map, or size - d could turn negative.
int wrappedDelta(int a, int b, int size, bool wrap)
{
    int d = std::abs(a - b);
    if (wrap && size > 0)
        d = std::min(d, size - d);
    return d;
}

Plot* plotOf(const Unit& unit)
{
    return map().at(unit.x, unit.y);
}

City* cityAt(const Plot& plot)
{
    Player* owner = playerOrNull(plot.city.owner);
    return owner != nullptr ? owner->city(plot.city.id) : nullptr;
}

Unit* unitOf(const IDInfo& id)
{
    Player* owner = playerOrNull(id.owner);
    return owner != nullptr ? owner->unit(id.id) : nullptr;
}

// Gives -1 for an index that names no player. atWarTeams answers false for a negative second team,
// so the owner of an unowned plot can be passed through without a test of its own.
int teamOf(int playerIndex)
{
    const Player* p = playerOrNull(playerIndex);
    return p != nullptr ? p->team : -1;
}

// Looks at units only. An enemy city with nobody in it does not count, so callers that care about
// cities test plot.city as well.
bool hostileUnitsOn(const Plot& plot, int team)
{
    for (const IDInfo& id : plot.units)
        if (atWarTeams(team, teamOf(id.owner)))
            return true;
    return false;
}

// Counts units of any other team, at war or at peace. Units of another player on the same team are
// not foreign, so team mates can share a plot.
bool foreignUnitsOn(const Plot& plot, int team)
{
    for (const IDInfo& id : plot.units)
        if (teamOf(id.owner) != team)
            return true;
    return false;
}

// Covers the square of side 2 * radius + 1 with the plot in the middle: radius 1 is 9 plots,
// radius 2 is 25. Coordinates for which the map has no plot are skipped.
void revealAround(int team, int x, int y, int radius)
{
    if (team < 0)
        return;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (Plot* plot = map().at(x + dx, y + dy))
                plot->reveal(team);
}

// Teams meet when their units or cities stand next to each other.
void meetAround(int team, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* plot = map().at(x + dx, y + dy);
            if (plot == nullptr)
                continue;
            // No test for one's own units or for teams already known is needed, because meet
            // returns at once for equal teams and for pairs in contact.
            for (const IDInfo& id : plot->units)
                meet(team, teamOf(id.owner));
            if (plot->city.owner >= 0)
                meet(team, teamOf(plot->city.owner));
        }
}

// Null when there is no engine interface. The show functions then return without doing anything,
// while the rules go on, so no rule may depend on what is shown.
GkDLLEntityIFaceBase* entities()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility != nullptr ? utility->getEntityIFace() : nullptr;
}

// ---- Path finding: every search runs in the engine's path finder with these callbacks. ----

struct PathQuery
{
    int owner = -1;
    int team = -1;
    int domain = domainLand;
    // The goal, compared with each node's coordinates by pathStepValid to tell the last plot from
    // those on the way. The preview leaves it at -1 and asks the finder instead.
    int destX = -1;
    int destY = -1;
    // Lets the goal, and only the goal, be a plot held by an enemy.
    bool attack = false;
};

// Decides whether a path may use the plot: first the ground, then the unit's domain, then the
// right to enter the owner's land, and last whoever stands there. The destination flag matters
// only in that last test.
bool enterable(const PathQuery& query, const Plot& plot, bool destination)
{
    const TerrainInfo& terrain = infos().terrains.at(plot.terrain);
    if (plot.plotType == plotPeak || terrain.impassable)
        return false;
    const bool water = plot.water();
    // A ship may leave the water only for a city of its own team, which then serves as a port; a
    // canal of two such cities side by side is passable too.
    if (query.domain == domainSea) {
        const City* city = cityAt(plot);
        if (!water && (city == nullptr || teamOf(city->owner) != query.team))
            return false;
    } else if (water) {
        return false;
    }
    // The right of entry is asked only for land of another player. Unowned plots and the unit's
    // own land pass without it.
    if (plot.owner >= 0 && plot.owner != query.owner && !mayEnterLand(query.team, teamOf(plot.owner)))
        return false;
    if (foreignUnitsOn(plot, query.team) || (plot.city.owner >= 0 && teamOf(plot.city.owner) != query.team)) {
        // Foreign ground with someone on it is a goal only for an attack, never a way through.
        if (!destination || !query.attack)
            return false;
        // Even an attack needs an enemy at the goal. Foreigners at peace close it, unless hostile
        // units share the plot or the city there belongs to an enemy.
        if (hostileUnitsOn(plot, query.team))
            return true;
        return plot.city.owner >= 0 && atWarTeams(query.team, teamOf(plot.city.owner));
    }
    return true;
}

// The data pointer is the PathQuery that searchPath passed to setData, so that query must stay in
// place for the whole search.
int pathDestValid(int x, int y, const void* data, GkAStarState*)
{
    const auto* query = static_cast<const PathQuery*>(data);
    const Plot* plot = map().at(x, y);
    return plot != nullptr && enterable(*query, *plot, true) ? 1 : 0;
}

// Half a full move for each plot of distance: 10 plots give 300. A* finds the cheapest way only if
// the estimate does not exceed the real cost, which holds while a step costs at least 30. Routes
// with a movementPercent below 50 would need a lower factor here.
int pathHeuristic(int x, int y, int destX, int destY)
{
    return plotDistance(x, y, destX, destY) * fullMoves / 2;
}

int pathStepCost(GkPathNode* parent, GkPathNode* node, int, const void*, GkAStarState*)
{
    const Plot* from = parent != nullptr ? map().at(parent->x, parent->y) : nullptr;
    const Plot* to = map().at(node->x, node->y);
    // Without two plots there is no terrain to read, so one full move is charged.
    if (from == nullptr || to == nullptr)
        return fullMoves;
    return moveCost(*from, *to);
}

int pathStepValid(GkPathNode* parent, GkPathNode* node, int, const void* data, GkAStarState*)
{
    // A node without a parent is the start. It is accepted whatever the plot is like, since the
    // unit already stands there.
    if (parent == nullptr)
        return 1;
    const auto* query = static_cast<const PathQuery*>(data);
    const Plot* plot = map().at(node->x, node->y);
    if (plot == nullptr)
        return 0;
    const bool destination = node->x == query->destX && node->y == query->destY;
    return enterable(*query, *plot, destination) ? 1 : 0;
}

GkDLLZAStarIFaceBase* pathFinder()
{
    GkDLLUtilityIFaceBase* utility = root();
    return utility != nullptr ? utility->getZAStarIFace() : nullptr;
}

// The go-to preview: the engine hands the interface finder a selection group; the search runs for its head
// unit and leaves in each node's data2 the turn in which the unit gets there.
bool queryOfGroup(const void* data, PathQuery& query, int& maxMoves)
{
    // The cast goes back through GkSelectionGroup, the type behind the engine's void pointer. A
    // direct cast to SelectionGroup would skip the pointer adjustment that a derived class can
    // need.
    const auto* group = static_cast<const SelectionGroup*>(static_cast<const GkSelectionGroup*>(data));
    const Player* owner = group != nullptr ? playerOrNull(group->owner) : nullptr;
    const CLLNode<IDInfo>* head = group != nullptr ? group->units.head() : nullptr;
    // Only the head unit counts: the preview uses its domain and its moves, even if others in the
    // group are slower. An empty group or one whose head no longer exists gives no query, and the
    // callbacks then refuse the plot.
    const Unit* unit = owner != nullptr && head != nullptr ? owner->unit(head->m_data.id) : nullptr;
    if (unit == nullptr)
        return false;
    query.owner = unit->owner;
    query.team = owner->team;
    // A domain below 0 means the unit type names none, and such a unit is treated as a land unit.
    // canStandOn, findPath and searchPath use the same rule and must stay in step with it.
    query.domain = unit->info().domain < 0 ? domainLand : unit->info().domain;
    query.attack = true;
    // At least 1, because previewNotify divides by it.
    maxMoves = std::max(1, unit->maxMoves());
    return true;
}

// The engine's data is the selection group and not a PathQuery, so the preview callbacks rebuild
// the query from the group on each call.
int previewDestValid(int x, int y, const void* data, GkAStarState*)
{
    PathQuery query;
    int maxMoves = 0;
    const Plot* plot = map().at(x, y);
    return plot != nullptr && queryOfGroup(data, query, maxMoves) && enterable(query, *plot, true) ? 1 : 0;
}

int previewStepValid(GkPathNode* parent, GkPathNode* node, int, const void* data, GkAStarState* state)
{
    if (parent == nullptr)
        return 1;
    PathQuery query;
    int maxMoves = 0;
    const Plot* plot = map().at(node->x, node->y);
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLZAStarIFaceBase* finder = utility != nullptr ? utility->getZAStarIFace() : nullptr;
    // The rebuilt query has no goal in it, so the finder is asked whether this node is the
    // destination. Without that, an enemy plot could not be shown as a goal.
    const bool destination = finder != nullptr && finder->isDestinationPlot(state, node->x, node->y);
    return plot != nullptr && queryOfGroup(data, query, maxMoves) && enterable(query, *plot, destination) ? 1
                                                                                                          : 0;
}

int previewNotify(GkPathNode*, GkPathNode* node, int, const void* data, GkAStarState*)
{
    PathQuery query;
    int maxMoves = 0;
    // Division rounded up turns the cost so far into turns. With 120 moves a turn, a cost of 120
    // gives (120 + 119) / 120 = 1 and a cost of 180 gives 299 / 120 = 2. The start, at cost 0, is
    // raised to 1.
    if (node != nullptr && queryOfGroup(data, query, maxMoves))
        node->data2 = std::max(1, (node->knownCost + maxMoves - 1) / maxMoves);
    return 1;
}

// Every state the engine handed over is set up once per map size: the interface finder for the preview,
// the others with the rules' callbacks. Without a path-finder state from the engine, the core makes one.
GkAStarState* searchState()
{
    // Made at most once, when the engine has given no state 0, and kept for the rest of the run.
    static GkAStarState* own = nullptr;
    static int width = -1, height = -1;
    static std::array<GkAStarState*, 7> prepared{};
    GkDLLZAStarIFaceBase* finder = pathFinder();
    if (finder == nullptr)
        return nullptr;
    if (finderState(0) == nullptr && own == nullptr)
        own = finder->createState();
    const Map& m = map();
    // Static because its address goes into the finder's states and must stay valid after this
    // function returns. searchPath replaces it with a real query before it searches.
    static const PathQuery none;
    for (int index = 0; index < 7; ++index) {
        GkAStarState* state = finderState(index);
        if (index == 0 && state == nullptr)
            state = own;
        // A state is left alone while both its pointer and the map size are as they were at the
        // last setup. A new pointer in the same slot is set up again.
        if (state == nullptr ||
            (state == prepared[static_cast<std::size_t>(index)] && width == m.width && height == m.height))
            continue;
        if (index == 1)
            finder->initialize(state, m.width, m.height, m.wrapX, m.wrapY, &previewDestValid, &pathHeuristic,
                               &pathStepCost, &previewStepValid, &previewNotify, nullptr, nullptr);
        else
            finder->initialize(state, m.width, m.height, m.wrapX, m.wrapY, &pathDestValid, &pathHeuristic,
                               &pathStepCost, &pathStepValid, nullptr, nullptr, &none);
        prepared[static_cast<std::size_t>(index)] = state;
    }
    // The size is stored only after the loop. Stored inside it, the first state set up for a new
    // map would make the later ones look ready, and they would keep the old size.
    width = m.width;
    height = m.height;
    return finderState(0) != nullptr ? finderState(0) : own;
}

// ---- Battles as the entity interface reads them. ----

// The engine copies what it needs of a battle when it is handed over: one is kept at a time.
std::deque<Battle>& battles()
{
    // Static, so that a battle given to the engine stays valid after the function that showed it
    // has returned. It goes when the next battle or timed action takes its place.
    static std::deque<Battle> kept;
    return kept;
}

// Called by fight once the damage is settled but before the loser is removed: both units must
// still exist, and the defender's damage tells who won. Nothing in the rules depends on it.
void showBattle(const Unit& attacker, const Unit& defender, int attackerHits, int defenderHits)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    // A handle of 0 means the unit has no entity to show, and a battle needs both.
    if (entityIFace == nullptr || attacker.m_entityHandle == 0 || defender.m_entityHandle == 0)
        return;
    auto& kept = battles();
    if (!kept.empty())
        kept.pop_front();
    Battle& battle = kept.emplace_back();
    battle.missionType = infos().typeIndex("MISSION_BATTLE");
    battle.units = {&attacker, &defender};
    battle.plot = map().at(defender.x, defender.y);
    const int rounds = attackerHits + defenderHits;
    battle.time = static_cast<float>(rounds);
    const int attackerFigures = attacker.info().groupSize;
    const int defenderFigures = defender.info().groupSize;
    // There is one round for each hit, on either side, and each starts out with both groups at
    // full size. Only the last round is changed afterwards.
    for (int r = 0; r < rounds; ++r) {
        Round round;
        round.alive = {attackerFigures, defenderFigures};
        battle.rounds.push_back(round);
    }
    // The loser's figures all fall in the last round. With groups of 3 and 4 and a winning
    // attacker, it reads killed {0, 4} and alive {3, 0}.
    if (!battle.rounds.empty()) {
        Round& last = battle.rounds.back();
        const bool attackerWon = defender.damage >= maxDamage;
        last.killed = {attackerWon ? 0 : attackerFigures, attackerWon ? defenderFigures : 0};
        last.alive = {attackerWon ? attackerFigures : 0, attackerWon ? 0 : defenderFigures};
    }
    entityIFace->addMission(&battle);
    // Dust where the battle was.
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLEngineIFaceBase* engine = utility != nullptr ? utility->getEngineIFace() : nullptr;
    const int effect = infos().typeIndex("EFFECT_EXPLOSION_DIRT");
    if (engine != nullptr && effect >= 0 && battle.plot != nullptr) {
        const float size = GkGlobals::getInstance().getPLOT_SIZE();
        GkPoint3 point;
        // Turns plot coordinates into world coordinates with the origin at the middle of the map;
        // the added half leads to the middle of the plot. On a map 40 wide, column 0 lies at (0 +
        // 0.5 - 20) * size, which is -19.5 plots.
        point.x = (static_cast<float>(battle.plot->x) + 0.5f - static_cast<float>(map().width) / 2.0f) * size;
        point.y =
            (static_cast<float>(battle.plot->y) + 0.5f - static_cast<float>(map().height) / 2.0f) * size;
        engine->queuePlotEffect(effect, point, 0.0f);
    }
}

} // namespace

// Shares the one kept slot with battles, but has no rounds and no second unit. Without an engine,
// an entity or a mission of that name it does nothing, so callers need no test. It must be called
// while the unit still exists.
void showTimedAction(const Unit& unit, const char* mission, const Plot* plot, float slices)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    const int type = infos().typeIndex(mission);
    if (entityIFace == nullptr || unit.m_entityHandle == 0 || type < 0)
        return;
    auto& kept = battles();
    if (!kept.empty())
        kept.pop_front();
    Battle& action = kept.emplace_back();
    action.missionType = type;
    action.units = {&unit, nullptr};
    // Callers that give no plot mean the place where the unit stands.
    action.plot = plot != nullptr ? plot : map().at(unit.x, unit.y);
    action.time = slices;
    entityIFace->addMission(&action);
}

// Does nothing when the event is missing from the data or the unit has no entity, so the rules may
// call it freely.
void showEntityEvent(Unit& unit, const char* type)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    const int event = infos().typeIndex(type);
    if (entityIFace != nullptr && unit.m_entityHandle != 0 && event >= 0)
        entityIFace->setEntityEvent(&unit, event);
}

namespace {

void showMove(Unit& unit)
{
    GkDLLEntityIFaceBase* entityIFace = entities();
    if (entityIFace == nullptr || unit.m_entityHandle == 0)
        return;
    const int event = infos().typeIndex("ENTITY_EVENT_GROUP_MOVE");
    if (event >= 0)
        entityIFace->setEntityEvent(&unit, event);
}

// ---- Combat ----

int promotionPercent(const Unit& unit)
{
    int percent = 0;
    // Promotion p is bit p of the unit's mask. The limit of 32 keeps the shift inside an unsigned
    // int, so later entries of the table have no effect.
    for (int p = 0; p < infos().promotions.size() && p < 32; ++p)
        if ((unit.promotions >> p & 1u) != 0)
            percent += infos().promotions.at(p).combatPercent;
    return percent;
}

// Strength in hundredths, as damage has left it.
int strength(const Unit& unit, const Plot& plot, bool defending)
{
    // The bonuses are added up and applied once, not multiplied. A unit of combat 6 on hills,
    // fortified for two turns, has 6 * (100 + 25 + 10) = 810; at 40 damage that leaves 810 * 60 /
    // 100 = 486.
    int percent = 100 + promotionPercent(unit);
    if (defending) {
        if (plot.plotType == plotHills)
            percent += 25;
        if (infos().features.has(plot.feature) && infos().features.at(plot.feature).movementCost > 1)
            percent += 25;
        // Five percent for each turn fortified, up to 20 percent after four turns. healUnits
        // counts the turns without a limit, so the cap has to be here.
        if (unit.activity == 2)
            percent += std::min(unit.fortifyTurns, 4) * 5;
        // City bonuses stack: 15 for the city, 25 for walls and 25 for a unit made to guard
        // cities.
        if (const City* city = cityAt(plot)) {
            percent += 15;
            const int walls = typeOf("BUILDING_WALLS");
            if (walls >= 0 && city->buildings[static_cast<std::size_t>(walls)] != 0)
                percent += 25;
            if (unit.info().defaultAI == typeOf("UNITAI_CITY_GUARD"))
                percent += 25;
        }
    }
    const int base = unit.info().combat * percent;
    // Never below 1: fight divides by the sum of two strengths, and a unit of combat 0 would
    // otherwise make that sum zero possible.
    return std::max(1, base * (maxDamage - unit.damage) / maxDamage);
}

// Picks the strongest unit at war with the attacker, or null when there is none. The first unit
// wins a tie, so the order of plot.units decides and peers with the same order choose alike.
Unit* bestDefender(const Plot& plot, int attackerTeam)
{
    Unit* best = nullptr;
    int bestStrength = -1;
    for (const IDInfo& id : plot.units) {
        Unit* unit = unitOf(id);
        if (unit == nullptr || !atWarTeams(attackerTeam, teamOf(unit->owner)))
            continue;
        // Unarmed units count as 0 instead of being skipped. A plot with nothing but workers on it
        // thus still yields a unit, which stepUnit takes without a fight.
        const int s = unit->info().combat > 0 ? strength(*unit, plot, true) : 0;
        if (s > bestStrength) {
            best = unit;
            bestStrength = s;
        }
    }
    return best;
}

void gainExperience(Unit& unit, int amount)
{
    unit.experience += amount;
    // A promotion at 2, 5, 10, 17 ... experience: the first the unit lacks, in table order.
    const int needed = unit.level * unit.level + 1;
    if (unit.experience < needed)
        return;
    for (int p = 0; p < infos().promotions.size() && p < 32; ++p)
        if ((unit.promotions >> p & 1u) == 0) {
            // At most one promotion a call, even if the experience would cover more levels; the
            // next call can give the next one. A unit that holds them all leaves the loop without
            // a new level.
            unit.promotions |= 1u << p;
            ++unit.level;
            return;
        }
}

void captureCity(City& city, Player& conqueror, const Unit& taker);

// Moves a unit onto a plot without any check: the rules decided already.
void relocate(Unit& unit, Plot& to)
{
    // The old plot has to be found before x and y change, because plotOf goes by the unit's
    // coordinates. A unit that is not on the map yet gives null here.
    Plot* from = plotOf(unit);
    const IDInfo id{unit.owner, unit.id};
    removeFromPlot(from, id);
    if (from != nullptr) {
        const int dx = to.x - from->x, dy = to.y - from->y;
        // Facing 0 is north, then clockwise.
        static constexpr int facings[3][3] = {{5, 4, 3}, {6, 4, 2}, {7, 0, 1}};
        // The row is dy and the column dx, each shifted by one, and y grows toward the north. A
        // step of dx 1 and dy 0 reads facings[1][2] = 2, which is east.
        unit.facing = facings[std::clamp(dy, -1, 1) + 1][std::clamp(dx, -1, 1) + 1];
        if (dy == 0 && dx == 0)
            unit.facing = 4;
    }
    unit.x = to.x;
    unit.y = to.y;
    addToPlot(&to, id);
    const int team = player(unit.owner).team;
    revealAround(team, to.x, to.y, 1);
    meetAround(team, to.x, to.y);
    showMove(unit);
    // Capture comes last, when the unit already stands on the plot. It destroys the old City
    // object and may put a new one in its place, so a City reference from before a relocate must
    // not be used after it.
    if (to.city.owner >= 0 && to.city.owner != unit.owner && atWarTeams(team, teamOf(to.city.owner)))
        if (City* city = cityAt(to))
            captureCity(*city, player(unit.owner), unit);
}

// One battle: rounds until one side is beaten. True when the attacker won.
bool fight(Unit& attacker, Unit& defender)
{
    Plot& plot = *map().at(defender.x, defender.y);
    // Both strengths are taken once, before the first round. Wounds suffered during the battle
    // therefore do not change its odds, only those the units brought along.
    const int a = strength(attacker, *plotOf(attacker), false);
    const int d = strength(defender, plot, true);
    // Every round won takes a fifth of the loser's health: strength decides the rounds, not their weight.
    const int hitOnDefender = 20;
    const int hitOnAttacker = 20;
    int attackerHits = 0, defenderHits = 0;
    // The attacker's chance of winning a round, in thousandths: 400 against 600 gives 1000 * 400 /
    // 1000 = 400, so draws from 0 to 399 go to the attacker.
    const int odds = 1000 * a / (a + d);
    while (attacker.damage < maxDamage && defender.damage < maxDamage) {
        // Drawn from the synchronised generator, one number a round. Peers must run the same
        // battles in the same order, or their later draws drift apart.
        if (game().syncRand.get(1000) < odds) {
            // A fresh unit is beaten by five lost rounds. One that starts with 30 damage goes
            // through 50, 70 and 90 to 100 in four, the last hit being cut short by the cap.
            defender.damage = std::min(maxDamage, defender.damage + hitOnDefender);
            ++attackerHits;
        } else {
            attacker.damage = std::min(maxDamage, attacker.damage + hitOnAttacker);
            ++defenderHits;
        }
    }
    // Shown before the function returns, because the caller removes the loser right afterwards.
    showBattle(attacker, defender, attackerHits, defenderHits);
    return defender.damage >= maxDamage;
}

void dieIfBeaten(Player& p);

// Goes by the first letter alone: Archer gets "an", Warrior gets "a". An empty noun gets "a".
std::wstring withArticle(const std::wstring& noun)
{
    const bool vowel = !noun.empty() && std::wstring(L"AEIOUaeiou").find(noun.front()) != std::wstring::npos;
    return (vowel ? L"an " : L"a ") + noun;
}

// Both sides of a battle find it in their logs.
void reportBattle(const Unit& attacker, const Unit& defender, bool attackerWon)
{
    // Reads the names and owners of both units, so it must run before killUnit destroys either of
    // them.
    const std::wstring ours = attacker.info().getDescription(0);
    const std::wstring theirs = defender.info().getDescription(0);
    if (attackerWon) {
        logCombat(attacker.owner, L"Your " + ours + L" defeated " + withArticle(theirs) + L".");
        logCombat(defender.owner, L"Your " + theirs + L" fell to an attacking " + ours + L".");
    } else {
        logCombat(attacker.owner, L"Your " + ours + L" fell attacking " + withArticle(theirs) + L".");
        logCombat(defender.owner, L"Your " + theirs + L" held against an attacking " + ours + L".");
    }
}

} // namespace

// The larger of the two axis distances, so a diagonal step counts as one: from (0, 0) to (3, 5) is
// 5 without wrapping. Distance 1 therefore means one of the eight neighbours, and distance 0 the
// plot itself.
int plotDistance(int x1, int y1, int x2, int y2)
{
    const Map& m = map();
    return std::max(wrappedDelta(x1, x2, m.width, m.wrapX), wrappedDelta(y1, y2, m.height, m.wrapY));
}

// Reads the first team's mask only, which is enough because declareWar changes both sides
// together. A team is not at war with itself, and the range test on the second team keeps the
// shift valid.
bool atWarTeams(int firstTeam, int secondTeam)
{
    const Team* first = teamOrNull(firstTeam);
    return first != nullptr && secondTeam >= 0 && secondTeam < maxTeams && firstTeam != secondTeam &&
           (first->wars >> secondTeam & 1u) != 0;
}

int moveCost(const Plot& from, const Plot& to)
{
    const InfoTables& tables = infos();
    // A route helps only when both plots have one. The cost then depends on the route entered, and
    // neither hills nor features matter.
    if (from.route >= 0 && to.route >= 0)
        return fullMoves * tables.routes.at(to.route).movementPercent / 100;
    // Without a route the hardest of terrain, hills and feature counts, not their sum. Hills of
    // terrain cost 1 under a feature of cost 2 take 2 * 60 = 120.
    int cost = tables.terrains.at(to.terrain).movementCost;
    if (to.plotType == plotHills)
        cost = std::max(cost, 2);
    if (tables.features.has(to.feature))
        cost = std::max(cost, tables.features.at(to.feature).movementCost);
    return std::max(1, cost) * fullMoves;
}

// Tests only whether the ground suits the unit. Borders, war and whoever stands on the plot are
// left to the callers, which stepUnit and evictTrespassers check on their own.
bool canStandOn(const Unit& unit, const Plot& plot)
{
    PathQuery query;
    query.owner = unit.owner;
    query.team = player(unit.owner).team;
    query.domain = unit.info().domain < 0 ? domainLand : unit.info().domain;
    const TerrainInfo& terrain = infos().terrains.at(plot.terrain);
    if (plot.plotType == plotPeak || terrain.impassable)
        return false;
    if (query.domain == domainSea)
        return plot.water() || (plot.city.owner >= 0 && teamOf(plot.city.owner) == query.team);
    return !plot.water();
}

namespace {

std::vector<std::pair<int, int>> searchPath(const Unit& unit, const Plot& destination, bool attack);

// The last path found while an AI plays its turn: a stack that marches together asks for the same way
// once per unit. Kept for one turn of one player only, so every peer asks and answers alike.
struct PathMemo
{
    // Switched by rememberPaths. While it is off, findPath neither stores nor reuses a path.
    bool on = false;
    bool valid = false;
    int team = -1, domain = -1, fromX = -1, fromY = -1, toX = -1, toY = -1;
    bool attack = false;
    // May be empty with valid set: a search that found no way is remembered as well and is not run
    // again for the next unit of the stack.
    std::vector<std::pair<int, int>> path;

    // The unit itself is not part of the key, only its team, domain and plot, so that a whole
    // stack can share one answer. Anything else that comes to influence a search has to be added
    // here.
    bool matches(int t, int d, int fx, int fy, int tx, int ty, bool a) const
    {
        return on && valid && t == team && d == domain && fx == fromX && fy == fromY && tx == toX &&
               ty == toY && a == attack;
    }
};

PathMemo& pathMemo()
{
    static PathMemo value;
    return value;
}

} // namespace

// Starts from an empty memory whether it turns remembering on or off, so no path survives from one
// span to the next.
void rememberPaths(bool on)
{
    pathMemo() = PathMemo{};
    pathMemo().on = on;
}

// Returns the plots to step on, from the first step to the goal, without the start. The result is
// empty when the goal is not on the map, when the unit is already there, and when there is no way.
std::vector<std::pair<int, int>> findPath(const Unit& unit, int x, int y, bool attack)
{
    std::vector<std::pair<int, int>> path;
    const Plot* dest = map().at(x, y);
    if (dest == nullptr || (dest->x == unit.x && dest->y == unit.y))
        return path;
    const int team = player(unit.owner).team;
    const int domain = unit.info().domain < 0 ? domainLand : unit.info().domain;
    PathMemo& memo = pathMemo();
    // The goal's own coordinates are used, so each form of x and y that leads to the same plot
    // matches. A remembered path may predate the latest moves, but stepUnit tests each step again
    // before it is taken.
    if (memo.matches(team, domain, unit.x, unit.y, dest->x, dest->y, attack))
        return memo.path;
    path = searchPath(unit, *dest, attack);
    if (memo.on) {
        memo.valid = true;
        memo.team = team;
        memo.domain = domain;
        memo.fromX = unit.x;
        memo.fromY = unit.y;
        memo.toX = dest->x;
        memo.toY = dest->y;
        memo.attack = attack;
        memo.path = path;
    }
    return path;
}

namespace {

std::vector<std::pair<int, int>> searchPath(const Unit& unit, const Plot& destination, bool attack)
{
    std::vector<std::pair<int, int>> path;
    const Plot* dest = &destination;
    // Static because setData gives the finder its address, which the state still holds after this
    // function returns. Each search overwrites it, so two searches must not overlap.
    static PathQuery query;
    query.owner = unit.owner;
    query.team = player(unit.owner).team;
    query.domain = unit.info().domain < 0 ? domainLand : unit.info().domain;
    query.destX = dest->x;
    query.destY = dest->y;
    query.attack = attack;
    GkDLLZAStarIFaceBase* finder = pathFinder();
    GkAStarState* state = searchState();
    if (finder == nullptr || state == nullptr) {
        // No path finder at all: a straight step toward the goal.
        const int dx = std::clamp(dest->x - unit.x, -1, 1), dy = std::clamp(dest->y - unit.y, -1, 1);
        const Plot* next = map().at(unit.x + dx, unit.y + dy);
        if (next != nullptr && enterable(query, *next, next == dest))
            path.emplace_back(next->x, next->y);
        return path;
    }
    // The states are shared by units with different teams, domains and goals. Each search
    // therefore sets its own query and resets the state first, instead of building on nodes judged
    // for another unit.
    finder->setData(state, &query);
    finder->forceReset(state);
    if (!finder->generatePath(state, unit.x, unit.y, dest->x, dest->y, false, 0, false))
        return path;
    // The finder links nodes from the goal back to the start. The start is the node without a
    // parent and is left out; reversing then gives the order of the march.
    for (GkPathNode* node = finder->getLastNode(state); node != nullptr && node->parent != nullptr;
         node = node->parent)
        path.emplace_back(node->x, node->y);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

// Makes one step to a neighbouring plot, or attacks what stands there. True means that something
// happened, not that the unit moved or lives: an attacker that falls also gives true. Callers must
// look the unit up by its id before using it again.
bool stepUnit(Unit& unit, int x, int y)
{
    Plot* to = map().at(x, y);
    Plot* from = plotOf(unit);
    // unit.moves counts what has been spent, so anything below the maximum allows one more step,
    // however dear. A distance other than 1 also rules out the unit's own plot.
    if (to == nullptr || from == nullptr || plotDistance(unit.x, unit.y, to->x, to->y) != 1 ||
        unit.moves >= unit.maxMoves() || !canStandOn(unit, *to))
        return false;
    Player& owner = player(unit.owner);
    if (to->owner >= 0 && !mayEnterLand(owner.team, teamOf(to->owner)))
        return false;
    if (hostileUnitsOn(*to, owner.team)) {
        if (unit.info().combat <= 0)
            return false;
        Unit* defender = bestDefender(*to, owner.team);
        if (defender == nullptr)
            return false;
        // An attack uses up the whole turn's movement and ends fortification, whatever its
        // outcome.
        unit.activity = 0;
        unit.fortifyTurns = 0;
        unit.moves = unit.maxMoves();
        if (defender->info().combat <= 0) {
            // The defenceless are taken without a fight.
            killUnit(*defender);
        } else if (fight(unit, *defender)) {
            gainExperience(unit, 2);
            reportBattle(unit, *defender, true);
            // The loser is looked up before killUnit destroys the defender, whose owner field is
            // needed for it. Experience and the report come before the kill for the same reason.
            Player& loser = player(defender->owner);
            killUnit(*defender);
            dieIfBeaten(loser);
        } else {
            gainExperience(*defender, 1);
            reportBattle(unit, *defender, false);
            // From here on unit refers to a destroyed object, so the function returns without
            // touching it again.
            killUnit(unit);
            dieIfBeaten(owner);
            return true;
        }
        // Beaten ground with nobody left on it is taken.
        if (!hostileUnitsOn(*to, owner.team) && !foreignUnitsOn(*to, owner.team))
            relocate(unit, *to);
        return true;
    }
    // No war with anyone here, or the branch above would have handled it: these are foreigners at
    // peace, and they block the plot.
    if (foreignUnitsOn(*to, owner.team))
        return false;
    if (to->city.owner >= 0 && teamOf(to->city.owner) != owner.team &&
        !atWarTeams(owner.team, teamOf(to->city.owner)))
        return false;
    // Only an armed unit can walk into an undefended enemy city, since entering it captures it.
    if (to->city.owner >= 0 && teamOf(to->city.owner) != owner.team && unit.info().combat <= 0)
        return false;
    // The charge stops at the maximum. With 60 of 120 spent, a step of 120 leaves the unit at 120
    // and not at 180, so the last step of a turn can cost more than was left.
    unit.moves = std::min(unit.maxMoves(), unit.moves + moveCost(*from, *to));
    // Walking ends fortification and drops a build with its progress; returning later starts the
    // work anew.
    unit.activity = 0;
    unit.fortifyTurns = 0;
    unit.build = -1;
    unit.buildProgress = 0;
    relocate(unit, *to);
    return true;
}

// Walks along the path as far as this turn's moves reach. True only if the unit then stands on the
// goal; false covers no path, a stop on the way and the unit's death alike.
bool moveUnitToward(Unit& unit, int x, int y, bool attack)
{
    const Plot* dest = map().at(x, y);
    if (dest == nullptr)
        return false;
    if (unit.x == dest->x && unit.y == dest->y)
        return true;
    const auto path = findPath(unit, x, y, attack);
    if (path.empty())
        return false;
    const Player& owner = player(unit.owner);
    // Copied now, because after a lost battle the unit can no longer be asked for its id.
    const int id = unit.id;
    for (const auto& [px, py] : path) {
        if (unit.moves >= unit.maxMoves())
            break;
        // Enemies may have come onto the way since the path was found, so each plot is looked at
        // again before the step.
        const Plot* next = map().at(px, py);
        // An attack happens only at the end of the way.
        if (hostileUnitsOn(*next, owner.team) && (next != dest || !attack))
            break;
        if (!stepUnit(unit, px, py))
            break;
        if (owner.unit(id) == nullptr)
            return false; // fell in battle
        // An attack can succeed and still leave the unit where it was, when others hold the plot.
        // The rest of the path no longer joins on, so the march ends.
        if (unit.x != px || unit.y != py)
            break;
    }
    return owner.unit(id) != nullptr && unit.x == dest->x && unit.y == dest->y;
}

bool canFound(const Unit& unit)
{
    const Plot* plot = plotOf(unit);
    if (!unit.info().found || plot == nullptr || plot->water() || plot->plotType == plotPeak ||
        plot->city.owner >= 0 || !infos().terrains.at(plot->terrain).found)
        return false;
    if (plot->owner >= 0 && plot->owner != unit.owner)
        return false;
    // No city may stand within two plots in any direction, whoever owns it, so two cities are at
    // least three plots apart when founded.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const Plot* near = map().at(unit.x + dx, unit.y + dy);
            if (near != nullptr && near->city.owner >= 0)
                return false;
        }
    return true;
}

City* foundCity(Unit& unit)
{
    if (!canFound(unit))
        return nullptr;
    Player& owner = player(unit.owner);
    // The place is copied because killUnit uses up the founder and unit must not be read after it.
    const int x = unit.x, y = unit.y;
    // Between this line and addCity a player without cities may have neither a city nor a founder.
    // A call to dieIfBeaten in between would put such a player out of the game.
    killUnit(unit);
    City& city = owner.addCity(x, y);
    city.culture = 1;
    // Takes only plots that nobody owns yet. Land of a neighbour stays with him until culture wins
    // it over in claimAround.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Plot* plot = map().at(x + dx, y + dy); plot != nullptr && plot->owner < 0) {
                plot->owner = owner.id;
                plot->culture[static_cast<std::size_t>(owner.id)] += 1;
            }
    revealAround(owner.team, x, y, 2);
    meetAround(owner.team, x, y);
    tell(owner.id, L"City founded: " + city.name, x, y);
    return &city;
}

// Asked when a build starts and again by doWorkers each turn, so a build also ends when the plot
// changes hands or somebody finishes the same work first.
bool canBuildAt(const Unit& unit, int build, const Plot& plot)
{
    const InfoTables& tables = infos();
    if (!unit.info().worker || !tables.builds.has(build) || plot.water() || plot.plotType == plotPeak)
        return false;
    const BuildInfo& info = tables.builds.at(build);
    if (!team(player(unit.owner).team).hasTech(info.techPrereq))
        return false;
    if (plot.owner >= 0 && plot.owner != unit.owner)
        return false;
    // A build that lays a route needs only a plot without one. The conditions on ground and
    // feature below are for improvements.
    if (info.route >= 0)
        return plot.route < 0;
    if (info.improvement < 0 || plot.improvement == info.improvement || plot.city.owner >= 0)
        return false;
    // The ground an improvement needs is chosen by its type name. A type not named here falls
    // through to the farm's conditions at the end, so a new kind with other needs must get its own
    // branch.
    const std::string type = tables.improvements.at(info.improvement).getType();
    const bool forest =
        plot.feature >= 0 && std::string(tables.features.at(plot.feature).getType()) == "FEATURE_FOREST";
    if (type == "IMPROVEMENT_LUMBER_CAMP")
        return forest;
    if (type == "IMPROVEMENT_MINE")
        return plot.plotType == plotHills;
    if (type == "IMPROVEMENT_PASTURE") {
        const std::string bonus =
            tables.bonuses.has(plot.bonus) ? tables.bonuses.at(plot.bonus).getType() : "";
        return bonus == "BONUS_CATTLE" || bonus == "BONUS_HORSE";
    }
    // A farm wants open, flat land that grows something.
    return plot.plotType == plotLand && plot.feature < 0 && tables.terrains.at(plot.terrain).yields[0] > 0;
}

bool startBuild(Unit& unit, int build)
{
    const Plot* plot = plotOf(unit);
    if (plot == nullptr || !canBuildAt(unit, build, *plot))
        return false;
    // Ordering the same build again keeps the progress made, while a different one starts from
    // zero.
    if (unit.build != build) {
        unit.buildProgress = 0;
        showEntityEvent(unit, "ENTITY_EVENT_BUILD");
    }
    unit.build = build;
    unit.activity = 0;
    return true;
}

// Takes the unit off its plot, out of its group and last out of its owner's table, which holds the
// object. Every reference to the unit is dead afterwards, and a caller that walks units must not
// stand on this entry.
void killUnit(Unit& unit)
{
    Player& owner = player(unit.owner);
    const IDInfo id{unit.owner, unit.id};
    removeFromPlot(plotOf(unit), id);
    if (auto group = owner.groups.find(unit.group); group != owner.groups.end()) {
        CLinkList<IDInfo>& members = group->second->units;
        // The id alone is enough, because the group belongs to the unit's owner. The loop must end
        // after the deletion, since node is gone and its next pointer with it.
        for (CLLNode<IDInfo>* node = members.head(); node != nullptr; node = node->m_pNext)
            if (node->m_data.id == unit.id) {
                members.deleteNode(node);
                break;
            }
        // A group does not outlive its last unit.
        if (members.getLength() == 0)
            owner.groups.erase(group);
    }
    // The entity is hidden while the unit still exists; the erase after it destroys the object.
    hideUnit(unit);
    owner.units.erase(unit.id);
}

// Contact is mutual and lasting: both masks are set together, and the greeting comes only the
// first time. Unknown teams, a team with itself and pairs already in contact change nothing.
void meet(int teamA, int teamB)
{
    Team* a = teamOrNull(teamA);
    Team* b = teamOrNull(teamB);
    if (a == nullptr || b == nullptr || teamA == teamB || (a->contacts >> teamB & 1u) != 0)
        return;
    a->contacts |= 1u << teamB;
    b->contacts |= 1u << teamA;
    greetOnContact(teamA, teamB);
}

// Starts a war, or makes peace when war is false. It does nothing if the two teams are already in
// that state, so warChanged keeps the turn of the last real change. Both teams' masks must change
// together, since atWarTeams reads only one.
void declareWar(int teamA, int teamB, bool war)
{
    Team* a = teamOrNull(teamA);
    Team* b = teamOrNull(teamB);
    if (a == nullptr || b == nullptr || teamA == teamB || atWarTeams(teamA, teamB) == war)
        return;
    if (war) {
        a->wars |= 1u << teamB;
        b->wars |= 1u << teamA;
    } else {
        a->wars &= ~(1u << teamB);
        b->wars &= ~(1u << teamA);
    }
    a->warChanged[static_cast<std::size_t>(teamB)] = game().turn;
    b->warChanged[static_cast<std::size_t>(teamA)] = game().turn;
    // A war also brings two teams into contact that had not met before.
    meet(teamA, teamB);
    for (int p = 0; p < maxCivPlayers; ++p) {
        const Player& who = player(p);
        if (who.alive && (who.team == teamA || who.team == teamB))
            tell(p, war ? L"War has been declared." : L"Peace has been made.");
    }
    // With peace the right to enter each other's land is judged anew, so units that may no longer
    // stay are moved out at once.
    if (!war)
        evictTrespassers();
}

namespace {

void claimAround(City& city, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            Plot* plot = map().at(city.x + dx, city.y + dy);
            if (plot == nullptr)
                continue;
            plot->culture[static_cast<std::size_t>(city.owner)] += radius == 0 ? 2 : 1;
            // Unowned land falls to the city at once. Another player's plot changes hands only if
            // no city stands on it and the claimant has more than twice the owner's culture there:
            // 21 against 10 takes it, 20 against 10 does not.
            if (plot->owner < 0 || (plot->owner != city.owner && plot->city.owner < 0 &&
                                    plot->culture[static_cast<std::size_t>(city.owner)] >
                                        2 * plot->culture[static_cast<std::size_t>(plot->owner)]))
                plot->owner = city.owner;
        }
}

void leaveRuins(Plot* plot, const std::wstring& name)
{
    GkDLLUtilityIFaceBase* utility = root();
    if (GkDLLEngineIFaceBase* engine = utility != nullptr ? utility->getEngineIFace() : nullptr;
        engine != nullptr && plot != nullptr) {
        const std::wstring caption = L"Ruins of " + name;
        engine->addLandmark(plot, caption.c_str());
    }
}

// Hands the city over by removing it from the loser and adding a new one for the conqueror on the
// same plot. The order matters: copy, erase, clear the plot, add.
void captureCity(City& city, Player& conqueror, const Unit& taker)
{
    Player& loser = player(city.owner);
    const int x = city.x, y = city.y;
    Plot* plot = map().at(x, y);
    // What the new city needs is copied first, because the erase below destroys the object behind
    // city.
    const std::wstring name = city.name;
    const int population = city.population - 1;
    const std::vector<std::uint8_t> buildings = city.buildings;
    const int culture = city.culture;
    const int lostId = city.id;
    if (loser.capital == lostId)
        loser.capital = -1;
    loser.cities.erase(lostId);
    if (plot != nullptr)
        plot->city = IDInfo{};
    tell(loser.id, L"City lost: " + name, x, y);
    // Capture costs one citizen, so a city of size 1 has nobody left and is razed. Barbarians raze
    // whatever they take.
    if (population <= 0 || conqueror.isBarbarian()) {
        // A city of one is razed; its ruins stay on the map.
        tell(conqueror.id, L"City razed: " + name, x, y);
        showTimedAction(taker, "MISSION_BURN", plot, razeSlices);
        leaveRuins(plot, name);
    } else {
        City& taken = conqueror.addCity(x, y);
        taken.name = name;
        taken.population = population;
        taken.culture = culture / 2;
        const int palace = infos().defineInt("CAPITAL_BUILDING");
        // Buildings pass to the new owner, except the palace, which marks the loser's capital and
        // would give the conqueror a second one. The lower of the two sizes bounds the copy.
        for (std::size_t b = 0; b < buildings.size() && b < taken.buildings.size(); ++b)
            if (static_cast<int>(b) != palace)
                taken.buildings[b] = buildings[b];
        tell(conqueror.id, L"City captured: " + name, x, y);
        showTimedAction(taker, "MISSION_CAPTURE", plot, captureSlices);
        // The loser's plots next to the city go with it. Those farther out stay with him until
        // culture decides.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Plot* near = map().at(x + dx, y + dy); near != nullptr && near->owner == loser.id)
                    near->owner = conqueror.id;
        // A human conqueror is asked only now, when the city is complete with its name, people,
        // buildings and land.
        if (!playedByAI(conqueror))
            askKeepOrRaze(conqueror, taken);
    }
    // After a razing no city stands here, so the plot itself becomes free land.
    if (plot != nullptr && plot->city.owner < 0)
        plot->owner = -1;
    // A loser with cities left gets a new capital at once, the first in the table, and a palace in
    // it, so he is not without one until his next turn.
    if (loser.capital < 0 && !loser.cities.empty()) {
        loser.capital = loser.cities.begin()->first;
        const int palace = infos().defineInt("CAPITAL_BUILDING");
        if (infos().buildings.has(palace))
            loser.cities.begin()->second->buildings[static_cast<std::size_t>(palace)] = 1;
    }
    // Last, because it may destroy the loser's remaining units and close his game.
    dieIfBeaten(loser);
}

// A player with no city and no one to found one is out of the game.
void dieIfBeaten(Player& p)
{
    // A player who is already out, or who still has a city, is left alone. Barbarians have no
    // cities as a rule of play here, so they are exempt.
    if (!p.alive || !p.cities.empty() || p.isBarbarian())
        return;
    for (const auto& [id, unit] : p.units)
        if (unit->info().found)
            return;
    // killUnit removes the entry from p.units, which would break an iterator. The loop takes the
    // first unit again and again until none is left.
    while (!p.units.empty())
        killUnit(*p.units.begin()->second);
    p.alive = false;
    p.turnActive = false;
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            tell(q, L"A civilization has been destroyed.");
}

} // namespace

void razeCity(Player& owner, City& city)
{
    // Place and name are copied, since the erase destroys the city before the message and the
    // ruins need them.
    const int x = city.x, y = city.y;
    const std::wstring name = city.name;
    Plot* plot = map().at(x, y);
    if (owner.capital == city.id)
        owner.capital = -1;
    owner.cities.erase(city.id);
    if (plot != nullptr) {
        plot->city = IDInfo{};
        plot->owner = -1;
    }
    tell(owner.id, L"City razed: " + name, x, y);
    leaveRuins(plot, name);
    dieIfBeaten(owner);
}

// Moves out units that stand in land they may not enter. Run after peace is made and once in each
// game turn, when deals and borders may have changed.
void evictTrespassers()
{
    constexpr int searchRadius = 12;
    for (int q = 0; q < maxCivPlayers; ++q) {
        Player& who = player(q);
        if (!who.alive)
            continue;
        // Gathered before any unit moves, so that relocate cannot disturb the walk over the
        // player's units.
        std::vector<Unit*> trespassers;
        for (auto& [id, unit] : who.units)
            if (const Plot* here = plotOf(*unit);
                here != nullptr && here->owner >= 0 && !mayEnterLand(who.team, teamOf(here->owner)))
                trespassers.push_back(unit.get());
        for (Unit* unit : trespassers) {
            // The nearest plot it may stand on, rings outward, each ring in a fixed order.
            Plot* refuge = nullptr;
            for (int r = 1; r <= searchRadius && refuge == nullptr; ++r)
                for (int dy = -r; dy <= r && refuge == nullptr; ++dy)
                    for (int dx = -r; dx <= r && refuge == nullptr; ++dx) {
                        // Only the rim of the square is tested, as the inner plots were tried with
                        // smaller radii: for r = 2 that is 16 of the 25 plots.
                        Plot* plot = std::max(std::abs(dx), std::abs(dy)) == r
                                         ? map().at(unit->x + dx, unit->y + dy)
                                         : nullptr;
                        if (plot != nullptr && canStandOn(*unit, *plot) &&
                            (plot->owner < 0 || mayEnterLand(who.team, teamOf(plot->owner))) &&
                            !foreignUnitsOn(*plot, who.team) &&
                            (plot->city.owner < 0 || teamOf(plot->city.owner) == who.team))
                            refuge = plot;
                    }
            // With no refuge within 12 plots the unit stays where it is, and the next call tries
            // again.
            if (refuge == nullptr)
                continue;
            // The target and the build are dropped, since they could lead the unit straight back
            // or belong to the plot it leaves.
            unit->targetX = unit->targetY = -1;
            unit->build = -1;
            unit->buildProgress = 0;
            relocate(*unit, *refuge);
        }
    }
}

// ---- Cities ----

namespace {

// The plots a city may work, centre first.
std::vector<Plot*> cityPlots(const City& city)
{
    // A plot's place in this list is its bit in workedPlots, so the order must stay the same for a
    // given city: the centre, then row by row.
    std::vector<Plot*> plots;
    for (int dy = -cityRadius; dy <= cityRadius; ++dy)
        for (int dx = -cityRadius; dx <= cityRadius; ++dx) {
            if (std::abs(dx) == cityRadius && std::abs(dy) == cityRadius)
                continue;
            Plot* plot = map().at(city.x + dx, city.y + dy);
            if (plot != nullptr)
                plots.push_back(plot);
        }
    // The comparison only puts the centre before the others. The sort must be stable, or the rest
    // could lose their row order and the bits their meaning.
    std::stable_sort(plots.begin(), plots.end(), [&](const Plot* a, const Plot* b) {
        return (a->x == city.x && a->y == city.y) && !(b->x == city.x && b->y == city.y);
    });
    return plots;
}

// Food weighs most, then production, then commerce. A plot of 2, 1, 0 is worth 11 and one of 1, 2,
// 1 is worth 12, so the second is worked first.
int plotValue(const Plot& plot)
{
    return plot.yield(0) * 4 + plot.yield(1) * 3 + plot.yield(2) * 2;
}

// Chooses the worked plots (the centre and the best of the rest) and sums their yields.
std::array<int, 3> workPlots(City& city, std::vector<std::uint8_t>& taken)
{
    std::array<int, 3> yields{};
    const auto plots = cityPlots(city);
    std::vector<std::pair<int, std::size_t>> choices;
    for (std::size_t i = 1; i < plots.size(); ++i) {
        const Plot& plot = *plots[i];
        const std::size_t index = static_cast<std::size_t>(map().index(plot.x, plot.y));
        // A plot is out of reach if it belongs to someone else, is already worked by another city,
        // holds a city or is occupied by an enemy. The taken list works only if cities in the same
        // turn share it.
        if (plot.owner != city.owner || taken[index] != 0 || plot.city.owner >= 0 ||
            hostileUnitsOn(plot, player(city.owner).team))
            continue;
        // The value is negated so that an ascending sort puts the best plot first. Equal values
        // are ordered by the index, which keeps the choice the same on each peer.
        choices.emplace_back(-plotValue(plot), i);
    }
    std::stable_sort(choices.begin(), choices.end());
    // Bit 0 is the centre, which is worked without using up a citizen.
    city.workedPlots = 1;
    if (!plots.empty()) {
        const Plot& centre = *plots[0];
        // The centre gives at least 2 food, 1 production and 1 commerce, so a city on poor ground
        // can still feed its first citizen.
        yields = {std::max(2, centre.yield(0)), std::max(1, centre.yield(1)), std::max(1, centre.yield(2))};
    }
    // One plot for each citizen, as long as there are plots to choose; citizens beyond that add
    // nothing.
    for (std::size_t c = 0; c < choices.size() && static_cast<int>(c) < city.population; ++c) {
        const Plot& plot = *plots[choices[c].second];
        taken[static_cast<std::size_t>(map().index(plot.x, plot.y))] = 1;
        if (choices[c].second < 32)
            city.workedPlots |= 1u << choices[c].second;
        for (int k = 0; k < 3; ++k)
            yields[static_cast<std::size_t>(k)] += plot.yield(k);
    }
    for (std::size_t b = 0; b < city.buildings.size(); ++b)
        if (city.buildings[b] != 0)
            for (int k = 0; k < 3; ++k)
                yields[static_cast<std::size_t>(k)] +=
                    infos().buildings.at(static_cast<int>(b)).yieldChanges[static_cast<std::size_t>(k)];
    return yields;
}

// Scales food and production needs alike. A value of 0 or less in the data counts as 100, the
// unscaled speed, so that needs cannot drop to nothing.
int speedPercent()
{
    const int percent = infos().gameSpeeds.at(initCore().m_gameSpeed).growthPercent;
    return percent > 0 ? percent : 100;
}

// Six citizens in era 0 and three more with each era: era 2 allows 6 + 3 * 2 = 12.
int maxPopulation(const Player& p)
{
    return 6 + 3 * p.era;
}

void completeOrder(City& city, Player& owner)
{
    // Copied, because the erase on the next line removes the entry from the list.
    const OrderData order = city.orders.front();
    city.orders.erase(city.orders.begin());
    if (order.type == orderTrain) {
        const UnitInfo& info = infos().units.at(order.data1);
        // A founder takes one citizen with him, so a city of size 1 cannot finish one. The order
        // goes back to the front and the production is kept, so that it completes on the first
        // turn the city has two citizens.
        if (info.found && city.population < 2) {
            city.orders.insert(city.orders.begin(), order);
            return; // waits until the city can spare its people
        }
        if (info.found)
            --city.population;
        Unit& unit = owner.addUnit(order.data1, city.x, city.y);
        // A data2 of 1 ties the unit to this city. Such a unit has a home and is passed over when
        // an empty treasury sends soldiers away.
        if (order.data2 == 1)
            unit.home = city.id;
        tell(owner.id, city.name + L" trained a unit.", city.x, city.y);
    } else if (order.type == orderConstruct) {
        city.buildings[static_cast<std::size_t>(order.data1)] = 1;
        city.layoutDirty = true;
        tell(owner.id, city.name + L" completed a building.", city.x, city.y);
    } else if (order.type == orderCreate) {
        completeProject(city, owner, order.data1);
    }
    // What was produced beyond the cost is not carried over to the next order.
    city.production = 0;
    city.infoDirty = true;
}

void doCity(City& city, Player& owner, std::vector<std::uint8_t>& taken, int& commerce)
{
    // The yields are fixed before the city grows or shrinks, so a citizen born this turn works
    // from the next turn on.
    const auto yields = workPlots(city, taken);
    // Food: two for each citizen, the rest into the store.
    city.food += yields[0] - 2 * city.population;
    // With a need of 30 and a speed of 150 percent, growth takes 30 * 150 / 100 = 45 food.
    const int needed = city.foodNeeded() * speedPercent() / 100;
    const int granary = typeOf("BUILDING_GRANARY");
    if (city.food >= needed) {
        // Growth empties the store, or leaves half the need when there is a granary. At the size
        // limit the store stays full instead, so the city grows as soon as a new era raises the
        // limit.
        if (city.population < maxPopulation(owner)) {
            ++city.population;
            city.food =
                granary >= 0 && city.buildings[static_cast<std::size_t>(granary)] != 0 ? needed / 2 : 0;
        } else {
            city.food = needed;
        }
    } else if (city.food < 0) {
        // Hunger takes one citizen a turn but not the last one. The debt is then wiped, so it does
        // not pile up.
        if (city.population > 1) {
            --city.population;
            tell(owner.id, city.name + L" is starving.", city.x, city.y);
        }
        city.food = 0;
    }
    city.production += yields[1];
    if (!city.orders.empty()) {
        const OrderData& order = city.orders.front();
        // Checked each turn, because an order placed earlier can become impossible, for example
        // when the building has been added since.
        const bool valid = order.type == orderTrain       ? canTrain(owner, order.data1)
                           : order.type == orderConstruct ? canConstruct(city, order.data1)
                           : order.type == orderCreate    ? canCreate(city, order.data1)
                                                          : false;
        // An impossible order is dropped but its production stays, to be used by the next one.
        if (!valid) {
            city.orders.erase(city.orders.begin());
        } else if (city.production >= city.productionNeeded() * speedPercent() / 100) {
            completeOrder(city, owner);
        }
    }
    // Reached both when the list was empty from the start and when the last order was just
    // finished or dropped.
    if (city.orders.empty())
        askProduction(owner, city);
    commerce += yields[2];
    // Culture spreads the borders: two plots out at 20, three at 100.
    int culture = 1;
    for (std::size_t b = 0; b < city.buildings.size(); ++b)
        if (city.buildings[b] != 0)
            culture += infos().buildings.at(static_cast<int>(b)).culture;
    city.culture += culture;
    // Done each turn, so culture builds up on the plots around the city and can win land from a
    // neighbour over time.
    claimAround(city, city.culture >= 100 ? 3 : (city.culture >= 20 ? 2 : 1));
    city.infoDirty = true;
}

} // namespace

int cityYield(const City& city, int kind)
{
    if (kind < 0 || kind >= 3)
        return 0;
    // An empty list and a copy of the city keep the question from changing anything. It also means
    // that plots worked by neighbouring cities count as free here, so the answer can be higher
    // than what the turn yields.
    std::vector<std::uint8_t> taken(map().plots.size(), 0);
    City copy = city;
    return workPlots(copy, taken)[static_cast<std::size_t>(kind)];
}

bool canTrain(const Player& p, int unitType)
{
    const InfoTables& tables = infos();
    if (!tables.units.has(unitType))
        return false;
    const UnitInfo& info = tables.units.at(unitType);
    // Barbarians get neither founders nor workers.
    if (p.isBarbarian() && (info.found || info.worker))
        return false;
    return team(p.team).hasTech(info.techPrereq);
}

bool canConstruct(const City& city, int building)
{
    const InfoTables& tables = infos();
    if (!tables.buildings.has(building) || city.buildings[static_cast<std::size_t>(building)] != 0)
        return false;
    const BuildingInfo& info = tables.buildings.at(building);
    // Capital buildings and those without a cost cannot be ordered; the palace reaches a city by
    // other ways, as in captureCity.
    if (info.capital || info.cost <= 0)
        return false;
    // A harbor needs water on one of the eight neighbouring plots.
    if (std::string(info.getType()) == "BUILDING_HARBOR") {
        bool coastal = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const Plot* plot = map().at(city.x + dx, city.y + dy); plot != nullptr && plot->water())
                    coastal = true;
        if (!coastal)
            return false;
    }
    return team(player(city.owner).team).hasTech(info.techPrereq);
}

// Needs all prerequisites, not just one. A tech the team already has is refused, which
// doResearchAndGold relies on to stop work on it.
bool canResearch(const Team& t, int tech)
{
    const InfoTables& tables = infos();
    if (!tables.techs.has(tech) || t.hasTech(tech))
        return false;
    for (const int prereq : tables.techs.at(tech).prereqs)
        if (!t.hasTech(prereq))
            return false;
    return true;
}

int techCost(const Player& p, int tech)
{
    const InfoTables& tables = infos();
    const int speed = std::max(1, tables.gameSpeeds.at(initCore().m_gameSpeed).researchPercent);
    const int handicap = std::max(1, tables.handicaps.at(p.handicap).researchPercent);
    // Each division rounds down in turn: a cost of 100 at speed 150 and handicap 90 gives 150 and
    // then 135. The floor of 1 keeps the cheapest tech from costing nothing.
    return std::max(1, tables.techs.at(tech).researchCost * speed / 100 * handicap / 100);
}

// A tech that cannot be researched leaves the current choice in place. Progress is kept for each
// tech, so changing over loses nothing.
void setResearch(Player& p, int tech)
{
    if (canResearch(team(p.team), tech))
        p.research = tech;
}

namespace {

// Techs belong to the team. Each of its players moves up to the tech's era if it is later than his
// own, and anyone who was researching it must choose again. Only the player who finished it is
// told.
void learn(Player& p, int tech)
{
    Team& t = team(p.team);
    t.techs[static_cast<std::size_t>(tech)] = true;
    for (int q = 0; q < maxPlayers; ++q) {
        Player& member = player(q);
        if (member.team != p.team)
            continue;
        const int era = infos().techs.at(tech).era;
        if (era > member.era)
            member.era = era;
        if (member.research == tech)
            member.research = -1;
    }
    tell(p.id, L"Research complete: " + infos().techs.at(tech).getDescription(0));
}

void doResearchAndGold(Player& p, int commerce)
{
    // Seven tenths of the commerce to research, the rest to the treasury; each city adds two points of
    // research and one of gold.
    const int cities = static_cast<int>(p.cities.size());
    // The added 5 rounds to the nearest whole number: a commerce of 12 gives (84 + 5) / 10 = 8 to
    // research and leaves 4 as gold, so no point is lost between the two.
    const int toResearch = (commerce * 7 + 5) / 10;
    int research = toResearch + 2 * cities;
    int income = commerce - toResearch + cities;
    const int library = typeOf("BUILDING_LIBRARY");
    const int market = typeOf("BUILDING_MARKET");
    for (const auto& [id, city] : p.cities) {
        if (library >= 0 && city->buildings[static_cast<std::size_t>(library)] != 0)
            research += 3;
        if (market >= 0 && city->buildings[static_cast<std::size_t>(market)] != 0)
            income += 2;
    }
    // Units beyond what the cities support cost a gold each.
    int upkeep = 0;
    for (const auto& [id, unit] : p.units)
        upkeep += unit->info().combat > 0 ? 1 : 0;
    // Only armed units cost anything, and two for each city plus two more are free: 10 soldiers
    // with 3 cities cost 10 - 6 - 2 = 2 gold.
    upkeep = std::max(0, upkeep - 2 * cities - 2);
    p.gold += income - upkeep;
    if (p.gold < 0) {
        p.gold = 0;
        // The treasury is empty: the weakest soldier away from home is sent away.
        Unit* weakest = nullptr;
        // Only one unit goes each turn. Unarmed units and those with a home city are passed over,
        // so nobody may be found. The first of equally weak units is taken.
        for (const auto& [id, unit] : p.units)
            if (unit->info().combat > 0 && unit->home < 0 &&
                (weakest == nullptr || unit->info().combat < weakest->info().combat))
                weakest = unit.get();
        if (weakest != nullptr) {
            showTimedAction(*weakest, "MISSION_DISBAND", nullptr, disbandSlices);
            killUnit(*weakest);
        }
    }
    // Without a valid choice this turn's research is lost. Gold has been settled above and does
    // not depend on it.
    if (p.research < 0 || !canResearch(team(p.team), p.research))
        return;
    Team& t = team(p.team);
    // The progress is the team's, so players of one team who research the same tech add to the
    // same sum.
    int& progress = t.research[static_cast<std::size_t>(p.research)];
    progress += research;
    if (progress >= techCost(p, p.research))
        learn(p, p.research);
}

void healUnits(Player& p)
{
    for (auto& [id, unit] : p.units) {
        // The moves still stand for the turn just ended, so 0 means that the unit rested. This
        // test must come before the moves are reset at the bottom of the loop, or marching units
        // would heal too.
        if (unit->moves == 0 && unit->damage > 0) {
            const Plot* plot = plotOf(*unit);
            // Rest heals 15 in one of the player's own cities, 10 elsewhere on his land and 5
            // anywhere else, down to no damage at all.
            const bool inCity = plot != nullptr && plot->city.owner == p.id;
            const bool inLand = plot != nullptr && plot->owner == p.id;
            unit->damage = std::max(0, unit->damage - (inCity ? 15 : (inLand ? 10 : 5)));
        }
        if (unit->activity == 2)
            ++unit->fortifyTurns;
        // Units set aside for a turn are back for the next.
        if (unit->activity == activityWaiting)
            unit->activity = 0;
        unit->moves = 0;
    }
}

void doWorkers(Player& p)
{
    for (auto& [id, unit] : p.units) {
        if (unit->build < 0)
            continue;
        Plot* plot = plotOf(*unit);
        // The plot can have changed since the order, for instance by another worker's finished
        // build. The order then ends and its progress is lost.
        if (plot == nullptr || !canBuildAt(*unit, unit->build, *plot)) {
            unit->build = -1;
            unit->buildProgress = 0;
            continue;
        }
        // A turn of work counts 100, so a build with a time of 400 is done on the fourth turn.
        unit->buildProgress += 100;
        showTimedAction(*unit, "MISSION_BUILD", plot, buildSlices);
        const BuildInfo& build = infos().builds.at(unit->build);
        if (unit->buildProgress >= build.time) {
            if (build.improvement >= 0) {
                plot->improvement = build.improvement;
                // A finished improvement clears the feature on its plot. The lumber camp is the
                // exception, because it needs its forest.
                if (plot->feature >= 0 && std::string(infos().improvements.at(build.improvement).getType()) !=
                                              "IMPROVEMENT_LUMBER_CAMP")
                    plot->feature = -1;
            }
            if (build.route >= 0)
                plot->route = build.route;
            unit->build = -1;
            unit->buildProgress = 0;
        }
    }
}

void updateSight()
{
    Map& m = map();
    // Sight is counted from scratch: cleared for all teams, then raised by one for each unit and
    // city that sees the plot. A unit sees one plot far, a city two.
    for (Plot& plot : m.plots)
        plot.sight.fill(0);
    for (int q = 0; q < maxPlayers; ++q) {
        const Player& who = player(q);
        if (!who.alive || who.team < 0)
            continue;
        const auto see = [&](int x, int y, int radius) {
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (Plot* plot = m.at(x + dx, y + dy)) {
                        auto& count = plot->sight[static_cast<std::size_t>(who.team)];
                        // The count is kept in one byte and stops at 255; wrapping round to 0
                        // would make a crowded plot look unseen.
                        count = static_cast<std::uint8_t>(std::min(255, count + 1));
                        plot->reveal(who.team);
                    }
        };
        for (const auto& [id, unit] : who.units)
            see(unit->x, unit->y, 1);
        for (const auto& [id, city] : who.cities)
            see(city->x, city->y, 2);
    }
    // Teams meet whoever they see, and neighbours whose borders touch.
    for (const Plot& plot : m.plots) {
        // Four of the eight directions are enough: the other four are covered when the loop comes
        // to the neighbour.
        if (plot.owner >= 0)
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{1, -1}})
                if (const Plot* next = m.at(plot.x + dx, plot.y + dy);
                    next != nullptr && next->owner >= 0 && next->owner != plot.owner)
                    meet(teamOf(plot.owner), teamOf(next->owner));
        // The city's owner stands for the plot, or else the owner of the first unit on it. An
        // empty plot gives -1 and is skipped.
        const int owner =
            plot.city.owner >= 0 ? plot.city.owner : (plot.units.empty() ? -1 : plot.units.front().owner);
        const int ownerTeam = teamOf(owner);
        if (ownerTeam < 0)
            continue;
        for (int t = 0; t < maxTeams; ++t)
            if (t != ownerTeam && plot.sight[static_cast<std::size_t>(t)] != 0)
                meet(t, ownerTeam);
    }
}

// Barbarians appear in land nobody owns or sees, more as the world fills.
void spawnBarbarians()
{
    Game& g = game();
    Player& barbarians = player(barbarianPlayer);
    // From turn 20 on, in every fifth turn, at most one unit appears.
    if (!barbarians.alive || g.turn < 20 || g.turn % 5 != 0)
        return;
    int civCities = 0;
    for (int q = 0; q < maxCivPlayers; ++q)
        civCities += static_cast<int>(player(q).cities.size());
    // The limit grows with the number of civilized cities: 9 cities allow 9 / 2 + 2 = 6 barbarian
    // units.
    if (static_cast<int>(barbarians.units.size()) >= civCities / 2 + 2)
        return;
    Map& m = map();
    const int numPlots = static_cast<int>(m.plots.size());
    const int warrior =
        typeOf(g.turn >= 100 ? "UNIT_MACEMAN" : (g.turn >= 60 ? "UNIT_ARCHER" : "UNIT_WARRIOR"));
    // Twenty draws at most. If none hits a fitting plot, no unit comes this time. The draws use
    // the synchronised generator, so the tests below must give the same result on each peer.
    for (int attempt = 0; attempt < 20; ++attempt) {
        Plot& plot = m.plots[static_cast<std::size_t>(g.syncRand.get(numPlots))];
        if (plot.water() || plot.plotType == plotPeak || plot.owner >= 0 || !plot.units.empty())
            continue;
        bool seen = false;
        for (int t = 0; t < maxCivPlayers && !seen; ++t)
            seen = plot.visibleTo(t);
        // A distance of 4 or more from each city is required, so a unit does not appear at a
        // city's gates.
        bool nearCity = false;
        for (int q = 0; q < maxCivPlayers && !nearCity; ++q)
            for (const auto& [id, city] : player(q).cities)
                if (plotDistance(city->x, city->y, plot.x, plot.y) < 4)
                    nearCity = true;
        if (seen || nearCity)
            continue;
        barbarians.addUnit(warrior, plot.x, plot.y);
        return;
    }
}

void checkVictory()
{
    Game& g = game();
    std::uint32_t teamsAlive = 0;
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive)
            teamsAlive |= 1u << player(q).team;
    // Clearing the lowest bit leaves nothing if only one team is alive: 0100 & 0011 is 0, while
    // 0110 & 0101 leaves 0100.
    const bool conquest = teamsAlive != 0 && (teamsAlive & (teamsAlive - 1)) == 0 && g.turn > 0;
    // A spaceship that arrives wins for its team, before anything else this turn decides.
    for (int t = 0; t < maxCivPlayers; ++t) {
        const int arrival = spaceshipArrival(team(t));
        // An arrival below 0 means that no ship is on its way. A team with no living player cannot
        // win by one.
        if (arrival < 0 || g.turn < arrival || (teamsAlive >> t & 1u) == 0)
            continue;
        // State 1 is the end of the game: doGameTurn then starts no new turn and updateGame
        // returns early.
        g.state = 1;
        for (int q = 0; q < maxCivPlayers; ++q)
            if (player(q).alive)
                tell(q, player(q).team == t ? L"Victory! The spaceship has arrived." : L"The game is over.");
        return;
    }
    if (conquest || teamsAlive == 0 || (g.maxTurns > 0 && g.turn >= g.maxTurns)) {
        g.state = 1;
        int winner = -1, best = -1;
        // The highest score among the living wins, and the lower index wins a tie because a later
        // player has to exceed it. If nobody is alive there is no winner.
        for (int q = 0; q < maxCivPlayers; ++q) {
            const int score = player(q).alive ? g.getPlayerScore(q) : -1;
            if (score > best) {
                best = score;
                winner = q;
            }
        }
        for (int q = 0; q < maxCivPlayers; ++q)
            if (player(q).alive)
                tell(q, q == winner ? L"Victory!" : L"The game is over.");
    }
}

// With simultaneous turns each living player becomes active. Otherwise only the first living one
// does, and endPlayerTurn passes the turn on from there.
void activatePlayers()
{
    Game& g = game();
    const bool simultaneous = g.isMPOption(0);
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
    // The layer is drawn anew as a whole, so plots that changed hands leave no old border behind.
    engine->clearAreaBorderPlots(borderLayer);
    Map& m = map();
    for (const Plot& plot : m.plots) {
        if (plot.owner < 0 || !plot.revealedTo(viewer->team))
            continue;
        bool edge = false;
        for (int dy = -1; dy <= 1 && !edge; ++dy)
            for (int dx = -1; dx <= 1 && !edge; ++dx) {
                const Plot* next = m.at(plot.x + dx, plot.y + dy);
                // An edge is a plot with a neighbour of another owner or of none. The rim of the
                // map alone does not make one, as there is no plot beyond it.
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
    // One list for the whole game turn: a plot worked by one city is closed to those that come
    // after it, in the order of the players and their cities.
    std::vector<std::uint8_t> taken(map().plots.size(), 0);
    for (int q = 0; q < maxPlayers; ++q) {
        Player& who = player(q);
        if (!who.alive)
            continue;
        // Healing comes first, while the moves of the ended turn can still be read; it also makes
        // the units ready for the next one.
        healUnits(who);
        doWorkers(who);
        int commerce = 0;
        // The pointers are gathered first, so the table is not being walked while the cities are
        // worked on.
        std::vector<City*> cities;
        for (auto& [id, city] : who.cities)
            cities.push_back(city.get());
        for (City* city : cities)
            doCity(*city, who, taken, commerce);
        if (!who.isBarbarian())
            doResearchAndGold(who, commerce);
    }
    doDeals();
    // Deals and spreading borders may have closed land to units in it, so they move before sight
    // is worked out from their positions.
    evictTrespassers();
    spawnBarbarians();
    updateSight();
    // Raised before checkVictory, so the turn limit and a spaceship's arrival are compared with
    // the turn about to begin.
    ++g.turn;
    if (g.aiAutoPlay > 0)
        --g.aiAutoPlay;
    checkVictory();
    // At the end of the game nobody gets a turn, which also skips the drawing, the orders and the
    // autosave.
    if (g.state == 1) {
        for (int q = 0; q < maxPlayers; ++q)
            player(q).turnActive = false;
        return;
    }
    activatePlayers();
    drawBorders();
    if (const Player* local = playerOrNull(g.activePlayer); local != nullptr && local->turnActive)
        askForNextUnit();
    // Standing orders of human players go on only now, when the new turn is active and the moves
    // have been restored.
    for (int q = 0; q < maxPlayers; ++q)
        if (player(q).alive && !playedByAI(player(q)))
            continueOrders(player(q));
    // Last, so that the save holds the new turn with its orders already carried on.
    autosave();
}

} // namespace

int turnLimit()
{
    // The game speed sets the limit; without one of its own, the global define does.
    const int turns = infos().gameSpeeds.at(initCore().m_gameSpeed).gameTurns;
    return turns > 0 ? turns : std::max(0, infos().defineInt("MAX_TURNS"));
}

bool playedByAI(const Player& p)
{
    // A human seat the engine handed to the computer (autoplay does so without telling the player) plays
    // as one.
    const InitCore::Slot* slot = initCore().slot(p.id);
    if (!p.human || (slot != nullptr && slot->status != slotTaken))
        return true;
    // Autoplay plays every human seat: peers of a multiplayer game each have another active player, and
    // the seats must play alike on all of them.
    return game().aiAutoPlay > 0;
}

// In a sequential game the turn goes to the next living player with a higher index. After the last
// one nobody is active, which is how updateGame knows that the game turn is due. A second call for
// the same player does nothing.
void endPlayerTurn(Player& p)
{
    if (!p.turnActive)
        return;
    p.turnActive = false;
    if (!game().isMPOption(0))
        for (int q = p.id + 1; q < maxPlayers; ++q)
            if (player(q).alive) {
                player(q).turnActive = true;
                return;
            }
}

// Called on each update, so that states the engine has handed over or replaced, and a new map
// size, are taken up before anything searches.
void preparePathFinders()
{
    searchState();
}

// Drives the game: it plays the computer's turns, waits for humans and passes the game turn once
// nobody is active any more.
void updateGame()
{
    Game& g = game();
    ++g.turnSlice;
    preparePathFinders();
    if (g.state == 1)
        return;
    // Each update plays every waiting AI turn (simultaneous) or the current one (sequential).
    const bool simultaneous = g.isMPOption(0);
    for (int q = 0; q < maxPlayers; ++q) {
        Player& who = player(q);
        if (!who.turnActive)
            continue;
        // A player can fall while his turn is active. The turn is ended for him, or the game would
        // wait for him forever.
        if (!who.alive) {
            endPlayerTurn(who);
            continue;
        }
        if (!playedByAI(who)) {
            // In sequence the game waits for this human. With simultaneous turns the computer
            // players after him still get theirs.
            if (!simultaneous)
                return;
            continue;
        }
        playAITurn(who);
        endPlayerTurn(who);
        // In sequence one computer player is played in each update; the next one follows in the
        // update after it.
        if (!simultaneous)
            return;
    }
    // One active player is enough to hold the game turn back.
    for (int q = 0; q < maxPlayers; ++q)
        if (player(q).turnActive)
            return;
    doGameTurn();
}

void tell(int playerIndex, const std::wstring& text, int x, int y)
{
    Player* who = playerOrNull(playerIndex);
    if (who == nullptr || !who->alive || who->isBarbarian())
        return;
    // An x below 0 means a message without a place, and then no arrows point to it.
    GkTalkingHeadMessage message(game().turn, 10, text, "", 0, "", -1, x, y, x >= 0, x >= 0);
    // The log keeps the latest hundred.
    if (who->messages.size() >= 100)
        who->messages.pop_front();
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLInterfaceIFaceBase* iface = utility != nullptr ? utility->getInterfaceIFace() : nullptr;
    // The engine shows the local player's message and keeps it in that player's log itself, so every
    // player's log holds each message once, on every peer alike.
    if (playerIndex == game().activePlayer && iface != nullptr) {
        iface->addMessage(static_cast<PlayerTypes>(playerIndex), true, 10, text, nullptr, 0, nullptr,
                          static_cast<ColorTypes>(-1), x, y, x >= 0, x >= 0);
        return;
    }
    who->messages.push_back(message);
}

namespace {

// Writes to a player's log, with type 5 for combat and 6 for diplomacy. The interface does the
// logging when there is one; the direct entry at the end is only for running without it, so a
// message is not logged twice.
void logOnly(int playerIndex, const std::wstring& text, int type)
{
    Player* who = playerOrNull(playerIndex);
    if (who == nullptr || !who->alive || who->isBarbarian())
        return;
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLInterfaceIFaceBase* iface = utility != nullptr ? utility->getInterfaceIFace() : nullptr;
    // Every peer logs it for every player alike: nothing depends on who the local player is.
    if (iface != nullptr) {
        if (type == 5)
            iface->addKind5Message(static_cast<PlayerTypes>(playerIndex), text);
        else
            iface->addKind6Message(static_cast<PlayerTypes>(playerIndex), text);
        return;
    }
    who->addMessage(GkTalkingHeadMessage(game().turn, GkGlobals::getInstance().getEVENT_MESSAGE_TIME(), text,
                                         "", type, "", -1, -1, -1, false, false));
}

} // namespace

void logCombat(int playerIndex, const std::wstring& text)
{
    logOnly(playerIndex, text, 5);
}

void logDiplomacy(int playerIndex, const std::wstring& text)
{
    logOnly(playerIndex, text, 6);
}

// Only shown to the local player and not added to a log here. Without an interface or a local
// player nothing happens.
void showNotice(const std::wstring& text)
{
    GkDLLUtilityIFaceBase* utility = root();
    GkDLLInterfaceIFaceBase* iface = utility != nullptr ? utility->getInterfaceIFace() : nullptr;
    if (iface != nullptr && playerOrNull(game().activePlayer) != nullptr)
        iface->showMessage(GkTalkingHeadMessage(game().turn, 5, text, "", 1, "", -1, -1, -1, false, false));
}

} // namespace gk

namespace {

// The cast is not checked, so it holds only while each definition passed to addMission is a
// gk::Battle. Another kind of mission would need a way to tell them apart first.
const gk::Battle& battleOf(const GkMissionDefinition* mission)
{
    return *static_cast<const gk::Battle*>(mission);
}

} // namespace

// Every definition handed to the entity interface is a battle, the only mission the rules show.
int GkMissionDefinition::getMissionType() const
{
    return battleOf(this).missionType;
}

const GkUnit* GkMissionDefinition::getUnit(int index) const
{
    // Index 1 is null for a timed action and indices other than 0 and 1 give null too, so a reader
    // must test the answer.
    return index == 0 || index == 1 ? battleOf(this).units[static_cast<std::size_t>(index)] : nullptr;
}

float GkMissionDefinition::getMissionTime() const
{
    return battleOf(this).time;
}

const GkPlot* GkMissionDefinition::getPlot() const
{
    return battleOf(this).plot;
}

bool GkBattleRound::isRangedRound() const
{
    return false;
}

// The cast relies on each round given out by getBattleRound being a gk::Round. A side other than 0
// or 1 counts as empty.
int GkBattleRound::getNumKilled(int side) const
{
    return side == 0 || side == 1
               ? static_cast<const gk::Round*>(this)->killed[static_cast<std::size_t>(side)]
               : 0;
}

int GkBattleRound::getNumAlive(int side) const
{
    return side == 0 || side == 1 ? static_cast<const gk::Round*>(this)->alive[static_cast<std::size_t>(side)]
                                  : 0;
}

int GkBattleDefinition::getNumBattleRounds() const
{
    return static_cast<int>(battleOf(this).rounds.size());
}

const GkBattleRound& GkBattleDefinition::getBattleRound(int index) const
{
    // Returned for an index outside the rounds, which for a timed action is any index. Its counts
    // are all zero, and it is static because the function returns a reference.
    static const gk::Round none;
    const auto& rounds = battleOf(this).rounds;
    return index >= 0 && index < static_cast<int>(rounds.size()) ? rounds[static_cast<std::size_t>(index)]
                                                                 : none;
}
