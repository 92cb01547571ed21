#pragma once
// Following a link of a parsed NIF file: a negative, out-of-range or wrongly typed link is no block.
#include "nif/file.hpp"

namespace vrn::mapview {

template <class T> const T* blockAs(const nif::File& file, nif::Link link)
{
    if (link < 0 || uint64_t(link) >= file.blocks.size())
        return nullptr;
    return dynamic_cast<const T*>(file.blocks[size_t(link)].get());
}

} // namespace vrn::mapview
