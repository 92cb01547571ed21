// Contentment, health and the resources a player holds.
#include "gamecore/core/cities/contentment.hpp"

#include "gamecore/core/data/info_tables.hpp"

#include <algorithm>
#include <cstdlib>

namespace gk {

namespace {

// The reach of a city: two plots out, without the four far corners.
constexpr int cityRadius = 2;

template <typename Field> int sumOf(const City& city, const std::vector<bool>& held, Field field)
{
    const InfoTables& tables = infos();
    int total = 0;
    for (std::size_t b = 0; b < city.buildings.size(); ++b)
        if (city.buildings[b] != 0)
            total += field(tables.buildings.at(static_cast<int>(b)));
    for (std::size_t r = 0; r < held.size(); ++r)
        if (held[r])
            total += field(tables.bonuses.at(static_cast<int>(r)));
    return total;
}

} // namespace

std::vector<bool> heldBonuses(const Player& p)
{
    const InfoTables& tables = infos();
    std::vector<bool> held(static_cast<std::size_t>(tables.bonuses.size()), false);
    const Team& knows = team(p.team);
    for (const auto& [id, city] : p.cities)
        for (int dy = -cityRadius; dy <= cityRadius; ++dy)
            for (int dx = -cityRadius; dx <= cityRadius; ++dx) {
                if (std::abs(dx) == cityRadius && std::abs(dy) == cityRadius)
                    continue;
                const Plot* plot = map().at(city->x + dx, city->y + dy);
                if (plot == nullptr || plot->owner != p.id || !tables.bonuses.has(plot->bonus) ||
                    !knows.hasTech(tables.bonuses.at(plot->bonus).techReveal))
                    continue;
                held[static_cast<std::size_t>(plot->bonus)] = true;
            }
    return held;
}

bool holdsBonus(const Player& p, int bonus)
{
    if (bonus < 0)
        return true;
    const std::vector<bool> held = heldBonuses(p);
    return static_cast<std::size_t>(bonus) < held.size() && held[static_cast<std::size_t>(bonus)];
}

int cityContentment(const City& city, const std::vector<bool>& held)
{
    return baseContentment + sumOf(city, held, [](const auto& info) { return info.happiness; });
}

int cityHealth(const City& city, const std::vector<bool>& held)
{
    return baseHealth + sumOf(city, held, [](const auto& info) { return info.health; });
}

int growthLimit(const City& city, const std::vector<bool>& held)
{
    return std::clamp(std::min(cityContentment(city, held), cityHealth(city, held)), 1, maxCityPopulation);
}

} // namespace gk
