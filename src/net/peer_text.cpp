/*
 * Escapes the text byte by byte, the backslash too, so that a backslash in the output can only
 * start an escape.
 */
#include "net/peer_text.hpp"

#include <fmt/format.h>

namespace vrn::net {

std::string printablePeerText(std::string_view text, size_t limit)
{
    std::string out;
    for (const char c : text) {
        // Counts output characters, so a final escape can pass the limit by three.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            out += c;
        else
            out += fmt::format("\\x{:02X}", byte);
    }
    return out;
}

} // namespace vrn::net
