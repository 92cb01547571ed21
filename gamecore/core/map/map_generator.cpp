// Building a new game's map. The map script named by the setup shapes the land (its generatePlotTypes
// answers one plot type per plot, row by row from the bottom; generateTerrainTypes may answer the
// terrains too); the core gives the land its terrain where the script did not, then features, rivers
// and areas. addGameElements places the players' starts, the resources and the first units. Every draw
// comes from the map's generator, so one seed gives one map. Starts are fair: each has land and food in reach
// within a band of the best start's (placeStarts).
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/map/rivers.hpp"

#include <algorithm>
#include <cstdlib>

namespace gk {

namespace {

constexpr const char* defaultScript = "Continents";

int typeOf(const char* name)
{
    return infos().typeIndex(name);
}

// The module name of the setup's map script: no folders, no ".py".
std::string scriptModule()
{
    const std::wstring& wide = initCore().m_mapScriptName;
    std::string name(wide.begin(), wide.end());
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".py") == 0)
        name.erase(name.size() - 3);
    return name.empty() ? defaultScript : name;
}

// The core's own land, for a script that is missing or failed: one fractal, the sea level's share under
// water.
std::vector<int> corePlotTypes(const Map& m)
{
    GkFractal fractal;
    fractal.fracInit(m.width, m.height, 2, game().mapRand, 1 | 4, nullptr, 7, 6);
    const int water = std::clamp(60 + infos().seaLevels.at(initCore().m_seaLevel).seaLevelChange, 5, 95);
    const int sea = fractal.getHeightFromPercent(water);
    const int hills = fractal.getHeightFromPercent(90);
    const int peaks = fractal.getHeightFromPercent(97);
    std::vector<int> types(m.plots.size(), plotOcean);
    for (const Plot& plot : m.plots) {
        const int h = fractal.getHeight(plot.x, plot.y);
        types[static_cast<std::size_t>(m.index(plot.x, plot.y))] =
            h <= sea ? plotOcean : (h >= peaks ? plotPeak : (h >= hills ? plotHills : plotLand));
    }
    return types;
}

bool callScript(const std::string& module, const char* function, std::vector<int>& values, bool required)
{
    GkDLLPythonIFaceBase* python = pythonIFace();
    if (python == nullptr || !python->isInitialized())
        return false;
    if (!python->moduleExists(module.c_str(), false)) {
        if (required)
            report("GkMapGenerator", "there is no map script " + module + "; the core makes the land itself");
        return false;
    }
    if (!python->moduleExists(module.c_str(), true)) {
        if (required)
            report("GkMapGenerator",
                   "the map script " + module + " cannot be loaded; the core makes the land itself");
        return false;
    }
    if (!python->callIntList(module.c_str(), function, nullptr, &values)) {
        if (required)
            report("GkMapGenerator", "the map script " + module + " failed in " + function +
                                         "; the core makes the land itself");
        return false;
    }
    return true;
}

int landTerrain(const Map& m, const Plot& plot, GkRandom& random)
{
    const ClimateInfo& climate = infos().climates.at(initCore().m_climate);
    const int latitude = std::abs(m.latitude(plot.y));
    if (latitude > 72)
        return typeOf("TERRAIN_SNOW");
    if (latitude > 58)
        return typeOf("TERRAIN_TUNDRA");
    if (latitude < 40 && random.get(100) < climate.desertPercent)
        return typeOf("TERRAIN_DESERT");
    return random.get(100) < 55 ? typeOf("TERRAIN_GRASS") : typeOf("TERRAIN_PLAINS");
}

bool nearLand(const Map& m, const Plot& plot)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* next = m.at(plot.x + dx, plot.y + dy);
            if (next != nullptr && !next->water())
                return true;
        }
    return false;
}

bool allows(const std::vector<int>& terrains, int terrain)
{
    return std::find(terrains.begin(), terrains.end(), terrain) != terrains.end();
}

void addTerrain(Map& m, const std::vector<int>& scriptTerrains)
{
    GkRandom& random = game().mapRand;
    const bool fromScript = scriptTerrains.size() == m.plots.size();
    for (Plot& plot : m.plots) {
        const int given = fromScript ? scriptTerrains[static_cast<std::size_t>(m.index(plot.x, plot.y))] : -1;
        if (given >= 0 && given < infos().terrains.size() &&
            infos().terrains.at(given).water == (plot.plotType == plotOcean)) {
            plot.terrain = given;
            continue;
        }
        switch (plot.plotType) {
        case plotOcean:
            plot.terrain = nearLand(m, plot) ? typeOf("TERRAIN_COAST") : typeOf("TERRAIN_OCEAN");
            break;
        case plotPeak:
            plot.terrain = typeOf("TERRAIN_PEAK");
            break;
        case plotHills:
            plot.terrain = typeOf("TERRAIN_HILL");
            break;
        default:
            plot.terrain = landTerrain(m, plot, random);
        }
    }
}

void addFeatures(Map& m)
{
    GkRandom& random = game().mapRand;
    const ClimateInfo& climate = infos().climates.at(initCore().m_climate);
    const int forest = typeOf("FEATURE_FOREST"), jungle = typeOf("FEATURE_JUNGLE");
    const int marsh = typeOf("FEATURE_MARSH"), ice = typeOf("FEATURE_ICE");
    for (Plot& plot : m.plots) {
        const int latitude = std::abs(m.latitude(plot.y));
        int feature = -1;
        if (plot.water()) {
            if (latitude > 78 && ice >= 0)
                feature = ice;
        } else if (jungle >= 0 && latitude < 25 && random.get(100) < climate.junglePercent) {
            feature = jungle;
        } else if (forest >= 0 && random.get(100) < climate.forestPercent) {
            feature = forest;
        } else if (marsh >= 0 && random.get(100) < 3) {
            feature = marsh;
        }
        if (feature >= 0 && allows(infos().features.at(feature).terrains, plot.terrain)) {
            plot.feature = feature;
            plot.featureVariety = random.get(std::max(infos().features.at(feature).numVarieties, 1));
        }
    }
}

// The map's stream gives the rivers their springs: each land plot below the peaks rolls once, and a chosen
// one with land to its east tosses a coin that picks between its courses.
void addRivers(Map& m)
{
    GkRandom& random = game().mapRand;
    const int percent = std::max(infos().defineInt("RIVER_PERCENT"), 0);
    std::vector<RiverSpring> springs;
    for (const Plot& plot : m.plots) {
        if (plot.water() || plot.plotType == plotPeak || random.get(100) >= percent)
            continue;
        const Plot* east = m.at(plot.x + 1, plot.y);
        const int coin = east != nullptr && !east->water() ? random.get(2) : -1;
        springs.push_back({plot.x, plot.y, coin});
    }
    runRivers(m, springs);
}

bool canStartAt(const Map& m, const Plot& plot)
{
    if (plot.water() || plot.plotType == plotPeak || !infos().terrains.at(plot.terrain).found)
        return false;
    int land = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Plot* next = m.at(plot.x + dx, plot.y + dy);
            land += next != nullptr && !next->water() ? 1 : 0;
        }
    return land >= 5;
}

int distance(const Map& m, const Plot& a, const Plot& b)
{
    int dx = std::abs(a.x - b.x);
    int dy = std::abs(a.y - b.y);
    if (m.wrapX)
        dx = std::min(dx, m.width - dx);
    if (m.wrapY)
        dy = std::min(dy, m.height - dy);
    return std::max(dx, dy);
}

// ---- Fair starts ----
// What a start offers in reach: the food of the plots its first city works (the two rings about it, without
// their corners) and the land within the reach its first cities settle.
constexpr int settleReach = 3;
// The band every start keeps to: land in reach at least two thirds of the best start's (the first choice;
// wider only where the map has too few such places far apart), food at least nine tenths of it.
constexpr int landBandNumerator = 2, landBandDenominator = 3;
constexpr int foodBandTenths = 9;
// Places to choose from for each start, at least, before a wider band is taken.
constexpr int placesPerStart = 4;

struct Reach
{
    int food = 0;
    int land = 0;
};

Reach reachOf(const Map& m, const Plot& plot)
{
    Reach reach;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (const Plot* near = m.at(plot.x + dx, plot.y + dy);
                near != nullptr && !(std::abs(dx) == 2 && std::abs(dy) == 2))
                reach.food += near->yield(0);
    for (int dy = -settleReach; dy <= settleReach; ++dy)
        for (int dx = -settleReach; dx <= settleReach; ++dx)
            if (const Plot* near = m.at(plot.x + dx, plot.y + dy); near != nullptr && !near->water())
                reach.land += 1;
    return reach;
}

// Starts far apart among the places with room to grow: each start in turn takes the place furthest from
// those taken, the first one at random. Returns one start per living civilization, in no seat's order.
std::vector<Plot*> chooseStarts(Map& m, int wanted)
{
    std::vector<Plot*> candidates;
    for (Plot& plot : m.plots)
        if (canStartAt(m, plot))
            candidates.push_back(&plot);
    if (candidates.empty())
        for (Plot& plot : m.plots)
            if (!plot.water() && plot.plotType != plotPeak)
                candidates.push_back(&plot);
    if (candidates.empty() || wanted <= 0)
        return {};
    std::vector<Reach> reach(candidates.size());
    Reach best;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        reach[i] = reachOf(m, *candidates[i]);
        best.land = std::max(best.land, reach[i].land);
        best.food = std::max(best.food, reach[i].food);
    }
    // The band first; where too few places keep to it, wider ones, down to every place. Food short of the
    // band is made up afterwards (evenFood), so the places need only come near it.
    struct Band
    {
        int landThirds, foodTenths;
    };
    constexpr Band bands[] = {{landBandNumerator, 7}, {landBandNumerator, 5}, {1, 5}, {1, 0}, {0, 0}};
    std::vector<Plot*> pool;
    for (const Band& band : bands) {
        pool.clear();
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (reach[i].land * landBandDenominator >= best.land * band.landThirds &&
                reach[i].food * 10 >= best.food * band.foodTenths)
                pool.push_back(candidates[i]);
        if (static_cast<int>(pool.size()) >= wanted * placesPerStart)
            break;
    }
    if (pool.empty())
        pool = candidates;
    std::vector<Plot*> taken;
    taken.push_back(pool[static_cast<std::size_t>(game().mapRand.get(static_cast<int>(pool.size())))]);
    while (static_cast<int>(taken.size()) < wanted) {
        Plot* best = nullptr;
        int bestDistance = -1;
        for (Plot* candidate : pool) {
            int nearest = 1 << 30;
            for (const Plot* start : taken)
                nearest = std::min(nearest, distance(m, *candidate, *start));
            if (nearest > bestDistance) {
                bestDistance = nearest;
                best = candidate;
            }
        }
        taken.push_back(best);
    }
    return taken;
}

// Food resources near the starts that have less food in reach than the band allows, until they have it or
// their reach has no room for one.
void evenFood(Map& m, const std::vector<Plot*>& starts)
{
    int bestFood = 0;
    for (const Plot* start : starts)
        bestFood = std::max(bestFood, reachOf(m, *start).food);
    for (Plot* start : starts)
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if (reachOf(m, *start).food * 10 >= bestFood * foodBandTenths)
                    break;
                Plot* plot = m.at(start->x + dx, start->y + dy);
                if (plot == nullptr || plot == start || (std::abs(dx) == 2 && std::abs(dy) == 2) ||
                    plot->bonus >= 0 || plot->plotType == plotPeak)
                    continue;
                for (int b = 0; b < infos().bonuses.size(); ++b) {
                    const BonusInfo& info = infos().bonuses.at(b);
                    if (info.yields[0] > 0 && (allows(info.terrains, plot->terrain) ||
                                               (info.hills && plot->plotType == plotHills))) {
                        plot->bonus = b;
                        break;
                    }
                }
            }
}

// Fair starts: chosen among the places with land to grow into, far apart, handed to the seats in an order
// the map's generator draws (so that no seat keeps the first, random pick), their food evened out.
void placeStarts(Map& m)
{
    std::vector<Player*> seats;
    for (int p = 0; p < maxCivPlayers; ++p)
        if (player(p).alive)
            seats.push_back(&player(p));
    std::vector<Plot*> starts = chooseStarts(m, static_cast<int>(seats.size()));
    if (starts.empty())
        return;
    for (std::size_t i = starts.size(); i > 1; --i)
        std::swap(starts[i - 1], starts[static_cast<std::size_t>(game().mapRand.get(static_cast<int>(i)))]);
    evenFood(m, starts);
    for (std::size_t i = 0; i < seats.size(); ++i) {
        seats[i]->startX = starts[i]->x;
        seats[i]->startY = starts[i]->y;
    }
}

void placeBonuses(Map& m)
{
    GkRandom& random = game().mapRand;
    int land = 0;
    for (const Plot& plot : m.plots)
        land += plot.water() ? 0 : 1;
    std::vector<int> order(static_cast<std::size_t>(infos().bonuses.size()));
    for (std::size_t b = 0; b < order.size(); ++b)
        order[b] = static_cast<int>(b);
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        return infos().bonuses.at(a).placementOrder < infos().bonuses.at(b).placementOrder;
    });
    for (const int bonus : order) {
        const BonusInfo& info = infos().bonuses.at(bonus);
        const int wanted = std::max(1, land / 40);
        int placed = 0;
        for (int attempt = 0; attempt < wanted * 40 && placed < wanted; ++attempt) {
            Plot& plot = m.plots[static_cast<std::size_t>(random.get(static_cast<int>(m.plots.size())))];
            const bool terrainFits =
                allows(info.terrains, plot.terrain) || (info.hills && plot.plotType == plotHills);
            if (plot.bonus >= 0 || plot.plotType == plotPeak || !terrainFits)
                continue;
            bool crowded = false;
            for (int dy = -1; dy <= 1 && !crowded; ++dy)
                for (int dx = -1; dx <= 1 && !crowded; ++dx) {
                    const Plot* next = m.at(plot.x + dx, plot.y + dy);
                    crowded = next != nullptr && next->bonus >= 0;
                }
            if (crowded)
                continue;
            plot.bonus = bonus;
            ++placed;
        }
    }
}

void placeFirstUnits()
{
    const int settler = typeOf("UNIT_SETTLER"), warrior = typeOf("UNIT_WARRIOR"),
              worker = typeOf("UNIT_WORKER");
    for (int p = 0; p < maxCivPlayers; ++p) {
        Player& player = gk::player(p);
        if (!player.alive || player.startX < 0)
            continue;
        for (const int type : {settler, warrior, worker})
            if (type >= 0)
                player.addUnit(type, player.startX, player.startY);
    }
}

} // namespace

void buildMap(Map& m)
{
    const std::string module = scriptModule();
    std::vector<int> plotTypes;
    const bool fromScript = callScript(module, "generatePlotTypes", plotTypes, true);
    if (fromScript && plotTypes.size() != m.plots.size()) {
        report("GkMapGenerator", "the map script " + module + " gave " + std::to_string(plotTypes.size()) +
                                     " plot types for " + std::to_string(m.plots.size()) +
                                     " plots; the core makes the land itself");
        plotTypes.clear();
    }
    if (plotTypes.size() != m.plots.size())
        plotTypes = corePlotTypes(m);
    for (Plot& plot : m.plots) {
        const int type = plotTypes[static_cast<std::size_t>(m.index(plot.x, plot.y))];
        plot.plotType = type >= plotPeak && type <= plotOcean ? type : plotOcean;
        plot.terrain = plot.feature = plot.bonus = plot.improvement = plot.route = -1;
        plot.nOfRiver = plot.wOfRiver = false;
    }
    std::vector<int> terrains;
    if (fromScript)
        callScript(module, "generateTerrainTypes", terrains, false);
    addTerrain(m, terrains);
    addFeatures(m);
    addRivers(m);
    m.calculateAreas();
}

void addElements(Map& m)
{
    // The resources first: the starts weigh the food they bring.
    placeBonuses(m);
    placeStarts(m);
    placeFirstUnits();
}

} // namespace gk

GkMapGenerator& GkMapGenerator::GetInstance()
{
    static GkMapGenerator value;
    return value;
}

void GkMapGenerator::generateRandomMap()
{
    gk::buildMap(gk::map());
}

void GkMapGenerator::addGameElements()
{
    gk::addElements(gk::map());
}
