// nif-dump FILE: prints a NIF file's header, one line per block with its main fields, the roots and the
// error that stopped reading, if any. Exit code 0 for a complete file, 1 for a partial one, 2 when the
// file cannot be read at all.
#include "nif/file.hpp"
#include "nif/geometry.hpp"
#include "nif/node.hpp"
#include "nif/property.hpp"
#include "nif/skin.hpp"

#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vrn::nif;

namespace {

// Joins the links with commas inside brackets; an empty list still prints as [], so the field
// never vanishes from the line.
std::string links(const List<Link>& list)
{
    return fmt::format("[{}]", fmt::join(list, ","));
}

// The g format drops trailing zeros, so a colour of 1, 0.5, 0 prints as (1,0.5,0).
std::string colour(const Colour3& c)
{
    return fmt::format("({:g},{:g},{:g})", c.r, c.g, c.b);
}

// Builds the text after a block's type name by trying one class after another. The tests are
// separate ifs, not a chain, so a block gathers a part from each class it matches, with the
// general classes tried before the specific ones. Every part starts with a space, which lets main
// append the result directly to the type name; a block that matches nothing gives an empty string.
// A new class needs only another such test.
std::string describe(const NiObject& block)
{
    std::string out;
    // Casting a pointer gives null on a mismatch, where casting a reference would throw.
    if (auto* net = dynamic_cast<const NiObjectNET*>(&block))
        out += fmt::format(" name=\"{}\" extra={} controller={}", net->name, links(net->extraData),
                           net->controller);
    if (auto* av = dynamic_cast<const NiAVObject*>(&block))
        out += fmt::format(" flags=0x{:X} translation=({:g},{:g},{:g}) scale={:g} properties={} collision={}",
                           av->flags, av->translation.x, av->translation.y, av->translation.z, av->scale,
                           links(av->properties), av->collisionObject);
    if (auto* node = dynamic_cast<const NiNode*>(&block))
        out += fmt::format(" children={} effects={}", links(node->children), links(node->effects));
    if (auto* billboard = dynamic_cast<const NiBillboardNode*>(&block))
        out += fmt::format(" mode={}", billboard->billboardMode);
    if (auto* geometry = dynamic_cast<const NiGeometry*>(&block)) {
        out += fmt::format(" data={} skin={}", geometry->data, geometry->skinInstance);
        // The shader name is printed only when the block says it has one, so an absent field
        // differs from an empty name.
        if (geometry->hasShader)
            out += fmt::format(" shader=\"{}\"", geometry->shaderName);
    }
    // The vertex count is the block's own field, while the others are sizes of the arrays held; a
    // 0 there means that array is empty.
    if (auto* data = dynamic_cast<const NiGeometryData*>(&block))
        out +=
            fmt::format(" vertices={} normals={} tangents={} colours={} uvSets={} flags=0x{:X} radius={:g}",
                        data->vertexCount, data->normals.size(), data->tangents.size(), data->colours.size(),
                        data->uvSets.size(), data->dataFlags, data->radius);
    // The stored count and the number of triangles actually obtained are printed side by side, so
    // a difference between them shows.
    if (auto* tri = dynamic_cast<const NiTriBasedGeomData*>(&block))
        out += fmt::format(" triangleCount={} triangles={}", tri->triangleCount, tri->triangles().size());
    if (auto* strips = dynamic_cast<const NiTriStripsData*>(&block))
        out += fmt::format(" strips={}", strips->strips.size());
    if (auto* skin = dynamic_cast<const NiSkinInstance*>(&block))
        out += fmt::format(" data={} partition={} root={} bones={}", skin->data, skin->skinPartition,
                           skin->skeletonRoot, links(skin->bones));
    // Weights are summed over all bones: two bones with 3 and 5 weights print bones=2 weights=8.
    if (auto* skin = dynamic_cast<const NiSkinData*>(&block)) {
        size_t weights = 0;
        for (const auto& bone : skin->bones)
            weights += bone.weights.size();
        out += fmt::format(" bones={} weights={}", skin->bones.size(), weights);
    }
    // One bracketed group follows per partition, in stored order, after their count.
    if (auto* skin = dynamic_cast<const NiSkinPartition*>(&block)) {
        out += fmt::format(" partitions={}", skin->partitions.size());
        for (const auto& p : skin->partitions)
            out += fmt::format(" [vertices={} bones={} triangles={} strips={} weightsPerVertex={}]",
                               p.vertexCount, p.bones.size(), p.triangles.size(), p.strips.size(),
                               p.weightsPerVertex);
    }
    if (auto* m = dynamic_cast<const NiMaterialProperty*>(&block))
        out += fmt::format(" ambient={} diffuse={} specular={} emissive={} glossiness={:g} alpha={:g}",
                           colour(m->ambient), colour(m->diffuse), colour(m->specular), colour(m->emissive),
                           m->glossiness, m->alpha);
    if (auto* a = dynamic_cast<const NiAlphaProperty*>(&block))
        out += fmt::format(" flags=0x{:X} threshold={}", a->flags, a->threshold);
    if (auto* v = dynamic_cast<const NiVertexColorProperty*>(&block))
        out += fmt::format(" flags=0x{:X} vertexMode={} lightingMode={}", v->flags, v->vertexMode,
                           v->lightingMode);
    if (auto* z = dynamic_cast<const NiZBufferProperty*>(&block))
        out += fmt::format(" flags=0x{:X} function={}", z->flags, z->function);
    // The three actions are printed in the order stencil fail, depth fail, pass.
    if (auto* s = dynamic_cast<const NiStencilProperty*>(&block))
        out += fmt::format(" enabled={} function={} reference={} mask=0x{:X} actions={},{},{} drawMode={}",
                           s->enabled, s->function, s->reference, s->mask, s->failAction, s->depthFailAction,
                           s->passAction, s->drawMode);
    if (auto* f = dynamic_cast<const NiFlagProperty*>(&block))
        out += fmt::format(" flags=0x{:X}", f->flags);
    return out;
}

} // namespace

// Reads the whole file into memory, parses it once and prints from the result. Failure comes in
// two forms: an exception, which ends with code 2, and an error recorded in the File, where the
// blocks already read are still listed before code 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        fmt::print(stderr, "usage: nif-dump FILE\n");
        return 2;
    }
    // Binary mode keeps the bytes exact on platforms that translate line endings in text mode.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fmt::print(stderr, "nif-dump: cannot open {}\n", argv[1]);
        return 2;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        const File file = parseFile(bytes.data(), bytes.size());
        fmt::print("{}\n", file.headerLine);
        fmt::print("version 0x{:08X} user {} endian {} blocks {} {} layout, {} type names\n", file.version,
                   file.userVersion, file.endian, file.blockCount, file.oldLayout ? "old" : "new",
                   file.blockTypes.size());
        // The loop follows the blocks held, not blockCount, which the line above prints and which
        // can be larger when reading stopped early. Each entry must be non-null, as it is
        // dereferenced.
        for (size_t i = 0; i < file.blocks.size(); ++i)
            fmt::print("[{}] {}{}\n", i, file.blocks[i]->typeName, describe(*file.blocks[i]));
        // Roots are printed only for a file read without error.
        if (!file.error) {
            fmt::print("roots {}\n", links(file.roots));
            return 0;
        }
        // Both optionals are dereferenced here though only error was tested, so errorBlock must be
        // set whenever error is.
        fmt::print("error in block {}: {}\n", *file.errorBlock, *file.error);
        return 1;
    } catch (const std::exception& e) {
        fmt::print("error in header: {}\n", e.what());
        return 2;
    }
}
