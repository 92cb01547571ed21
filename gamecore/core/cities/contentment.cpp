// Contentment and health.
#include "gamecore/core/cities/contentment.hpp"

#include "gamecore/core/data/info_tables.hpp"

#include <algorithm>
#include <cstdlib>

namespace gk {

namespace {

// Adds one field over the buildings that stand and the resources held. `held` is indexed by
// resource type and is only yes or no, so a second source of the same kind adds nothing.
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

int cityContentment(const City& city, const std::vector<bool>& held)
{
    // The lambda takes `auto` because sumOf passes it both building and resource entries.
    return baseContentment + sumOf(city, held, [](const auto& info) { return info.happiness; });
}

int cityHealth(const City& city, const std::vector<bool>& held)
{
    return baseHealth + sumOf(city, held, [](const auto& info) { return info.health; });
}

int growthLimit(const City& city, const std::vector<bool>& held)
{
    // The tighter limit rules: contentment 7 and health 6 allow 6. Penalties can push either below
    // zero, and the clamp still leaves room for one citizen.
    return std::clamp(std::min(cityContentment(city, held), cityHealth(city, held)), 1, maxCityPopulation);
}

} // namespace gk
