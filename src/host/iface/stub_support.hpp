#pragma once
// The bodies the engine puts into interface slots it does not serve: a noisy stub counts the call under
// the method's SDK name and answers a neutral value; the three silent stubs answer without a trace.
#include "host/iface/slot_guard.hpp"
#include "host/iface/unimplemented.hpp"

#include <type_traits>

namespace vrn::host::stubs {

template <typename Result> Result noisyStub(const char* name)
{
    // Counting takes memory; a stub answers its neutral value even when there is none.
    guardSlot(name, [name] { recordUnimplemented(name); });
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

void silentNothing();
int silentZero();
bool silentFalse();

} // namespace vrn::host::stubs
