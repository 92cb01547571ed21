#pragma once
// Survivable problems: one "[vrncore] " line on the error stream, and the program goes on. The line is
// written with a single call, so lines of several threads never interleave. Not for signal handlers: it
// allocates.
#include <fmt/format.h>
#include <functional>
#include <string_view>
#include <utility>

namespace vrn::platform {

// Writes "[vrncore] <message>\n" to stderr, or hands the message to this thread's route when one is set.
void warn(std::string_view message);

// While it lives, this thread's warnings go to `route` instead of the error stream, so that the lines
// that one source causes (a peer's game commands) can be held to that source's share. Inside the route,
// warn writes to the error stream again.
class WarningRoute
{
public:
    explicit WarningRoute(std::function<void(std::string_view)> route);
    ~WarningRoute();
    WarningRoute(const WarningRoute&) = delete;
    WarningRoute& operator=(const WarningRoute&) = delete;

private:
    std::function<void(std::string_view)> route_;
    WarningRoute* outer_;
};

template <typename First, typename... Rest>
void warn(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest)
{
    warn(std::string_view(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)));
}

} // namespace vrn::platform
