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

namespace vrn::nif {

namespace {

using F = BlockFamily;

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

    {"NiTexturingProperty", F::Texturing, readNiTexturingProperty},
    {"NiSourceTexture", F::Texturing, readNiSourceTexture},
    {"NiPixelData", F::Texturing, readNiPixelData},

    {"NiStringExtraData", F::ExtraData, readNiStringExtraData},
    {"NiStringsExtraData", F::ExtraData, readNiStringsExtraData},
    {"NiIntegerExtraData", F::ExtraData, readNiIntegerExtraData},
    {"NiBooleanExtraData", F::ExtraData, readNiBooleanExtraData},
    {"NiFloatExtraData", F::ExtraData, readNiFloatExtraData},
    {"NiFloatsExtraData", F::ExtraData, readNiFloatsExtraData},
    {"NiColorExtraData", F::ExtraData, readNiColorExtraData},
    {"NiTextKeyExtraData", F::ExtraData, readNiTextKeyExtraData},
    {"NiBinaryExtraData", F::ExtraData, readNiBinaryExtraData},
    {"NiStringPalette", F::ExtraData, readNiStringPalette},

    {"NiTransformData", F::KeyData, readNiTransformData},
    {"NiKeyframeData", F::KeyData, readNiTransformData},
    {"NiFloatData", F::KeyData, readNiFloatData},
    {"NiPosData", F::KeyData, readNiPosData},
    {"NiBoolData", F::KeyData, readNiBoolData},
    {"NiVisData", F::KeyData, readNiVisData},
    {"NiColorData", F::KeyData, readNiColorData},
    {"NiBSplineData", F::KeyData, readNiBSplineData},
    {"NiBSplineBasisData", F::KeyData, readNiBSplineBasisData},
    {"NiTransformInterpolator", F::KeyData, readNiTransformInterpolator},
    {"NiFloatInterpolator", F::KeyData, readNiFloatInterpolator},
    {"NiPoint3Interpolator", F::KeyData, readNiPoint3Interpolator},
    {"NiBoolInterpolator", F::KeyData, readNiBoolInterpolator},
    {"NiBoolTimelineInterpolator", F::KeyData, readNiBoolInterpolator},
    {"NiLookAtInterpolator", F::KeyData, readNiLookAtInterpolator},
    {"NiPathInterpolator", F::KeyData, readNiPathInterpolator},
    {"NiBSplineCompTransformInterpolator", F::KeyData, readNiBSplineCompTransformInterpolator},
    {"NiBSplineCompFloatInterpolator", F::KeyData, readNiBSplineCompFloatInterpolator},
    {"NiBSplineCompPoint3Interpolator", F::KeyData, readNiBSplineCompPoint3Interpolator},
    {"NiBlendBoolInterpolator", F::KeyData, readNiBlendBoolInterpolator},
    {"NiBlendFloatInterpolator", F::KeyData, readNiBlendFloatInterpolator},
    {"NiBlendPoint3Interpolator", F::KeyData, readNiBlendPoint3Interpolator},
    {"NiBlendTransformInterpolator", F::KeyData, readNiBlendTransformInterpolator},

    {"NiTransformController", F::Controllers, readNiTransformController},
    {"NiKeyframeController", F::Controllers, readNiTransformController},
    {"NiAlphaController", F::Controllers, readNiTransformController},
    {"NiVisController", F::Controllers, readNiTransformController},
    {"NiLightDimmerController", F::Controllers, readNiLightDimmerController},
    {"NiMaterialColorController", F::Controllers, readNiMaterialColorController},
    {"NiLightColorController", F::Controllers, readNiMaterialColorController},
    {"NiTextureTransformController", F::Controllers, readNiTextureTransformController},
    {"NiFloatExtraDataController", F::Controllers, readNiFloatExtraDataController},
    {"NiLookAtController", F::Controllers, readNiLookAtController},
    {"NiUVController", F::Controllers, readNiUVController},
    {"NiMultiTargetTransformController", F::Controllers, readNiMultiTargetTransformController},

    {"NiControllerSequence", F::Sequences, readNiControllerSequence},
    {"NiControllerManager", F::Sequences, readNiControllerManager},
    {"NiDefaultAVObjectPalette", F::Sequences, readNiDefaultAVObjectPalette},

    {"NiAmbientLight", F::Effects, readNiAmbientLight},
    {"NiDirectionalLight", F::Effects, readNiAmbientLight},
    {"NiPointLight", F::Effects, readNiPointLight},
    {"NiSpotLight", F::Effects, readNiSpotLight},
    {"NiTextureEffect", F::Effects, readNiTextureEffect},
    {"NiCamera", F::Effects, readNiCamera},
    {"NiCollisionData", F::Effects, readNiCollisionData},
    {"NiPalette", F::Effects, readNiPalette},

    {"NiGeomMorpherController", F::Morphing, readNiGeomMorpherController},
    {"NiMorphData", F::Morphing, readNiMorphData},
    {"NiUVData", F::Morphing, readNiUVData},
    {"NiBoneLODController", F::Morphing, readNiBoneLODController},

    {"NiParticles", F::OldParticles, readNiOldParticles},
    {"NiAutoNormalParticles", F::OldParticles, readNiOldParticles},
    {"NiRotatingParticles", F::OldParticles, readNiOldParticles},
    {"NiParticlesData", F::OldParticles, readNiParticlesData},
    {"NiAutoNormalParticlesData", F::OldParticles, readNiParticlesData},
    {"NiRotatingParticlesData", F::OldParticles, readNiRotatingParticlesData},
    {"NiParticleSystemController", F::OldParticles, readNiParticleSystemController},
    {"NiParticleGrowFade", F::OldParticles, readNiParticleGrowFade},
    {"NiParticleColorModifier", F::OldParticles, readNiParticleColorModifier},
    {"NiParticleRotation", F::OldParticles, readNiParticleRotation},
    {"NiGravity", F::OldParticles, readNiGravity},
    {"NiParticleBomb", F::OldParticles, readNiParticleBomb},
    {"NiSphericalCollider", F::OldParticles, readNiSphericalCollider},
    {"NiPlanarCollider", F::OldParticles, readNiPlanarCollider},

    {"NiParticleSystem", F::Particles, readNiParticleSystem},
    {"NiMeshParticleSystem", F::Particles, readNiParticleSystem},
    {"NiPSysData", F::Particles, readNiPSysData},
    {"NiMeshPSysData", F::Particles, readNiMeshPSysData},
    {"NiPSysMeshUpdateModifier", F::Particles, readNiPSysMeshUpdateModifier},
    {"NiPSysEmitterCtlrData", F::Particles, readNiPSysEmitterCtlrData},
    {"NiPSysAgeDeathModifier", F::Particles, readNiPSysAgeDeathModifier},
    {"NiPSysBoundUpdateModifier", F::Particles, readNiPSysBoundUpdateModifier},
    {"NiPSysPositionModifier", F::Particles, readNiPSysPositionModifier},
    {"NiPSysSpawnModifier", F::Particles, readNiPSysSpawnModifier},
    {"NiPSysGrowFadeModifier", F::Particles, readNiPSysGrowFadeModifier},
    {"NiPSysColorModifier", F::Particles, readNiPSysColorModifier},
    {"NiPSysColliderManager", F::Particles, readNiPSysColorModifier},
    {"NiPSysRotationModifier", F::Particles, readNiPSysRotationModifier},
    {"NiPSysGravityModifier", F::Particles, readNiPSysGravityModifier},
    {"NiPSysDragModifier", F::Particles, readNiPSysDragModifier},
    {"NiPSysPlanarCollider", F::Particles, readNiPSysPlanarCollider},
    {"NiPSysBoxEmitter", F::Particles, readNiPSysBoxEmitter},
    {"NiPSysSphereEmitter", F::Particles, readNiPSysSphereEmitter},
    {"NiPSysCylinderEmitter", F::Particles, readNiPSysCylinderEmitter},
    {"NiPSysMeshEmitter", F::Particles, readNiPSysMeshEmitter},
    {"NiPSysUpdateCtlr", F::Particles, readNiPSysUpdateCtlr},
    {"NiPSysResetOnLoopCtlr", F::Particles, readNiPSysUpdateCtlr},
    {"NiPSysEmitterCtlr", F::Particles, readNiPSysEmitterCtlr},
    {"NiPSysEmitterDeclinationVarCtlr", F::Particles, readNiPSysModifierCtlr},
    {"NiPSysEmitterDeclinationCtlr", F::Particles, readNiPSysModifierCtlr},
    {"NiPSysEmitterSpeedCtlr", F::Particles, readNiPSysModifierCtlr},
    {"NiPSysEmitterLifeSpanCtlr", F::Particles, readNiPSysModifierCtlr},
    {"NiPSysEmitterPlanarAngleCtlr", F::Particles, readNiPSysModifierCtlr},
    {"NiPSysGravityStrengthCtlr", F::Particles, readNiPSysModifierCtlr},
    {"NiPSysModifierActiveCtlr", F::Particles, readNiPSysModifierCtlr},
    {"NiPSysEmitterInitialRadiusCtlr", F::Particles, readNiPSysModifierCtlr},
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
