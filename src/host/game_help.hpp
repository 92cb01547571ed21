#pragma once
// The game's help texts that the map window shows, asked of the game core.
#include <cstdint>
#include <string>

namespace vrn::host {

// The plot's help, UTF-8 with the engine's markup; empty when the map has no plot there.
std::string plotHelpText(int32_t x, int32_t y);

} // namespace vrn::host
