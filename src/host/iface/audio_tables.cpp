/*
 * Answers every script lookup with -1, whatever the name or table.
 */
#include "host/iface/audio_tables.hpp"

namespace vrn::host {

int32_t AudioTables::scriptIndex(const std::string&, int32_t) const
{
    return -1;
}

} // namespace vrn::host
