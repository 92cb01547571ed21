#include "nif/effect.hpp"
#include "nif/extra_data.hpp"
#include "nif/file.hpp"
#include "nif/interpolator.hpp"
#include "nif/kfm.hpp"
#include "nif/node.hpp"
#include "nif/particles.hpp"
#include "nif/sequence.hpp"
#include "nif/skin.hpp"
#include "nif/texture.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using namespace vrn::nif;

namespace {

const fs::path assets = fs::path(VRN_SAMPLE_GAME) / "Assets";

std::vector<uint8_t> readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

File parsePath(const fs::path& path)
{
    const auto bytes = readAll(path);
    File file = parseFile(bytes.data(), bytes.size());
    EXPECT_FALSE(file.error.has_value()) << path << ": " << file.error.value_or("");
    return file;
}

Kfm kfmAt(const fs::path& path)
{
    const auto bytes = readAll(path);
    return parseKfm(bytes.data(), bytes.size());
}

template <class T> const T* blockAs(const File& file, Link link)
{
    if (link < 0 || size_t(link) >= file.blocks.size())
        return nullptr;
    return dynamic_cast<const T*>(file.blocks[size_t(link)].get());
}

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
    std::set<std::string> names;
    for (const NiAVObject* object : blocksOf<NiAVObject>(file))
        names.insert(object->name);
    return names;
}

std::string paletteString(const File& kf, const NiControllerSequence& s, const ControlledBlock& b,
                          uint32_t offset)
{
    const auto* palette =
        blockAs<NiStringPalette>(kf, b.stringPalette >= 0 ? b.stringPalette : s.stringPalette);
    if (palette == nullptr || offset >= palette->palette.size())
        return {};
    return palette->palette.c_str() + offset;
}

// Every sequence of the set binds to the model: its KF file reads completely, the sequence at its index
// exists, and every controlled block names a node of the model through the palette and links an
// interpolator.
void expectAnimationSetBinds(const fs::path& kfmPath, const std::set<std::string>& names)
{
    SCOPED_TRACE(kfmPath.string());
    const Kfm kfm = kfmAt(kfmPath);
    ASSERT_FALSE(kfm.sequences.empty());
    for (const Kfm::Sequence& sequence : kfm.sequences) {
        const File kf = parsePath(kfmPath.parent_path() / sequence.kfFile);
        std::vector<const NiControllerSequence*> roots;
        for (Link root : kf.roots)
            if (auto* s = blockAs<NiControllerSequence>(kf, root))
                roots.push_back(s);
        ASSERT_LT(sequence.index, roots.size()) << sequence.kfFile;
        const NiControllerSequence& s = *roots[sequence.index];
        EXPECT_GT(s.stopTime, s.startTime);
        EXPECT_NE(blockAs<NiTextKeyExtraData>(kf, s.textKeys), nullptr);
        ASSERT_FALSE(s.controlledBlocks.empty());
        for (const ControlledBlock& b : s.controlledBlocks) {
            EXPECT_EQ(names.count(paletteString(kf, s, b, b.nodeNameOffset)), 1u)
                << sequence.kfFile << ": " << paletteString(kf, s, b, b.nodeNameOffset);
            EXPECT_NE(blockAs<NiInterpolator>(kf, b.interpolator), nullptr);
            EXPECT_FALSE(paletteString(kf, s, b, b.controllerTypeOffset).empty());
        }
    }
}

} // namespace

TEST(SampleArt, EveryModelAndAnimationReadsCompletely)
{
    size_t models = 0, sets = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assets / "Art")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".nif" || extension == ".kf") {
            const File file = parsePath(entry.path());
            EXPECT_EQ(file.version, 0x14000004u);
            EXPECT_FALSE(file.roots.empty());
            ++models;
        } else if (extension == ".kfm") {
            EXPECT_NO_THROW(kfmAt(entry.path())) << entry.path();
            ++sets;
        } else if (extension == ".dds") {
            const auto bytes = readAll(entry.path());
            ASSERT_GE(bytes.size(), 128u);
            EXPECT_EQ(std::memcmp(bytes.data(), "DDS ", 4), 0);
        }
    }
    EXPECT_GE(models, 19u);
    EXPECT_GE(sets, 4u);
}

TEST(SampleArt, UnitLoadsEndToEnd)
{
    const fs::path folder = assets / "Art/Units/Warrior";
    const Kfm kfm = kfmAt(folder / "Warrior.kfm");
    EXPECT_EQ(kfm.version, "2.0.0.0b");
    const File model = parsePath(folder / kfm.modelPath);
    for (uint32_t id : {1000u, 1010u, 1020u, 1021u, 1022u})
        EXPECT_NE(kfm.findSequence(id), nullptr) << id;

    // The mesh is skinned to the bones, textured from a file beside it, and names an attachment point.
    const auto skins = blocksOf<NiSkinInstance>(model);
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
    EXPECT_EQ(attach[0]->value.rfind("ATTACH:", 0), 0u);
    expectAnimationSetBinds(folder / "Warrior.kfm", nodeNames(model));
}

TEST(SampleArt, SelectionRingClips)
{
    const fs::path folder = assets / "Art/Units/Selection Effect";
    const File ring = parsePath(folder / "selection_ground.nif");
    const Kfm kfm = kfmAt(folder / "selection_ground.kfm");
    std::set<std::string> looks;
    for (const auto& s : kfm.sequences) {
        std::string lower = s.kfFile;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* look : {"default", "nodots", "allred", "allyelo", "allgreen"})
            if (lower.find(look) != std::string::npos)
                looks.insert(look);
    }
    EXPECT_EQ(looks.size(), 5u);
    expectAnimationSetBinds(folder / "selection_ground.kfm", nodeNames(ring));
}

TEST(SampleArt, LeaderheadHasCameraLightsAndMoods)
{
    const fs::path folder = assets / "Art/Leaderheads/SampleLeader";
    const File head = parsePath(folder / "SampleLeader.nif");
    const auto cameras = blocksOf<NiCamera>(head);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_LT(cameras[0]->frustumLeft, cameras[0]->frustumRight);
    EXPECT_LT(cameras[0]->frustumNear, cameras[0]->frustumFar);
    std::set<std::string> lights;
    for (const NiLight* light : blocksOf<NiLight>(head))
        lights.insert(light->name);
    EXPECT_EQ(lights, (std::set<std::string>{"Key_Diffuse", "Ambient"}));
    const Kfm kfm = kfmAt(folder / "SampleLeader.kfm");
    for (uint32_t id = 0; id <= 5; ++id)
        EXPECT_NE(kfm.findSequence(id), nullptr) << id;
    expectAnimationSetBinds(folder / "SampleLeader.kfm", nodeNames(head));

    const Kfm background = kfmAt(folder / "SampleLeader_Background.kfm");
    const File room = parsePath(folder / background.modelPath);
    EXPECT_FALSE(blocksOf<NiTextureEffect>(room).empty());
    expectAnimationSetBinds(folder / "SampleLeader_Background.kfm", nodeNames(room));
}

TEST(SampleArt, ParticleEffect)
{
    const File fire = parsePath(assets / "Art/Effects/SampleFire/SampleFire.nif");
    const auto systems = blocksOf<NiParticleSystem>(fire);
    ASSERT_EQ(systems.size(), 1u);
    const auto* data = blockAs<NiPSysData>(fire, systems[0]->data);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->vertexCount, 0);
    ASSERT_FALSE(systems[0]->modifiers.empty());
    for (Link m : systems[0]->modifiers)
        EXPECT_NE(blockAs<NiPSysObject>(fire, m), nullptr);
    // The controller chain starts at the system and ends in the update controller.
    Link c = systems[0]->controller;
    std::vector<std::string> chain;
    while (auto* controller = blockAs<NiPSysObject>(fire, c)) {
        chain.emplace_back(controller->typeName);
        c = controller->nextController;
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"NiPSysEmitterCtlr", "NiPSysGravityStrengthCtlr",
                                               "NiPSysUpdateCtlr"}));
}

TEST(SampleArt, TerrainAndInterfaceTextures)
{
    for (const char* terrain : {"Grassland", "Plains", "Desert"}) {
        const fs::path folder = assets / "Art/Terrain/Textures" / terrain;
        const auto blend = readAll(folder / (std::string(terrain) + "Blend.dds"));
        ASSERT_GE(blend.size(), 128u);
        uint32_t height, width;
        std::memcpy(&height, blend.data() + 12, 4);
        std::memcpy(&width, blend.data() + 16, 4);
        EXPECT_EQ(width, 512u); // four tiles of 128 a row, 32 tiles
        EXPECT_EQ(height, 1024u);
        EXPECT_TRUE(fs::exists(folder / (std::string(terrain) + "Detail.dds")));
    }
    EXPECT_TRUE(fs::exists(assets / "Art/Interface/Buttons/Units/Warrior.dds"));
    EXPECT_TRUE(fs::exists(assets / "Art/Interface/MainMenu/Background.tga"));
}
