// The DDS decoder over any bytes, and both ways of expanding DXT blocks held against each other: on the
// file's own level and on the same level cut short, where the missing blocks must come out as zeros.
#include "assets/binary_reader.hpp"
#include "assets/dxt_paths.hpp"
#include "image_checks.hpp"

using vrn::fuzz::check;

namespace {

std::vector<uint8_t> comparePaths(const vrn::assets::Image& image)
{
    std::vector<uint8_t> portable = vrn::assets::dxt::decompress(image, vrn::assets::dxt::Path::Portable);
    check(portable.size() == uint64_t{image.width} * image.height * 4, "level 0 expands to width x height");
    if (vrn::assets::dxt::available(vrn::assets::dxt::Path::Ssse3))
        check(vrn::assets::dxt::decompress(image, vrn::assets::dxt::Path::Ssse3) == portable,
              "the SSSE3 path gives the portable path's pixels");
    return portable;
}

// What lies past the end of the stored level comes out as zeros: every byte of a straight level, every
// pixel of a block that is not wholly there.
void checkZerosPastTheCut(const vrn::assets::Image& image, const std::vector<uint8_t>& pixels)
{
    const uint64_t stored = image.pixels.size();
    if (image.format == vrn::assets::Image::Format::Bgra8) {
        for (uint64_t i = stored; i < pixels.size(); ++i)
            check(pixels[i] == 0, "a byte past the stored level is zero");
        return;
    }
    const uint64_t blockBytes = image.format == vrn::assets::Image::Format::Dxt1 ? 8 : 16;
    const uint64_t across = std::max(1u, (image.width + 3) / 4);
    for (uint64_t y = 0; y < image.height; ++y) {
        for (uint64_t x = 0; x < image.width; ++x) {
            if (((y / 4) * across + x / 4 + 1) * blockBytes <= stored)
                continue;
            for (uint64_t c = 0; c < 4; ++c)
                check(pixels[(y * image.width + x) * 4 + c] == 0, "a pixel of a missing block is zero");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vrn::assets::Image image;
    try {
        image = vrn::assets::decodeDds({data, size});
    } catch (const vrn::assets::ParseError& e) {
        check(e.offset <= size, "an error's offset lies inside the input");
        return 0;
    }
    vrn::fuzz::checkImageLayout(image);
    comparePaths(image);

    // The input's last byte picks where level 0 is cut.
    const uint64_t levelSize = image.mips.front().size;
    image.pixels.resize(levelSize * data[size - 1] / 256);
    checkZerosPastTheCut(image, comparePaths(image));
    return 0;
}
