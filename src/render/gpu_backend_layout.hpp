#pragma once
// Where the shader compiler puts resources and where the GPU interface binds them: the two must agree.
#include <cstdint>

namespace vrn::render::gpu {

// Sampler register n of an HLSL source becomes binding samplerBindingShift + n of its descriptor set, so
// that texture register n (binding n) and its sampler never share a binding.
constexpr uint32_t samplerBindingShift = 16;

// Every uniform block is bound with this range; no block of the shaders is larger.
constexpr uint32_t uniformBindingRange = 8192;

} // namespace vrn::render::gpu
