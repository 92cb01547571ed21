/*
 * Checks a decoded image's level table against its pixel buffer. checkImageLayout walks the levels
 * in order, taking each one's expected size from levelBytes and carrying the end of the last level
 * forward as the next offset.
 */
#pragma once
// The shape every decoded image keeps, whatever file it came from.
#include "assets/image.hpp"
#include "fuzz_support.hpp"

#include <algorithm>

namespace vrn::fuzz {

// Bytes a level of w x h takes in the image's format.
inline uint64_t levelBytes(const assets::Image& image, uint32_t w, uint32_t h)
{
    if (image.format == assets::Image::Format::Bgra8)
        return uint64_t{w} * h * 4;
    const uint64_t blockBytes = image.format == assets::Image::Format::Dxt1 ? 8 : 16;
    // Blocks cover 4 x 4 pixels and partial ones count whole: a 5 x 3 Dxt1 level takes 2 x 1
    // blocks, 16 bytes.
    return uint64_t{std::max(1u, (w + 3) / 4)} * std::max(1u, (h + 3) / 4) * blockBytes;
}

inline void checkImageLayout(const assets::Image& image)
{
    check(!image.mips.empty(), "a decoded image has a level");
    check(image.mips.front().width == image.width && image.mips.front().height == image.height,
          "level 0 has the image's size");
    uint64_t end = 0;
    for (size_t k = 0; k < image.mips.size(); ++k) {
        const assets::Image::Mip& mip = image.mips[k];
        // Sides halve rounding down, each stopping at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x
        // 1.
        check(mip.width == std::max(1u, image.width >> k) && mip.height == std::max(1u, image.height >> k),
              "each level halves the one before, down to 1");
        check(mip.offset == end && mip.size == levelBytes(image, mip.width, mip.height),
              "levels lie back to back, each as large as its format needs");
        end = mip.offset + mip.size;
    }
    check(end == image.pixels.size(), "the levels fill the pixel buffer exactly");
}

} // namespace vrn::fuzz
