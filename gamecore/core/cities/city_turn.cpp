// A city's turn: worked plots, growth up to what contentment and health allow, starvation, production,
// culture and borders.
#include "gamecore/core/cities/city_turn.hpp"

#include "gamecore/core/cities/contentment.hpp"
#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/questions.hpp"
#include "gamecore/core/players/spaceship.hpp"
#include "gamecore/core/players/war.hpp"

#include <algorithm>
#include <array>

namespace gk {

namespace {

// Counts plots out from the centre on each axis. The 5 by 5 square less its four corners gives a
// city at most 21 plots.
constexpr int cityRadius = 2;

// Runs each turn from doCity. Every plot in the square gains culture for the city's owner, whoever
// holds the plot, so a border can build up pressure long before it moves.
void claimAround(City& city, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // A null plot is a position the map does not have, and it is passed over.
            Plot* plot = map().at(city.x + dx, city.y + dy);
            if (plot == nullptr)
                continue;
            std::int32_t& culture = plot->culture[static_cast<std::size_t>(city.owner)];
            // The sum is made in 64 bits and then bounded, so a full store stays at maxStore
            // rather than overflowing.
            culture = bounded(std::int64_t{culture} + (radius == 0 ? 2 : 1), 0, maxStore);
            // An unowned plot is claimed at once. One held by another player changes hands only if
            // no city stands on it and this owner's culture there is more than double the
            // holder's: against 10, 20 is not enough but 21 is.
            if (plot->owner < 0 || (plot->owner != city.owner && plot->city.owner < 0 &&
                                    plot->culture[static_cast<std::size_t>(city.owner)] >
                                        2 * plot->culture[static_cast<std::size_t>(plot->owner)]))
                plot->owner = city.owner;
        }
}

// The plots a city may work, centre first.
std::vector<Plot*> cityPlots(const City& city)
{
    std::vector<Plot*> plots;
    for (int dy = -cityRadius; dy <= cityRadius; ++dy)
        for (int dx = -cityRadius; dx <= cityRadius; ++dx) {
            // Drops the four corners, where both offsets are at full radius.
            if (std::abs(dx) == cityRadius && std::abs(dy) == cityRadius)
                continue;
            Plot* plot = map().at(city.x + dx, city.y + dy);
            if (plot != nullptr)
                plots.push_back(plot);
        }
    // The comparison only puts the centre before everything else. Because the sort is stable the
    // other plots keep their row order, so a plot's position in the list is the same on each call,
    // and workPlots uses it as a bit number.
    std::stable_sort(plots.begin(), plots.end(), [&](const Plot* a, const Plot* b) {
        return (a->x == city.x && a->y == city.y) && !(b->x == city.x && b->y == city.y);
    });
    return plots;
}

// Ranks plots for workPlots, with food weighing most. A plot of 2 food, 1 production and 1
// commerce is worth 8 + 3 + 2 = 13.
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
    // Starts at 1 because the centre is worked without taking up a citizen.
    for (std::size_t i = 1; i < plots.size(); ++i) {
        const Plot& plot = *plots[i];
        const std::size_t index = static_cast<std::size_t>(map().index(plot.x, plot.y));
        // A plot is out of reach if another player or nobody owns it, a city has already worked it
        // this turn, a city stands on it, or units hostile to the owner's team are there. Cities
        // handled earlier with the same `taken` therefore get first pick.
        if (plot.owner != city.owner || taken[index] != 0 || plot.city.owner >= 0 ||
            hostileUnitsOn(plot, player(city.owner).team))
            continue;
        // The value is negated so that an ascending sort puts the best plot first; equal values
        // fall back on the lower plot position.
        choices.emplace_back(-plotValue(plot), i);
    }
    std::stable_sort(choices.begin(), choices.end());
    // Bit 0 stands for the centre, and bit i for position i in the cityPlots list.
    city.workedPlots = 1;
    if (!plots.empty()) {
        const Plot& centre = *plots[0];
        // The centre gives at least 2 food, 1 production and 1 commerce however poor its land is.
        yields = {std::max(2, centre.yield(0)), std::max(1, centre.yield(1)), std::max(1, centre.yield(2))};
    }
    // One plot for each citizen while choices last: a city of 3 works up to three plots besides
    // its centre.
    for (std::size_t c = 0; c < choices.size() && static_cast<int>(c) < city.population; ++c) {
        // A city that would grow by less than two a turn takes the plot with the most food first: one that
        // works forests and hills from its first size stays small for the whole game.
        if (yields[0] - 2 * city.population < 2) {
            // Looks for the most food among the plots not yet picked. At population 3 with 7 food
            // so far, 7 - 6 = 1 is below 2, so food decides; with 8 the next plot by value is
            // taken. The strict comparison leaves ties with the plot of higher value.
            std::size_t richest = c;
            for (std::size_t k = c + 1; k < choices.size(); ++k)
                if (plots[choices[k].second]->yield(0) > plots[choices[richest].second]->yield(0))
                    richest = k;
            // Moves the chosen plot to place c and shifts those it passes back by one, so the rest
            // stay in order of value for later citizens.
            std::rotate(choices.begin() + static_cast<std::ptrdiff_t>(c),
                        choices.begin() + static_cast<std::ptrdiff_t>(richest),
                        choices.begin() + static_cast<std::ptrdiff_t>(richest) + 1);
        }
        const Plot& plot = *plots[choices[c].second];
        taken[static_cast<std::size_t>(map().index(plot.x, plot.y))] = 1;
        if (choices[c].second < 32)
            city.workedPlots |= 1u << choices[c].second;
        for (int k = 0; k < 3; ++k)
            yields[static_cast<std::size_t>(k)] += plot.yield(k);
    }
    // Building yields come in after the plots are chosen, so food from buildings does not sway the
    // choice above.
    for (std::size_t b = 0; b < city.buildings.size(); ++b)
        if (city.buildings[b] != 0)
            for (int k = 0; k < 3; ++k)
                yields[static_cast<std::size_t>(k)] +=
                    infos().buildings.at(static_cast<int>(b)).yieldChanges[static_cast<std::size_t>(k)];
    return yields;
}

// Called by doCity once the front order is valid and paid for. Either the order is carried out and
// the stored production cleared, or a founding unit is put off and both are kept.
void completeOrder(City& city, Player& owner)
{
    // Taken as a copy, because the next line erases the element it came from.
    const OrderData order = city.orders.front();
    city.orders.erase(city.orders.begin());
    if (order.type == orderTrain) {
        const UnitInfo& info = infos().units.at(order.data1);
        // A unit that can found cities costs one citizen, so a city of 1 cannot release it. The
        // order goes back to the front and the early return skips the production reset, so the
        // unit is tried again on a later turn without being paid for twice.
        if (info.found && city.population < 2) {
            city.orders.insert(city.orders.begin(), order);
            return; // waits until the city can spare its people
        }
        if (info.found)
            --city.population;
        Unit& unit = owner.addUnit(order.data1, city.x, city.y);
        if (order.data2 == 1)
            unit.home = city.id;
        tell(owner.id, city.name + L" trained a " + info.getDescription(0) + L".", city.x, city.y);
    } else if (order.type == orderConstruct) {
        city.buildings[static_cast<std::size_t>(order.data1)] = 1;
        city.layoutDirty = true;
        tell(owner.id,
             city.name + L" completed the " + infos().buildings.at(order.data1).getDescription(0) + L".",
             city.x, city.y);
    } else if (order.type == orderCreate) {
        completeProject(city, owner, order.data1);
    }
    // The whole store is cleared, not just the cost: with 45 stored for an order of 40, the extra
    // 5 is not carried over.
    city.production = 0;
    city.infoDirty = true;
}

} // namespace

// The steps depend on their order: plots are worked and citizens fed at the old size, then the
// city grows or starves, then it builds. A citizen gained this turn first works a plot next turn.
void doCity(City& city, Player& owner, std::vector<std::uint8_t>& taken, int& commerce)
{
    const auto yields = workPlots(city, taken);
    // Food: two for each citizen, the rest into the store.
    city.food = bounded(std::int64_t{city.food} + yields[0] - 2 * city.population, -maxStore, maxStore);
    // Read before the population changes, so the granary's half below is measured by the size the
    // city is growing from.
    const int needed = city.foodNeeded();
    const int granary = infos().typeIndex("BUILDING_GRANARY");
    if (city.food >= needed) {
        // The city grows while its people are content and well; at the limit the store stays full.
        if (city.population < growthLimit(city, heldBonuses(owner))) {
            ++city.population;
            tell(owner.id, city.name + L" has grown to size " + std::to_wstring(city.population) + L".",
                 city.x, city.y);
            // With a granary half of the old need is kept, so a need of 24 leaves 12; without one
            // the store starts from nothing. Any food above the need is lost in both cases.
            city.food =
                granary >= 0 && city.buildings[static_cast<std::size_t>(granary)] != 0 ? needed / 2 : 0;
        } else {
            city.food = needed;
        }
    } else if (city.food < 0) {
        // The last citizen never starves. The store returns to zero either way, so one shortage
        // costs at most one citizen a turn.
        if (city.population > 1) {
            --city.population;
            tell(owner.id, city.name + L" is starving.", city.x, city.y);
        }
        city.food = 0;
    }
    city.production = bounded(std::int64_t{city.production} + yields[1], 0, maxStore);
    if (!city.orders.empty()) {
        const OrderData& order = city.orders.front();
        // Checked again every turn, since an order that was possible when queued may not be now,
        // such as a wonder that has since been built elsewhere. An order type not listed here
        // counts as invalid.
        const bool valid = order.type == orderTrain       ? canTrain(owner, order.data1)
                           : order.type == orderConstruct ? canConstruct(city, order.data1)
                           : order.type == orderCreate    ? canCreate(city, order.data1)
                                                          : false;
        if (!valid) {
            // Only the order is dropped. The stored production stays for whatever is built next.
            city.orders.erase(city.orders.begin());
        } else if (city.production >= city.productionNeeded()) {
            completeOrder(city, owner);
        }
    }
    // True after a dropped or finished last order as well as for a city that had none, so the
    // owner is asked in the same turn.
    if (city.orders.empty())
        askProduction(owner, city);
    commerce += yields[2];
    // Culture spreads the borders: two plots out at 20, three at 100.
    int culture = 1;
    for (std::size_t b = 0; b < city.buildings.size(); ++b)
        if (city.buildings[b] != 0)
            culture += infos().buildings.at(static_cast<int>(b)).culture;
    city.culture = bounded(std::int64_t{city.culture} + culture, 0, maxStore);
    // Uses the culture just added, so a city going from 19 to 20 claims its second ring this turn.
    claimAround(city, city.culture >= 100 ? 3 : (city.culture >= 20 ? 2 : 1));
    city.infoDirty = true;
}

} // namespace gk
