/*
 * Turns a world point into plot coordinates and decides how its sound plays. The (-1, -1) marker
 * or an unusable map gives a sound without a position, and a plot hidden from the active team
 * silences it.
 */
#include "iface/sound_place.hpp"

#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vrn::iface {

SoundPlace soundPlace(const GkPoint3& point)
{
    if (point.x == -1.0f && point.y == -1.0f)
        return {};
    GkGlobals& globals = GkGlobals::getInstance();
    const GkMap& map = globals.getMap();
    const float w = static_cast<float>(map.getGridWidth());
    const float h = static_cast<float>(map.getGridHeight());
    const float plotSize = globals.getPLOT_SIZE();
    // Written as a negation so that NaN fails too; it also keeps the divisions below from dividing
    // by zero.
    if (!(w >= 1.0f && h >= 1.0f && plotSize * w > 0.0f && plotSize * h > 0.0f))
        return {};
    // With 10 columns of size 100, x = 150 gives 650 * 10 / 1000 = 6.5, so column 6.
    const float u = (plotSize * w * 0.5f + point.x) * w / (plotSize * w);
    const float v = (plotSize * h * 0.5f + point.y) * h / (plotSize * h);
    const float column = std::floor(u);
    const float row = std::floor(v);
    // Far off the map the plot lookup would need an int conversion that does not exist.
    constexpr float limit = static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2);
    if (std::fabs(column) < limit && std::fabs(row) < limit) {
        const GkPlot* plot = map.plot(static_cast<int>(column), static_cast<int>(row));
        const int team = globals.getGame().getActiveTeam();
        // Without a plot or an active team, the sound still plays at its position.
        if (plot != nullptr && team != -1 && !plot->isVisible(team, false))
            return SoundPlace{false, std::nullopt};
    }
    return SoundPlace{true, audio::SoundRequests::Position{u, v}};
}

} // namespace vrn::iface
