/*
 * Turns finished block bodies into one NIF file: Out collects the bytes and NifWriter assembles
 * them. A body is built in an Out at the writer's version and handed to add, then file writes
 * header, blocks and footer in one pass. The version picks the layout: old files name the type
 * before each block, later ones keep a type table and an index in the header. The writer's
 * overrides change stored numbers but not which blocks are written.
 */
#include "nif_writer.hpp"

#include <algorithm>
#include <cstring>

namespace vrn::nifwriter {

void Out::u16(uint16_t v)
{
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}

void Out::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}

void Out::f32(float v)
{
    // Copies the bit pattern, where reading it through a cast pointer would break the aliasing
    // rules: 1.0f becomes 0x3F800000 and is stored as 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
}

void Out::floats(std::initializer_list<float> values)
{
    for (float v : values)
        f32(v);
}

void Out::floats(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        f32(values[i]);
}

void Out::str(const std::string& s)
{
    u32(uint32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

void Out::nifBool(bool v)
{
    if (version < ver(4, 1, 0, 1))
        u32(v ? 1 : 0);
    else
        u8(v ? 1 : 0);
}

void Out::linkList(const std::vector<int32_t>& links)
{
    u32(uint32_t(links.size()));
    for (int32_t link : links)
        i32(link);
}

NifWriter::NifWriter(uint32_t version, uint32_t userVersion) : version(version), userVersion(userVersion)
{
    const std::string text = std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 255) +
                             "." + std::to_string((version >> 8) & 255) + "." + std::to_string(version & 255);
    headerLine =
        (version < ver(10, 0, 0, 0) ? "NetImmerse File Format, Version " : "Gamebryo File Format, Version ") +
        text;
}

int32_t NifWriter::add(const std::string& type, const Bytes& body)
{
    // Links between blocks are these indices, so blocks must not be reordered once a body holds
    // one.
    blocks.push_back({type, body});
    return int32_t(blocks.size() - 1);
}

Bytes NifWriter::file(const std::vector<int32_t>& roots)
{
    Out o(version, marker);
    o.bytes.insert(o.bytes.end(), headerLine.begin(), headerLine.end());
    o.u8('\n');
    o.u32(version);
    const uint32_t count = blockCount.value_or(uint32_t(blocks.size()));

    std::vector<std::string> names;
    std::vector<uint16_t> index;
    for (const Block& b : blocks) {
        auto found = std::find(names.begin(), names.end(), b.type);
        // insert returns the new position because growth can invalidate the old iterator. Blocks
        // of types A, B, A give the table A, B and the index 0, 1, 0.
        if (found == names.end())
            found = names.insert(names.end(), b.type);
        index.push_back(uint16_t(found - names.begin()));
    }

    if (oldLayout()) {
        o.u32(count);
    } else {
        if (version >= ver(20, 0, 0, 3))
            o.u8(endian);
        if (version >= ver(10, 0, 1, 8))
            o.u32(userVersion);
        o.u32(count);
        const auto& table = typeNames ? *typeNames : names;
        o.u16(uint16_t(table.size()));
        for (const std::string& name : table)
            o.str(name);
        for (uint16_t i : typeIndex ? *typeIndex : index)
            o.u16(i);
        if (version >= ver(5, 0, 0, 6)) {
            o.u32(uint32_t(groups.size()));
            for (uint32_t g : groups)
                o.u32(g);
        }
    }

    // Cleared so that a second call describes its own output and does not append to earlier
    // offsets.
    blockStart.clear();
    bodyStart.clear();
    // These versions put four bytes before each block, zero unless separators holds a value for
    // it.
    const bool separated = version >= ver(10, 0, 1, 0) && version < ver(10, 2, 0, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        blockStart.push_back(o.bytes.size());
        if (oldLayout())
            o.str(blocks[i].type);
        if (separated) {
            const auto lie = separators.find(i);
            o.u32(lie == separators.end() ? 0 : lie->second);
        }
        bodyStart.push_back(o.bytes.size());
        o.raw(blocks[i].body);
    }
    footerStart = o.bytes.size();
    o.u32(uint32_t(roots.size()));
    for (int32_t root : roots)
        o.i32(root);
    o.raw(trailing);
    return o.bytes;
}

} // namespace vrn::nifwriter
