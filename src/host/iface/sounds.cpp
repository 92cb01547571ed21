/*
 * Queues sound requests behind a mutex until the consumer swaps the whole list out. Both entry
 * points test the atomic open flag first. Playing by name looks up a table index and then goes
 * through request, so the suppression and capacity checks apply to it too.
 */
#include "host/iface/sounds.hpp"

#include <mutex>
#include <utility>

namespace vrn::host {

struct Sounds::Impl
{
    Impl(const AssetResolver& resolver, AudioTables& tables) : resolver(resolver), tables(tables) {}

    const AssetResolver& resolver;
    AudioTables& tables;
    std::mutex mutex;
    std::vector<Request> requests;
    bool muted = false;
};

Sounds::Sounds(const AssetResolver& resolver, AudioTables& tables)
    : impl_(std::make_unique<Impl>(resolver, tables))
{}

Sounds::~Sounds() = default;

void Sounds::open(bool mute)
{
    if (openFlag.load())
        return;
    // Stored before the flag is raised, so a thread that sees the output open also sees this
    // value.
    impl_->muted = mute;
    openFlag.store(true);
}

void Sounds::request(bool threeD, int32_t script, std::optional<Position> position)
{
    if (!openFlag.load() || script < 0 || suppress.load() != 0)
        return;
    std::lock_guard lock(impl_->mutex);
    if (impl_->requests.size() < maxQueuedRequests)
        impl_->requests.push_back({threeD, script, position});
}

void Sounds::play(const std::string& script, std::optional<Position> position)
{
    if (!openFlag.load() || script.empty())
        return;
    // The 2D table wins when both tables hold the name, and the position is then discarded.
    if (const int32_t index = impl_->tables.scriptIndex(script, AudioTables::table2d); index >= 0)
        request(false, index, std::nullopt);
    else if (const int32_t index3d = impl_->tables.scriptIndex(script, AudioTables::table3d); index3d >= 0)
        request(true, index3d, position);
}

std::vector<Sounds::Request> Sounds::takeRequests()
{
    std::lock_guard lock(impl_->mutex);
    return std::exchange(impl_->requests, {});
}

} // namespace vrn::host
