#include "animation_blocks.hpp"
#include "effect_blocks.hpp"
#include "texturing_blocks.hpp"
#include "nif/block_table.hpp"
#include "nif/controller.hpp"
#include "nif/effect.hpp"
#include "nif/extra_data.hpp"
#include "nif/geometry.hpp"
#include "nif/interpolator.hpp"
#include "nif/morph.hpp"
#include "nif/node.hpp"
#include "nif/old_particles.hpp"
#include "nif/particles.hpp"
#include "nif/property.hpp"
#include "nif/sequence.hpp"
#include "nif/skin.hpp"
#include "nif/texture.hpp"
#include "nif_fixture.hpp"

#include <map>
#include <set>
#include <typeindex>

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

// A minimal body for each type, and the class its object must have.
struct Sample
{
    nw::Bytes body;
    std::type_index expectedClass;
};

template <class T>
std::type_index exactly()
{
    return typeid(T);
}

std::map<std::string, Sample> samples(const nw::NifWriter& w)
{
    const nw::Node n;
    const nw::ObjectNet net;
    const nw::ExtraData e;
    const nw::TimeController tc;
    const nw::InterpController ic;
    const nw::PSysController pc;
    const nw::Modifier m;
    const nw::Emitter em;
    auto oldModifier = [&](nw::OldModifier kind) { return nw::particleModifier(w, kind, -1); };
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

        {"NiTexturingProperty", {nw::texturingProperty(w, {}), exactly<NiTexturingProperty>()}},
        {"NiSourceTexture", {nw::sourceTexture(w, {}), exactly<NiSourceTexture>()}},
        {"NiPixelData", {nw::pixelData(w, {}), exactly<NiPixelData>()}},

        {"NiStringExtraData", {nw::stringExtraData(w, e, "s"), exactly<NiStringExtraData>()}},
        {"NiStringsExtraData", {nw::stringsExtraData(w, e, {"a"}), exactly<NiStringExtraData>()}},
        {"NiIntegerExtraData", {nw::integerExtraData(w, e, 1), exactly<NiIntegerExtraData>()}},
        {"NiBooleanExtraData", {nw::booleanExtraData(w, e, 1), exactly<NiIntegerExtraData>()}},
        {"NiFloatExtraData", {nw::floatExtraData(w, e, 1), exactly<NiFloatExtraData>()}},
        {"NiFloatsExtraData", {nw::floatsExtraData(w, e, {1}), exactly<NiFloatsExtraData>()}},
        {"NiColorExtraData", {nw::colorExtraData(w, e, {1, 1, 1, 1}), exactly<NiFloatsExtraData>()}},
        {"NiTextKeyExtraData", {nw::textKeyExtraData(w, e, {{0, "start"}}), exactly<NiTextKeyExtraData>()}},
        {"NiBinaryExtraData", {nw::binaryExtraData(w, e, {1, 2}), exactly<NiBinaryExtraData>()}},
        {"NiStringPalette", {nw::stringPalette(w, std::string("a\0", 2)), exactly<NiStringPalette>()}},

        {"NiTransformData", {nw::transformData(w, {}), exactly<NiTransformData>()}},
        {"NiKeyframeData", {nw::transformData(w, {}), exactly<NiTransformData>()}},
        {"NiFloatData", {nw::floatData(w, {}), exactly<NiFloatData>()}},
        {"NiPosData", {nw::posData(w, {}), exactly<NiPosData>()}},
        {"NiBoolData", {nw::boolData(w, {}), exactly<NiBoolData>()}},
        {"NiVisData", {nw::visData(w, {{0, 1}}), exactly<NiBoolData>()}},
        {"NiColorData", {nw::colorData(w, {}), exactly<NiColorData>()}},
        {"NiBSplineData", {nw::bsplineData(w, {1}, {2}), exactly<NiBSplineData>()}},
        {"NiBSplineBasisData", {nw::bsplineBasisData(w, 4), exactly<NiBSplineBasisData>()}},
        {"NiTransformInterpolator", {nw::transformInterpolator(w, {}, -1), exactly<NiTransformInterpolator>()}},
        {"NiFloatInterpolator", {nw::floatInterpolator(w, 1, -1), exactly<NiFloatInterpolator>()}},
        {"NiPoint3Interpolator", {nw::point3Interpolator(w, {1, 2, 3}, -1), exactly<NiPoint3Interpolator>()}},
        {"NiBoolInterpolator", {nw::boolInterpolator(w, true, -1), exactly<NiBoolInterpolator>()}},
        {"NiBoolTimelineInterpolator", {nw::boolInterpolator(w, true, -1), exactly<NiBoolInterpolator>()}},
        {"NiLookAtInterpolator", {nw::lookAtInterpolator(w, {}), exactly<NiLookAtInterpolator>()}},
        {"NiPathInterpolator", {nw::pathInterpolator(w, {}), exactly<NiPathInterpolator>()}},
        {"NiBSplineCompTransformInterpolator",
         {nw::bsplineCompTransformInterpolator(w, {}), exactly<NiBSplineCompTransformInterpolator>()}},
        {"NiBSplineCompFloatInterpolator",
         {nw::bsplineCompFloatInterpolator(w, {}), exactly<NiBSplineCompFloatInterpolator>()}},
        {"NiBSplineCompPoint3Interpolator",
         {nw::bsplineCompPoint3Interpolator(w, {}), exactly<NiBSplineCompPoint3Interpolator>()}},
        {"NiBlendBoolInterpolator", {nw::blendInterpolator(w, 1, 1), exactly<NiBlendInterpolator>()}},
        {"NiBlendFloatInterpolator", {nw::blendInterpolator(w, 1, 4), exactly<NiBlendInterpolator>()}},
        {"NiBlendPoint3Interpolator", {nw::blendInterpolator(w, 1, 12), exactly<NiBlendInterpolator>()}},
        {"NiBlendTransformInterpolator", {nw::blendInterpolator(w, 1, 0), exactly<NiBlendInterpolator>()}},

        {"NiTransformController", {nw::transformController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiKeyframeController", {nw::transformController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiAlphaController", {nw::transformController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiVisController", {nw::transformController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiLightDimmerController", {nw::lightDimmerController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiMaterialColorController", {nw::materialColorController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiLightColorController", {nw::materialColorController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiTextureTransformController",
         {nw::textureTransformController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiFloatExtraDataController", {nw::floatExtraDataController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiLookAtController", {nw::lookAtController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiUVController", {nw::uvController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiMultiTargetTransformController",
         {nw::multiTargetTransformController(w, tc, {1}), exactly<NiMultiTargetTransformController>()}},

        {"NiControllerSequence", {nw::controllerSequence(w, {}), exactly<NiControllerSequence>()}},
        {"NiControllerManager", {nw::controllerManager(w, tc, false, {}, -1), exactly<NiControllerManager>()}},
        {"NiDefaultAVObjectPalette",
         {nw::defaultAVObjectPalette(w, -1, {{"a", 0}}), exactly<NiDefaultAVObjectPalette>()}},

        {"NiAmbientLight", {nw::ambientLight(w, {}), exactly<NiLight>()}},
        {"NiDirectionalLight", {nw::ambientLight(w, {}), exactly<NiLight>()}},
        {"NiPointLight", {nw::pointLight(w, {}), exactly<NiLight>()}},
        {"NiSpotLight", {nw::spotLight(w, {}), exactly<NiLight>()}},
        {"NiTextureEffect", {nw::textureEffect(w, {}), exactly<NiTextureEffect>()}},
        {"NiCamera", {nw::camera(w, {}), exactly<NiCamera>()}},
        {"NiCollisionData", {nw::collisionData(w, 0, {}), exactly<NiOpaque>()}},
        {"NiPalette", {nw::palette(w, 2), exactly<NiLODData>()}},

        {"NiGeomMorpherController", {nw::geomMorpherController(w, {}), exactly<NiGeomMorpherController>()}},
        {"NiMorphData", {nw::morphData(w, {}), exactly<NiMorphData>()}},
        {"NiUVData", {nw::uvData(w, {}), exactly<NiUVData>()}},
        {"NiBoneLODController", {nw::boneLodController(w, tc, {}), exactly<NiBoneLODController>()}},

        {"NiParticles", {nw::triShape(w, {}), exactly<NiOldParticles>()}},
        {"NiAutoNormalParticles", {nw::triShape(w, {}), exactly<NiOldParticles>()}},
        {"NiRotatingParticles", {nw::triShape(w, {}), exactly<NiOldParticles>()}},
        {"NiParticlesData", {nw::oldParticlesData(w, {}, false), exactly<NiOldParticlesData>()}},
        {"NiAutoNormalParticlesData", {nw::oldParticlesData(w, {}, false), exactly<NiOldParticlesData>()}},
        {"NiRotatingParticlesData", {nw::oldParticlesData(w, {}, true), exactly<NiOldParticlesData>()}},
        {"NiParticleSystemController",
         {nw::particleSystemController(w, tc, 1, -1), exactly<NiParticleSystemController>()}},
        {"NiParticleGrowFade", {oldModifier(nw::OldModifier::GrowFade), exactly<NiParticleModifier>()}},
        {"NiParticleColorModifier", {oldModifier(nw::OldModifier::Colour), exactly<NiParticleModifier>()}},
        {"NiParticleRotation", {oldModifier(nw::OldModifier::Rotation), exactly<NiParticleModifier>()}},
        {"NiGravity", {oldModifier(nw::OldModifier::Gravity), exactly<NiParticleModifier>()}},
        {"NiParticleBomb", {oldModifier(nw::OldModifier::Bomb), exactly<NiParticleModifier>()}},
        {"NiSphericalCollider", {oldModifier(nw::OldModifier::SphericalCollider), exactly<NiParticleModifier>()}},
        {"NiPlanarCollider", {oldModifier(nw::OldModifier::PlanarCollider), exactly<NiParticleModifier>()}},

        {"NiParticleSystem", {nw::particleSystem(w, {}, true, {}), exactly<NiParticleSystem>()}},
        {"NiMeshParticleSystem", {nw::particleSystem(w, {}, true, {}), exactly<NiParticleSystem>()}},
        {"NiPSysData", {nw::psysData(w, {}), exactly<NiPSysData>()}},
        {"NiMeshPSysData", {nw::meshPSysData(w, {}, {0}), exactly<NiPSysData>()}},
        {"NiPSysMeshUpdateModifier", {nw::psysMeshUpdateModifier(w, m, {}), exactly<NiPSysObject>()}},
        {"NiPSysEmitterCtlrData", {nw::psysEmitterControllerData(w, 1, {}, {}), exactly<NiPSysObject>()}},
        {"NiPSysAgeDeathModifier", {nw::psysAgeDeathModifier(w, m, false, -1), exactly<NiPSysObject>()}},
        {"NiPSysBoundUpdateModifier", {nw::psysBoundUpdateModifier(w, m, 0), exactly<NiPSysObject>()}},
        {"NiPSysPositionModifier", {nw::psysPositionModifier(w, m), exactly<NiPSysObject>()}},
        {"NiPSysSpawnModifier", {nw::psysSpawnModifier(w, m, {}), exactly<NiPSysObject>()}},
        {"NiPSysGrowFadeModifier", {nw::psysGrowFadeModifier(w, m, 1, 0, 1, 0), exactly<NiPSysObject>()}},
        {"NiPSysColorModifier", {nw::psysColorModifier(w, m, -1), exactly<NiPSysObject>()}},
        {"NiPSysColliderManager", {nw::psysColorModifier(w, m, -1), exactly<NiPSysObject>()}},
        {"NiPSysRotationModifier", {nw::psysRotationModifier(w, m, {}), exactly<NiPSysObject>()}},
        {"NiPSysGravityModifier", {nw::psysGravityModifier(w, m, {}), exactly<NiPSysObject>()}},
        {"NiPSysDragModifier", {nw::psysDragModifier(w, m, -1, {1, 0, 0}, 0, 0, 0), exactly<NiPSysObject>()}},
        {"NiPSysPlanarCollider", {nw::psysPlanarCollider(w, {}), exactly<NiPSysObject>()}},
        {"NiPSysBoxEmitter", {nw::psysBoxEmitter(w, em, -1, {1, 1, 1}), exactly<NiPSysObject>()}},
        {"NiPSysSphereEmitter", {nw::psysSphereEmitter(w, em, -1, 1), exactly<NiPSysObject>()}},
        {"NiPSysCylinderEmitter", {nw::psysCylinderEmitter(w, em, -1, 1, 2), exactly<NiPSysObject>()}},
        {"NiPSysMeshEmitter", {nw::psysMeshEmitter(w, em, {}, 0, 0, {0, 0, 1}), exactly<NiPSysObject>()}},
        {"NiPSysUpdateCtlr", {nw::psysUpdateController(w, tc), exactly<NiPSysObject>()}},
        {"NiPSysResetOnLoopCtlr", {nw::psysUpdateController(w, tc), exactly<NiPSysObject>()}},
        {"NiPSysEmitterCtlr", {nw::psysEmitterController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysEmitterDeclinationVarCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysEmitterDeclinationCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysEmitterSpeedCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysEmitterLifeSpanCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysEmitterPlanarAngleCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysGravityStrengthCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysModifierActiveCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
        {"NiPSysEmitterInitialRadiusCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysObject>()}},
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
    EXPECT_EQ(&blockReaders(), &readers);
}

TEST(NifBlockTable, EveryNameBuildsItsClass)
{
    // Versions where the layouts of most families differ; old particle controllers need 4.0.0.2.
    for (uint32_t version : {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 106), nw::usualVersion}) {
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
