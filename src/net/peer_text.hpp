#pragma once
// A text a peer sent, made fit for a terminal line: escape sequences, carriage returns and newlines could
// rewrite what the player sees, and a long text would bury it.
#include <cstddef>
#include <string>
#include <string_view>

namespace vrn::net {

// The printable ASCII of `text` as it is; every other byte as \xNN; cut after `limit` characters, with
// "..." to show it.
std::string printablePeerText(std::string_view text, size_t limit = 200);

} // namespace vrn::net
