#include "nif/file.hpp"

#include "nif/block_table.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace vrn::nif {

namespace {

constexpr std::string_view gamebryoLine = "Gamebryo File Format, Version ";
constexpr std::string_view netImmerseLine = "NetImmerse File Format, Version ";
constexpr uint64_t maxTypeName = 256;
constexpr uint64_t maxFirstChunk = 64 << 20;

} // namespace

Header parseHeader(Reader& r)
{
    Header h;
    h.headerLine = Text(r.lineText());
    if (!h.headerLine.starts_with(gamebryoLine) && !h.headerLine.starts_with(netImmerseLine))
        r.fail("not a NIF file");
    h.version = r.u32();
    r.version = h.version;

    if (h.version <= nifVersion(5, 0, 0, 0)) {
        if (h.version < nifVersion(4, 0, 0, 0))
            r.fail(fmt::format("NIF version 0x{:08X} too old", h.version));
        h.blockCount = r.u32();
        h.oldLayout = true;
        return h;
    }
    if (h.version >= nifVersion(20, 1, 0, 1))
        r.fail(fmt::format("NIF version 0x{:08X} not supported yet", h.version));
    if (h.version >= nifVersion(20, 0, 0, 3))
        h.endian = r.u8();
    if (h.endian != 1)
        r.fail("big-endian NIF not supported");
    if (h.version >= nifVersion(10, 0, 1, 8)) {
        h.userVersion = r.u32();
        r.userVersion = h.userVersion;
    }
    h.blockCount = r.u32();
    if (h.userVersion >= 3)
        r.fail(fmt::format("user version {} (Bethesda header) not supported", h.userVersion));

    // Each name takes at least its length in the file: a count the data cannot hold reserves no more than
    // the data can, and the reads fail where it runs out.
    const uint16_t typeCount = r.u16();
    h.blockTypes.reserve(std::min<uint64_t>(typeCount, r.remaining() / 4));
    for (uint16_t i = 0; i < typeCount; ++i)
        h.blockTypes.emplace_back(r.sizedText(maxTypeName));
    h.blockTypeIndex = r.u16Array(h.blockCount);
    for (uint16_t index : h.blockTypeIndex)
        if (index >= typeCount)
            r.fail("block type index out of range");
    if (h.version >= nifVersion(5, 0, 0, 6))
        h.groups = r.array<uint32_t>(r.u32());
    return h;
}

File parseFile(const uint8_t* data, uint64_t size)
{
    // Objects take a few times the bytes they are read from; a first chunk of that size leaves most
    // files needing no second one. The file is made inside the scope, so that its own lists are in the
    // arena too.
    auto arena = std::make_unique<Arena>(size_t(std::min<uint64_t>(size, maxFirstChunk) * 3 + 1024));
    const ArenaScope scope(*arena);
    Reader r(data, size);
    File file;
    file.arena = std::move(arena);
    static_cast<Header&>(file) = parseHeader(r);

    // The block count of an old-layout file is only a claim. Each of its blocks starts with a name of at
    // least four bytes, so the remaining bytes bound the blocks. Distinct names are bounded by the table:
    // a name it lacks ends the loop before a block views it, so reserving the names for every known one
    // and one more means appending never moves a string that a block's type name views.
    const uint64_t possible =
        file.oldLayout ? std::min<uint64_t>(file.blockCount, r.remaining() / 4) : file.blockCount;
    file.blocks.reserve(possible);
    if (file.oldLayout) {
        file.blockTypes.reserve(std::min<uint64_t>(possible, blockTypes().size() + 1));
        file.blockTypeIndex.reserve(possible);
    }

    // Looked up once per type name rather than once per block.
    List<const BlockReader*> readerOfType(file.blockTypes.size(), nullptr);
    auto lookUp = [&](size_t type) { readerOfType[type] = findBlockReader(file.blockTypes[type]); };
    for (size_t type = 0; type < file.blockTypes.size(); ++type)
        lookUp(type);

    const bool separated =
        file.version >= nifVersion(10, 0, 1, 0) && file.version <= nifVersion(10, 1, 255, 255);
    uint64_t i = 0;
    try {
        for (;; ++i) {
            if (i == file.blockCount) {
                file.roots = r.i32Array(r.u32());
                if (r.remaining() != 0)
                    r.fail(fmt::format("{} trailing bytes after footer", r.remaining()));
                return file;
            }
            if (file.oldLayout) {
                const std::string_view name = r.sizedText(maxTypeName);
                const auto known = std::find(file.blockTypes.begin(), file.blockTypes.end(), name);
                uint16_t type = static_cast<uint16_t>(known - file.blockTypes.begin());
                if (known == file.blockTypes.end()) {
                    file.blockTypes.emplace_back(name);
                    readerOfType.push_back(nullptr);
                    lookUp(type);
                }
                file.blockTypeIndex.push_back(type);
            }
            const uint16_t type = file.blockTypeIndex[i];
            const Text& name = file.blockTypes[type];
            if (separated && r.u32() != 0)
                r.fail("expected zero block separator");
            const BlockReader* reader = readerOfType[type];
            if (reader == nullptr)
                r.fail(fmt::format("unknown block type {}", name));
            Block block = (*reader)(r);
            block->typeName = name;
            file.blocks.push_back(std::move(block));
        }
    } catch (const std::exception& e) {
        file.error = e.what();
        file.errorBlock = i;
    }
    return file;
}

} // namespace vrn::nif
