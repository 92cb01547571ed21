/*
 * Sends each warning to the error stream or to the calling thread's innermost route. Routes form a
 * per-thread stack linked through `outer_`, so they must end in reverse order on the thread that
 * made them.
 */
#include "platform/warn.hpp"

#include <cstdio>
#include <string>

namespace vrn::platform {

namespace {

thread_local WarningRoute* currentRoute = nullptr;
thread_local std::function<void(std::string_view)>* currentTarget = nullptr;

void writeLine(std::string_view message)
{
    std::string line;
    // Ten characters of prefix and one newline.
    line.reserve(message.size() + 11);
    line.append("[vrncore] ").append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

void warn(std::string_view message)
{
    if (currentTarget == nullptr) {
        writeLine(message);
        return;
    }
    // The route's own warnings are written, not routed again.
    std::function<void(std::string_view)>* target = std::exchange(currentTarget, nullptr);
    try {
        (*target)(message);
    } catch (...) {
        // Restored on a throw too, or later warnings would bypass the route.
        currentTarget = target;
        throw;
    }
    currentTarget = target;
}

WarningRoute::WarningRoute(std::function<void(std::string_view)> route)
    : route_(std::move(route)), outer_(currentRoute)
{
    currentRoute = this;
    // Points into this object, which therefore can be neither copied nor moved.
    currentTarget = &route_;
}

WarningRoute::~WarningRoute()
{
    currentRoute = outer_;
    currentTarget = outer_ != nullptr ? &outer_->route_ : nullptr;
}

} // namespace vrn::platform
