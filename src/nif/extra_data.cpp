#include "nif/extra_data.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

std::unique_ptr<NiObject> readNiStringExtraData(Reader& r)
{
    auto e = std::make_unique<NiStringExtraData>();
    readExtraData(r, *e);
    if (r.version <= nifVersion(4, 2, 2, 0))
        r.skip(4); // byte count
    e->value = r.string();
    return e;
}

std::unique_ptr<NiObject> readNiStringsExtraData(Reader& r)
{
    auto e = std::make_unique<NiStringExtraData>();
    readExtraData(r, *e);
    const uint32_t count = r.u32();
    r.requireArray(count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        if (i != 0)
            e->value += '\n';
        e->value += r.string();
    }
    return e;
}

std::unique_ptr<NiObject> readNiIntegerExtraData(Reader& r)
{
    auto e = std::make_unique<NiIntegerExtraData>();
    readExtraData(r, *e);
    e->value = r.u32();
    return e;
}

std::unique_ptr<NiObject> readNiBooleanExtraData(Reader& r)
{
    auto e = std::make_unique<NiIntegerExtraData>();
    readExtraData(r, *e);
    e->value = r.u8();
    return e;
}

std::unique_ptr<NiObject> readNiFloatExtraData(Reader& r)
{
    auto e = std::make_unique<NiFloatExtraData>();
    readExtraData(r, *e);
    e->value = r.f32();
    return e;
}

std::unique_ptr<NiObject> readNiFloatsExtraData(Reader& r)
{
    auto e = std::make_unique<NiFloatsExtraData>();
    readExtraData(r, *e);
    e->values = r.array<float>(r.u32());
    return e;
}

std::unique_ptr<NiObject> readNiColorExtraData(Reader& r)
{
    auto e = std::make_unique<NiFloatsExtraData>();
    readExtraData(r, *e);
    e->values = r.array<float>(4);
    return e;
}

std::unique_ptr<NiObject> readNiTextKeyExtraData(Reader& r)
{
    auto e = std::make_unique<NiTextKeyExtraData>();
    readExtraData(r, *e);
    if (r.version <= nifVersion(4, 2, 2, 0))
        r.skip(4);
    // A time and a text length.
    constexpr uint64_t smallestKey = 8;
    r.sizeList(e->keys, r.u32(), smallestKey);
    for (auto& key : e->keys) {
        key.time = r.f32();
        key.text = r.string();
    }
    return e;
}

std::unique_ptr<NiObject> readNiBinaryExtraData(Reader& r)
{
    auto e = std::make_unique<NiBinaryExtraData>();
    readExtraData(r, *e);
    e->data = r.array<uint8_t>(r.u32());
    return e;
}

std::unique_ptr<NiObject> readNiStringPalette(Reader& r)
{
    auto p = std::make_unique<NiStringPalette>();
    p->palette = r.string();
    if (r.u32() != p->palette.size())
        r.fail("string palette length mismatch");
    return p;
}

} // namespace vrn::nif
