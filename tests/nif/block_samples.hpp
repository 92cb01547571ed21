/*
 * Builds a table from block type name to the bytes of one body and the exact class that reading
 * them must give. The single function takes a writer, hands it to each body builder and returns a
 * new map, so the bytes follow that writer's settings while the names and classes stay fixed.
 * Small default descriptions are shared between entries, because the tables need valid bodies
 * rather than interesting ones. Several names may share a builder, a class or both, so neither the
 * bytes nor the class identifies the type; only the key does.
 */
#pragma once
// One small valid body for every block type the reader knows, at any version, and the class each must
// become: the table test checks the classes, the damage tests build whole files from them.
#include "animation_blocks.hpp"
#include "effect_blocks.hpp"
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
#include "texturing_blocks.hpp"

#include <map>
#include <string>
#include <typeindex>

namespace blocksamples {

using namespace vrn::nif;

// A minimal body for each type, and the class its object must have.
struct Sample
{
    // The body alone, without its type name. NiTriShape, NiTriStrips and NiParticles get identical
    // bytes from the same call yet must become three different classes, so whoever reads a body
    // has to choose the reader by the map's key. The class beside it is held as a type_index
    // because a type_info cannot be copied into a map. A type_index has no default value, so
    // neither has a Sample, and looking one up with the map's [] does not compile; use at or find.
    nw::Bytes body;
    std::type_index expectedClass;
};

// Names a class for an exact match. Compared with the typeid of the object that was read, it
// accepts that class and no class derived from it, which a dynamic_cast would let through. So
// NiSwitchNode and NiLODNode, listed with NiNode, must become plain NiNode objects, while
// NiBillboardNode must become a NiBillboardNode. When a type gets a class of its own, its entry in
// the table has to change too, even if the new class derives from the old one.
template <class T> inline std::type_index exactly()
{
    // Applied to a type and not to an object, typeid needs no instance and gives the static class.
    // The type_info it yields lives until the program ends, so the type_index made from it on
    // return can be kept and copied freely.
    return typeid(T);
}

// Each call builds the whole map again and returns it by value. Keep the result in a variable
// before holding a reference to an entry: samples(w).at("NiNode") refers into a map that is gone
// at the end of the statement. The writer is used only during the call, and the bytes are finished
// when it returns, so a body belongs with the writer settings it was made for. To test another
// version, call again with another writer rather than reuse the bodies. Iteration goes by name in
// alphabetical order, not in the order of the groups below.
inline std::map<std::string, Sample> samples(const nw::NifWriter& w)
{
    // The descriptions from here to the emitter are left at their defaults and are const, so no
    // builder can change one and thereby affect a later entry. A const object without an
    // initialiser compiles only if its class gives each member a default or has a default
    // constructor of its own. Adding a plain field with no default to such a struct can therefore
    // break the build here.
    const nw::Node n;
    const nw::ObjectNet net;
    const nw::ExtraData e;
    // The three controller descriptions are not interchangeable. This one goes to builders such as
    // those for the controller manager and the bone LOD controller. The next goes to the eleven
    // entries that must become NiSingleInterpController, and the third to the particle system
    // controllers, of which NiPSysEmitterCtlr alone has its own class and the other eight share
    // NiPSysModifierCtlr.
    const nw::TimeController tc;
    const nw::InterpController ic;
    const nw::PSysController pc;
    // Shared by the particle system modifiers, with any further fields passed beside it in each
    // call. Most of those entries have a class of their own, but NiPSysPositionModifier must
    // become a plain NiPSysModifier. The emitters take the description that follows instead.
    const nw::Modifier m;
    const nw::Emitter em;
    // Shortens the seven old particle modifier entries, which differ only in the kind they pass
    // and must all become NiParticleModifier. The same class for all seven means the class check
    // cannot tell one kind from another. The lambda holds the writer by reference, which is fine
    // because it is called only while the map below is being built.
    auto oldModifier = [&](nw::OldModifier kind) { return nw::particleModifier(w, kind, -1); };
    // A name listed twice gives no error: the map keeps one of the two entries, so check for an
    // existing key before adding one. Names that differ may still share everything else.
    // NiSpecularProperty and NiShadeProperty have the same body and class, and the four blend
    // interpolators differ only in the builder's last argument. Others share just one side:
    // NiPSysColliderManager borrows the colour modifier's body but has its own class, and
    // NiPalette has its own body but becomes a NiLODData. In NiStringPalette the explicit length 2
    // keeps the zero byte, which a plain literal would lose.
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
        {"NiVertexColorProperty",
         {nw::vertexColorProperty(w, net, 0, 0, 0), exactly<NiVertexColorProperty>()}},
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
        {"NiTransformInterpolator",
         {nw::transformInterpolator(w, {}, -1), exactly<NiTransformInterpolator>()}},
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
        {"NiMaterialColorController",
         {nw::materialColorController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiLightColorController", {nw::materialColorController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiTextureTransformController",
         {nw::textureTransformController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiFloatExtraDataController",
         {nw::floatExtraDataController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiLookAtController", {nw::lookAtController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiUVController", {nw::uvController(w, ic), exactly<NiSingleInterpController>()}},
        {"NiMultiTargetTransformController",
         {nw::multiTargetTransformController(w, tc, {1}), exactly<NiMultiTargetTransformController>()}},

        {"NiControllerSequence", {nw::controllerSequence(w, {}), exactly<NiControllerSequence>()}},
        {"NiControllerManager",
         {nw::controllerManager(w, tc, false, {}, -1), exactly<NiControllerManager>()}},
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
        {"NiSphericalCollider",
         {oldModifier(nw::OldModifier::SphericalCollider), exactly<NiParticleModifier>()}},
        {"NiPlanarCollider", {oldModifier(nw::OldModifier::PlanarCollider), exactly<NiParticleModifier>()}},

        {"NiParticleSystem", {nw::particleSystem(w, {}, true, {}), exactly<NiParticleSystem>()}},
        {"NiMeshParticleSystem", {nw::particleSystem(w, {}, true, {}), exactly<NiParticleSystem>()}},
        {"NiPSysData", {nw::psysData(w, {}), exactly<NiPSysData>()}},
        {"NiMeshPSysData", {nw::meshPSysData(w, {}, {0}), exactly<NiPSysData>()}},
        {"NiPSysMeshUpdateModifier",
         {nw::psysMeshUpdateModifier(w, m, {}), exactly<NiPSysMeshUpdateModifier>()}},
        {"NiPSysEmitterCtlrData",
         {nw::psysEmitterControllerData(w, 1, {}, {}), exactly<NiPSysEmitterCtlrData>()}},
        {"NiPSysAgeDeathModifier",
         {nw::psysAgeDeathModifier(w, m, false, -1), exactly<NiPSysAgeDeathModifier>()}},
        {"NiPSysBoundUpdateModifier",
         {nw::psysBoundUpdateModifier(w, m, 0), exactly<NiPSysBoundUpdateModifier>()}},
        {"NiPSysPositionModifier", {nw::psysPositionModifier(w, m), exactly<NiPSysModifier>()}},
        {"NiPSysSpawnModifier", {nw::psysSpawnModifier(w, m, {}), exactly<NiPSysSpawnModifier>()}},
        {"NiPSysGrowFadeModifier",
         {nw::psysGrowFadeModifier(w, m, 1, 0, 1, 0), exactly<NiPSysGrowFadeModifier>()}},
        {"NiPSysColorModifier", {nw::psysColorModifier(w, m, -1), exactly<NiPSysColorModifier>()}},
        {"NiPSysColliderManager", {nw::psysColorModifier(w, m, -1), exactly<NiPSysColliderManager>()}},
        {"NiPSysRotationModifier", {nw::psysRotationModifier(w, m, {}), exactly<NiPSysRotationModifier>()}},
        {"NiPSysGravityModifier", {nw::psysGravityModifier(w, m, {}), exactly<NiPSysGravityModifier>()}},
        {"NiPSysDragModifier",
         {nw::psysDragModifier(w, m, -1, {1, 0, 0}, 0, 0, 0), exactly<NiPSysDragModifier>()}},
        {"NiPSysPlanarCollider", {nw::psysPlanarCollider(w, {}), exactly<NiPSysPlanarCollider>()}},
        {"NiPSysBoxEmitter", {nw::psysBoxEmitter(w, em, -1, {1, 1, 1}), exactly<NiPSysBoxEmitter>()}},
        {"NiPSysSphereEmitter", {nw::psysSphereEmitter(w, em, -1, 1), exactly<NiPSysSphereEmitter>()}},
        {"NiPSysCylinderEmitter",
         {nw::psysCylinderEmitter(w, em, -1, 1, 2), exactly<NiPSysCylinderEmitter>()}},
        {"NiPSysMeshEmitter",
         {nw::psysMeshEmitter(w, em, {}, 0, 0, {0, 0, 1}), exactly<NiPSysMeshEmitter>()}},
        {"NiPSysUpdateCtlr", {nw::psysUpdateController(w, tc), exactly<NiPSysUpdateCtlr>()}},
        {"NiPSysResetOnLoopCtlr", {nw::psysUpdateController(w, tc), exactly<NiPSysUpdateCtlr>()}},
        {"NiPSysEmitterCtlr", {nw::psysEmitterController(w, pc, -1), exactly<NiPSysEmitterCtlr>()}},
        {"NiPSysEmitterDeclinationVarCtlr",
         {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
        {"NiPSysEmitterDeclinationCtlr",
         {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
        {"NiPSysEmitterSpeedCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
        {"NiPSysEmitterLifeSpanCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
        {"NiPSysEmitterPlanarAngleCtlr",
         {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
        {"NiPSysGravityStrengthCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
        {"NiPSysModifierActiveCtlr", {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
        {"NiPSysEmitterInitialRadiusCtlr",
         {nw::psysModifierController(w, pc, -1), exactly<NiPSysModifierCtlr>()}},
    };
}

} // namespace blocksamples
