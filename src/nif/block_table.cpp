#include "nif/block_table.hpp"

#include "nif/geometry.hpp"
#include "nif/node.hpp"
#include "nif/property.hpp"
#include "nif/skin.hpp"

namespace vrn::nif {

namespace {

using F = BlockFamily;

// Types whose format is known but not read yet stop the block loop with a clear message; giving one a
// reader is a change of its own line.
constexpr BlockReader notYetRead = nullptr;

std::unique_ptr<NiObject> readNiLODNode(Reader& r)
{
    return readNiSwitchNode(r, true);
}

std::unique_ptr<NiObject> readNiSwitchNodeOnly(Reader& r)
{
    return readNiSwitchNode(r, false);
}

constexpr BlockType table[] = {
    {"NiNode", F::Nodes, readNiNode},
    {"NiBillboardNode", F::Nodes, readNiBillboardNode},
    {"NiSwitchNode", F::Nodes, readNiSwitchNodeOnly},
    {"NiLODNode", F::Nodes, readNiLODNode},
    {"NiRangeLODData", F::Nodes, readNiRangeLODData},

    {"NiTriShape", F::Geometry, readNiTriShape},
    {"NiTriStrips", F::Geometry, readNiTriStrips},
    {"NiTriShapeData", F::Geometry, readNiTriShapeData},
    {"NiTriStripsData", F::Geometry, readNiTriStripsData},

    {"NiSkinInstance", F::Skinning, readNiSkinInstance},
    {"NiSkinData", F::Skinning, readNiSkinData},
    {"NiSkinPartition", F::Skinning, readNiSkinPartition},

    {"NiMaterialProperty", F::Properties, readNiMaterialProperty},
    {"NiAlphaProperty", F::Properties, readNiAlphaProperty},
    {"NiVertexColorProperty", F::Properties, readNiVertexColorProperty},
    {"NiZBufferProperty", F::Properties, readNiZBufferProperty},
    {"NiStencilProperty", F::Properties, readNiStencilProperty},
    {"NiSpecularProperty", F::Properties, readNiFlagProperty},
    {"NiWireframeProperty", F::Properties, readNiFlagProperty},
    {"NiDitherProperty", F::Properties, readNiFlagProperty},
    {"NiShadeProperty", F::Properties, readNiFlagProperty},

    {"NiTexturingProperty", F::Texturing, notYetRead},
    {"NiSourceTexture", F::Texturing, notYetRead},
    {"NiPixelData", F::Texturing, notYetRead},

    {"NiStringExtraData", F::ExtraData, notYetRead},
    {"NiStringsExtraData", F::ExtraData, notYetRead},
    {"NiIntegerExtraData", F::ExtraData, notYetRead},
    {"NiBooleanExtraData", F::ExtraData, notYetRead},
    {"NiFloatExtraData", F::ExtraData, notYetRead},
    {"NiFloatsExtraData", F::ExtraData, notYetRead},
    {"NiColorExtraData", F::ExtraData, notYetRead},
    {"NiTextKeyExtraData", F::ExtraData, notYetRead},
    {"NiBinaryExtraData", F::ExtraData, notYetRead},
    {"NiStringPalette", F::ExtraData, notYetRead},

    {"NiTransformData", F::KeyData, notYetRead},
    {"NiKeyframeData", F::KeyData, notYetRead},
    {"NiFloatData", F::KeyData, notYetRead},
    {"NiPosData", F::KeyData, notYetRead},
    {"NiBoolData", F::KeyData, notYetRead},
    {"NiVisData", F::KeyData, notYetRead},
    {"NiColorData", F::KeyData, notYetRead},
    {"NiBSplineData", F::KeyData, notYetRead},
    {"NiBSplineBasisData", F::KeyData, notYetRead},
    {"NiTransformInterpolator", F::KeyData, notYetRead},
    {"NiFloatInterpolator", F::KeyData, notYetRead},
    {"NiPoint3Interpolator", F::KeyData, notYetRead},
    {"NiBoolInterpolator", F::KeyData, notYetRead},
    {"NiBoolTimelineInterpolator", F::KeyData, notYetRead},
    {"NiLookAtInterpolator", F::KeyData, notYetRead},
    {"NiPathInterpolator", F::KeyData, notYetRead},
    {"NiBSplineCompTransformInterpolator", F::KeyData, notYetRead},
    {"NiBSplineCompFloatInterpolator", F::KeyData, notYetRead},
    {"NiBSplineCompPoint3Interpolator", F::KeyData, notYetRead},
    {"NiBlendBoolInterpolator", F::KeyData, notYetRead},
    {"NiBlendFloatInterpolator", F::KeyData, notYetRead},
    {"NiBlendPoint3Interpolator", F::KeyData, notYetRead},
    {"NiBlendTransformInterpolator", F::KeyData, notYetRead},

    {"NiTransformController", F::Controllers, notYetRead},
    {"NiKeyframeController", F::Controllers, notYetRead},
    {"NiAlphaController", F::Controllers, notYetRead},
    {"NiVisController", F::Controllers, notYetRead},
    {"NiLightDimmerController", F::Controllers, notYetRead},
    {"NiMaterialColorController", F::Controllers, notYetRead},
    {"NiLightColorController", F::Controllers, notYetRead},
    {"NiTextureTransformController", F::Controllers, notYetRead},
    {"NiFloatExtraDataController", F::Controllers, notYetRead},
    {"NiLookAtController", F::Controllers, notYetRead},
    {"NiUVController", F::Controllers, notYetRead},
    {"NiMultiTargetTransformController", F::Controllers, notYetRead},

    {"NiControllerSequence", F::Sequences, notYetRead},
    {"NiControllerManager", F::Sequences, notYetRead},
    {"NiDefaultAVObjectPalette", F::Sequences, notYetRead},

    {"NiAmbientLight", F::Effects, notYetRead},
    {"NiDirectionalLight", F::Effects, notYetRead},
    {"NiPointLight", F::Effects, notYetRead},
    {"NiSpotLight", F::Effects, notYetRead},
    {"NiTextureEffect", F::Effects, notYetRead},
    {"NiCamera", F::Effects, notYetRead},
    {"NiCollisionData", F::Effects, notYetRead},
    {"NiPalette", F::Effects, notYetRead},

    {"NiGeomMorpherController", F::Morphing, notYetRead},
    {"NiMorphData", F::Morphing, notYetRead},
    {"NiUVData", F::Morphing, notYetRead},
    {"NiBoneLODController", F::Morphing, notYetRead},

    {"NiParticles", F::OldParticles, notYetRead},
    {"NiAutoNormalParticles", F::OldParticles, notYetRead},
    {"NiRotatingParticles", F::OldParticles, notYetRead},
    {"NiParticlesData", F::OldParticles, notYetRead},
    {"NiAutoNormalParticlesData", F::OldParticles, notYetRead},
    {"NiRotatingParticlesData", F::OldParticles, notYetRead},
    {"NiParticleSystemController", F::OldParticles, notYetRead},
    {"NiParticleGrowFade", F::OldParticles, notYetRead},
    {"NiParticleColorModifier", F::OldParticles, notYetRead},
    {"NiParticleRotation", F::OldParticles, notYetRead},
    {"NiGravity", F::OldParticles, notYetRead},
    {"NiParticleBomb", F::OldParticles, notYetRead},
    {"NiSphericalCollider", F::OldParticles, notYetRead},
    {"NiPlanarCollider", F::OldParticles, notYetRead},

    {"NiParticleSystem", F::Particles, notYetRead},
    {"NiMeshParticleSystem", F::Particles, notYetRead},
    {"NiPSysData", F::Particles, notYetRead},
    {"NiMeshPSysData", F::Particles, notYetRead},
    {"NiPSysMeshUpdateModifier", F::Particles, notYetRead},
    {"NiPSysEmitterCtlrData", F::Particles, notYetRead},
    {"NiPSysAgeDeathModifier", F::Particles, notYetRead},
    {"NiPSysBoundUpdateModifier", F::Particles, notYetRead},
    {"NiPSysPositionModifier", F::Particles, notYetRead},
    {"NiPSysSpawnModifier", F::Particles, notYetRead},
    {"NiPSysGrowFadeModifier", F::Particles, notYetRead},
    {"NiPSysColorModifier", F::Particles, notYetRead},
    {"NiPSysColliderManager", F::Particles, notYetRead},
    {"NiPSysRotationModifier", F::Particles, notYetRead},
    {"NiPSysGravityModifier", F::Particles, notYetRead},
    {"NiPSysDragModifier", F::Particles, notYetRead},
    {"NiPSysPlanarCollider", F::Particles, notYetRead},
    {"NiPSysBoxEmitter", F::Particles, notYetRead},
    {"NiPSysSphereEmitter", F::Particles, notYetRead},
    {"NiPSysCylinderEmitter", F::Particles, notYetRead},
    {"NiPSysMeshEmitter", F::Particles, notYetRead},
    {"NiPSysUpdateCtlr", F::Particles, notYetRead},
    {"NiPSysResetOnLoopCtlr", F::Particles, notYetRead},
    {"NiPSysEmitterCtlr", F::Particles, notYetRead},
    {"NiPSysEmitterDeclinationVarCtlr", F::Particles, notYetRead},
    {"NiPSysEmitterDeclinationCtlr", F::Particles, notYetRead},
    {"NiPSysEmitterSpeedCtlr", F::Particles, notYetRead},
    {"NiPSysEmitterLifeSpanCtlr", F::Particles, notYetRead},
    {"NiPSysEmitterPlanarAngleCtlr", F::Particles, notYetRead},
    {"NiPSysGravityStrengthCtlr", F::Particles, notYetRead},
    {"NiPSysModifierActiveCtlr", F::Particles, notYetRead},
    {"NiPSysEmitterInitialRadiusCtlr", F::Particles, notYetRead},
};

} // namespace

std::span<const BlockType> blockTypes()
{
    return table;
}

const std::unordered_map<std::string_view, BlockReader>& blockReaders()
{
    static const std::unordered_map<std::string_view, BlockReader> readers = [] {
        std::unordered_map<std::string_view, BlockReader> map;
        for (const BlockType& type : table)
            map.emplace(type.name, type.read);
        return map;
    }();
    return readers;
}

} // namespace vrn::nif
