#pragma once
// HLSL to SPIR-V, in-process: register spaces become descriptor sets, samplers are moved past the textures
// (gpu_backend_layout.hpp) and the stage's uniform space is given through the macro UNIFORMS.
#include "render/gpu_backend.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::render {

struct CompiledShader
{
    std::vector<uint32_t> code; // empty on failure
    std::string error;          // the compiler's messages when it failed, possibly empty
};

CompiledShader compileHlsl(std::string_view source, const std::string& fileName,
                           const std::string& entryPoint, gpu::ShaderStage stage);

} // namespace vrn::render
