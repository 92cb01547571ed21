// The cursor decoder over any bytes, as a static image and as a whole (possibly animated) file: nothing
// usable, or frames of one allowed size with their pixels and steps that name them.
#include "assets/cursor_file.hpp"
#include "fuzz_support.hpp"

using vrn::fuzz::check;

namespace {

void checkFrame(const vrn::assets::CursorFrame& frame)
{
    check(frame.width >= 1 && frame.width <= 256 && frame.height >= 1 && frame.height <= 256,
          "a frame is 1 to 256 pixels on each side");
    check(frame.pixels.size() == static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4,
          "a frame holds four bytes per pixel");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto image = vrn::assets::decodeCursorImage({data, size}))
        checkFrame(*image);

    const auto cursor = vrn::assets::decodeCursorFile({data, size});
    if (!cursor)
        return 0;
    check(!cursor->frames.empty() && !cursor->steps.empty(), "a usable cursor has a frame and a step");
    check(cursor->steps.size() <= vrn::assets::maxCursorSteps, "the steps are capped");
    const auto& first = cursor->frames.front();
    check(cursor->hotspotX == first.hotspotX && cursor->hotspotY == first.hotspotY,
          "the cursor's hotspot is its first frame's");
    for (const auto& frame : cursor->frames) {
        checkFrame(frame);
        check(frame.width == first.width && frame.height == first.height, "all frames have one size");
    }
    for (const auto& step : cursor->steps)
        check(step.frame < cursor->frames.size(), "every step shows a frame that exists");
    return 0;
}
