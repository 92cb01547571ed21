/*
 * Compiles one HLSL entry point to SPIR-V words with glslang: parse, link, map bindings, generate.
 * Settings made on the shader object take effect in the later steps, so they all come before the
 * parse. Compile errors are returned as text in the result, with the code left empty.
 */
#include "render/shader_compiler.hpp"

#include "render/gpu_backend_layout.hpp"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <mutex>

namespace vrn::render {

namespace {

void initializeOnce()
{
    // The compiler keeps process-wide tables; they live until the process ends.
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the tables are ready.
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

CompiledShader compileHlsl(std::string_view source, const std::string& fileName,
                           const std::string& entryPoint, gpu::ShaderStage stage)
{
    initializeOnce();
    // Every stage other than Vertex is compiled as a fragment shader.
    const EShLanguage language = stage == gpu::ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const char* text = source.data();
    // The length is passed because a string view need not end in a zero. The shader keeps pointers
    // to these locals, so they must live until the parse is done.
    const int length = int(source.size());
    const char* name = fileName.c_str();
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    // A source that writes `register(b0, UNIFORMS)` lands in set 1 for a vertex shader and in set
    // 3 otherwise.
    const char* preamble =
        stage == gpu::ShaderStage::Vertex ? "#define UNIFORMS space1\n" : "#define UNIFORMS space3\n";
    shader.setPreamble(preamble);
    shader.setEntryPoint(entryPoint.c_str());
    shader.setSourceEntryPoint(entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_3);
    // SPIR-V 1.3: the compiler still marks byte-address buffers in the form that later versions dropped.
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
    shader.setShiftBinding(glslang::EResSampler, gpu::samplerBindingShift);
    shader.setAutoMapLocations(true);
    const auto messages =
        EShMessages(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules | EShMsgHlslOffsets);

    CompiledShader result;
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        result.error = trimmed(shader.getInfoLog());
        return result;
    }
    // Declared after the shader so that it is destroyed first, as glslang requires of a linked
    // program.
    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO needs a linked program, and it applies the sampler shift and automatic locations set
    // above; generating code before it would miss them.
    if (!program.link(messages) || !program.mapIO()) {
        result.error = trimmed(program.getInfoLog());
        return result;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = false;
    options.validate = false;
    glslang::GlslangToSpv(*program.getIntermediate(language), result.code, &options);
    // Gives callers one test for success: code is non-empty.
    if (result.code.empty())
        result.error = "no code generated";
    return result;
}

} // namespace vrn::render
