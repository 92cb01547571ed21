#include "platform/slot_guard.hpp"

#include <cstdio>

namespace vrn::host {

void reportSlotFailure(const char* slot, const char* reason) noexcept
{
    std::fprintf(stderr, "[vrncore] %s failed: %s\n", slot ? slot : "an engine slot", reason ? reason : "");
}

} // namespace vrn::host
