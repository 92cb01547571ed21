#include "logs/play_log.hpp"

#include <cstdlib>

namespace vrn::logs {

bool playLogEnabled()
{
    // Read at each line, so a test or a debugging session can switch it on at any time.
    return std::getenv("VRN_PLAY_LOG") != nullptr;
}

} // namespace vrn::logs
