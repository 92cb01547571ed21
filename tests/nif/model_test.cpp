/*
 * Parses whole models made by the writer and checks that complete files link up, that cut files
 * end in a reported error and that damaged ones fail in a controlled way. A file that breaks
 * before its first block throws a ParseError; one cut later returns the blocks read so far, with
 * error and errorBlock set. Links are indexes into file.blocks, and the tests follow them through
 * block(), which also checks the type.
 */
#include "model.hpp"
#include "nif/geometry.hpp"
#include "nif/node.hpp"
#include "nif/property.hpp"
#include "nif/skin.hpp"
#include "nif_fixture.hpp"

#include <random>

using namespace vrn::nif;

namespace {

// Null stands for three cases: a negative link, an index past the last block and a block of
// another type. Callers therefore need one null check.
template <class T> const T* block(const File& file, int32_t link)
{
    if (link < 0 || size_t(link) >= file.blocks.size())
        return nullptr;
    return dynamic_cast<const T*>(file.blocks[size_t(link)].get());
}

} // namespace

TEST(NifModel, SkinnedTexturedModelParsesCompletely)
{
    // Both ways of storing triangles must give the same counts, as triangles() is compared with
    // the model's triangle count in either case.
    for (bool strips : {false, true}) {
        nw::ModelOptions options;
        options.strips = strips;
        const nw::Model model = nw::skinnedModel(options);
        const File file = parseComplete(model.bytes);
        ASSERT_EQ(file.blocks.size(), model.blockCount);
        EXPECT_EQ(file.version, nw::usualVersion);
        EXPECT_EQ(file.roots, (std::vector<int32_t>{0}));

        // Walk it the way the scene builder does: root, mesh, its data, skin and properties.
        const auto* root = block<NiNode>(file, file.roots[0]);
        ASSERT_NE(root, nullptr);
        const auto* shape = block<NiGeometry>(file, model.shape);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->typeName, strips ? "NiTriStrips" : "NiTriShape");
        EXPECT_NE(std::find(root->children.begin(), root->children.end(), model.shape), root->children.end());

        const auto* data = block<NiTriBasedGeomData>(file, shape->data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->vertices.size(), model.vertexCount);
        EXPECT_EQ(data->normals.size(), model.vertexCount);
        EXPECT_EQ(data->tangents.size(), model.vertexCount);
        ASSERT_EQ(data->uvSets.size(), 1u);
        EXPECT_EQ(data->uvSets[0].size(), model.vertexCount);
        EXPECT_EQ(data->triangles().size(), model.triangleCount);

        // The material is linked first and the alpha property second. at() throws on a short list,
        // which fails the test instead of reading past the end.
        const auto* material = block<NiMaterialProperty>(file, shape->properties.at(0));
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->name, "Skin");
        EXPECT_NE(block<NiAlphaProperty>(file, shape->properties.at(1)), nullptr);

        const auto* skin = block<NiSkinInstance>(file, shape->skinInstance);
        ASSERT_NE(skin, nullptr);
        const auto* skinData = block<NiSkinData>(file, skin->data);
        const auto* partition = block<NiSkinPartition>(file, skin->skinPartition);
        ASSERT_NE(skinData, nullptr);
        ASSERT_NE(partition, nullptr);
        EXPECT_EQ(skinData->bones.size(), skin->bones.size());
        for (Link bone : skin->bones)
            EXPECT_NE(block<NiNode>(file, bone), nullptr);
        // Weights are stored by bone, so they are summed over the bones. A vertex can be weighted
        // to several bones, so the sum may exceed the vertex count.
        size_t weights = 0;
        for (const auto& bone : skinData->bones)
            weights += bone.weights.size();
        EXPECT_GE(weights, model.vertexCount);
        ASSERT_EQ(partition->partitions.size(), 1u);
        EXPECT_EQ(partition->partitions[0].vertexMap.size(), model.vertexCount);
        // The list has two bone slots for each vertex: 10 vertices would give 20 entries.
        EXPECT_EQ(partition->partitions[0].boneIndices.size(), model.vertexCount * 2);
    }
}

TEST(NifModel, EveryTruncationGivesAPartialFileOrAHeaderError)
{
    nw::ModelOptions options;
    // The loop below parses once for each byte of the file's length, so the model's size decides
    // how long the test runs.
    options.columns = options.rows = 3;
    options.bones = 2;
    const nw::Model model = nw::skinnedModel(options);
    nw::NifWriter layout(nw::usualVersion);
    const File whole = parseComplete(model.bytes);
    size_t headerEnd = 0;
    {
        // The header ends where block 0 begins: the first cut the loop reports rather than throws.
        Reader r(model.bytes.data(), model.bytes.size());
        parseHeader(r);
        headerEnd = r.position;
    }
    for (size_t cut = 0; cut < model.bytes.size(); ++cut) {
        const nw::Bytes bytes(model.bytes.begin(), model.bytes.begin() + cut);
        if (cut < headerEnd) {
            EXPECT_THROW(parseFile(bytes.data(), bytes.size()), vrn::assets::ParseError) << cut;
            continue;
        }
        const File file = parseFile(bytes.data(), bytes.size());
        ASSERT_TRUE(file.error.has_value()) << cut;
        // errorBlock is the index of the block that failed, which equals the number of blocks kept
        // before it. The count can reach that of the whole file when the cut falls behind the last
        // block.
        EXPECT_EQ(file.errorBlock, file.blocks.size());
        EXPECT_LE(file.blocks.size(), whole.blocks.size());
        // Every message names an offset inside the data or at its end.
        const auto at = file.error->rfind(" at offset 0x");
        ASSERT_NE(at, std::string::npos) << *file.error;
        // Skips the 13 characters of the search text and reads the rest as hexadecimal. An offset
        // equal to cut means the data ran out at its end.
        EXPECT_LE(std::stoull(file.error->substr(at + 13), nullptr, 16), cut);
    }
}

TEST(NifModel, DamagedBytesNeverCrash)
{
    // Random damage to a model in every layout; run under AddressSanitizer this also proves no read goes
    // past the data and no lying count sizes an allocation.
    std::mt19937 random(12345);
    // The generator is seeded once with a fixed number, outside the loops, so each run makes the
    // same damage. The four versions get 400 rounds each, 1,600 damaged files in all.
    for (uint32_t version :
         {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 0), nw::usualVersion}) {
        nw::ModelOptions options;
        options.version = version;
        options.columns = options.rows = 4;
        options.bones = 3;
        const nw::Model model = nw::skinnedModel(options);
        // The undamaged model must parse first; otherwise the rounds might only repeat a failure
        // it already had.
        parseComplete(model.bytes);
        for (int round = 0; round < 400; ++round) {
            nw::Bytes bytes = model.bytes;
            const int hits = 1 + int(random() % 4);
            for (int h = 0; h < hits; ++h) {
                // Leaves the first 40 bytes as they are and draws the place from the rest, so the
                // model must be longer than 40 bytes. Two hits may fall on the same place.
                const size_t at = 40 + random() % (bytes.size() - 40);
                // Odd rounds write a random byte, even rounds 0xFF, which in the high byte of a
                // little-endian number makes a count huge or a link negative.
                bytes[at] = round % 2 ? uint8_t(random()) : uint8_t(0xFF);
            }
            // Two outcomes are accepted: a File whose blocks are not null, or a ParseError.
            // Another exception, such as a failed allocation, fails the test.
            try {
                const File file = parseFile(bytes.data(), bytes.size());
                for (const auto& b : file.blocks)
                    ASSERT_NE(b, nullptr);
            } catch (const vrn::assets::ParseError&) {
            }
        }
    }
}
