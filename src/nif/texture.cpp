/*
 * Reads texture slots, the texture sources they link to and the pixel data stored inside the file.
 * A texturing property describes its slots through readTexDesc, which both the fixed slots and the
 * shader textures use. A source either names an external file or links to a pixel data block; that
 * link is stored, not followed. Sizes of the pixel data come from the file and are widened before
 * they are multiplied.
 */
#include "nif/texture.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

// The mipmap array is copied from the file in one piece, so the struct must have exactly the
// stored size.
static_assert(sizeof(NiPixelData::Mipmap) == 12);

void readTexDesc(Reader& r, TexDesc& d)
{
    d.source = r.link();
    if (r.version > nifVersion(20, 0, 0, 5))
        r.fail("TexDesc flags layout (20.1+) not supported");
    d.clampMode = r.u32();
    d.filterMode = r.u32();
    d.uvSet = r.u32();
    if (r.version <= nifVersion(10, 4, 0, 1))
        r.skip(4); // two legacy filter values
    if (r.version >= nifVersion(10, 1, 0, 0)) {
        d.hasTransform = r.byteBool();
        if (d.hasTransform) {
            d.translation = r.value<Vector2>();
            d.tiling = r.value<Vector2>();
            d.rotation = r.f32();
            d.transformMethod = r.u32();
            d.centre = r.value<Vector2>();
        }
    }
}

Block readNiTexturingProperty(Reader& r)
{
    using P = NiTexturingProperty;
    auto p = makeBlock<P>();
    readObjectNET(r, *p);
    if (r.version <= nifVersion(10, 0, 1, 2))
        p->flags = r.u16();
    p->applyMode = r.u32();
    p->textureCount = r.u32();

    // An absent slot is just its flag, and its texture stays at the defaults.
    auto readSlot = [&](P::Slot& slot) {
        if (r.nifBool()) {
            slot.present = true;
            readTexDesc(r, slot.texture);
        }
    };
    // These slots are read whatever textureCount says; the count only governs the later ones.
    for (int i = P::Base; i <= P::Glow; ++i)
        readSlot(p->slots[i]);
    if (p->textureCount > 5) {
        readSlot(p->slots[P::BumpMap]);
        // The bump values directly follow the slot and are stored only if it is present.
        if (p->slots[P::BumpMap].present) {
            p->bumpLumaScale = r.f32();
            p->bumpLumaOffset = r.f32();
            for (float& f : p->bumpMatrix)
                f = r.f32();
        }
    }
    for (int i = P::Decal0; i <= P::Decal3; ++i)
        if (p->textureCount > uint32_t(i))
            readSlot(p->slots[i]);

    if (r.version >= nifVersion(10, 0, 1, 0)) {
        // An entry that is not present is its one flag in the file, and is not kept. The present ones are
        // counted in a first pass over a copy of the reader, so that the list is sized once.
        const uint32_t count = r.u32();
        // One byte is the least an entry can take, which bounds count before the loops run.
        r.requireArray(count, 1);
        // One lambda serves both passes, so counting and filling walk the entries identically; a
        // null out means count only.
        auto readEntries = [count](Reader& in, List<P::ShaderTexture>* out) {
            uint64_t present = 0;
            for (uint32_t i = 0; i < count; ++i) {
                if (!in.nifBool())
                    continue;
                ++present;
                TexDesc texture;
                readTexDesc(in, texture);
                const uint32_t mapId = in.u32();
                // The original index is kept because absent entries leave gaps: flags 0, 1, 1 give
                // entries with indices 1 and 2.
                if (out)
                    out->push_back({i, texture, mapId});
            }
            return present;
        };
        // Scanning must not move r, which still has to stand at the first entry for the second
        // pass.
        Reader scan = r;
        p->shaderTextures.reserve(readEntries(scan, nullptr));
        readEntries(r, &p->shaderTextures);
    }
    return p;
}

Block readNiSourceTexture(Reader& r)
{
    auto t = makeBlock<NiSourceTexture>();
    readObjectNET(r, *t);
    t->useExternal = r.u8() != 0;
    // The two branches differ in layout, not just in meaning: an external source has no pixel data
    // link, and an internal one has a file name only from 10.1.0.0.
    if (t->useExternal) {
        r.string(t->fileName);
        if (r.version >= nifVersion(10, 1, 0, 0))
            r.skip(4); // unknown link
    } else {
        if (r.version <= nifVersion(10, 0, 1, 0))
            r.skip(1);
        if (r.version >= nifVersion(10, 1, 0, 0))
            r.string(t->fileName);
        t->pixelData = r.link();
    }
    t->pixelLayout = r.u32();
    t->useMipmaps = r.u32();
    t->alphaFormat = r.u32();
    t->isStatic = r.u8();
    if (r.version >= nifVersion(10, 1, 0, 103))
        t->directRender = r.byteBool();
    return t;
}

Block readNiPixelData(Reader& r)
{
    auto d = makeBlock<NiPixelData>();
    d->pixelFormat = r.u32();
    if (r.version <= nifVersion(10, 4, 0, 1)) {
        d->redMask = r.u32();
        d->greenMask = r.u32();
        d->blueMask = r.u32();
        d->alphaMask = r.u32();
        d->bitsPerPixel = r.u32();
        r.skip(8); // old fast compare
        if (r.version >= nifVersion(10, 1, 0, 0))
            r.skip(4); // tiling
    } else {
        // The depth shrinks from a u32 to a byte in this layout, and the four masks are not
        // stored, so they keep their defaults.
        d->bitsPerPixel = r.u8();
        r.skip(4 + 4 + 1 + 4); // renderer hint, extra data, flags, tiling
        r.skip(40);            // four channel descriptions
    }
    r.skip(4); // palette link
    const uint32_t mipCount = r.u32();
    d->bytesPerPixel = r.u32();
    d->mipmaps = r.array<NiPixelData::Mipmap>(mipCount);
    const uint32_t pixelCount = r.u32();
    const uint32_t faces = r.version >= nifVersion(10, 4, 0, 2) ? r.u32() : 1;
    // pixelCount is in bytes per face: 256 with 6 faces reads 1536 bytes. The 64-bit product
    // cannot wrap to a small size that would pass the bounds check.
    d->pixels = r.array<uint8_t>(uint64_t(pixelCount) * faces);
    return d;
}

} // namespace vrn::nif
