// The node record of the path finder: the game SDK's record, which the game core's callbacks read and
// write directly.
#pragma once

#include "gamecore/sdk/GkDLLZAStarIFaceBase.h"

namespace vrn::pathfind {

using PathNode = ::GkPathNode;

} // namespace vrn::pathfind
