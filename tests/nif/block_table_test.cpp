#include "nif/block_table.hpp"
#include "nif/geometry.hpp"
#include "nif/node.hpp"
#include "nif/property.hpp"
#include "nif/skin.hpp"
#include "nif_fixture.hpp"

#include <functional>
#include <map>
#include <set>

using vrn::nif::BlockFamily;
using namespace vrn::nif;

namespace {

// Every block type the reader must know, with the family whose format reads it.
const std::map<std::string, BlockFamily> expectedFamilies = [] {
    std::map<std::string, BlockFamily> m;
    auto add = [&](BlockFamily f, std::initializer_list<const char*> names) {
        for (const char* n : names)
            m[n] = f;
    };
    add(BlockFamily::Nodes, {"NiNode", "NiBillboardNode", "NiSwitchNode", "NiLODNode", "NiRangeLODData"});
    add(BlockFamily::Geometry, {"NiTriShape", "NiTriStrips", "NiTriShapeData", "NiTriStripsData"});
    add(BlockFamily::Skinning, {"NiSkinInstance", "NiSkinData", "NiSkinPartition"});
    add(BlockFamily::Properties, {"NiMaterialProperty", "NiAlphaProperty", "NiVertexColorProperty",
                                  "NiZBufferProperty", "NiStencilProperty", "NiSpecularProperty",
                                  "NiWireframeProperty", "NiDitherProperty", "NiShadeProperty"});
    add(BlockFamily::Texturing, {"NiTexturingProperty", "NiSourceTexture", "NiPixelData"});
    add(BlockFamily::ExtraData, {"NiStringExtraData", "NiStringsExtraData", "NiIntegerExtraData",
                                 "NiBooleanExtraData", "NiFloatExtraData", "NiFloatsExtraData", "NiColorExtraData",
                                 "NiTextKeyExtraData", "NiBinaryExtraData", "NiStringPalette"});
    add(BlockFamily::KeyData,
        {"NiTransformData", "NiKeyframeData", "NiFloatData", "NiPosData", "NiBoolData", "NiVisData", "NiColorData",
         "NiBSplineData", "NiBSplineBasisData", "NiTransformInterpolator", "NiFloatInterpolator",
         "NiPoint3Interpolator", "NiBoolInterpolator", "NiBoolTimelineInterpolator", "NiLookAtInterpolator",
         "NiPathInterpolator", "NiBSplineCompTransformInterpolator", "NiBSplineCompFloatInterpolator",
         "NiBSplineCompPoint3Interpolator", "NiBlendBoolInterpolator", "NiBlendFloatInterpolator",
         "NiBlendPoint3Interpolator", "NiBlendTransformInterpolator"});
    add(BlockFamily::Controllers,
        {"NiTransformController", "NiKeyframeController", "NiAlphaController", "NiVisController",
         "NiLightDimmerController", "NiMaterialColorController", "NiLightColorController",
         "NiTextureTransformController", "NiFloatExtraDataController", "NiLookAtController", "NiUVController",
         "NiMultiTargetTransformController"});
    add(BlockFamily::Sequences, {"NiControllerSequence", "NiControllerManager", "NiDefaultAVObjectPalette"});
    add(BlockFamily::Effects, {"NiAmbientLight", "NiDirectionalLight", "NiPointLight", "NiSpotLight",
                               "NiTextureEffect", "NiCamera", "NiCollisionData", "NiPalette"});
    add(BlockFamily::Morphing, {"NiGeomMorpherController", "NiMorphData", "NiUVData", "NiBoneLODController"});
    add(BlockFamily::OldParticles,
        {"NiParticles", "NiAutoNormalParticles", "NiRotatingParticles", "NiParticlesData",
         "NiAutoNormalParticlesData", "NiRotatingParticlesData", "NiParticleSystemController",
         "NiParticleGrowFade", "NiParticleColorModifier", "NiParticleRotation", "NiGravity", "NiParticleBomb",
         "NiSphericalCollider", "NiPlanarCollider"});
    add(BlockFamily::Particles,
        {"NiParticleSystem", "NiMeshParticleSystem", "NiPSysData", "NiMeshPSysData", "NiPSysMeshUpdateModifier",
         "NiPSysEmitterCtlrData", "NiPSysAgeDeathModifier", "NiPSysBoundUpdateModifier", "NiPSysPositionModifier",
         "NiPSysSpawnModifier", "NiPSysGrowFadeModifier", "NiPSysColorModifier", "NiPSysColliderManager",
         "NiPSysRotationModifier", "NiPSysGravityModifier", "NiPSysDragModifier", "NiPSysPlanarCollider",
         "NiPSysBoxEmitter", "NiPSysSphereEmitter", "NiPSysCylinderEmitter", "NiPSysMeshEmitter",
         "NiPSysUpdateCtlr", "NiPSysResetOnLoopCtlr", "NiPSysEmitterCtlr", "NiPSysEmitterDeclinationVarCtlr",
         "NiPSysEmitterDeclinationCtlr", "NiPSysEmitterSpeedCtlr", "NiPSysEmitterLifeSpanCtlr",
         "NiPSysEmitterPlanarAngleCtlr", "NiPSysGravityStrengthCtlr", "NiPSysModifierActiveCtlr",
         "NiPSysEmitterInitialRadiusCtlr"});
    return m;
}();

const std::set<BlockFamily> builtFamilies = {BlockFamily::Nodes, BlockFamily::Geometry, BlockFamily::Skinning,
                                             BlockFamily::Properties};

// A minimal body for each type that has a reader, and the class its object must have.
struct Sample
{
    nw::Bytes body;
    std::function<bool(const NiObject*)> isExpectedClass;
};

template <class T>
std::function<bool(const NiObject*)> exactly()
{
    return [](const NiObject* o) { return o != nullptr && typeid(*o) == typeid(T); };
}

std::map<std::string, Sample> samples(const nw::NifWriter& w)
{
    const nw::Node n;
    const nw::ObjectNet net;
    return {
        {"NiNode", {nw::node(w, n), exactly<NiNode>()}},
        {"NiBillboardNode", {nw::billboardNode(w, n, 1), exactly<NiBillboardNode>()}},
        {"NiSwitchNode", {nw::switchNode(w, n, false), exactly<NiNode>()}},
        {"NiLODNode", {nw::switchNode(w, n, true), exactly<NiNode>()}},
        {"NiRangeLODData", {nw::rangeLodData(w, 1), exactly<NiLODData>()}},
        {"NiTriShape", {nw::triShape(w, {}), exactly<NiTriShape>()}},
        {"NiTriStrips", {nw::triShape(w, {}), exactly<NiTriStrips>()}},
        {"NiTriShapeData", {nw::triShapeData(w, {}), exactly<NiTriShapeData>()}},
        {"NiTriStripsData", {nw::triStripsData(w, {}), exactly<NiTriStripsData>()}},
        {"NiSkinInstance", {nw::skinInstance(w, {}), exactly<NiSkinInstance>()}},
        {"NiSkinData", {nw::skinData(w, {}), exactly<NiSkinData>()}},
        {"NiSkinPartition", {nw::skinPartition(w, {}), exactly<NiSkinPartition>()}},
        {"NiMaterialProperty", {nw::materialProperty(w, {}), exactly<NiMaterialProperty>()}},
        {"NiAlphaProperty", {nw::alphaProperty(w, net, 0, 0), exactly<NiAlphaProperty>()}},
        {"NiVertexColorProperty", {nw::vertexColorProperty(w, net, 0, 0, 0), exactly<NiVertexColorProperty>()}},
        {"NiZBufferProperty", {nw::zBufferProperty(w, net, 0, 0), exactly<NiZBufferProperty>()}},
        {"NiStencilProperty", {nw::stencilProperty(w, {}), exactly<NiStencilProperty>()}},
        {"NiSpecularProperty", {nw::flagProperty(w, net, 0), exactly<NiFlagProperty>()}},
        {"NiWireframeProperty", {nw::flagProperty(w, net, 0), exactly<NiFlagProperty>()}},
        {"NiDitherProperty", {nw::flagProperty(w, net, 0), exactly<NiFlagProperty>()}},
        {"NiShadeProperty", {nw::flagProperty(w, net, 0), exactly<NiFlagProperty>()}},
    };
}

} // namespace

TEST(NifBlockTable, ListsEveryTypeOnceWithItsFamily)
{
    const auto types = blockTypes();
    EXPECT_EQ(types.size(), 130u);
    EXPECT_EQ(expectedFamilies.size(), 130u);
    std::set<std::string_view> seen;
    for (const BlockType& type : types) {
        EXPECT_TRUE(seen.insert(type.name).second) << "twice: " << type.name;
        const auto expected = expectedFamilies.find(std::string(type.name));
        ASSERT_NE(expected, expectedFamilies.end()) << "unexpected: " << type.name;
        EXPECT_EQ(type.family, expected->second) << type.name;
        // Built families have every reader; the others wait for theirs.
        EXPECT_EQ(type.read != nullptr, builtFamilies.count(type.family) == 1) << type.name;
    }
    const auto& readers = blockReaders();
    EXPECT_EQ(readers.size(), 130u);
    for (const auto& [name, family] : expectedFamilies) {
        const auto found = readers.find(name);
        ASSERT_NE(found, readers.end()) << name;
        EXPECT_EQ(found->second != nullptr, builtFamilies.count(family) == 1) << name;
    }
    EXPECT_EQ(&blockReaders(), &readers);
}

TEST(NifBlockTable, EveryReaderBuildsItsClass)
{
    for (uint32_t version : {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 0), nw::usualVersion}) {
        nw::NifWriter w(version);
        const auto bodies = samples(w);
        for (const BlockType& type : blockTypes()) {
            if (type.read == nullptr)
                continue;
            const auto sample = bodies.find(std::string(type.name));
            ASSERT_NE(sample, bodies.end()) << "no sample for " << type.name;
            nw::NifWriter one = w;
            one.add(std::string(type.name), sample->second.body);
            const auto file = parseComplete(one.file());
            ASSERT_EQ(file.blocks.size(), 1u) << type.name;
            EXPECT_TRUE(sample->second.isExpectedClass(file.blocks[0].get())) << type.name;
            EXPECT_EQ(file.blocks[0]->typeName, type.name);
        }
    }
}

TEST(NifBlockTable, TypesWithoutReadersStopTheLoop)
{
    for (const BlockType& type : blockTypes()) {
        if (type.read != nullptr)
            continue;
        nw::NifWriter w(nw::usualVersion);
        w.add("NiNode", nw::node(w, {}));
        w.add(std::string(type.name), {0, 0, 0, 0});
        const auto bytes = w.file();
        const auto file = vrn::nif::parseFile(bytes.data(), bytes.size());
        EXPECT_EQ(file.blocks.size(), 1u);
        EXPECT_EQ(file.errorBlock, 1u);
        EXPECT_EQ(file.error->rfind("block type " + std::string(type.name) + " not read yet at offset", 0), 0u)
            << *file.error;
    }
}
