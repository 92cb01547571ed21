/*
 * Builds the bodies of texture, pixel, extra data and string palette blocks. Each builder takes a
 * fresh Out from the writer and puts down its fields in file order, with version tests adding,
 * dropping or resizing some of them. The result is only a body: the caller adds it to a writer and
 * uses the block's index for links such as a texture's source. makePalette needs no writer; its
 * text goes to stringPalette and its offsets to the blocks that refer to the names.
 */
#include "texturing_blocks.hpp"

namespace vrn::nifwriter {

void texDesc(Out& o, const TexDesc& v)
{
    o.i32(v.source);
    o.u32(v.clampMode);
    o.u32(v.filterMode);
    o.u32(v.uvSet);
    if (o.version <= ver(10, 4, 0, 1))
        o.skipped(4); // two legacy filter values
    // A transform set for an earlier version is dropped silently, as that layout has no place for
    // it.
    if (o.version >= ver(10, 1, 0, 0)) {
        o.u8(v.transform ? 1 : 0);
        if (v.transform) {
            o.floats(v.transform->translation.data(), 2);
            o.floats(v.transform->tiling.data(), 2);
            o.f32(v.transform->rotation);
            o.u32(v.transform->method);
            o.floats(v.transform->centre.data(), 2);
        }
    }
}

Bytes texturingProperty(const NifWriter& w, const TexturingProperty& v)
{
    Out o = w.out();
    objectNet(o, v);
    if (w.version <= ver(10, 0, 1, 2))
        o.u16(v.flags);
    o.u32(v.applyMode);
    // With slot 8 the last one present the count becomes 9, and slots 0 to 8 are written, empty
    // ones as a false flag. An override steers the slot writes too: 5 leaves out the bump slot and
    // those after it, while 12 is stored as given though the slots stop at 10.
    uint32_t count = 7;
    for (uint32_t i = 0; i < v.slots.size(); ++i)
        if (v.slots[i] && i + 1 > count)
            count = i + 1;
    count = v.textureCount.value_or(count);
    o.u32(count);
    auto slot = [&](size_t i) {
        o.nifBool(v.slots[i].has_value());
        if (v.slots[i])
            texDesc(o, *v.slots[i]);
    };
    for (size_t i = 0; i < 5; ++i)
        slot(i);
    // The bump slot stands apart because six more floats follow its descriptor, and they are left
    // out when the slot is empty.
    if (count > 5) {
        slot(5);
        if (v.slots[5]) {
            o.floats({v.lumaScale, v.lumaOffset});
            o.floats(v.bumpMatrix.data(), 4);
        }
    }
    for (size_t i = 6; i < 10; ++i)
        if (count > i)
            slot(i);
    if (w.version >= ver(10, 0, 1, 0)) {
        o.u32(v.shaderCount.value_or(uint32_t(v.shaderTextures.size())));
        for (const auto& shader : v.shaderTextures) {
            o.nifBool(shader.has_value());
            if (shader) {
                texDesc(o, shader->texture);
                o.u32(shader->mapId);
            }
        }
    }
    return o.bytes;
}

Bytes sourceTexture(const NifWriter& w, const SourceTexture& v)
{
    Out o = w.out();
    objectNet(o, v);
    o.u8(v.external ? 1 : 0);
    if (v.external) {
        o.str(v.fileName);
        if (w.version >= ver(10, 1, 0, 0))
            o.i32(-1); // unknown link
    } else {
        if (w.version <= ver(10, 0, 1, 0))
            o.skipped(1);
        if (w.version >= ver(10, 1, 0, 0))
            o.str(v.fileName);
        o.i32(v.pixelData);
    }
    o.u32(v.pixelLayout);
    o.u32(v.useMipmaps);
    o.u32(v.alphaFormat);
    o.u8(v.isStatic);
    if (w.version >= ver(10, 1, 0, 103))
        o.u8(v.directRender ? 1 : 0);
    return o.bytes;
}

Bytes pixelData(const NifWriter& w, const PixelData& v)
{
    Out o = w.out();
    o.u32(v.pixelFormat);
    if (w.version <= ver(10, 4, 0, 1)) {
        for (uint32_t mask : {v.redMask, v.greenMask, v.blueMask, v.alphaMask})
            o.u32(mask);
        o.u32(v.bitsPerPixel);
        o.skipped(8);
        if (w.version >= ver(10, 1, 0, 0))
            o.skipped(4);
    } else {
        // The newer layout narrows the bit depth to one byte and has no masks, so the mask fields
        // of v are ignored here.
        o.u8(uint8_t(v.bitsPerPixel));
        o.skipped(4 + 4 + 1 + 4 + 40);
    }
    o.i32(-1); // palette
    o.u32(v.mipCount.value_or(uint32_t(v.mipmaps.size())));
    o.u32(v.bytesPerPixel);
    for (const auto& mip : v.mipmaps) {
        o.u32(mip.width);
        o.u32(mip.height);
        o.u32(mip.offset);
    }
    // Zero faces count as one to avoid dividing by zero, though the face number stored below stays
    // 0. Six faces in 6144 bytes give a count of 1024, and all 6144 bytes are still written.
    const uint32_t faces = v.faces == 0 ? 1 : v.faces;
    o.u32(v.pixelCount.value_or(uint32_t(v.pixels.size() / faces)));
    if (w.version >= ver(10, 4, 0, 2))
        o.u32(v.faces);
    o.raw(v.pixels);
    return o.bytes;
}

Bytes stringExtraData(const NifWriter& w, const ExtraData& e, const std::string& value)
{
    Out o = w.out();
    extraData(o, e);
    // Covers the string's own four-byte length as well: "abc" stores 7, then 3, then the letters.
    if (w.version <= ver(4, 2, 2, 0))
        o.u32(uint32_t(value.size() + 4)); // byte count
    o.str(value);
    return o.bytes;
}

Bytes stringsExtraData(const NifWriter& w, const ExtraData& e, const std::vector<std::string>& values)
{
    Out o = w.out();
    extraData(o, e);
    o.u32(uint32_t(values.size()));
    for (const auto& s : values)
        o.str(s);
    return o.bytes;
}

Bytes integerExtraData(const NifWriter& w, const ExtraData& e, uint32_t value)
{
    Out o = w.out();
    extraData(o, e);
    o.u32(value);
    return o.bytes;
}

Bytes booleanExtraData(const NifWriter& w, const ExtraData& e, uint8_t value)
{
    Out o = w.out();
    extraData(o, e);
    // Uses u8 and not nifBool, so the value takes one byte at every version and can be above 1.
    o.u8(value);
    return o.bytes;
}

Bytes floatExtraData(const NifWriter& w, const ExtraData& e, float value)
{
    Out o = w.out();
    extraData(o, e);
    o.f32(value);
    return o.bytes;
}

Bytes floatsExtraData(const NifWriter& w, const ExtraData& e, const std::vector<float>& values)
{
    Out o = w.out();
    extraData(o, e);
    o.u32(uint32_t(values.size()));
    o.floats(values.data(), values.size());
    return o.bytes;
}

Bytes colorExtraData(const NifWriter& w, const ExtraData& e, const Col4& value)
{
    Out o = w.out();
    extraData(o, e);
    o.floats(value.data(), 4);
    return o.bytes;
}

Bytes textKeyExtraData(const NifWriter& w, const ExtraData& e,
                       const std::vector<std::pair<float, std::string>>& keys, std::optional<uint32_t> count)
{
    Out o = w.out();
    extraData(o, e);
    if (w.version <= ver(4, 2, 2, 0))
        o.skipped(4);
    o.u32(count.value_or(uint32_t(keys.size())));
    for (const auto& [time, text] : keys) {
        o.f32(time);
        o.str(text);
    }
    return o.bytes;
}

Bytes binaryExtraData(const NifWriter& w, const ExtraData& e, const Bytes& data, std::optional<uint32_t> size)
{
    Out o = w.out();
    extraData(o, e);
    o.u32(size.value_or(uint32_t(data.size())));
    o.raw(data);
    return o.bytes;
}

Bytes stringPalette(const NifWriter& w, const std::string& palette, std::optional<uint32_t> length)
{
    Out o = w.out();
    o.str(palette);
    // The length is stored again after the text, and only this second copy can be overridden.
    o.u32(length.value_or(uint32_t(palette.size())));
    return o.bytes;
}

Palette makePalette(const std::vector<std::string>& names)
{
    Palette p;
    for (const auto& name : names) {
        // Taken before the name is appended: "Arm" and "Hand" get offsets 0 and 4, and the text
        // ends up 9 bytes long. A repeated name gets a second entry.
        p.offsets.push_back(uint32_t(p.text.size()));
        p.text += name;
        p.text += '\0';
    }
    return p;
}

} // namespace vrn::nifwriter
