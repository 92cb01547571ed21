/*
 * Hands encoded commands from sending threads to one collector: a mutex guards the shared list,
 * which is swapped out whole in arrival order.
 */
#include "host/iface/multiplayer.hpp"

#include <utility>

namespace vrn::host {

Multiplayer& Multiplayer::instance()
{
    static Multiplayer session;
    return session;
}

void Multiplayer::sendCommand(std::vector<uint8_t>&& command)
{
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(command));
}

std::vector<std::vector<uint8_t>> Multiplayer::takePendingCommands()
{
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
}

} // namespace vrn::host
