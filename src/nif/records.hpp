#pragma once
// The records that many block types share, each read by one routine at the start of the blocks built on it.
#include "nif/object.hpp"
#include "nif/reader.hpp"

namespace vrn::nif {

void readObjectNET(Reader& r, NiObjectNET& object);
void readAVObject(Reader& r, NiAVObject& object);
void readGeometry(Reader& r, NiGeometry& object);
void readGeometryData(Reader& r, NiGeometryData& object);
void readExtraData(Reader& r, NiExtraData& object);
void readTimeController(Reader& r, NiTimeController& object);
void readBSplineInterpolator(Reader& r, NiBSplineInterpolator& object);
void readDynamicEffect(Reader& r, NiDynamicEffect& object);
void readLight(Reader& r, NiLight& object);

QuatTransform readQuatTransform(Reader& r);
SkinTransform readSkinTransform(Reader& r);

// The u32 key type of a non-empty key group, 1 to 5.
uint32_t readKeyType(Reader& r);

// One nested bounding volume, read and discarded; depth 0 is the outermost.
void skipBoundingVolume(Reader& r, uint32_t depth);

// The indices of strips whose lengths were read before them, in one piece.
Strips readStrips(Reader& r, List<uint16_t> lengths);

KeyGroup<float> readFloatKeys(Reader& r);
KeyGroup<Vector3> readVector3Keys(Reader& r);
KeyGroup<uint8_t> readByteKeys(Reader& r);
KeyGroup<Colour4> readColour4Keys(Reader& r);

} // namespace vrn::nif
