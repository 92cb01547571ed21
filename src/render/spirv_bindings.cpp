/*
 * Finds array textures by walking a SPIR-V module once and then joining what was gathered. The
 * walk files decorations, image types, pointer types and variables by id; the join follows each
 * variable to its pointer type, then to the image type, and sets the bit of its binding. Joining
 * afterwards spares the walk from relying on the order of the instructions.
 */
#include "render/spirv_bindings.hpp"

#include <unordered_map>

namespace vrn::render::gpu {

namespace {

// The few words of SPIR-V that name a resource's set, binding and image type.
constexpr uint32_t magicNumber = 0x07230203;
constexpr size_t headerWords = 5;
constexpr uint32_t opTypeImage = 25;
constexpr uint32_t opTypePointer = 32;
constexpr uint32_t opVariable = 59;
constexpr uint32_t opDecorate = 71;
constexpr uint32_t decorationBinding = 33;
constexpr uint32_t decorationDescriptorSet = 34;
constexpr uint32_t storageUniformConstant = 0;
constexpr uint32_t arrayedOperand = 5; // word of OpTypeImage that says "arrayed"

// UINT32_MAX marks a value that no decoration has given; such a binding fails the range test
// below.
struct Placement
{
    uint32_t set = UINT32_MAX;
    uint32_t binding = UINT32_MAX;
};

} // namespace

uint32_t arrayTextureBindings(std::span<const uint32_t> code, uint32_t set)
{
    // A module in the other byte order fails the magic number too and gives 0.
    if (code.size() < headerWords || code[0] != magicNumber)
        return 0;
    std::unordered_map<uint32_t, Placement> placements;
    std::unordered_map<uint32_t, bool> arrayedImages;
    std::unordered_map<uint32_t, uint32_t> pointees;
    std::unordered_map<uint32_t, uint32_t> variables; // id to pointer type
    for (size_t at = headerWords; at < code.size();) {
        // The high half counts the instruction's words, this one included: 0x00040047 is four
        // words of opcode 71, OpDecorate.
        const uint32_t words = code[at] >> 16, opcode = code[at] & 0xFFFF;
        // A count of zero would loop forever, and one past the end would read outside the span.
        if (words == 0 || words > code.size() - at)
            return 0;
        const std::span<const uint32_t> op = code.subspan(at, words);
        if (opcode == opDecorate && words >= 4) {
            if (op[2] == decorationDescriptorSet)
                placements[op[1]].set = op[3];
            else if (op[2] == decorationBinding)
                placements[op[1]].binding = op[3];
        } else if (opcode == opTypeImage && words > arrayedOperand) {
            arrayedImages[op[1]] = op[arrayedOperand] != 0;
        } else if (opcode == opTypePointer && words >= 4) {
            pointees[op[1]] = op[3];
        } else if (opcode == opVariable && words >= 4 && op[3] == storageUniformConstant) {
            // Uniform and storage buffers use other storage classes and drop out here.
            variables[op[2]] = op[1];
        }
        at += words;
    }
    uint32_t arrays = 0;
    for (const auto& [id, pointer] : variables) {
        const auto placed = placements.find(id);
        const auto pointee = pointees.find(pointer);
        if (placed == placements.end() || pointee == pointees.end() || placed->second.set != set ||
            placed->second.binding >= 32)
            continue;
        // A sampler shares the storage class but its type is no image, so the lookup fails and it
        // is passed over.
        const auto image = arrayedImages.find(pointee->second);
        // An array texture at binding 3 adds 8 to the mask; the range test above keeps the shift
        // below 32.
        if (image != arrayedImages.end() && image->second)
            arrays |= 1u << placed->second.binding;
    }
    return arrays;
}

} // namespace vrn::render::gpu
