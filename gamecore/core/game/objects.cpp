// What stands where and what it is: a player's units and cities by id, the city on a plot, the unit an id
// names, a unit's type.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"

namespace gk {

Unit* Player::unit(int unitId) const
{
    const auto found = units.find(unitId);
    return found != units.end() ? found->second.get() : nullptr;
}

City* Player::city(int cityId) const
{
    const auto found = cities.find(cityId);
    return found != cities.end() ? found->second.get() : nullptr;
}

const UnitInfo& Unit::info() const
{
    return infos().units.at(type);
}

int Unit::maxMoves() const
{
    return info().moves * 60;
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

} // namespace gk
