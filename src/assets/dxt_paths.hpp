#pragma once
// The two ways DXT blocks are expanded: a portable one and one that uses SSSE3 byte shuffles. Both give
// identical pixels; decompressDxt picks the faster one the processor supports. Exposed so that tests can
// hold each against the other.
#include "assets/image.hpp"

namespace vrn::assets::dxt {

enum class Path
{
    Portable,
    Ssse3,
};

bool available(Path path);

// decompressDxt through the given path (which must be available).
std::vector<uint8_t> decompress(const Image& image, Path path);

} // namespace vrn::assets::dxt
