// Cities captured and razed.
#include "gamecore/core/cities/conquest.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/questions.hpp"
#include "gamecore/core/players/seats.hpp"
#include "gamecore/core/players/war.hpp"
#include "gamecore/core/units/defeat.hpp"
#include "gamecore/core/units/missions.hpp"
#include "gamecore/core/units/movement.hpp"

#include <algorithm>

namespace gk {

namespace {

// Does nothing without a plot or when the host offers no engine, so the rules can run with no
// display attached.
void leaveRuins(Plot* plot, const std::wstring& name)
{
    GkDLLUtilityIFaceBase* utility = root();
    if (GkDLLEngineIFaceBase* engine = utility != nullptr ? utility->getEngineIFace() : nullptr;
        engine != nullptr && plot != nullptr) {
        const std::wstring caption = L"Ruins of " + name;
        engine->addLandmark(plot, caption.c_str());
    }
}

// Barbarians never end a people: they sack its last city instead of taking it, carrying off a citizen and
// what the city had stored, and the raiders move out to the first free plot beside it.
void sackLastCity(City& city, Player& raiders, Unit& taker)
{
    Player& victim = player(city.owner);
    // A city of 4 drops to 3, while a city of 1 stays at 1 and so survives the sack.
    city.population = std::max(1, city.population - 1);
    city.food = 0;
    city.production = 0;
    city.infoDirty = true;
    tell(victim.id, L"Barbarians sacked " + city.name + L".", city.x, city.y);
    const int team = raiders.team;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            Plot* next = map().at(city.x + dx, city.y + dy);
            // A free plot is one beside the city with no city on it, where the unit can stand and
            // where there are no hostile or foreign units. The first match in row order wins.
            if (next == nullptr || (dx == 0 && dy == 0) || next->city.owner >= 0 ||
                !canStandOn(taker, *next) || hostileUnitsOn(*next, team) || foreignUnitsOn(*next, team))
                continue;
            relocate(taker, *next);
            return;
        }
    // Hemmed in on every side: the raiders scatter.
    killUnit(taker);
}

} // namespace

// Takes the city from its owner, then razes it or rebuilds it under the conqueror. The old city
// object is gone partway through, and in a sack the taker may be killed, so callers should rely on
// neither afterwards.
void captureCity(City& city, Player& conqueror, Unit& taker)
{
    Player& loser = player(city.owner);
    // Decided before anything is changed or counted, so a sack does not appear in the capture
    // totals.
    if (conqueror.isBarbarian() && loser.cities.size() == 1) {
        sackLastCity(city, conqueror, taker);
        return;
    }
    // The conditional selects which of the two counters is incremented.
    ++(conqueror.isBarbarian() ? state().chronicle.barbarianCaptures : state().chronicle.captures);
    // Everything needed later is copied out here, because `city` must not be touched once it is
    // erased from the loser's cities.
    const int x = city.x, y = city.y;
    Plot* plot = map().at(x, y);
    const std::wstring name = city.name;
    // Capture costs one citizen: a city of 3 is taken at 2, and a city of 1 comes to 0 and is
    // razed.
    const int population = city.population - 1;
    const std::vector<std::uint8_t> buildings = city.buildings;
    const int culture = city.culture;
    const int lostId = city.id;
    if (loser.capital == lostId)
        loser.capital = -1;
    loser.cities.erase(lostId);
    // The plot must stop pointing at the old city before a new one is added there. In the razed
    // case this cleared mark is also what later makes the plot unowned.
    if (plot != nullptr)
        plot->city = IDInfo{};
    tell(loser.id, L"City lost: " + name, x, y);
    if (population <= 0) {
        // A city of one is razed; its ruins stay on the map. Barbarians keep what they take otherwise.
        tell(conqueror.id, L"City razed: " + name, x, y);
        showTimedAction(taker, "MISSION_BURN", plot, razeSlices);
        leaveRuins(plot, name);
    } else {
        City& taken = conqueror.addCity(x, y);
        taken.name = name;
        taken.population = population;
        taken.culture = culture / 2;
        const int palace = infos().defineInt("CAPITAL_BUILDING");
        // Buildings carry over except the capital building, so a conqueror does not gain a second
        // palace by taking a capital.
        for (std::size_t b = 0; b < buildings.size() && b < taken.buildings.size(); ++b)
            if (static_cast<int>(b) != palace)
                taken.buildings[b] = buildings[b];
        tell(conqueror.id, L"City captured: " + name, x, y);
        showTimedAction(taker, "MISSION_CAPTURE", plot, captureSlices);
        // Of the nine plots in and around the city only the loser's pass over; those of third
        // players are left alone.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Plot* near = map().at(x + dx, y + dy); near != nullptr && near->owner == loser.id)
                    near->owner = conqueror.id;
        if (!playedByAI(conqueror))
            askKeepOrRaze(conqueror, taken);
    }
    // True when no city stands here now, as after razing. Ownership is then given up too.
    if (plot != nullptr && plot->city.owner < 0)
        plot->owner = -1;
    // If the capital fell and cities remain, the first in the container becomes the capital and
    // receives the palace free, provided the tables have that building.
    if (loser.capital < 0 && !loser.cities.empty()) {
        loser.capital = loser.cities.begin()->first;
        const int palace = infos().defineInt("CAPITAL_BUILDING");
        if (infos().buildings.has(palace))
            loser.cities.begin()->second->buildings[static_cast<std::size_t>(palace)] = 1;
    }
    // Comes last, when the loser's cities and capital are settled.
    dieIfBeaten(loser);
}

void razeCity(Player& owner, City& city)
{
    // Position and name are copied first, since the erase below ends the city they belong to.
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

} // namespace gk
