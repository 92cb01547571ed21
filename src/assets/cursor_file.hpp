#pragma once
// Mouse-cursor files: static cursors and icons (a directory of bitmap images) and animated cursors (a
// RIFF "ACON" file whose frames are such files), decoded into straight BGRA pixels. The window turns the
// result into system cursors; animation is kept as frames and per-step durations because the window
// switches them itself.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace vrn::assets {

struct CursorFrame
{
    int32_t width = 0;  // 1 to 256
    int32_t height = 0; // 1 to 256
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    std::vector<uint8_t> pixels; // width * height * 4: rows from the top, blue, green, red, alpha
};

// A whole cursor file: one step for a static cursor, one or more for an animated one.
struct CursorImages
{
    struct Step
    {
        uint32_t frame = 0;      // index into frames
        uint32_t durationMs = 0; // how long the step shows; 0 for a static cursor
    };

    std::vector<CursorFrame> frames; // all of one size
    std::vector<Step> steps;
    int32_t hotspotX = 0; // the first frame's
    int32_t hotspotY = 0;
};

// More steps than any cursor needs; an animation header asking for more is cut to this many.
inline constexpr uint32_t maxCursorSteps = 4096;

// The first image of an ICO/CUR file; empty when it cannot be used.
std::optional<CursorFrame> decodeCursorImage(std::span<const uint8_t> bytes);

// A static or animated cursor file's images; empty when it holds nothing usable.
std::optional<CursorImages> decodeCursorFile(std::span<const uint8_t> bytes);

// decodeCursorFile of the file's bytes; a file that cannot be read holds nothing usable.
std::optional<CursorImages> readCursorFile(const std::filesystem::path& path);

} // namespace vrn::assets
