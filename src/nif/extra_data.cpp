/*
 * Each function here reads one kind of extra data block straight from the reader, in file order,
 * and returns it as a new block. All but the string palette begin with the shared extra data
 * fields, which must be consumed before the value behind them. A failure thrown by the reader
 * leaves the function with nothing returned.
 */
#include "nif/extra_data.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

Block readNiStringExtraData(Reader& r)
{
    auto e = makeBlock<NiStringExtraData>();
    readExtraData(r, *e);
    // These older files put four extra bytes before the text; leaving them unread would shift
    // everything after.
    if (r.version <= nifVersion(4, 2, 2, 0))
        r.skip(4); // byte count
    e->value = r.string();
    return e;
}

Block readNiStringsExtraData(Reader& r)
{
    auto e = makeBlock<NiStringExtraData>();
    readExtraData(r, *e);
    const uint32_t count = r.u32();
    r.requireArray(count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        // The separator goes before every string but the first: "a", "", "b" gives "a\n\nb", and a
        // count of zero leaves the value empty.
        if (i != 0)
            e->value += '\n';
        e->value += r.string();
    }
    return e;
}

Block readNiIntegerExtraData(Reader& r)
{
    auto e = makeBlock<NiIntegerExtraData>();
    readExtraData(r, *e);
    e->value = r.u32();
    return e;
}

Block readNiBooleanExtraData(Reader& r)
{
    // Shares the integer type; only the block's type name still tells the two apart.
    auto e = makeBlock<NiIntegerExtraData>();
    readExtraData(r, *e);
    e->value = r.u8();
    return e;
}

Block readNiFloatExtraData(Reader& r)
{
    auto e = makeBlock<NiFloatExtraData>();
    readExtraData(r, *e);
    e->value = r.f32();
    return e;
}

Block readNiFloatsExtraData(Reader& r)
{
    auto e = makeBlock<NiFloatsExtraData>();
    readExtraData(r, *e);
    e->values = r.array<float>(r.u32());
    return e;
}

Block readNiColorExtraData(Reader& r)
{
    auto e = makeBlock<NiFloatsExtraData>();
    readExtraData(r, *e);
    // No count is stored for a colour, so the four is fixed here.
    e->values = r.array<float>(4);
    return e;
}

Block readNiTextKeyExtraData(Reader& r)
{
    auto e = makeBlock<NiTextKeyExtraData>();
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

Block readNiBinaryExtraData(Reader& r)
{
    auto e = makeBlock<NiBinaryExtraData>();
    readExtraData(r, *e);
    e->data = r.array<uint8_t>(r.u32());
    return e;
}

Block readNiStringPalette(Reader& r)
{
    auto p = makeBlock<NiStringPalette>();
    p->palette = r.string();
    // The file repeats the length after the text, and a difference means the two no longer agree,
    // so the block is rejected.
    if (r.u32() != p->palette.size())
        r.fail("string palette length mismatch");
    return p;
}

} // namespace vrn::nif
