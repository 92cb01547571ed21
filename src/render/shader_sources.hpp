#pragma once
// The HLSL sources, embedded by the build. The model and terrain sources are compiled with `frame` in front.
#include <string_view>

namespace vrn::render::shaders {

extern const std::string_view frame;
extern const std::string_view model;
extern const std::string_view terrain;
extern const std::string_view overlay;

} // namespace vrn::render::shaders
