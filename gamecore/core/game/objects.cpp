// What stands where: the city on a plot and the unit an id names.
#include "gamecore/core/game/state.hpp"

namespace gk {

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
