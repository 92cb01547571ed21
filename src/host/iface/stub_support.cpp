/*
 * Gives fixed answers that touch no shared state.
 */
#include "host/iface/stub_support.hpp"

namespace vrn::host::stubs {

void silentNothing()
{}

int silentZero()
{
    return 0;
}

bool silentFalse()
{
    return false;
}

} // namespace vrn::host::stubs
