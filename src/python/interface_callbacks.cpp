#include "python/screen_functions.hpp"

namespace vrn::host {

void installInterfaceCallbacks(Utility& /*utility*/)
{}

} // namespace vrn::host
