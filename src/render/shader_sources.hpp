#pragma once
// The HLSL sources, embedded by the build. The model and terrain sources are compiled with `frame` in front;
// terrain_blend and terrain_cached with `terrain` in front of them.
#include <string_view>

namespace vrn::render::shaders {

extern const std::string_view frame;
extern const std::string_view model;
extern const std::string_view terrain;
extern const std::string_view terrain_blend;
extern const std::string_view terrain_cached;
extern const std::string_view overlay;

} // namespace vrn::render::shaders
