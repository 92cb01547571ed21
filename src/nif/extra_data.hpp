#pragma once
// Named values attached to scene objects (attachment points, animation text keys, numbers, colours), and
// the string palette that animation sequences address by byte offset.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

// Also a string list, its strings joined by line feeds.
class NiStringExtraData : public NiExtraData
{
public:
    Text value;
};

// Also a boolean, its byte kept as the value.
class NiIntegerExtraData : public NiExtraData
{
public:
    uint32_t value = 0;
};

class NiFloatExtraData : public NiExtraData
{
public:
    float value = 0;
};

// Also a colour, as its four values r, g, b, a.
class NiFloatsExtraData : public NiExtraData
{
public:
    List<float> values;
};

class NiTextKeyExtraData : public NiExtraData
{
public:
    struct TextKey
    {
        float time = 0;
        Text text;
    };

    List<TextKey> keys;
};

class NiBinaryExtraData : public NiExtraData
{
public:
    List<uint8_t> data;
};

// The palette text kept whole, NUL bytes included.
class NiStringPalette : public NiObject
{
public:
    Text palette;
};

Block readNiStringExtraData(Reader& r);
Block readNiStringsExtraData(Reader& r);
Block readNiIntegerExtraData(Reader& r);
Block readNiBooleanExtraData(Reader& r);
Block readNiFloatExtraData(Reader& r);
Block readNiFloatsExtraData(Reader& r);
Block readNiColorExtraData(Reader& r);
Block readNiTextKeyExtraData(Reader& r);
Block readNiBinaryExtraData(Reader& r);
Block readNiStringPalette(Reader& r);

} // namespace vrn::nif
