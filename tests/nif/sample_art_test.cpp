/*
 * Reads the art of the sample game and checks that its pieces fit together: models with their
 * skins and textures, animation sets, effects and terrain. Small helpers load bytes, parse them
 * and follow block links as typed pointers. expectAnimationSetBinds goes from a KFM to its KF
 * files and on to the model's node names; it takes a loader so that it serves folders and archives
 * alike. The pointers the helpers return point into the File they were given, which must outlive
 * them. Fatal assertions guard the indexing and dereferencing that come after them.
 */
#include "assets/asset_resolver.hpp"
#include "assets/image.hpp"
#include "nif/effect.hpp"
#include "nif/extra_data.hpp"
#include "nif/file.hpp"
#include "nif/geometry.hpp"
#include "nif/interpolator.hpp"
#include "nif/kfm.hpp"
#include "nif/node.hpp"
#include "nif/particles.hpp"
#include "nif/sequence.hpp"
#include "nif/skin.hpp"
#include "nif/texture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

namespace fs = std::filesystem;
using namespace vrn::nif;

namespace {

const fs::path assets = fs::path(VRN_SAMPLE_GAME) / "Assets";

std::vector<uint8_t> readAll(const fs::path& path)
{
    // A file that cannot be opened raises no error here: the iterators meet the end at once and
    // the result is an empty vector. Tests that look at fixed offsets therefore check the size
    // first.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

File parseBytes(const std::vector<uint8_t>& bytes, const std::string& label)
{
    File file = parseFile(bytes.data(), bytes.size());
    // Not an ASSERT, because a fatal assertion cannot stand in a function that returns a value.
    // The caller goes on with whatever the parser has filled in.
    EXPECT_FALSE(file.error.has_value()) << label << ": " << file.error.value_or("");
    return file;
}

File parsePath(const fs::path& path)
{
    return parseBytes(readAll(path), path.string());
}

Kfm kfmAt(const fs::path& path)
{
    // Unlike parseFile, whose error is a field of the result, a failure to parse a KFM is looked
    // for as an exception, so there is nothing to check here.
    const auto bytes = readAll(path);
    return parseKfm(bytes.data(), bytes.size());
}

// Follows a link to a block of type T. A negative link such as -1, a link past the last block and
// a block of another type all give nullptr, so one null check covers a missing link and a wrong
// one.
template <class T> const T* blockAs(const File& file, Link link)
{
    if (link < 0 || size_t(link) >= file.blocks.size())
        return nullptr;
    return dynamic_cast<const T*>(file.blocks[size_t(link)].get());
}

// Collects blocks in file order. The cast also accepts derived classes, so asking for NiAVObject
// or NiLight gathers every kind of object or light.
template <class T> std::vector<const T*> blocksOf(const File& file)
{
    std::vector<const T*> found;
    for (const auto& block : file.blocks)
        if (auto* t = dynamic_cast<const T*>(block.get()))
            found.push_back(t);
    return found;
}

std::set<std::string> nodeNames(const File& file)
{
    // Being a set, it folds equal names into one, so counting a name in it gives 0 or 1.
    std::set<std::string> names;
    for (const NiAVObject* object : blocksOf<NiAVObject>(file))
        names.insert(std::string(object->name));
    return names;
}

// Looks up a string that a controlled block gives as an offset. The block's own palette link wins;
// only a negative one falls back to the palette of the sequence. A missing palette or an offset
// past its end gives an empty string, which callers see as a failed lookup.
std::string paletteString(const File& kf, const NiControllerSequence& s, const ControlledBlock& b,
                          uint32_t offset)
{
    const auto* palette =
        blockAs<NiStringPalette>(kf, b.stringPalette >= 0 ? b.stringPalette : s.stringPalette);
    if (palette == nullptr || offset >= palette->palette.size())
        return {};
    // The palette is one buffer of null-terminated strings, and the offset counts bytes, not
    // entries. With "Bip01", a null and "Idle" in it, offset 0 gives "Bip01" and offset 6 gives
    // "Idle".
    return palette->palette.c_str() + offset;
}

// The bytes of a file named relative to an animation set's folder.
using LoadBeside = std::function<std::vector<uint8_t>(const std::string& name)>;

// Every sequence of the set binds to the model: its KF file reads completely, the sequence at its index
// exists, and every controlled block names a node of the model through the palette and links an
// interpolator.
void expectAnimationSetBinds(const Kfm& kfm, const LoadBeside& load, const std::set<std::string>& names)
{
    // An empty set would pass the loop without checking anything. A fatal failure here leaves only
    // this helper; the calling test carries on.
    ASSERT_FALSE(kfm.sequences.empty());
    for (const Kfm::Sequence& sequence : kfm.sequences) {
        const File kf = parseBytes(load(sequence.kfFile), sequence.kfFile);
        // The index in the KFM counts only the roots that are sequences, so other roots are
        // dropped before it is used. The pointers stay valid for this turn of the loop, as long as
        // kf lives.
        std::vector<const NiControllerSequence*> roots;
        for (Link root : kf.roots)
            if (auto* s = blockAs<NiControllerSequence>(kf, root))
                roots.push_back(s);
        ASSERT_LT(sequence.index, roots.size()) << sequence.kfFile;
        const NiControllerSequence& s = *roots[sequence.index];
        // A clip must have a length above zero: equal start and stop times fail too.
        EXPECT_GT(s.stopTime, s.startTime);
        EXPECT_NE(blockAs<NiTextKeyExtraData>(kf, s.textKeys), nullptr);
        ASSERT_FALSE(s.controlledBlocks.empty());
        for (const ControlledBlock& b : s.controlledBlocks) {
            // A bad offset gives an empty name, which fails here unless the model has a nameless
            // object.
            EXPECT_EQ(names.count(paletteString(kf, s, b, b.nodeNameOffset)), 1u)
                << sequence.kfFile << ": " << paletteString(kf, s, b, b.nodeNameOffset);
            EXPECT_NE(blockAs<NiInterpolator>(kf, b.interpolator), nullptr);
            EXPECT_FALSE(paletteString(kf, s, b, b.controllerTypeOffset).empty());
        }
    }
}

void expectAnimationSetBinds(const fs::path& kfmPath, const std::set<std::string>& names)
{
    SCOPED_TRACE(kfmPath.string());
    // KF names are relative to the folder of the KFM, not to the working directory. The lambda
    // captures by reference, which is fine as it is used only during this call.
    expectAnimationSetBinds(
        kfmAt(kfmPath), [&](const std::string& name) { return readAll(kfmPath.parent_path() / name); },
        names);
}

const NiAVObject* objectNamed(const File& file, const std::string& name)
{
    // With several objects of the same name the first in block order is returned.
    for (const NiAVObject* object : blocksOf<NiAVObject>(file))
        if (object->name == name)
            return object;
    return nullptr;
}

} // namespace

TEST(SampleArt, EveryModelAndAnimationReadsCompletely)
{
    size_t models = 0, sets = 0;
    // The kind of check is chosen by the extension, compared with its case as written on disk;
    // files with other extensions are passed over.
    for (const auto& entry : fs::recursive_directory_iterator(assets / "Art")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".nif" || extension == ".kf") {
            const File file = parsePath(entry.path());
            // The version holds one byte for each part: 0x14, 0, 0 and 4 make 20.0.0.4.
            EXPECT_EQ(file.version, 0x14000004u);
            EXPECT_FALSE(file.roots.empty());
            ++models;
        } else if (extension == ".kfm") {
            EXPECT_NO_THROW(kfmAt(entry.path())) << entry.path();
            ++sets;
        } else if (extension == ".dds") {
            const auto bytes = readAll(entry.path());
            // Four bytes of magic and a header of 124 bytes make 128. The check must be fatal, as
            // memcmp would otherwise read past the end of a short or empty buffer.
            ASSERT_GE(bytes.size(), 128u);
            EXPECT_EQ(std::memcmp(bytes.data(), "DDS ", 4), 0);
        }
    }
    // Lower bounds keep the walk from passing on an almost empty folder, yet leave room for more
    // art. The first count takes in both models and KF files.
    EXPECT_GE(models, 22u);
    EXPECT_GE(sets, 4u);

    // And those that only the archives of the layers hold, with the sample mod on top.
    const fs::path game = VRN_SAMPLE_GAME;
    const vrn::assets::AssetResolver resolver(game, game / "Iron Vale/Mods/Harbor Lights/Assets");
    size_t archived = 0;
    for (const char* extension : {".nif", ".kf", ".kfm"})
        for (const auto& location : resolver.findAll(extension)) {
            // A null archive marks a file that was not found in an archive. Skipping it keeps the
            // count below to archived files.
            if (location.archive == nullptr)
                continue;
            const auto bytes = resolver.read(location);
            // The extension is a plain character pointer, so it is wrapped in a string to compare
            // the text and not the address.
            if (std::string(extension) == ".kfm") {
                EXPECT_NO_THROW(parseKfm(bytes.data(), bytes.size())) << location.displayName();
            } else {
                const File file = parseBytes(bytes, location.displayName());
                EXPECT_EQ(file.version, 0x14000004u);
                EXPECT_FALSE(file.roots.empty());
            }
            ++archived;
        }
    // As above, this guards against a search that finds nothing and so checks nothing.
    EXPECT_GE(archived, 3u);
}

TEST(SampleArt, UnitLoadsEndToEnd)
{
    const fs::path folder = assets / "Art/Units/Warrior";
    const Kfm kfm = kfmAt(folder / "Warrior.kfm");
    EXPECT_EQ(kfm.version, "2.0.0.0b");
    // The KFM names its model relative to its own folder, so the model is reached through the set
    // and not by a fixed name.
    const File model = parsePath(folder / kfm.modelPath);
    for (uint32_t id : {1000u, 1010u, 1020u, 1021u, 1022u})
        EXPECT_NE(kfm.findSequence(id), nullptr) << id;

    // The mesh is skinned to the bones, textured from a file beside it, and names an attachment point.
    const auto skins = blocksOf<NiSkinInstance>(model);
    // Exactly one skin is expected, and the check is fatal because skins[0] is used right after.
    ASSERT_EQ(skins.size(), 1u);
    EXPECT_NE(blockAs<NiSkinData>(model, skins[0]->data), nullptr);
    EXPECT_NE(blockAs<NiSkinPartition>(model, skins[0]->skinPartition), nullptr);
    for (Link bone : skins[0]->bones)
        EXPECT_NE(blockAs<NiNode>(model, bone), nullptr);
    const auto textures = blocksOf<NiSourceTexture>(model);
    ASSERT_FALSE(textures.empty());
    EXPECT_TRUE(fs::exists(folder / textures[0]->fileName)) << textures[0]->fileName;
    const auto attach = blocksOf<NiStringExtraData>(model);
    ASSERT_EQ(attach.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so the result is 0 for
    // a value with this prefix and npos for any other.
    EXPECT_EQ(attach[0]->value.rfind("ATTACH:", 0), 0u);
    expectAnimationSetBinds(folder / "Warrior.kfm", nodeNames(model));
}

TEST(SampleArt, TheSelectionRingHasAClipForEveryLook)
{
    const fs::path folder = assets / "Art/Units/Selection Effect";
    const File ring = parsePath(folder / "selection_ground.nif");
    const Kfm kfm = kfmAt(folder / "selection_ground.kfm");
    std::set<std::string> looks;
    for (const auto& s : kfm.sequences) {
        std::string lower = s.kfFile;
        // File names may differ in case, so the words are sought in a lowered copy. The lambda
        // takes unsigned char because std::tolower is undefined for negative values.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* look : {"default", "nodots", "allred", "allyelo", "allgreen"})
            if (lower.find(look) != std::string::npos)
                looks.insert(look);
    }
    // The set counts each word once however many clips contain it, so five means that each of the
    // five words occurs in at least one file name.
    EXPECT_EQ(looks.size(), 5u);
    expectAnimationSetBinds(folder / "selection_ground.kfm", nodeNames(ring));
}

TEST(SampleArt, LeaderheadHasCameraLightsAndMoods)
{
    const fs::path folder = assets / "Art/Leaderheads/SampleLeader";
    const File head = parsePath(folder / "SampleLeader.nif");
    const auto cameras = blocksOf<NiCamera>(head);
    ASSERT_EQ(cameras.size(), 1u);
    // Left must lie before right and near before far, or the view would have no width or depth.
    EXPECT_LT(cameras[0]->frustumLeft, cameras[0]->frustumRight);
    EXPECT_LT(cameras[0]->frustumNear, cameras[0]->frustumFar);
    std::set<std::string> lights;
    for (const NiLight* light : blocksOf<NiLight>(head))
        lights.insert(std::string(light->name));
    // Both directions are checked: a missing light fails and so does one with another name. Two
    // lights of the same name would count as one.
    EXPECT_EQ(lights, (std::set<std::string>{"Key_Diffuse", "Ambient"}));
    const Kfm kfm = kfmAt(folder / "SampleLeader.kfm");
    for (uint32_t id = 0; id <= 5; ++id)
        EXPECT_NE(kfm.findSequence(id), nullptr) << id;
    expectAnimationSetBinds(folder / "SampleLeader.kfm", nodeNames(head));

    // The background is a set of its own with its own model, so its clips are bound to the nodes
    // of the room and not to those of the head.
    const Kfm background = kfmAt(folder / "SampleLeader_Background.kfm");
    const File room = parsePath(folder / background.modelPath);
    EXPECT_FALSE(blocksOf<NiTextureEffect>(room).empty());
    expectAnimationSetBinds(folder / "SampleLeader_Background.kfm", nodeNames(room));
}

TEST(SampleArt, TheFireEffectLinksItsSystemDataModifiersAndControllers)
{
    const File fire = parsePath(assets / "Art/Effects/SampleFire/SampleFire.nif");
    const auto systems = blocksOf<NiParticleSystem>(fire);
    ASSERT_EQ(systems.size(), 1u);
    const auto* data = blockAs<NiPSysData>(fire, systems[0]->data);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->vertexCount, 0);
    ASSERT_FALSE(systems[0]->modifiers.empty());
    // Any class derived from the modifier base passes; only a link to nothing or to another kind
    // of block fails.
    for (Link m : systems[0]->modifiers)
        EXPECT_NE(blockAs<NiPSysModifier>(fire, m), nullptr);
    // The controller chain starts at the system and ends in the update controller.
    Link c = systems[0]->controller;
    std::vector<std::string> chain;
    // The walk ends at the first link that does not lead to a controller. A chain broken halfway
    // therefore gives a shorter list, which the comparison below reports along with the names
    // found so far.
    while (auto* controller = blockAs<NiTimeController>(fire, c)) {
        chain.emplace_back(controller->typeName);
        c = controller->nextController;
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"NiPSysEmitterCtlr", "NiPSysGravityStrengthCtlr",
                                               "NiPSysUpdateCtlr"}));
}

TEST(SampleArt, TerrainAndInterfaceTexturesExistAtTheirSizes)
{
    for (const char* terrain : {"Grassland", "Plains", "Desert"}) {
        const fs::path folder = assets / "Art/Terrain/Textures" / terrain;
        const auto blend = readAll(folder / (std::string(terrain) + "Blend.dds"));
        ASSERT_GE(blend.size(), 128u);
        // In a DDS file the magic, the header size and the flags take four bytes each, so the
        // height starts at 12 and the width at 16, height first. The values are little-endian and
        // are copied as they stand, which suits a little-endian host.
        uint32_t height, width;
        std::memcpy(&height, blend.data() + 12, 4);
        std::memcpy(&width, blend.data() + 16, 4);
        EXPECT_EQ(width, 512u); // four tiles of 128 a row, 32 tiles
        // 1024 / 128 gives 8 rows, and 8 rows of 4 tiles make the 32.
        EXPECT_EQ(height, 1024u);
        EXPECT_TRUE(fs::exists(folder / (std::string(terrain) + "Detail.dds")));
    }
    EXPECT_TRUE(fs::exists(assets / "Art/Interface/Buttons/Units/Warrior.dds"));
    EXPECT_TRUE(fs::exists(assets / "Art/Interface/MainMenu/Background.tga"));
}

namespace {

// A triangle turned so that its smallest index comes first: equal for the same corners in the same winding.
std::array<uint16_t, 3> canonical(uint16_t a, uint16_t b, uint16_t c)
{
    // Only rotations are made, never a swap, so the winding survives. (5, 2, 7) and (7, 5, 2) both
    // become (2, 7, 5), while the reversed (5, 7, 2) becomes (2, 5, 7) and stays different. The
    // three indices are expected to differ.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// Builds a form of the triangles that can be compared whatever their order. A multiset keeps
// repeats, so a triangle stored twice does not equal one stored once. With a map, the indices are
// those of a partition and are turned into indices of the mesh.
std::multiset<std::array<uint16_t, 3>> canonicalTriangles(const std::vector<Triangle>& triangles,
                                                          const List<uint16_t>* map = nullptr)
{
    std::multiset<std::array<uint16_t, 3>> out;
    for (const Triangle& t : triangles) {
        // The map is applied before the rotation, since the smallest index of the partition need
        // not be the smallest of the mesh: (0, 1, 2) through {9, 4, 6} is (9, 4, 6) and then (4,
        // 6, 9).
        if (map == nullptr)
            out.insert(canonical(t.a, t.b, t.c));
        else if (t.a < map->size() && t.b < map->size() && t.c < map->size())
            out.insert(canonical((*map)[t.a], (*map)[t.b], (*map)[t.c]));
        else
            ADD_FAILURE() << "strip index beyond the partition's vertices";
    }
    return out;
}

} // namespace

// The scout's mesh is stored as strips and skinned in partitions that also hold strips: together they
// cover every triangle of the mesh in its winding, every vertex once, with the weights of the skin data.
TEST(SampleArt, SecondUnitIsSkinnedInPartitionsOfStrips)
{
    const fs::path folder = assets / "Art/Units/Scout";
    const Kfm kfm = kfmAt(folder / "Scout.kfm");
    const File model = parsePath(folder / kfm.modelPath);
    const auto shapes = blocksOf<NiTriStrips>(model);
    ASSERT_EQ(shapes.size(), 1u);
    // Data and skin are reached through the links of the shape, so the test also proves that they
    // belong to this mesh.
    const auto* mesh = blockAs<NiTriStripsData>(model, shapes[0]->data);
    const auto* skin = blockAs<NiSkinInstance>(model, shapes[0]->skinInstance);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(skin, nullptr);
    const auto* data = blockAs<NiSkinData>(model, skin->data);
    const auto* partition = blockAs<NiSkinPartition>(model, skin->skinPartition);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(partition, nullptr);
    ASSERT_EQ(skin->bones.size(), 5u);
    // The two bone lists run in parallel: index i means the same bone in both, which the weight
    // check below relies on.
    ASSERT_EQ(data->bones.size(), skin->bones.size());
    for (Link bone : skin->bones)
        EXPECT_NE(blockAs<NiNode>(model, bone), nullptr);
    EXPECT_EQ(mesh->vertices.size(), size_t(mesh->vertexCount));
    EXPECT_FALSE(mesh->strips.empty());
    // The stored count must match what unrolling the strips gives.
    EXPECT_EQ(mesh->triangles().size(), size_t(mesh->triangleCount));

    ASSERT_EQ(partition->partitions.size(), 3u);
    std::multiset<std::array<uint16_t, 3>> covered;
    // Counts for each mesh vertex how many partition vertices map to it.
    std::vector<int> seen(mesh->vertexCount, 0);
    size_t weights = 0;
    for (const auto& part : partition->partitions) {
        SCOPED_TRACE("partition of " + std::to_string(part.vertexCount) + " vertices");
        EXPECT_FALSE(part.strips.empty());
        EXPECT_TRUE(part.triangles.empty());
        // Two weights a vertex fix the layout of the flat arrays: vertex v owns slots 2v and 2v +
        // 1, so vertex 3 has slots 6 and 7. The size checks that follow make those reads safe to
        // index.
        ASSERT_EQ(part.weightsPerVertex, 2u);
        ASSERT_EQ(part.vertexMap.size(), size_t(part.vertexCount));
        ASSERT_EQ(part.vertexWeights.size(), size_t(part.vertexCount) * 2);
        ASSERT_EQ(part.boneIndices.size(), size_t(part.vertexCount) * 2);
        EXPECT_LE(part.bones.size(), 4u);
        for (uint16_t bone : part.bones)
            ASSERT_LT(bone, skin->bones.size());
        for (size_t v = 0; v < part.vertexCount; ++v) {
            // Checked before the next line uses the value as an index into seen.
            ASSERT_LT(part.vertexMap[v], mesh->vertexCount);
            ++seen[part.vertexMap[v]];
            EXPECT_NEAR(part.vertexWeights[2 * v] + part.vertexWeights[2 * v + 1], 1.0f, 1e-5f);
            for (size_t k = 2 * v; k < 2 * v + 2; ++k) {
                ASSERT_LT(part.boneIndices[k], part.bones.size());
                // A zero weight only fills the second slot of a vertex that needs one bone. It is
                // neither counted nor looked up.
                if (part.vertexWeights[k] == 0)
                    continue;
                ++weights;
                // Two steps lead to the bone: boneIndices holds a position in the partition's own
                // bone list, and that list holds the index into the skin's bones.
                const auto& listed = data->bones[part.bones[part.boneIndices[k]]].weights;
                EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                        [&](const NiSkinData::Weight& w) {
                                            return w.vertex == part.vertexMap[v] &&
                                                   w.weight == part.vertexWeights[k];
                                        }))
                    << "vertex " << part.vertexMap[v];
            }
        }
        // A temporary data block lends its triangles() to the strips of the partition, so mesh and
        // partitions are unrolled by the same code.
        NiTriStripsData strips;
        strips.strips = part.strips;
        const auto triangles = canonicalTriangles(strips.triangles(), &part.vertexMap);
        covered.insert(triangles.begin(), triangles.end());
    }
    // Equal multisets mean that no triangle is lost, doubled or turned over by the split into
    // partitions.
    EXPECT_EQ(covered, canonicalTriangles(mesh->triangles()));
    // Counts the vertices seen exactly once. One left out or shared by two partitions lowers the
    // number.
    EXPECT_EQ(size_t(std::count(seen.begin(), seen.end(), 1)), size_t(mesh->vertexCount));
    size_t listed = 0;
    for (const auto& bone : data->bones)
        listed += bone.weights.size();
    // The loop above looks from the partitions to the skin data; the totals look the other way and
    // differ if the skin data lists a weight that no partition carries.
    EXPECT_EQ(listed, weights);

    const auto textures = blocksOf<NiSourceTexture>(model);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_TRUE(fs::exists(folder / textures[0]->fileName)) << textures[0]->fileName;
    expectAnimationSetBinds(folder / "Scout.kfm", nodeNames(model));
}

// The scout's run is a compressed B-spline: one control point per pose, every channel's points in one
// compact array, decoding to the poses: the body rising by the lift, each leg turned about x.
TEST(SampleArt, RunIsABSplineThroughThePoses)
{
    struct RunPose
    {
        // The lift is added to the height of the body; the leg values are angles in radians.
        float lift, leftLeg, rightLeg;
    };
    // The run starts and ends at rest, and in between the legs swing in opposite directions.
    const RunPose poses[] = {{0, 0, 0}, {0.6f, 0.5f, -0.5f}, {0, 0, 0}, {0.6f, -0.5f, 0.5f}, {0, 0, 0}};
    const size_t n = std::size(poses);

    const fs::path folder = assets / "Art/Units/Scout";
    const Kfm kfm = kfmAt(folder / "Scout.kfm");
    const File model = parsePath(folder / kfm.modelPath);
    const Kfm::Sequence* run = kfm.findSequence(1010);
    ASSERT_NE(run, nullptr);
    const File kf = parsePath(folder / run->kfFile);
    ASSERT_EQ(kf.roots.size(), 1u);
    const auto* sequence = blockAs<NiControllerSequence>(kf, kf.roots[0]);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->controlledBlocks.size(), 3u);

    // The first interpolator supplies the spline and basis blocks; the loop below checks that the
    // others link to the same two.
    const auto* first =
        blockAs<NiBSplineCompTransformInterpolator>(kf, sequence->controlledBlocks[0].interpolator);
    ASSERT_NE(first, nullptr);
    const auto* spline = blockAs<NiBSplineData>(kf, first->splineData);
    const auto* basis = blockAs<NiBSplineBasisData>(kf, first->basisData);
    ASSERT_NE(spline, nullptr);
    ASSERT_NE(basis, nullptr);
    ASSERT_EQ(basis->controlPointCount, n);
    const auto& compact = spline->compactControlPoints;
    // Unpacks one value: component c of pose j lies at handle + j * stride + c, so handle 15,
    // stride 4, pose 2 and component 1 read entry 24. A stored 32767 gives offset + halfRange and
    // a stored 0 gives the offset itself. at() throws on an index past the array.
    auto point = [&](uint32_t handle, float offset, float halfRange, size_t stride, size_t j, size_t c) {
        return offset + halfRange * float(compact.at(handle + j * stride + c)) / 32767.0f;
    };

    std::vector<bool> used(compact.size(), false);
    // Marks the n * stride values a channel owns and reports any that another channel has already
    // taken. The fatal check leaves only the lambda, not the test.
    auto claim = [&](uint32_t handle, size_t stride) {
        ASSERT_LE(handle + n * stride, compact.size());
        for (size_t i = handle; i < handle + n * stride; ++i) {
            EXPECT_FALSE(used[i]) << "control points overlap at " << i;
            used[i] = true;
        }
    };
    std::set<std::string> driven;
    for (const ControlledBlock& b : sequence->controlledBlocks) {
        const std::string node = paletteString(kf, *sequence, b, b.nodeNameOffset);
        SCOPED_TRACE(node);
        driven.insert(node);
        const auto* interpolator = blockAs<NiBSplineCompTransformInterpolator>(kf, b.interpolator);
        ASSERT_NE(interpolator, nullptr);
        EXPECT_EQ(interpolator->splineData, first->splineData);
        EXPECT_EQ(interpolator->basisData, first->basisData);
        EXPECT_EQ(interpolator->startTime, sequence->startTime);
        EXPECT_EQ(interpolator->stopTime, sequence->stopTime);
        // A handle of 0xFFFF means that the channel has no control points.
        EXPECT_EQ(interpolator->scaleHandle, 0xFFFFu);
        const NiAVObject* bone = objectNamed(model, node);
        ASSERT_NE(bone, nullptr);
        const Vector3 rest = bone->translation;
        const auto& t = *interpolator;
        // The body only moves and the legs only turn, so each branch demands one channel and the
        // absence of the other.
        if (node == "Bip01") {
            ASSERT_EQ(t.rotationHandle, 0xFFFFu);
            ASSERT_NE(t.translationHandle, 0xFFFFu);
            claim(t.translationHandle, 3);
            for (size_t j = 0; j < n; ++j) {
                const float lift = poses[j].lift;
                // The control points hold full positions and not offsets from rest, so the rest
                // position is added before comparing.
                const float at[3] = {rest.x, rest.y, rest.z + lift};
                for (size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(
                        point(t.translationHandle, t.translationOffset, t.translationHalfRange, 3, j, c),
                        at[c], 1e-4f)
                        << "pose " << j;
            }
        } else {
            ASSERT_EQ(t.translationHandle, 0xFFFFu);
            ASSERT_NE(t.rotationHandle, 0xFFFFu);
            // Without a translation channel the fixed transform places the leg, so it must equal
            // the rest position exactly.
            EXPECT_EQ(
                std::tie(t.transform.translation.x, t.transform.translation.y, t.transform.translation.z),
                std::tie(rest.x, rest.y, rest.z));
            claim(t.rotationHandle, 4);
            for (size_t j = 0; j < n; ++j) {
                const float angle = node == "Bip01 L Leg" ? poses[j].leftLeg : poses[j].rightLeg;
                // A quaternion with w first holds the cosine and sine of half the angle. For 0.5
                // about x that is cos 0.25 = 0.9689 and sin 0.25 = 0.2474.
                const float turn[4] = {std::cos(angle / 2), std::sin(angle / 2), 0, 0};
                for (size_t c = 0; c < 4; ++c)
                    EXPECT_NEAR(point(t.rotationHandle, t.rotationOffset, t.rotationHalfRange, 4, j, c),
                                turn[c], 1e-4f)
                        << "pose " << j;
            }
        }
    }
    // Also rules out a name that the else branch above would have taken for the right leg.
    EXPECT_EQ(driven, (std::set<std::string>{"Bip01", "Bip01 L Leg", "Bip01 R Leg"}));
    // The body owns 5 * 3 = 15 values and each leg 5 * 4 = 20, so together they must fill an array
    // of 55.
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "compact points that no channel uses";
}

// The sample mod's ship lies only in the mod's archive; its textures are found from there, beside it or
// through the shared folders, in the archives of the layers below, the expansion's before the base game's.
TEST(SampleArt, ModShipAndItsTexturesComeFromTheArchives)
{
    const fs::path game = VRN_SAMPLE_GAME;
    const vrn::assets::AssetResolver plain(game);
    const vrn::assets::AssetResolver modded(game, game / "Iron Vale/Mods/Harbor Lights/Assets");
    const std::string modelName = "Art/Units/Lightship/Lightship.nif";
    // Without the mod the name must not resolve, which shows that the later hit comes from the
    // mod's layer.
    EXPECT_FALSE(plain.resolve(modelName));
    const auto location = modded.resolve(modelName);
    ASSERT_TRUE(location);
    ASSERT_NE(location->archive, nullptr);
    EXPECT_EQ(location->archive->path().filename(), "HarborLights1.zpk");
    // Layers are numbered from the top, so 0 is the mod.
    EXPECT_EQ(location->layer, 0u);
    const File model = parseBytes(modded.read(*location), location->displayName());

    struct Expected
    {
        const char* archive;
        uint64_t layer;
        // One number serves for both sides, as the textures are square.
        uint32_t width;
    };
    const std::map<std::string, Expected> expected = {
        {"Lightship.dds", {"HarborLights1.zpk", 0, 64}},
        {"Sails.tga", {"IronVale1.zpk", 1, 64}},
        {"Pennant.dds", {"Assets1.zpk", 3, 32}},
    };
    std::set<std::string> named;
    for (const NiSourceTexture* texture : blocksOf<NiSourceTexture>(model)) {
        SCOPED_TRACE(texture->fileName);
        named.insert(std::string(texture->fileName));
        // The key of the model is passed along so that the search can start beside it.
        const auto found = modded.resolveTexture(location->key, texture->fileName);
        ASSERT_TRUE(found);
        ASSERT_NE(found->archive, nullptr);
        ASSERT_EQ(expected.count(std::string(texture->fileName)), 1u);
        const Expected& e = expected.at(std::string(texture->fileName));
        EXPECT_EQ(found->archive->path().filename(), e.archive);
        EXPECT_EQ(found->layer, e.layer);
        const auto bytes = modded.read(*found);
        // All textures go through the DDS decoder, Sails.tga included, so the bytes found under
        // that name must be DDS as well.
        const vrn::assets::Image image = vrn::assets::decodeDds(bytes);
        EXPECT_EQ(image.width, e.width);
        EXPECT_EQ(image.height, e.width);
        EXPECT_FALSE(image.mips.empty());
    }
    // Each name was found in the map above, so equal sizes mean that the model uses all three.
    EXPECT_EQ(named.size(), expected.size());

    // Keeps the key up to and including its last slash; a key without one would give an empty
    // folder, since npos + 1 is 0.
    const std::string folder = location->key.substr(0, location->key.rfind('/') + 1);
    const auto set = modded.resolve(folder + "lightship.kfm");
    ASSERT_TRUE(set);
    ASSERT_NE(set->archive, nullptr);
    const auto setBytes = modded.read(*set);
    const Kfm kfm = parseKfm(setBytes.data(), setBytes.size());
    EXPECT_EQ(vrn::assets::AssetResolver::normalizeKey(kfm.modelPath), "lightship.nif");
    expectAnimationSetBinds(
        kfm,
        [&](const std::string& name) {
            const auto kf = modded.resolve(folder + name);
            EXPECT_TRUE(kf && kf->archive != nullptr) << name;
            // The lambda must return bytes even for a name that did not resolve; the failure has
            // been recorded by then.
            return kf ? modded.read(*kf) : std::vector<uint8_t>{};
        },
        nodeNames(model));
}
