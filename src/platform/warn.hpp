#pragma once
// Survivable problems: one "[vrncore] " line on the error stream, and the program goes on. The line is
// written with a single call, so lines of several threads never interleave. Not for signal handlers: it
// allocates.
#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace vrn {

// Writes "[vrncore] <message>\n" to stderr.
void warn(std::string_view message);

template <typename First, typename... Rest>
void warn(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest)
{
    warn(std::string_view(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)));
}

} // namespace vrn
