#pragma once
// How often a piece of text stands in a program's output: the tests count lines that must come once, or a
// bounded number of times.
#include <cstddef>
#include <string>

namespace vrn::test {

inline std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

} // namespace vrn::test
