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
    std::string value;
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
    std::vector<float> values;
};

class NiTextKeyExtraData : public NiExtraData
{
public:
    struct TextKey
    {
        float time = 0;
        std::string text;
    };

    std::vector<TextKey> keys;
};

class NiBinaryExtraData : public NiExtraData
{
public:
    std::vector<uint8_t> data;
};

// The palette text kept whole, NUL bytes included.
class NiStringPalette : public NiObject
{
public:
    std::string palette;
};

std::unique_ptr<NiObject> readNiStringExtraData(Reader& r);
std::unique_ptr<NiObject> readNiStringsExtraData(Reader& r);
std::unique_ptr<NiObject> readNiIntegerExtraData(Reader& r);
std::unique_ptr<NiObject> readNiBooleanExtraData(Reader& r);
std::unique_ptr<NiObject> readNiFloatExtraData(Reader& r);
std::unique_ptr<NiObject> readNiFloatsExtraData(Reader& r);
std::unique_ptr<NiObject> readNiColorExtraData(Reader& r);
std::unique_ptr<NiObject> readNiTextKeyExtraData(Reader& r);
std::unique_ptr<NiObject> readNiBinaryExtraData(Reader& r);
std::unique_ptr<NiObject> readNiStringPalette(Reader& r);

} // namespace vrn::nif
