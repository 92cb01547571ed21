#include "platform/slot_guard.hpp"

#include <cstdio>

namespace vrn::platform {

void reportSlotFailure(const char* slot, const char* reason) noexcept
{
    // Not through vrn::platform::warn, which formats into a string: the failure being reported may be a
    // failed allocation, and this line must still come out.
    std::fprintf(stderr, "[vrncore] %s failed: %s\n", slot ? slot : "an engine slot", reason ? reason : "");
}

} // namespace vrn::platform
