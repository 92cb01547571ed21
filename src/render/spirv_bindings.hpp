#pragma once
// What a compiled shader says about its own texture bindings, read from its SPIR-V: the device binds each
// texture through the view that the binding declares.
#include <cstdint>
#include <span>

namespace vrn::render::gpu {

// Bit n is set when binding n of descriptor set `set` is a texture array (HLSL's Texture2DArray). Only
// bindings below 32 are reported; words that are not SPIR-V give 0, and the driver judges the module.
uint32_t arrayTextureBindings(std::span<const uint32_t> code, uint32_t set);

} // namespace vrn::render::gpu
