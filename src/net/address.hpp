#pragma once
// A multiplayer address as typed: a host name, optionally a colon and a port. An IPv6 address with a port
// is written in brackets ("[::1]:3000"); without brackets the host name ends at the first colon.
#include <string>
#include <string_view>

namespace vrn::net {

inline constexpr const char* defaultPort = "2056";

struct HostAddress
{
    std::string host;
    std::string port;
};

HostAddress parseAddress(std::string_view address);

} // namespace vrn::net
