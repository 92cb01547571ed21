// Where a sound that the game core places on the map plays: not at all (its plot is hidden from the
// active team), without a position, or at a map position in plot units.
#pragma once

#include "audio/sound_requests.hpp"
#include "gamecore/sdk/GkTypes.h"

#include <optional>

namespace vrn::iface {

struct SoundPlace
{
    bool play = true;
    std::optional<audio::SoundRequests::Position> position;
};

// The point is in world units with the map's centre at the origin; (-1, -1) means "no position".
SoundPlace soundPlace(const GkPoint3& point);

} // namespace vrn::iface
