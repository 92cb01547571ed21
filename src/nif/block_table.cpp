/*
 * Maps a block's type name to the function that reads that kind of block. One constant table feeds
 * everything: blockTypes() exposes it directly, while blockReaders() and findBlockReader() each
 * build an index from it on first use and keep that index from then on. A caller looks a name up,
 * checks the pointer from findBlockReader() for null, and calls the reader through it. A new type
 * needs just one line in the table, since both indexes pick it up. Several names may share one
 * reader, as NiTransformData and NiKeyframeData do.
 */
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

#include <array>
#include <bit>
#include <cstring>

namespace vrn::nif {

namespace {

// Table entries are plain function pointers that take just a Reader, so the flag readNiSwitchNode
// needs is bound here; true selects the LOD form.
Block readNiLODNode(Reader& r)
{
    return readNiSwitchNode(r, true);
}

// The same binding with false. The two-argument readNiSwitchNode does not fit the BlockReader
// signature and cannot stand in the table itself.
Block readNiSwitchNodeOnly(Reader& r)
{
    return readNiSwitchNode(r, false);
}

// By family, each with the file its readers live in.
constexpr BlockType table[] = {
    // node.cpp
    {"NiNode", readNiNode},
    {"NiBillboardNode", readNiBillboardNode},
    {"NiSwitchNode", readNiSwitchNodeOnly},
    {"NiLODNode", readNiLODNode},
    {"NiRangeLODData", readNiRangeLODData},

    // geometry.cpp
    {"NiTriShape", readNiTriShape},
    {"NiTriStrips", readNiTriStrips},
    {"NiTriShapeData", readNiTriShapeData},
    {"NiTriStripsData", readNiTriStripsData},

    // skin.cpp
    {"NiSkinInstance", readNiSkinInstance},
    {"NiSkinData", readNiSkinData},
    {"NiSkinPartition", readNiSkinPartition},

    // property.cpp
    {"NiMaterialProperty", readNiMaterialProperty},
    {"NiAlphaProperty", readNiAlphaProperty},
    {"NiVertexColorProperty", readNiVertexColorProperty},
    {"NiZBufferProperty", readNiZBufferProperty},
    {"NiStencilProperty", readNiStencilProperty},
    {"NiSpecularProperty", readNiFlagProperty},
    {"NiWireframeProperty", readNiFlagProperty},
    {"NiDitherProperty", readNiFlagProperty},
    {"NiShadeProperty", readNiFlagProperty},

    // texture.cpp
    {"NiTexturingProperty", readNiTexturingProperty},
    {"NiSourceTexture", readNiSourceTexture},
    {"NiPixelData", readNiPixelData},

    // extra_data.cpp
    {"NiStringExtraData", readNiStringExtraData},
    {"NiStringsExtraData", readNiStringsExtraData},
    {"NiIntegerExtraData", readNiIntegerExtraData},
    {"NiBooleanExtraData", readNiBooleanExtraData},
    {"NiFloatExtraData", readNiFloatExtraData},
    {"NiFloatsExtraData", readNiFloatsExtraData},
    {"NiColorExtraData", readNiColorExtraData},
    {"NiTextKeyExtraData", readNiTextKeyExtraData},
    {"NiBinaryExtraData", readNiBinaryExtraData},
    {"NiStringPalette", readNiStringPalette},

    // interpolator.cpp: key data and interpolators
    {"NiTransformData", readNiTransformData},
    {"NiKeyframeData", readNiTransformData},
    {"NiFloatData", readNiFloatData},
    {"NiPosData", readNiPosData},
    {"NiBoolData", readNiBoolData},
    {"NiVisData", readNiVisData},
    {"NiColorData", readNiColorData},
    {"NiBSplineData", readNiBSplineData},
    {"NiBSplineBasisData", readNiBSplineBasisData},
    {"NiTransformInterpolator", readNiTransformInterpolator},
    {"NiFloatInterpolator", readNiFloatInterpolator},
    {"NiPoint3Interpolator", readNiPoint3Interpolator},
    {"NiBoolInterpolator", readNiBoolInterpolator},
    {"NiBoolTimelineInterpolator", readNiBoolInterpolator},
    {"NiLookAtInterpolator", readNiLookAtInterpolator},
    {"NiPathInterpolator", readNiPathInterpolator},
    {"NiBSplineCompTransformInterpolator", readNiBSplineCompTransformInterpolator},
    {"NiBSplineCompFloatInterpolator", readNiBSplineCompFloatInterpolator},
    {"NiBSplineCompPoint3Interpolator", readNiBSplineCompPoint3Interpolator},
    {"NiBlendBoolInterpolator", readNiBlendBoolInterpolator},
    {"NiBlendFloatInterpolator", readNiBlendFloatInterpolator},
    {"NiBlendPoint3Interpolator", readNiBlendPoint3Interpolator},
    {"NiBlendTransformInterpolator", readNiBlendTransformInterpolator},

    // controller.cpp
    {"NiTransformController", readNiTransformController},
    {"NiKeyframeController", readNiTransformController},
    {"NiAlphaController", readNiTransformController},
    {"NiVisController", readNiTransformController},
    {"NiLightDimmerController", readNiLightDimmerController},
    {"NiMaterialColorController", readNiMaterialColorController},
    {"NiLightColorController", readNiMaterialColorController},
    {"NiTextureTransformController", readNiTextureTransformController},
    {"NiFloatExtraDataController", readNiFloatExtraDataController},
    {"NiLookAtController", readNiLookAtController},
    {"NiUVController", readNiUVController},
    {"NiMultiTargetTransformController", readNiMultiTargetTransformController},

    // sequence.cpp
    {"NiControllerSequence", readNiControllerSequence},
    {"NiControllerManager", readNiControllerManager},
    {"NiDefaultAVObjectPalette", readNiDefaultAVObjectPalette},

    // effect.cpp
    {"NiAmbientLight", readNiAmbientLight},
    {"NiDirectionalLight", readNiAmbientLight},
    {"NiPointLight", readNiPointLight},
    {"NiSpotLight", readNiSpotLight},
    {"NiTextureEffect", readNiTextureEffect},
    {"NiCamera", readNiCamera},
    {"NiCollisionData", readNiCollisionData},
    {"NiPalette", readNiPalette},

    // morph.cpp
    {"NiGeomMorpherController", readNiGeomMorpherController},
    {"NiMorphData", readNiMorphData},
    {"NiUVData", readNiUVData},
    {"NiBoneLODController", readNiBoneLODController},

    // old_particles.cpp
    {"NiParticles", readNiOldParticles},
    {"NiAutoNormalParticles", readNiOldParticles},
    {"NiRotatingParticles", readNiOldParticles},
    {"NiParticlesData", readNiParticlesData},
    {"NiAutoNormalParticlesData", readNiParticlesData},
    {"NiRotatingParticlesData", readNiRotatingParticlesData},
    {"NiParticleSystemController", readNiParticleSystemController},
    {"NiParticleGrowFade", readNiParticleGrowFade},
    {"NiParticleColorModifier", readNiParticleColorModifier},
    {"NiParticleRotation", readNiParticleRotation},
    {"NiGravity", readNiGravity},
    {"NiParticleBomb", readNiParticleBomb},
    {"NiSphericalCollider", readNiSphericalCollider},
    {"NiPlanarCollider", readNiPlanarCollider},

    // particles.cpp
    {"NiParticleSystem", readNiParticleSystem},
    {"NiMeshParticleSystem", readNiParticleSystem},
    {"NiPSysData", readNiPSysData},
    {"NiMeshPSysData", readNiMeshPSysData},
    {"NiPSysMeshUpdateModifier", readNiPSysMeshUpdateModifier},
    {"NiPSysEmitterCtlrData", readNiPSysEmitterCtlrData},
    {"NiPSysAgeDeathModifier", readNiPSysAgeDeathModifier},
    {"NiPSysBoundUpdateModifier", readNiPSysBoundUpdateModifier},
    {"NiPSysPositionModifier", readNiPSysPositionModifier},
    {"NiPSysSpawnModifier", readNiPSysSpawnModifier},
    {"NiPSysGrowFadeModifier", readNiPSysGrowFadeModifier},
    {"NiPSysColorModifier", readNiPSysColorModifier},
    {"NiPSysColliderManager", readNiPSysColliderManager},
    {"NiPSysRotationModifier", readNiPSysRotationModifier},
    {"NiPSysGravityModifier", readNiPSysGravityModifier},
    {"NiPSysDragModifier", readNiPSysDragModifier},
    {"NiPSysPlanarCollider", readNiPSysPlanarCollider},
    {"NiPSysBoxEmitter", readNiPSysBoxEmitter},
    {"NiPSysSphereEmitter", readNiPSysSphereEmitter},
    {"NiPSysCylinderEmitter", readNiPSysCylinderEmitter},
    {"NiPSysMeshEmitter", readNiPSysMeshEmitter},
    {"NiPSysUpdateCtlr", readNiPSysUpdateCtlr},
    {"NiPSysResetOnLoopCtlr", readNiPSysUpdateCtlr},
    {"NiPSysEmitterCtlr", readNiPSysEmitterCtlr},
    {"NiPSysEmitterDeclinationVarCtlr", readNiPSysModifierCtlr},
    {"NiPSysEmitterDeclinationCtlr", readNiPSysModifierCtlr},
    {"NiPSysEmitterSpeedCtlr", readNiPSysModifierCtlr},
    {"NiPSysEmitterLifeSpanCtlr", readNiPSysModifierCtlr},
    {"NiPSysEmitterPlanarAngleCtlr", readNiPSysModifierCtlr},
    {"NiPSysGravityStrengthCtlr", readNiPSysModifierCtlr},
    {"NiPSysModifierActiveCtlr", readNiPSysModifierCtlr},
    {"NiPSysEmitterInitialRadiusCtlr", readNiPSysModifierCtlr},
};

// Names to readers by open addressing: a power-of-two table at most a quarter full, probed linearly from a
// hash of the name's length and its first and last eight bytes. A file looks up each of its type names
// once, and for the small files of real models a general string hash and the division that picks its
// bucket were a noticeable part of the parse; every candidate is still compared in full.
class NameIndex
{
public:
    // Enters the types in table order, each in the first free slot at or after its home. Nothing
    // is ever removed, so the run of occupied slots from a home to its entry stays unbroken, and
    // find() relies on that. Were a name listed twice, the earlier line would be met first and
    // win, as it does in blockReaders().
    NameIndex()
    {
        // Besides keeping runs short, this guarantees empty slots, without which both probe loops
        // could run forever. With 1024 slots it admits up to 256 types; a larger table stops the
        // build until capacityBits is raised.
        static_assert(std::size(table) * 4 <= capacity);
        for (size_t i = 0; i < std::size(table); ++i) {
            size_t slot = home(table[i].name);
            // The mask wraps the probe at the end of the array: after slot 1023 comes 1024 & 1023
            // = 0. This works only while the capacity is a power of two.
            while (slots_[slot] != 0)
                slot = (slot + 1) & (capacity - 1);
            // Index plus one, because 0 marks an empty slot: table[0] is stored as 1. The bound
            // asserted above keeps the value well within 16 bits.
            slots_[slot] = uint16_t(i + 1);
        }
    }

    // Follows the same probe sequence as the constructor. The result points into the static table,
    // not into this index, so it stays valid for the whole program.
    const BlockReader* find(std::string_view name) const
    {
        for (size_t slot = home(name);; slot = (slot + 1) & (capacity - 1)) {
            const uint16_t entry = slots_[slot];
            // An empty slot ends the search: had the name been in the table, the constructor would
            // have put it here or earlier in the run.
            if (entry == 0)
                return nullptr;
            if (table[entry - 1].name == name)
                return &table[entry - 1].read;
        }
    }

private:
    // The one number to change when the table outgrows the index; the mask and the hash's shift
    // both follow from it.
    static constexpr size_t capacityBits = 10;
    static constexpr size_t capacity = size_t(1) << capacityBits;

    // Gives a slot from 0 to 1023. The loads below make the value depend on the machine's byte
    // order, which does no harm because the index is built and searched in the same process and
    // never stored.
    static size_t home(std::string_view name)
    {
        uint64_t first = 0, last = 0;
        // Eight bytes is the least that both loads can read without leaving the name. Below
        // sixteen they overlap: for NiCamera they are the same eight bytes, for NiPalette they
        // share seven.
        if (name.size() >= sizeof(uint64_t)) {
            // Copied with memcpy because a name may start at any address, while a read through a
            // uint64_t pointer would need an aligned one.
            std::memcpy(&first, name.data(), sizeof(uint64_t));
            std::memcpy(&last, name.data() + name.size() - sizeof(uint64_t), sizeof(uint64_t));
        } else {
            // Up to seven bytes are packed one by one and last stays 0: NiNode gives
            // 0x4E694E6F6465. The cast keeps a negative char from sign-extending over the bytes
            // already packed.
            for (char c : name)
                first = first << 8 | uint8_t(c);
        }
        // The rotation keeps equal halves from cancelling: in an eight-byte name first equals
        // last, and a plain xor would leave just the length. The length separates names that agree
        // at both ends, such as NiBSplineCompFloatInterpolator with 30 characters and
        // NiBSplineCompPoint3Interpolator with 31.
        const uint64_t mixed = (first ^ std::rotl(last, 29) ^ name.size()) * 0x9E3779B97F4A7C15ull;
        // Takes the top ten bits because a multiplication carries only upwards: the low bits of
        // the product depend on nothing but the low bits of the input.
        return size_t(mixed >> (64 - capacityBits));
    }

    // The zero initialiser is required, since the constructor tests slots before it has written
    // them.
    std::array<uint16_t, capacity> slots_{};
};

} // namespace

// The span views the static table and copies nothing, so it may be kept for as long as the program
// runs.
std::span<const BlockType> blockTypes()
{
    return table;
}

const std::unordered_map<std::string_view, BlockReader>& blockReaders()
{
    // The lambda runs once, and the language makes concurrent first calls wait for it. The keys
    // view string literals, which outlive the map.
    static const std::unordered_map<std::string_view, BlockReader> readers = [] {
        std::unordered_map<std::string_view, BlockReader> map;
        for (const BlockType& type : table)
            map.emplace(type.name, type.read);
        return map;
    }();
    return readers;
}

const BlockReader* findBlockReader(std::string_view name)
{
    // Initialised under the same guarantee; afterwards find() only reads, so threads can share the
    // index without a lock.
    static const NameIndex index;
    return index.find(name);
}

} // namespace vrn::nif
