// The TGA decoder over any bytes: a ParseError, or a full mip chain of straight pixels.
#include "assets/binary_reader.hpp"
#include "image_checks.hpp"

using vrn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vrn::assets::Image image;
    try {
        image = vrn::assets::decodeTga({data, size});
    } catch (const vrn::assets::ParseError&) {
        // No bound on the offset: a truncation names where the pixels should begin, which an ID field or
        // a colour map longer than the file puts past its end.
        return 0;
    }
    check(image.format == vrn::assets::Image::Format::Bgra8, "a TGA file decodes to straight pixels");
    vrn::fuzz::checkImageLayout(image);
    const vrn::assets::Image::Mip& last = image.mips.back();
    check(last.width == 1 && last.height == 1, "the chain goes down to 1x1");
    const std::vector<uint8_t> pixels = vrn::assets::decompressDxt(image);
    check(std::equal(pixels.begin(), pixels.end(), image.pixels.begin()),
          "level 0 expands to its own pixels");
    return 0;
}
