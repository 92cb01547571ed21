#pragma once
// How a module-path query answers into the caller's buffer, counted in characters: the copy rule of the
// game's platform, shared by the game core's shim and the engine's own answers.
#include <algorithm>
#include <cstdint>
#include <string_view>

namespace vrn::platform {

constexpr std::uint32_t errorInsufficientBuffer = 122;

// Copies min(size - 1, length) characters and a terminating zero. Returns the characters copied when the
// whole text fitted (lastError 0), else the buffer size (lastError 122); a size of 0 copies nothing and
// returns 0 (lastError 122).
template <typename Char>
std::uint32_t copyModulePath(std::basic_string_view<Char> path, Char* buffer, std::uint32_t size,
                             std::uint32_t& lastError)
{
    if (size == 0 || buffer == nullptr) {
        lastError = errorInsufficientBuffer;
        return 0;
    }
    const std::size_t copied = std::min<std::size_t>(size - 1, path.size());
    std::copy_n(path.data(), copied, buffer);
    buffer[copied] = Char(0);
    if (path.size() < size) {
        lastError = 0;
        return static_cast<std::uint32_t>(copied);
    }
    lastError = errorInsufficientBuffer;
    return size;
}

} // namespace vrn::platform
