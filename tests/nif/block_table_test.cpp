#include "block_samples.hpp"
#include "nif/block_table.hpp"

#include <map>
#include <set>
#include <typeindex>

using vrn::nif::BlockFamily;
using namespace vrn::nif;
using blocksamples::samples;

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
    add(BlockFamily::ExtraData,
        {"NiStringExtraData", "NiStringsExtraData", "NiIntegerExtraData", "NiBooleanExtraData",
         "NiFloatExtraData", "NiFloatsExtraData", "NiColorExtraData", "NiTextKeyExtraData",
         "NiBinaryExtraData", "NiStringPalette"});
    add(BlockFamily::KeyData, {"NiTransformData",
                               "NiKeyframeData",
                               "NiFloatData",
                               "NiPosData",
                               "NiBoolData",
                               "NiVisData",
                               "NiColorData",
                               "NiBSplineData",
                               "NiBSplineBasisData",
                               "NiTransformInterpolator",
                               "NiFloatInterpolator",
                               "NiPoint3Interpolator",
                               "NiBoolInterpolator",
                               "NiBoolTimelineInterpolator",
                               "NiLookAtInterpolator",
                               "NiPathInterpolator",
                               "NiBSplineCompTransformInterpolator",
                               "NiBSplineCompFloatInterpolator",
                               "NiBSplineCompPoint3Interpolator",
                               "NiBlendBoolInterpolator",
                               "NiBlendFloatInterpolator",
                               "NiBlendPoint3Interpolator",
                               "NiBlendTransformInterpolator"});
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
    add(BlockFamily::Particles, {"NiParticleSystem",
                                 "NiMeshParticleSystem",
                                 "NiPSysData",
                                 "NiMeshPSysData",
                                 "NiPSysMeshUpdateModifier",
                                 "NiPSysEmitterCtlrData",
                                 "NiPSysAgeDeathModifier",
                                 "NiPSysBoundUpdateModifier",
                                 "NiPSysPositionModifier",
                                 "NiPSysSpawnModifier",
                                 "NiPSysGrowFadeModifier",
                                 "NiPSysColorModifier",
                                 "NiPSysColliderManager",
                                 "NiPSysRotationModifier",
                                 "NiPSysGravityModifier",
                                 "NiPSysDragModifier",
                                 "NiPSysPlanarCollider",
                                 "NiPSysBoxEmitter",
                                 "NiPSysSphereEmitter",
                                 "NiPSysCylinderEmitter",
                                 "NiPSysMeshEmitter",
                                 "NiPSysUpdateCtlr",
                                 "NiPSysResetOnLoopCtlr",
                                 "NiPSysEmitterCtlr",
                                 "NiPSysEmitterDeclinationVarCtlr",
                                 "NiPSysEmitterDeclinationCtlr",
                                 "NiPSysEmitterSpeedCtlr",
                                 "NiPSysEmitterLifeSpanCtlr",
                                 "NiPSysEmitterPlanarAngleCtlr",
                                 "NiPSysGravityStrengthCtlr",
                                 "NiPSysModifierActiveCtlr",
                                 "NiPSysEmitterInitialRadiusCtlr"});
    return m;
}();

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
        EXPECT_NE(type.read, nullptr) << type.name;
    }
    const auto& readers = blockReaders();
    EXPECT_EQ(readers.size(), 130u);
    for (const auto& [name, family] : expectedFamilies) {
        (void)family;
        const auto found = readers.find(name);
        ASSERT_NE(found, readers.end()) << name;
        EXPECT_NE(found->second, nullptr) << name;
    }
}

TEST(NifBlockTable, EveryNameBuildsItsClass)
{
    // Versions where the layouts of most families differ; old particle controllers need 4.0.0.2.
    for (uint32_t version :
         {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 106), nw::usualVersion}) {
        nw::NifWriter w(version);
        const auto bodies = samples(w);
        std::set<std::type_index> classes;
        for (const BlockType& type : blockTypes()) {
            const auto sample = bodies.find(std::string(type.name));
            ASSERT_NE(sample, bodies.end()) << "no sample for " << type.name;
            nw::NifWriter one = w;
            one.add(std::string(type.name), sample->second.body);
            const auto file = parseComplete(one.file());
            ASSERT_EQ(file.blocks.size(), 1u) << type.name << " at " << std::hex << version;
            const NiObject& block = *file.blocks[0];
            EXPECT_EQ(std::type_index(typeid(block)), sample->second.expectedClass) << type.name;
            EXPECT_EQ(block.typeName, type.name);
            classes.insert(typeid(block));
        }
        EXPECT_EQ(classes.size(), 63u);
    }
}
