#pragma once
// The one in-memory form of a decoded texture, and the decoders that produce it. The decoders are pure
// functions of the bytes they are given: callers read the file, pick the decoder and catch std::exception.
#include <cstdint>
#include <span>
#include <vector>

namespace vrn::assets {

struct Image
{
    enum class Format : uint32_t
    {
        Dxt1 = 0,
        Dxt3 = 1,
        Dxt5 = 2,
        Bgra8 = 3,
    };

    struct Mip
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t rowPitch = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
    };

    Format format = Format::Bgra8;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Mip> mips;
    std::vector<uint8_t> pixels;
    bool hasAlpha = false;
};

// A whole TGA file: always Bgra8 with a full mip chain down to 1x1. Throws ParseError "TGA: ...".
Image decodeTga(std::span<const uint8_t> file);

// A whole DDS file: block formats keep their blocks, 16/24/32-bit RGB files become Bgra8. Throws ParseError.
Image decodeDds(std::span<const uint8_t> file);

// Level 0 of any image as width x height Bgra8 pixels, top row first. A short level leaves zeros.
std::vector<uint8_t> decompressDxt(const Image& image);

} // namespace vrn::assets
