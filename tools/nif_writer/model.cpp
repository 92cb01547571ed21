/*
 * Builds a complete skinned grid mesh as NIF bytes and reports the indices and counts a caller can
 * compare with. Block indices are worked out first, then the blocks are added in that same order:
 * scene root, bone chain, shape, properties, geometry, skin instance, skin data and partition. The
 * grid goes out as triangles or strips, while the partition uses the triangle list in both cases.
 * At least one bone is expected, and vertex and triangle counts have to fit in 16 bits.
 */
#include "model.hpp"

#include "blocks.hpp"

#include <algorithm>

namespace vrn::nifwriter {

Model skinnedModel(const ModelOptions& options)
{
    NifWriter w(options.version);
    Model model;
    const uint32_t bones = options.bones;
    const uint32_t columns = options.columns, rows = options.rows;
    model.vertexCount = columns * rows;

    // Block indices are fixed up front so that links can be written in any order.
    const int32_t root = 0;
    const int32_t firstBone = 1;
    // A link is the position at which its block was added, so the w.add calls below must keep this
    // order. With three bones, the bones are 1 to 3, the shape 4, the properties 5 to 9, the data
    // 10 and the partition 13.
    model.shape = firstBone + int32_t(bones);
    const int32_t material = model.shape + 1;
    const int32_t alpha = material + 1;
    const int32_t zbuffer = alpha + 1;
    const int32_t vertexColour = zbuffer + 1;
    const int32_t specular = vertexColour + 1;
    model.data = specular + 1;
    model.skin = model.data + 1;
    model.skinData = model.skin + 1;
    model.partition = model.skinData + 1;

    Node scene;
    scene.name = "Scene Root";
    scene.children = {firstBone, model.shape};
    w.add("NiNode", node(w, scene));
    for (uint32_t b = 0; b < bones; ++b) {
        Node bone;
        bone.name = "Bone" + std::to_string(b);
        bone.translation = {0, 0, float(b)};
        // Each bone is the parent of the next and the last has no child. Translations are relative
        // to the parent, so bone 2 ends up at height 0 + 1 + 2 = 3.
        if (b + 1 < bones)
            bone.children = {firstBone + int32_t(b) + 1};
        w.add("NiNode", node(w, bone));
    }

    Geometry shape;
    shape.name = "Mesh";
    shape.properties = {material, alpha, zbuffer, vertexColour, specular};
    shape.data = model.data;
    shape.skinInstance = model.skin;
    w.add(options.strips ? "NiTriStrips" : "NiTriShape", triShape(w, shape));

    Material mat;
    mat.name = "Skin";
    mat.diffuse = {0.8f, 0.7f, 0.6f};
    w.add("NiMaterialProperty", materialProperty(w, mat));
    w.add("NiAlphaProperty", alphaProperty(w, {}, 0x00ED, 128));
    w.add("NiZBufferProperty", zBufferProperty(w, {}, 3, 3));
    w.add("NiVertexColorProperty", vertexColorProperty(w, {}, 0, 0, 1));
    w.add("NiSpecularProperty", flagProperty(w, {}, 0));

    GeometryData geo;
    geo.vertexCount = uint16_t(model.vertexCount);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < columns; ++x) {
            geo.vertices.push_back({float(x), float(y), float((x * y) % 7)});
            geo.normals.push_back({0, 0, 1});
            geo.tangents.push_back({1, 0, 0});
            geo.bitangents.push_back({0, 1, 0});
        }
    }
    geo.uvSets.emplace_back();
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
            geo.uvSets[0].push_back({float(x) / float(columns), float(y) / float(rows)});
    geo.center = {float(columns) / 2, float(rows) / 2, 0};
    geo.radius = float(columns + rows);

    std::vector<Tri> triangles;
    for (uint32_t y = 0; y + 1 < rows; ++y) {
        for (uint32_t x = 0; x + 1 < columns; ++x) {
            // Corners of one grid cell. With 4 columns, x = 2 and y = 1 give a = 6, b = 7, c = 10
            // and d = 11, hence triangles (6, 10, 7) and (7, 10, 11).
            const uint16_t a = uint16_t(y * columns + x), b = uint16_t(a + 1), c = uint16_t(a + columns),
                           d = uint16_t(c + 1);
            triangles.push_back({a, c, b});
            triangles.push_back({b, c, d});
        }
    }
    model.triangleCount = uint32_t(triangles.size());
    if (options.strips) {
        TriStripsData data;
        // Copies only the shared geometry part and leaves the strip members to be filled below.
        static_cast<GeometryData&>(data) = geo;
        data.triangleCount = uint16_t(triangles.size());
        // One strip per pair of rows, alternating lower and upper row indices. The cell above
        // appears as 6, 10, 7, 11, which yields the same two triangles, so triangleCount holds for
        // both forms.
        for (uint32_t y = 0; y + 1 < rows; ++y) {
            std::vector<uint16_t> strip;
            for (uint32_t x = 0; x < columns; ++x) {
                strip.push_back(uint16_t(y * columns + x));
                strip.push_back(uint16_t((y + 1) * columns + x));
            }
            data.strips.push_back(strip);
        }
        w.add("NiTriStripsData", triStripsData(w, data));
    } else {
        TriShapeData data;
        static_cast<GeometryData&>(data) = geo;
        data.triangleCount = uint16_t(triangles.size());
        data.triangles = triangles;
        w.add("NiTriShapeData", triShapeData(w, data));
    }

    SkinInstance instance;
    instance.data = model.skinData;
    instance.partition = model.partition;
    instance.root = root;
    for (uint32_t b = 0; b < bones; ++b)
        instance.bones.push_back(firstBone + int32_t(b));
    w.add("NiSkinInstance", skinInstance(w, instance));

    // Each vertex hangs on two neighbouring bones along the grid's rows.
    SkinData skin;
    skin.bones.resize(bones);
    SkinPartition partition;
    SkinPartition::Part part;
    part.vertexCount = uint16_t(model.vertexCount);
    part.weightsPerVertex = 2;
    for (uint32_t b = 0; b < bones; ++b)
        part.bones.push_back(uint16_t(b));
    for (uint32_t v = 0; v < model.vertexCount; ++v) {
        // Integer division spreads the rows over the bones and stays below bones. With 3 bones and
        // 6 rows, row 3 gives 3 * 3 / 6 = 1 and second = 2, while row 5 gives 2 for both.
        const uint32_t first = (v / columns) * bones / rows;
        const uint32_t second = std::min(first + 1, bones - 1);
        skin.bones[first].weights.push_back({uint16_t(v), 0.75f});
        // On the last bone the two coincide, and the check keeps the vertex from being listed
        // twice there. The partition still fills two slots, as weightsPerVertex is fixed at 2.
        if (second != first)
            skin.bones[second].weights.push_back({uint16_t(v), 0.25f});
        part.vertexMap.push_back(uint16_t(v));
        part.weights.insert(part.weights.end(), {0.75f, 0.25f});
    }
    part.boneIndices = std::vector<uint8_t>();
    for (uint32_t v = 0; v < model.vertexCount; ++v) {
        // Must match the formula in the loop above, or indices and weights would name different
        // bones. The values index part.bones, which here equals the bone number.
        const uint32_t first = (v / columns) * bones / rows;
        part.boneIndices->push_back(uint8_t(first));
        part.boneIndices->push_back(uint8_t(std::min(first + 1, bones - 1)));
    }
    for (auto& bone : skin.bones)
        bone.vertexCount = uint16_t(bone.weights.size());
    part.triangleCount = uint16_t(triangles.size());
    part.triangles = triangles;
    partition.parts.push_back(part);
    w.add("NiSkinData", skinData(w, skin));
    w.add("NiSkinPartition", skinPartition(w, partition));

    model.bytes = w.file({root});
    // The partition is the last block added, so its index plus one is the total.
    model.blockCount = uint32_t(model.partition + 1);
    return model;
}

} // namespace vrn::nifwriter
