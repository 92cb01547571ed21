/*
 * Splits a typed address into host and port without checking either; the bracketed form is tried
 * first, since the colons inside it would otherwise end the host.
 */
#include "net/address.hpp"

namespace vrn::net {

HostAddress parseAddress(std::string_view address)
{
    if (address.starts_with('[')) {
        const size_t close = address.find(']');
        if (close != std::string_view::npos) {
            const std::string_view after = address.substr(close + 1);
            if (after.empty())
                return {std::string(address.substr(1, close - 1)), defaultPort};
            if (after.starts_with(':'))
                return {std::string(address.substr(1, close - 1)), std::string(after.substr(1))};
        }
    }
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos)
        return {std::string(address), defaultPort};
    // A trailing colon gives an empty port, not defaultPort.
    return {std::string(address.substr(0, colon)), std::string(address.substr(colon + 1))};
}

} // namespace vrn::net
