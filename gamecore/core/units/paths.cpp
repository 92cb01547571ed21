// Path finding through the engine's path finder, and the go-to preview's turns on the way.
#include "gamecore/core/units/paths.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/movement.hpp"

#include <algorithm>

namespace gk {

namespace {

// Whether the query's unit may enter the plot; `unitsBlock` false looks past foreign units on the way (not
// at the destination), which will have moved on by the time the unit gets that far.
bool enterable(const PathQuery& query, const Plot& plot, bool destination, bool unitsBlock = true)
{
    const TerrainInfo& terrain = infos().terrains.at(plot.terrain);
    if (plot.plotType == plotPeak || terrain.impassable)
        return false;
    const bool water = plot.water();
    if (query.domain == domainAir)
        return plot.city.owner == query.owner;
    if (query.domain == domainSea) {
        const City* city = cityAt(plot);
        if (!water && (city == nullptr || teamOf(city->owner) != query.team))
            return false;
    } else if (water) {
        return false;
    }
    if (plot.owner >= 0 && plot.owner != query.owner && !mayEnterLand(query.team, teamOf(plot.owner)))
        return false;
    const bool foreignUnits = (unitsBlock || destination) && foreignUnitsOn(plot, query.team);
    if (foreignUnits || (plot.city.owner >= 0 && teamOf(plot.city.owner) != query.team)) {
        // Foreign ground with someone on it is a goal only for an attack, never a way through.
        if (!destination || !query.attack)
            return false;
        if (hostileUnitsOn(plot, query.team))
            return true;
        return plot.city.owner >= 0 && atWarTeams(query.team, teamOf(plot.city.owner));
    }
    return true;
}

int pathDestValid(int x, int y, const void* data, GkAStarState*)
{
    const auto* query = static_cast<const PathQuery*>(data);
    const Plot* plot = map().at(x, y);
    return plot != nullptr && enterable(*query, *plot, true) ? 1 : 0;
}

int pathHeuristic(int x, int y, int destX, int destY)
{
    // A person's orders take the quickest way: no plot costs less than a road's half move. The AI's
    // searches count a full move a plot, as on open land: they find a good way by looking at far fewer
    // plots, where roads would leave the best one a little shorter.
    const int perPlot = state().paths.memo.on ? fullMoves : fullMoves / 2;
    return plotDistance(x, y, destX, destY) * perPlot;
}

int pathStepCost(GkPathNode* parent, GkPathNode* node, int, const void* data, GkAStarState*)
{
    const Plot* from = parent != nullptr ? map().at(parent->x, parent->y) : nullptr;
    const Plot* to = map().at(node->x, node->y);
    if (from == nullptr || to == nullptr)
        return fullMoves;
    // Off the roads the cost is the plot's own: worked out once per search.
    PassableCache& cache = state().paths.passable;
    const std::size_t index = static_cast<std::size_t>(map().index(to->x, to->y));
    if ((from->route >= 0 && to->route >= 0) || data != &state().paths.query || index >= cache.cost.size())
        return moveCost(*from, *to);
    if (cache.costStamp[index] != cache.search) {
        cache.costStamp[index] = cache.search;
        cache.cost[index] = moveCost(*from, *to);
    }
    return cache.cost[index];
}

int pathStepValid(GkPathNode* parent, GkPathNode* node, int, const void* data, GkAStarState*)
{
    if (parent == nullptr)
        return 1;
    const auto* query = static_cast<const PathQuery*>(data);
    const Plot* plot = map().at(node->x, node->y);
    if (plot == nullptr)
        return 0;
    if (node->x == query->destX && node->y == query->destY)
        return enterable(*query, *plot, true) ? 1 : 0;
    // A search asks about each plot from each of its neighbours: the answer holds for the whole search.
    PassableCache& cache = state().paths.passable;
    const std::size_t index = static_cast<std::size_t>(map().index(plot->x, plot->y));
    if (query != &state().paths.query || index >= cache.stamp.size())
        return enterable(*query, *plot, false) ? 1 : 0;
    if (cache.stamp[index] != cache.search) {
        cache.stamp[index] = cache.search;
        cache.passable[index] = enterable(*query, *plot, false) ? 1 : 0;
    }
    return cache.passable[index];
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
    const auto* group = static_cast<const SelectionGroup*>(static_cast<const GkSelectionGroup*>(data));
    const Player* owner = group != nullptr ? playerOrNull(group->owner) : nullptr;
    const CLLNode<IDInfo>* head = group != nullptr ? group->units.head() : nullptr;
    const Unit* unit = owner != nullptr && head != nullptr ? owner->unit(head->m_data.id) : nullptr;
    if (unit == nullptr)
        return false;
    query.owner = unit->owner;
    query.team = owner->team;
    query.domain = unit->info().domain < 0 ? domainLand : unit->info().domain;
    query.attack = true;
    maxMoves = std::max(1, unit->maxMoves());
    return true;
}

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
    const bool destination = finder != nullptr && finder->isDestinationPlot(state, node->x, node->y);
    return plot != nullptr && queryOfGroup(data, query, maxMoves) && enterable(query, *plot, destination) ? 1
                                                                                                          : 0;
}

int previewNotify(GkPathNode*, GkPathNode* node, int, const void* data, GkAStarState*)
{
    PathQuery query;
    int maxMoves = 0;
    if (node != nullptr && queryOfGroup(data, query, maxMoves))
        node->data2 = std::max(1, (node->knownCost + maxMoves - 1) / maxMoves);
    return 1;
}

// Every state the engine handed over is set up once per map size: the interface finder for the preview,
// the others with the rules' callbacks. Without a path-finder state from the engine, the core makes one.
GkAStarState* searchState()
{
    PathFinders& finders = state().paths;
    GkDLLZAStarIFaceBase* finder = pathFinder();
    if (finder == nullptr)
        return nullptr;
    if (finderState(0) == nullptr && finders.own == nullptr)
        finders.own = finder->createState();
    const Map& m = map();
    static const PathQuery none;
    for (int index = 0; index < 7; ++index) {
        GkAStarState* state = finderState(index);
        if (index == 0 && state == nullptr)
            state = finders.own;
        if (state == nullptr || (state == finders.prepared[static_cast<std::size_t>(index)] &&
                                 finders.width == m.width && finders.height == m.height))
            continue;
        if (index == 1)
            finder->initialize(state, m.width, m.height, m.wrapX, m.wrapY, &previewDestValid, &pathHeuristic,
                               &pathStepCost, &previewStepValid, &previewNotify, nullptr, nullptr);
        else
            finder->initialize(state, m.width, m.height, m.wrapX, m.wrapY, &pathDestValid, &pathHeuristic,
                               &pathStepCost, &pathStepValid, nullptr, nullptr, &none);
        finders.prepared[static_cast<std::size_t>(index)] = state;
    }
    finders.width = m.width;
    finders.height = m.height;
    return finderState(0) != nullptr ? finderState(0) : finders.own;
}

std::vector<std::pair<int, int>> searchPath(const Unit& unit, const Plot& destination, bool attack)
{
    std::vector<std::pair<int, int>> path;
    const Plot* dest = &destination;
    PathQuery& query = state().paths.query;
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
    PassableCache& cache = gk::state().paths.passable;
    if (cache.stamp.size() != map().plots.size() || ++cache.search == 0) {
        cache.stamp.assign(map().plots.size(), 0);
        cache.passable.assign(map().plots.size(), 0);
        cache.costStamp.assign(map().plots.size(), 0);
        cache.cost.assign(map().plots.size(), 0);
        cache.search = 1;
    }
    ++gk::state().chronicle.pathSearches;
    finder->setData(state, &query);
    finder->forceReset(state);
    if (!finder->generatePath(state, unit.x, unit.y, dest->x, dest->y, false, 0, false))
        return path;
    for (GkPathNode* node = finder->getLastNode(state); node != nullptr && node->parent != nullptr;
         node = node->parent)
        path.emplace_back(node->x, node->y);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

GkAStarState* finderState(int index)
{
    const auto& handed = state().paths.handed;
    return index >= 0 && index < static_cast<int>(handed.size()) ? handed[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

void rememberPaths(bool on)
{
    state().paths.memo = PathMemo{};
    state().paths.memo.on = on;
}

std::vector<std::pair<int, int>> findPath(const Unit& unit, int x, int y, bool attack)
{
    std::vector<std::pair<int, int>> path;
    const Plot* dest = map().at(x, y);
    if (dest == nullptr || (dest->x == unit.x && dest->y == unit.y))
        return path;
    const int team = player(unit.owner).team;
    const int domain = unit.info().domain < 0 ? domainLand : unit.info().domain;
    // Land units go over land only: another landmass is never reached, and no search need prove it.
    const Plot* here = plotOf(unit);
    if (domain == domainLand && here != nullptr && here->area != dest->area)
        return path;
    PathMemo& memo = state().paths.memo;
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

bool keptPathHolds(const Unit& unit, int x, int y, bool attack)
{
    const auto& path = unit.path;
    if (path.empty() || unit.pathAttack != attack || path.back().first != x || path.back().second != y ||
        plotDistance(unit.x, unit.y, path.front().first, path.front().second) != 1)
        return false;
    PathQuery query;
    query.owner = unit.owner;
    query.team = player(unit.owner).team;
    query.domain = unit.info().domain < 0 ? domainLand : unit.info().domain;
    query.destX = x;
    query.destY = y;
    query.attack = attack;
    // Foreign units count only on the plots the unit could reach in the next two turns: one standing far
    // along the way will have moved on, and a new search for each such unit would cost the whole way again.
    const std::size_t near = static_cast<std::size_t>(2 * std::max(1, unit.maxMoves() / fullMoves));
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Plot* plot = map().at(path[i].first, path[i].second);
        if (plot == nullptr ||
            (i > 0 && plotDistance(path[i - 1].first, path[i - 1].second, plot->x, plot->y) != 1) ||
            !enterable(query, *plot, i + 1 == path.size(), i < near))
            return false;
    }
    return true;
}

void preparePathFinders()
{
    searchState();
}

} // namespace gk
