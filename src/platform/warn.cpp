#include "platform/warn.hpp"

#include <cstdio>
#include <string>

namespace vrn {

void warn(std::string_view message)
{
    std::string line;
    line.reserve(message.size() + 11);
    line.append("[vrncore] ").append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace vrn
